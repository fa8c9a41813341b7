// The tool's listing, export, import, add, open, close and switch commands, run end to end:
// the built executable through a "tovik" link, with a data folder, home and desktop of its own,
// and (where the command talks to the application) a stand-in application on a bus of its own.

#include "cli_sandbox.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

using namespace tovik;
using test::git;
using test::ToolRun;
using test::ToolSandbox;

namespace {

// The ids the Site, Notes and Idle workspaces of listing.json must carry. The export test compares
// each exported id with them, and the close and switch rows expect them in the links they send.
const QString siteId = QStringLiteral("0A6F3C1E-5B2D-4E8F-9A1C-2D3E4F5A6B7C");
const QString notesId = QStringLiteral("1B7A4D2F-6C3E-4F9A-8B2D-3E4F5A6B7C8D");
const QString idleId = QStringLiteral("2C8B5E3A-7D4F-4A0B-9C3E-4F5A6B7C8D9E");
// The one line of error expected whenever the application can't be reached. Every row of
// applicationNotReached expects it except the import of a file with nothing running and nothing
// installed.
const QString reachFailure = QStringLiteral("tovik: Couldn't reach Tovik Launcher. Is it installed?\n");

// Writes the file, stages everything and commits it with the text as the message. The && chain
// stops at the first git step that fails, and a failure returns false.
bool commit(const QString& folder, const QString& file, const QString& text) {
    return test::writeBytes(QDir(folder).filePath(file), text.toUtf8()) && git(folder, {"add", "-A"}) &&
           git(folder, {"commit", "-q", "-m", text});
}

// A working copy two files dirty, one commit behind its upstream and three ahead.
bool makeRepository(const ToolSandbox& sandbox) {
    // Traced: the seed gets a.txt and the repo is cloned from it. The seed then gets b.txt and the
    // repo fetches it, so the repo is one behind. The repo commits c1, c2 and c3, so it is three
    // ahead. A changed a.txt and an untracked new.txt make two dirty files, which gives the "•2 ↓1
    // ↑3" of the listing.
    const QString seed = sandbox.path("seed");
    const QString repo = sandbox.path("repo");
    QDir().mkpath(seed);
    if (!git(seed, {"init", "-q"}) || !commit(seed, "a.txt", "a"))
        return false;
    // The clone runs from the sandbox root so both folders sit side by side under it. The seed
    // becomes the upstream the counts are measured against.
    if (!git(sandbox.root(), {"clone", "-q", seed, repo}))
        return false;
    // Fetching without merging is what leaves the repo behind; pulling here would give ↓0 instead
    // of ↓1.
    if (!commit(seed, "b.txt", "b") || !git(repo, {"fetch", "-q"}))
        return false;
    for (const char* change : {"c1", "c2", "c3"}) {
        if (!commit(repo, QLatin1String(change) + QLatin1String(".txt"), QLatin1String(change)))
            return false;
    }
    // Both changes come after the last commit, so they count as dirty rather than as commits
    // ahead.
    return test::writeBytes(QDir(repo).filePath("a.txt"), "changed") &&
           test::writeBytes(QDir(repo).filePath("new.txt"), "untracked");
}

// Reads a fixture from the source tree rather than the build tree, so the expected files are the
// ones kept with the tests.
QString fixture(const QString& name) {
    return test::readText(test::sourcePath(QStringLiteral("tests/app/cli/fixtures/") + name));
}

} // namespace

// Each slot builds its own ToolSandbox, so no test sees another's workspaces.json, files or bus.
// Slots ending in _data add rows that the slot of the same name reads with QFETCH.
class TestCliCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // -- list

    void textListingWithGitColumn() {
        ToolSandbox sandbox;
        QVERIFY(sandbox.writeWorkspacesFixture("listing.json"));
        // Without the repository the Site row would have no git counts to compare against the
        // expected line.
        QVERIFY2(makeRepository(sandbox), "git could not build the test repository");
        const ToolRun run = sandbox.run({"list"});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        // Columns are padded to the widest entry plus two spaces. "Notes" is five characters, so
        // names take seven. The git column is eight characters plus two, so every action starts at
        // the 17th character, and the Notes and Idle rows are padded to match.
        QCOMPARE(run.out, QString::fromUtf8("Site   •2 ↓1 ↑3  Run npm install → Open http://localhost:5173/\n"
                                            "Notes            Open todo.md\n"
                                            "Idle             \n"));
    }

    void textListingWithoutGitHasNoGitColumn() {
        ToolSandbox sandbox;
        QVERIFY(sandbox.writeWorkspacesFixture("listing.json"));
        // "ls" gives the same listing as "list". With no repository anywhere, the git column and
        // its padding are left out entirely rather than printed blank.
        const ToolRun run = sandbox.run({"ls"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QString::fromUtf8("Site   Run npm install → Open http://localhost:5173/\n"
                                            "Notes  Open todo.md\n"
                                            "Idle   \n"));
    }

    void textListingPadsByVisibleCharacters() {
        ToolSandbox sandbox;
        // "é" written decomposed is two code units but one character.
        QVERIFY(
            sandbox.writeWorkspaces(QString::fromUtf8("[{\"name\": \"Cafe\xCC\x81\", \"steps\": [{\"kind\": "
                                                      "{\"type\": \"delay\", \"seconds\": 2}}]},"
                                                      " {\"name\": \"Longer name\"}]")
                                        .toUtf8()));
        const ToolRun run = sandbox.run({"list"});
        // "Longer name" is 11 characters, so the name column is 13 wide. The decomposed "Café"
        // counts as four characters and gets nine spaces; counting code units would give only
        // eight.
        QCOMPARE(run.out, QString::fromUtf8("Cafe\xCC\x81         Wait 2s\nLonger name  \n"));
    }

    // The second row shows that --json is recognised anywhere among the arguments and that the
    // extra words are ignored.
    void jsonListing_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("list --json") << QStringList{"list", "--json"};
        QTest::newRow("ls with --json between other words") << QStringList{"ls", "extra", "--json", "words"};
    }
    void jsonListing() {
        QFETCH(QStringList, arguments);
        ToolSandbox sandbox;
        QVERIFY(sandbox.writeWorkspacesFixture("listing.json"));
        // The fixture is compared byte for byte, so any git counts in the JSON would make the
        // comparison fail.
        QVERIFY(makeRepository(sandbox)); // the JSON listing never asks git
        const ToolRun run = sandbox.run(arguments);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, fixture("listing-expected.json")); // the file ends with the line feed
    }

    // A missing workspaces.json and an empty list must behave the same.
    void jsonListingOfNothing_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("empty list") << QByteArray("[]");
    }
    void jsonListingOfNothing() {
        QFETCH(QByteArray, file);
        ToolSandbox sandbox;
        // The "no file" row carries a null QByteArray, so nothing is written and the tool finds no
        // workspaces.json at all.
        if (!file.isNull())
            QVERIFY(sandbox.writeWorkspaces(file));
        const ToolRun run = sandbox.run({"list", "--json"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("[]\n"));
        // The plain listing of nothing prints nothing at all, not even a line feed.
        QCOMPARE(sandbox.run({"list"}).out, QString());
    }

    void capitalJsonOptionIsAName() {
        ToolSandbox sandbox;
        QVERIFY(sandbox.writeWorkspacesFixture("listing.json"));
        // The option is matched case-sensitively. "--JSON" is taken as an ordinary word, and the
        // text listing is printed with success.
        const ToolRun run = sandbox.run({"list", "--JSON"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith("Site   Run npm install"), qPrintable(run.out));
    }

    // A name holding half a surrogate pair cannot be written as JSON: nothing is printed and the
    // listing fails instead of reporting success with no output.
    void unserialisableJsonListingFails() {
        ToolSandbox sandbox;
        QVERIFY(sandbox.writeWorkspaces("[{\"name\": \"a\\ud800b\"}]"));
        const ToolRun run = sandbox.run({"list", "--json"});
        QCOMPARE(run.out, QString());
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.err.startsWith("tovik: "));
    }

    // Each row is a command that has to read workspaces.json before it can do anything.
    void unreadableWorkspaceFile_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("list") << QStringList{"list"};
        QTest::newRow("list --json") << QStringList{"list", "--json"};
        QTest::newRow("export") << QStringList{"export", "site"};
        QTest::newRow("close") << QStringList{"close", "site"};
        QTest::newRow("switch") << QStringList{"sw", "site"};
    }
    void unreadableWorkspaceFile() {
        QFETCH(QStringList, arguments);
        ToolSandbox sandbox;
        // "steps" holds a number where a list is expected, so reading fails at the first
        // workspace.
        QVERIFY(sandbox.writeWorkspaces("[{\"name\": \"Site\", \"steps\": 3}]"));
        const ToolRun run = sandbox.run(arguments);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        // The error names the position as "workspace 1 › steps", counting workspaces from one.
        QVERIFY2(run.err.startsWith("tovik: Couldn't read workspaces.json: workspace 1 › steps: "),
                 qPrintable(run.err));
        // The whole error fits on exactly one line.
        QCOMPARE(run.err.count('\n'), 1);
    }

    // -- export

    void exportWritesTheShareableFile_data() {
        // Targets are relative to the sandbox root, and the tool runs with "work" as its current
        // folder. A lower-case word such as "notes" still finds Notes. With no file given, the
        // name plus ".tovik" is written to the current folder. "../home/idle.tovik" is resolved
        // from work, which lands in home/idle.tovik.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("name");
        QTest::newRow("default file in the current folder")
            << QStringList{"export", "notes"} << "work/Notes.tovik"
            << "Notes";
        QTest::newRow("named file") << QStringList{"export", "site", "shared.tovik"} << "work/shared.tovik"
                                    << "Site";
        QTest::newRow("relative path to another folder")
            << QStringList{"export", "idle", "../home/idle.tovik"} << "home/idle.tovik"
            << "Idle";
    }
    void exportWritesTheShareableFile() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, target);
        QFETCH(QString, name);
        ToolSandbox sandbox;
        QVERIFY(sandbox.writeWorkspacesFixture("listing.json"));
        const ToolRun run = sandbox.run(arguments);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        const QString path = sandbox.path(target);
        // The confirmation prints the absolute path of the written file, not the argument as
        // typed.
        QCOMPARE(run.out, QStringLiteral("Exported %1 to %2\n").arg(name, path));

        const QJsonObject file = QJsonDocument::fromJson(test::readText(path).toUtf8()).object();
        QCOMPARE(file.value("format").toString(), QStringLiteral("tovik-workspace"));
        QCOMPARE(file.value("version").toInt(), 1);
        // The shareable file records the home folder it was exported from, which here is the
        // sandbox's own home.
        QCOMPARE(file.value("exportedFromHome").toString(), sandbox.path("home"));
        QCOMPARE(file.value("workspace").toObject().value("name").toString().trimmed(), name);
        const QMap<QString, QString> ids{{"Notes", notesId}, {"Site", siteId}, {"Idle", idleId}};
        QCOMPARE(file.value("workspace").toObject().value("id").toString(), ids.value(name));
    }

    // The last word is taken as the file only when it ends in ".tovik" exactly. Otherwise it is
    // joined to the name with a space. Matching failures exit with 2, not 1.
    void exportTakesOnlyTheExtensionAsAFile_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("name and .tovik file") << QStringList{"export", "Website", "site.tovik"} << 0
                                              << "Exported Website to @WORK@/site.tovik\n"
                                              << "";
        QTest::newRow("another extension is part of the name")
            << QStringList{"export", "Website", "site.json"} << 2 << ""
            << "tovik: No workspace matches “Website site.json”. Try `tovik list`.\n";
        QTest::newRow("the extension test is case-sensitive")
            << QStringList{"export", "Website", "site.TOVIK"} << 2 << ""
            << "tovik: No workspace matches “Website site.TOVIK”. Try `tovik list`.\n";
        // A lone "site.tovik" is taken as the file, which leaves an empty name that nothing
        // matches.
        QTest::newRow("only a file") << QStringList{"export", "site.tovik"} << 2 << ""
                                     << "tovik: No workspace matches “”. Try `tovik list`.\n";
        // "web" matches both workspaces. The hint lower-cases the first match listed, so it
        // suggests "web app".
        QTest::newRow("ambiguous") << QStringList{"export", "web"} << 2 << ""
                                   << "tovik: “web” matches more than one workspace:\n  Web App\n  Website\n"
                                      "Be more specific, e.g. `tovik export web app`.\n";
    }
    void exportTakesOnlyTheExtensionAsAFile() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        ToolSandbox sandbox;
        QVERIFY(sandbox.writeWorkspaces("[{\"name\": \"Website\"}, {\"name\": \"Web App\"}]"));
        const ToolRun run = sandbox.run(arguments);
        QCOMPARE(run.err, err);
        // The expected text carries @WORK@ where the sandbox's absolute work path belongs.
        QCOMPARE(run.out, out.replace("@WORK@", sandbox.path("work")));
        QCOMPARE(run.exitCode, exitCode);
    }

    void exportIntoAMissingFolderFails() {
        ToolSandbox sandbox;
        QVERIFY(sandbox.writeWorkspaces("[{\"name\": \"Client Site\"}]"));
        const ToolRun run = sandbox.run({"export", "client", "Client/Site.tovik"});
        QCOMPARE(run.out, QString());
        QCOMPARE(run.exitCode, 1);
        const QString prefix =
            QStringLiteral("tovik: Couldn't write %1: ").arg(sandbox.path("work/Client/Site.tovik"));
        // The length check requires some reason text between the prefix and the final line feed.
        QVERIFY2(run.err.startsWith(prefix) && run.err.size() > prefix.size() + 1, qPrintable(run.err));
        // The missing folder must not be created as a side effect of the failed write.
        QVERIFY(!QFileInfo::exists(sandbox.path("work/Client")));
    }

    // -- add, import and the argument checks that need no application

    void argumentsThatAreNotThere_data() {
        // Every row fails its argument checks, so the tool must stop before it contacts the bus.
        // "new" gives the same checks as "add", and "quit" the same as "close". An import of a
        // file that doesn't exist gets the usage line, just as a missing argument does. In the
        // last row, "e" matches Notes, Idle and Site.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("err");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("add of a file")
            << QStringList{"add", "notes.txt"} << "tovik: notes.txt isn't a folder.\n"
            << 2;
        QTest::newRow("add of nothing")
            << QStringList{"new", "missing/sub"} << "tovik: missing/sub isn't a folder.\n"
            << 2;
        QTest::newRow("import without a file")
            << QStringList{"import"} << "tovik: Usage: tovik import <file.tovik>\n"
            << 2;
        QTest::newRow("import of an empty word")
            << QStringList{"import", ""} << "tovik: Usage: tovik import <file.tovik>\n"
            << 2;
        QTest::newRow("import of a missing file")
            << QStringList{"import", "gone.tovik"} << "tovik: Usage: tovik import <file.tovik>\n"
            << 2;
        QTest::newRow("close without a name")
            << QStringList{"close"} << "tovik: Which workspace? Try `tovik close <name>` or `tovik status`.\n"
            << 2;
        QTest::newRow("switch with blanks only")
            << QStringList{"switch", " \t"}
            << "tovik: Which workspace? Try `tovik switch <name>` or `tovik status`.\n"
            << 2;
        QTest::newRow("close of no match")
            << QStringList{"quit", "zzz"} << "tovik: No workspace matches “zzz”. Try `tovik list`.\n"
            << 2;
        QTest::newRow("close of several")
            << QStringList{"close", "e"}
            << "tovik: “e” matches more than one workspace:\n  Notes\n  Idle\n  Site\n"
               "Be more specific, e.g. `tovik close notes`.\n"
            << 2;
    }
    void argumentsThatAreNotThere() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, err);
        QFETCH(int, exitCode);
        ToolSandbox sandbox;
        QVERIFY(sandbox.writeWorkspacesFixture("listing.json"));
        // This creates a file, not a folder, in the current folder, so "add notes.txt" fails on a
        // file that is there.
        QVERIFY(test::writeBytes(sandbox.path("work/notes.txt"), "x"));
        // A private bus with a recording peer lets the test prove nothing was sent. The test is
        // skipped where no dbus-daemon is available.
        test::PrivateBus bus;
        if (!bus.isRunning())
            QSKIP("dbus-daemon is needed for a bus of the test's own");
        const QString record = sandbox.path("record.txt");
        test::BusPeer peer(bus.address(), record);
        QVERIFY(peer.isReady());
        sandbox.setBus(bus.address());

        const ToolRun run = sandbox.run(arguments);
        QCOMPARE(run.err, err);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.exitCode, exitCode);
        // An empty record means no request reached the peer for any of these failures.
        QCOMPARE(test::readText(record), QString()); // nothing reached the application
    }

    // -- the commands that hand over to the running application

    void handedToTheRunningApplication_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("out");
        QTest::newRow("close by name")
            << QStringList{"close", "notes"} << "open dozadazazevav://close?id=" + notesId
            << "Closing Notes (see the notification for results)\n";
        QTest::newRow("quit with blanks around the name")
            << QStringList{"quit", " notes\t"} << "open dozadazazevav://close?id=" + notesId
            << "Closing Notes (see the notification for results)\n";
        QTest::newRow("switch by lower-case UUID")
            << QStringList{"switch", idleId.toLower()} << "open dozadazazevav://switch?id=" + idleId
            << "Switching to Idle (see the notification for results)\n";
        QTest::newRow("sw by upper-case UUID")
            << QStringList{"sw", siteId} << "open dozadazazevav://switch?id=" + siteId
            << "Switching to Site (see the notification for results)\n";
        QTest::newRow("open") << QStringList{"open"} << "open dozadazazevav://show"
                              << "";
        QTest::newRow("show") << QStringList{"show", "ignored"} << "open dozadazazevav://show"
                              << "";
        QTest::newRow("add of the current folder")
            << QStringList{"add"} << "open dozadazazevav://add?path=@WORK@"
            << "Adding work as a Folder workspace. Edit it in Settings → "
               "Workspaces.\n";
        QTest::newRow("import of a file")
            << QStringList{"import", "../shared.tovik"} << "open file://@ROOT@/shared.tovik"
            << "Importing shared.tovik. Edit it in Settings → Workspaces.\n";
        QTest::newRow("import of a folder is handed over all the same")
            << QStringList{"import", "."} << "open file://@ROOT@/work"
            << "Importing work. Edit it in Settings → Workspaces.\n";
    }
    void handedToTheRunningApplication() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, received);
        QFETCH(QString, out);
        ToolSandbox sandbox;
        QVERIFY(sandbox.writeWorkspacesFixture("listing.json"));
        QVERIFY(test::writeBytes(sandbox.path("shared.tovik"), "{}"));
        test::PrivateBus bus;
        if (!bus.isRunning())
            QSKIP("dbus-daemon is needed for a bus of the test's own");
        const QString record = sandbox.path("record.txt");
        test::BusPeer peer(bus.address(), record);
        QVERIFY(peer.isReady());
        sandbox.setBus(bus.address());

        const ToolRun run = sandbox.run(arguments);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, out);
        QCOMPARE(run.exitCode, 0);
        received.replace("@WORK@", QString::fromLatin1(QUrl::toPercentEncoding(sandbox.path("work"))));
        received.replace("@ROOT@", sandbox.root());
        QCOMPARE(test::recordedLines(record, 1), QStringList{received});
    }

    // Characters that mean something in a query reach the application as part of the path.
    void addHandsOverTheFolderIntact() {
        ToolSandbox sandbox;
        // The folder name holds &, +, #, %, =, ? and a non-ASCII letter, each of which would break
        // the query if it were sent unencoded.
        const QString folder = sandbox.path(QString::fromUtf8("a&b+c#d%e=f é?/web app"));
        // The package.json with a dev script is what makes the folder show up as a "Web App (npm)"
        // workspace in the output.
        QVERIFY(test::writeBytes(folder + "/package.json", "{\"scripts\": {\"dev\": \"vite\"}}"));
        test::PrivateBus bus;
        if (!bus.isRunning())
            QSKIP("dbus-daemon is needed for a bus of the test's own");
        const QString record = sandbox.path("record.txt");
        test::BusPeer peer(bus.address(), record);
        QVERIFY(peer.isReady());
        sandbox.setBus(bus.address());

        // The trailing "/./" must be dropped before the folder is named and sent, so the name
        // printed is "web app".
        const ToolRun run = sandbox.run({"add", folder + "/./"});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out,
                 QString::fromUtf8(
                     "Adding web app as a Web App (npm) workspace. Edit it in Settings → Workspaces.\n"));
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = test::recordedLines(record, 1);
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().startsWith("open "));
        // mid(5) drops the "open " prefix. StrictMode rejects a link whose encoding is malformed.
        const QUrl link(lines.first().mid(5), QUrl::StrictMode);
        QVERIFY(link.isValid());
        QCOMPARE(link.scheme(), QStringLiteral("dozadazazevav"));
        QCOMPARE(link.host(), QStringLiteral("add"));
        // Fully decoded, the path must equal the folder exactly, without the "/./" that was typed.
        QCOMPARE(QUrlQuery(link).queryItemValue("path", QUrl::FullyDecoded), folder);
    }

    // In these settings, "no bus" gives the sandbox no bus address at all, and "installed" also
    // registers an application for the sandbox. "not running" gives a bus with no peer on it.
    // "refuses" puts a peer on the bus built with its third argument set to true. Only an import
    // with nothing running and nothing installed reports instead that the application isn't
    // installed.
    void applicationNotReached_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("err");
        QTest::newRow("close, no bus") << "no bus" << QStringList{"close", "site"} << reachFailure;
        QTest::newRow("close, no bus, installed")
            << "no bus, installed" << QStringList{"close", "site"} << reachFailure;
        QTest::newRow("switch, not running, not installed")
            << "not running" << QStringList{"switch", "site"} << reachFailure;
        QTest::newRow("open, not running, not installed")
            << "not running" << QStringList{"open"} << reachFailure;
        QTest::newRow("add, the application refuses") << "refuses" << QStringList{"add"} << reachFailure;
        QTest::newRow("import, not running, not installed")
            << "not running" << QStringList{"import", "../shared.tovik"}
            << "tovik: Tovik Launcher 2 isn't installed.\n";
        QTest::newRow("import, no bus, installed")
            << "no bus, installed" << QStringList{"import", "../shared.tovik"} << reachFailure;
        QTest::newRow("import, the application refuses")
            << "refuses" << QStringList{"import", "../shared.tovik"} << reachFailure;
    }
    void applicationNotReached() {
        QFETCH(QString, setting);
        QFETCH(QStringList, arguments);
        QFETCH(QString, err);
        ToolSandbox sandbox;
        QVERIFY(sandbox.writeWorkspacesFixture("listing.json"));
        QVERIFY(test::writeBytes(sandbox.path("shared.tovik"), "{}"));
        const QString record = sandbox.path("record.txt");
        // endsWith matches both "no bus, installed" rows. The registered command records "started"
        // and the link in the same record file.
        if (setting.endsWith("installed"))
            QVERIFY(
                sandbox.installApplication(test::helperPath("cli_apppeer") + " --started " + record + " %u"));
        test::PrivateBus bus;
        std::unique_ptr<test::BusPeer> peer;
        // Every setting except the "no bus" ones needs the private bus.
        if (!setting.startsWith("no bus")) {
            if (!bus.isRunning())
                QSKIP("dbus-daemon is needed for a bus of the test's own");
            sandbox.setBus(bus.address());
            if (setting == "refuses") {
                peer = std::make_unique<test::BusPeer>(bus.address(), record, true);
                QVERIFY(peer->isReady());
            }
        }

        const ToolRun run = sandbox.run(arguments);
        QCOMPARE(run.err, err);
        QCOMPARE(run.out, QString());
        // Failing to reach the application exits with 1, unlike the argument errors, which exit
        // with 2.
        QCOMPARE(run.exitCode, 1);
        // A wrongly started application was started before the tool ended; a copy started now,
        // after it, reports once it has recorded, and by then the other has recorded too.
        QProcess later;
        later.start(test::helperPath("cli_apppeer"), {"--started", record, "afterwards"});
        QVERIFY(later.waitForFinished(20000));
        // If the tool had started the installed application in any row, the record would hold a
        // "started" line for it as well as the "started afterwards" line.
        QCOMPARE(test::readText(record), QStringLiteral("started afterwards\n"));
    }

    // Not running but installed: the application is started with the link and the tool returns.
    void notRunningStartsTheApplication_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("out");
        // Here the bus runs with no peer on it. The tool falls back to launching the registered
        // command with the link, which records "started" and that link.
        QTest::newRow("close") << QStringList{"close", "site"} << "started dozadazazevav://close?id=" + siteId
                               << "Closing Site (see the notification for results)\n";
        QTest::newRow("open") << QStringList{"open"} << "started dozadazazevav://show"
                              << "";
        QTest::newRow("import") << QStringList{"import", "../shared.tovik"}
                                << "started file://@ROOT@/shared.tovik"
                                << "Importing shared.tovik. Edit it in Settings → Workspaces.\n";
    }
    void notRunningStartsTheApplication() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, received);
        QFETCH(QString, out);
        ToolSandbox sandbox;
        QVERIFY(sandbox.writeWorkspacesFixture("listing.json"));
        QVERIFY(test::writeBytes(sandbox.path("shared.tovik"), "{}"));
        const QString record = sandbox.path("record.txt");
        // The %u is where the link is passed to the registered command.
        QVERIFY(sandbox.installApplication(test::helperPath("cli_apppeer") + " --started " + record + " %u"));
        test::PrivateBus bus;
        if (!bus.isRunning())
            QSKIP("dbus-daemon is needed for a bus of the test's own");
        sandbox.setBus(bus.address());

        const ToolRun run = sandbox.run(arguments);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, out);
        QCOMPARE(run.exitCode, 0);
        // Only the import row holds @ROOT@. The other rows are compared as written.
        QCOMPARE(test::recordedLines(record, 1), QStringList{received.replace("@ROOT@", sandbox.root())});
    }
};

// The tests need no GUI application object. The .moc include is required because a Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCliCommands)
#include "tst_clicommands.moc"
