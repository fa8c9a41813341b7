/*
 * Runs the Linux application layer against desktop-entry folders, a MIME cache, default-handler
 * settings and environment variables that initTestCase builds in the fixture. It then checks
 * lookups by id, name and path, default handlers, launching with Exec expansion and its
 * environment, terminals, finding and ending running instances, and revealing files. The launched
 * programs write JSON records keyed by their pid, and each test compares those records with what
 * it expects. Every test function shares one layer and one fixture, and init clears the records
 * first. The data folders are not reset between tests, so an entry added by one test stays visible
 * to the tests that follow.
 */
#include "platform/applications/Applications.h"
#include "platform/applications/DesktopEntryIndex.h"
#include "support/TestSupport.h"
#include "tst_applications_fixture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTest>

#include <unistd.h>

using namespace tovik;
using namespace tovik::platform;
using tovik::test::DesktopFixture;
using Folder = DesktopFixture::Folder;

// The real application layer against data folders of the test's own: lookups, default handlers,
// opening with Exec expansion and the launch environment, terminals, running instances found in
// /proc, and revealing in the file manager.
class TestApplicationsLinux : public QObject {
    Q_OBJECT

    std::unique_ptr<DesktopFixture> fixture;
    // One layer shared by every test function. initTestCase creates it last, and cleanupTestCase
    // drops it before the fixture.
    std::shared_ptr<Applications> apps;
    // Absolute path of work/notes.txt, used as the plain text target and as the item that reveal
    // must show.
    QString textFile;
    // Absolute folder path ending in a slash. Several rows expect it to reach the launched program
    // with that slash intact.
    QString folder;

private Q_SLOTS:
    // Every entry, default and variable is in place before createLinuxApplications runs, so the
    // layer sees the finished setup from its first lookup.
    void initTestCase() {
        fixture = std::make_unique<DesktopFixture>();
        // A fixture that cannot build its folders fails here, and Qt then skips every test
        // function.
        QVERIFY(fixture->isValid());
        // Names are read in the person's language where the entry has one.
        fixture->set("LANGUAGE", QStringLiteral("de"));

        // The editor takes a file list (%F) and carries a German Name. With LANGUAGE=de, the
        // lookup rows expect its name to be "Texteditor", not "Text Editor".
        fixture->addRecorder(Folder::User, QStringLiteral("editor"), QStringLiteral("Text Editor"),
                             QStringLiteral("%F"), {QStringLiteral("Name[de]=Texteditor")});
        fixture->addRecorder(Folder::User, QStringLiteral("files"), QStringLiteral("Files"),
                             QStringLiteral("%U"));
        fixture->addRecorder(Folder::User, QStringLiteral("browser"), QStringLiteral("Browser"),
                             QStringLiteral("%u"));
        // The viewer has no mimeapps default. Only the MIME cache written next makes it the
        // handler for PNG images.
        fixture->addRecorder(Folder::System, QStringLiteral("viewer"), QStringLiteral("Viewer"),
                             QStringLiteral("%f"));
        // The cache sits in the system applications folder and maps image/png to viewer.desktop.
        // The row "image by the MIME cache" depends on it.
        fixture->writeFile(QStringLiteral("system/applications/mimeinfo.cache"),
                           "[MIME Cache]\nimage/png=viewer.desktop;\n");
        // These four defaults also feed the aliases: com.apple.finder resolves to the
        // inode/directory handler and com.apple.Safari to the https handler.
        fixture->setDefault(QStringLiteral("text/plain"), QStringLiteral("editor"));
        fixture->setDefault(QStringLiteral("inode/directory"), QStringLiteral("files"));
        fixture->setDefault(QStringLiteral("x-scheme-handler/https"), QStringLiteral("browser"));
        fixture->setDefault(QStringLiteral("x-scheme-handler/http"), QStringLiteral("browser"));

        // Precedence between the data folders.
        fixture->addRecorder(Folder::User, QStringLiteral("shadowed"), QStringLiteral("User Copy"));
        // The same id exists in both folders. The user copy wins lookups by id and by name, but a
        // lookup by path still returns the system copy for its own file.
        fixture->addRecorder(Folder::System, QStringLiteral("shadowed"), QStringLiteral("System Copy"));
        // A Hidden=true user copy removes the id, even though the system folder also has a "gone"
        // entry. The lookup row expects nothing found, and opening it fails.
        fixture->addEntry(Folder::User, QStringLiteral("gone.desktop"),
                          {QStringLiteral("Name=Gone"), QStringLiteral("Hidden=true")});
        fixture->addRecorder(Folder::System, QStringLiteral("gone"), QStringLiteral("Gone"));
        // The user copy's TryExec names a program that does not exist, so that copy is skipped and
        // the id falls through to the system copy.
        fixture->addRecorder(Folder::User, QStringLiteral("tryexec"), QStringLiteral("User TryExec"), {},
                             {QStringLiteral("TryExec=/nonexistent/program")});
        fixture->addRecorder(Folder::System, QStringLiteral("tryexec"), QStringLiteral("System TryExec"));
        // An entry in a subfolder gets an id with the slash turned into a dash:
        // vendor/tool.desktop becomes "vendor-tool".
        fixture->addEntry(
            Folder::System, QStringLiteral("vendor/tool.desktop"),
            {QStringLiteral("Name=Vendor Tool"), QStringLiteral("Exec=") + fixture->program("tool")});
        // Written raw with Type=Link, this entry exists only to show that a link is not returned
        // as an application.
        fixture->writeFile(QStringLiteral("system/applications/link.desktop"),
                           "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.com/\n");

        // Identifiers of other systems.
        fixture->addRecorder(Folder::System, QStringLiteral("code"), QStringLiteral("Visual Studio Code"));
        // Targets for the alias rows. com.google.Chrome resolves to chromium because no other
        // entry for it exists here. org.mozilla.firefox has an entry of its own, which wins over
        // the plain "firefox" entry.
        fixture->addRecorder(Folder::System, QStringLiteral("chromium"), QStringLiteral("Chromium"));
        fixture->addRecorder(Folder::System, QStringLiteral("firefox"), QStringLiteral("Firefox"));
        fixture->addRecorder(Folder::System, QStringLiteral("org.mozilla.firefox"),
                             QStringLiteral("Firefox Sandbox"));

        // The terminal, as $TERMINAL names it, with an entry of its own.
        fixture->addRecorder(Folder::User, QStringLiteral("term"), QStringLiteral("Test Terminal"), {},
                             {QStringLiteral("Categories=System;TerminalEmulator;")});
        // $TERMINAL holds a program followed by an argument. defaultTerminalRunsScripts expects
        // the layer to split it into program and runArguments and to append -e.
        fixture->set("TERMINAL", fixture->program(QStringLiteral("term")) + QStringLiteral(" --record-dir=") +
                                     fixture->recordDir());
        // Terminal=true means opening this entry must go through the default terminal rather than
        // start the tool directly.
        fixture->addRecorder(Folder::User, QStringLiteral("tui"), QStringLiteral("Console Tool"),
                             QStringLiteral("tool-arg"), {QStringLiteral("Terminal=true")});

        // Exec lines.
        fixture->addRecorder(Folder::User, QStringLiteral("codes"), QStringLiteral("Codes"),
                             QStringLiteral("\"two words\" %c %k %i 100%% %d"),
                             {QStringLiteral("Icon=codes-icon")});
        // %f takes a single file, so opening several items must start one process per item.
        fixture->addRecorder(Folder::User, QStringLiteral("single"), QStringLiteral("Single"),
                             QStringLiteral("%f"));
        // %U hands over every item in one command line as a URI.
        fixture->addRecorder(Folder::User, QStringLiteral("uris"), QStringLiteral("Uris"),
                             QStringLiteral("%U"));
        // An Exec line with no field code. Each item is appended to its own copy of the command
        // line.
        fixture->addRecorder(Folder::User, QStringLiteral("nocode"), QStringLiteral("No Code"),
                             QStringLiteral("--first"));
        // Path= sets the working folder; openStartsInTheEntrysWorkingFolder expects the launched
        // program to report it as its cwd.
        fixture->addRecorder(Folder::User, QStringLiteral("workdir"), QStringLiteral("Working Folder"), {},
                             {QStringLiteral("Path=") + fixture->path(QStringLiteral("work"))});
        // A Path= folder that does not exist, so opening must fail with the system's error text
        // and start nothing.
        fixture->addRecorder(Folder::User, QStringLiteral("badpath"), QStringLiteral("Bad Folder"), {},
                             {QStringLiteral("Path=/nonexistent/folder")});
        // A plain entry rather than a recorder, whose Exec program does not exist. openFailures
        // expects the message to name that program.
        fixture->addEntry(Folder::User, QStringLiteral("missing.desktop"),
                          {QStringLiteral("Name=Missing"), QStringLiteral("Exec=/nonexistent/program %F")});

        // Running instances.
        fixture->addRecorder(Folder::User, QStringLiteral("linger"), QStringLiteral("Linger App"),
                             QStringLiteral("--linger"));
        // "other" is never started in runningInstances, so it must find no instance there while
        // the other lingering programs run. It is launched only later, in
        // terminateClosesWindowsFirst.
        fixture->addRecorder(Folder::User, QStringLiteral("other"), QStringLiteral("Other App"),
                             QStringLiteral("--linger"));
        fixture->addRecorder(Folder::User, QStringLiteral("direct"), QStringLiteral("Direct App"),
                             QStringLiteral("--linger"));
        // With --fork the program starts a helper copy of itself. runningInstances expects only
        // the launched pid to be reported for "tree".
        fixture->addRecorder(Folder::User, QStringLiteral("tree"), QStringLiteral("Tree App"),
                             QStringLiteral("--linger --fork"));
        // The script is the entry's Exec program, but it execs wrapped-real. Once running, the
        // process's program therefore no longer matches the entry.
        const QString script = fixture->writeFile(
            QStringLiteral("bin/wrapped.sh"),
            "#!/bin/sh\nexec " + fixture->program(QStringLiteral("wrapped-real")).toUtf8() +
                " --record-dir=" + fixture->recordDir().toUtf8() + " --linger \"$@\"\n",
            true);
        fixture->addEntry(Folder::User, QStringLiteral("wrapped.desktop"),
                          {QStringLiteral("Name=Wrapped App"), QStringLiteral("Exec=") + script});

        // The file exists with real text content, so its type can come from content as well as
        // from its name.
        textFile = fixture->writeFile(QStringLiteral("work/notes.txt"), "notes\n");
        // The trailing slash is kept on purpose: the folder-target rows compare against this exact
        // string.
        folder = fixture->path(QStringLiteral("work/site")) + QLatin1Char('/');
        // The folder must really exist, so that the default-handler row sees a directory rather
        // than a missing path.
        QDir().mkpath(folder);
        apps = createLinuxApplications();
    }

    // The layer goes first, while the fixture's folders and variables still exist.
    void cleanupTestCase() {
        apps.reset();
        fixture.reset();
    }

    // Clearing before each test means checks such as records().size() == 0 count only processes
    // this test started.
    void init() { fixture->clearRecords(); }

    // Rows with found=false leave the other three columns empty; lookups returns before reading
    // them.
    void lookups_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("expectedId");
        QTest::addColumn<QString>("expectedName");
        QTest::addColumn<QString>("expectedFile");

        // Both prefixes end in a slash, so expected file paths are simply the prefix plus the
        // entry's relative name.
        const QString user = fixture->applications(Folder::User) + QLatin1Char('/');
        const QString system = fixture->applications(Folder::System) + QLatin1Char('/');
        QTest::newRow("id, localised Name") << "id"
                                            << "editor" << true << "editor"
                                            << "Texteditor" << user + "editor.desktop";
        QTest::newRow("id of an entry in a subfolder") << "id"
                                                       << "vendor-tool" << true << "vendor-tool"
                                                       << "Vendor Tool" << system + "vendor/tool.desktop";
        QTest::newRow("user folder before the system folder") << "id"
                                                              << "shadowed" << true << "shadowed"
                                                              << "User Copy" << user + "shadowed.desktop";
        QTest::newRow("hidden entry deletes the id") << "id"
                                                     << "gone" << false << ""
                                                     << ""
                                                     << "";
        QTest::newRow("missing TryExec leaves the id to the next folder")
            << "id"
            << "tryexec" << true << "tryexec"
            << "System TryExec" << system + "tryexec.desktop";
        QTest::newRow("a link is no application") << "id"
                                                  << "link" << false << ""
                                                  << ""
                                                  << "";
        QTest::newRow("unknown id") << "id"
                                    << "com.example.Nothing" << false << ""
                                    << ""
                                    << "";
        // Aliases map identifiers from other systems to local ids. The row shows
        // com.microsoft.VSCode resolving to the entry whose id is "code".
        QTest::newRow("alias of the code editor") << "id"
                                                  << "com.microsoft.VSCode" << true << "code"
                                                  << "Visual Studio Code" << system + "code.desktop";
        QTest::newRow("alias with a second choice") << "id"
                                                    << "com.google.Chrome" << true << "chromium"
                                                    << "Chromium" << system + "chromium.desktop";
        QTest::newRow("an entry of that very id wins over the alias")
            << "id"
            << "org.mozilla.firefox" << true << "org.mozilla.firefox"
            << "Firefox Sandbox" << system + "org.mozilla.firefox.desktop";
        // This alias resolves through the inode/directory default rather than a fixed id, which
        // gives "files" here.
        QTest::newRow("alias of the file manager: the folder handler")
            << "id"
            << "com.apple.finder" << true << "files"
            << "Files" << user + "files.desktop";
        // Resolved through the default terminal, which is the "term" entry matched from $TERMINAL.
        QTest::newRow("alias of the terminal: the default terminal")
            << "id"
            << "com.apple.Terminal" << true << "term"
            << "Test Terminal" << user + "term.desktop";
        QTest::newRow("alias of the browser: the https handler") << "id"
                                                                 << "com.apple.Safari" << true << "browser"
                                                                 << "Browser" << user + "browser.desktop";
        // An alias whose target is not installed yields nothing, rather than some other entry.
        QTest::newRow("alias of something not installed") << "id"
                                                          << "com.unity3d.unityhub" << false << ""
                                                          << ""
                                                          << "";

        // Name lookups match the plain Name, the localised Name, or the desktop id, and return the
        // entry with its localised name.
        QTest::newRow("name: plain Name") << "name"
                                          << "Text Editor" << true << "editor"
                                          << "Texteditor" << user + "editor.desktop";
        QTest::newRow("name: localised Name") << "name"
                                              << "Texteditor" << true << "editor"
                                              << "Texteditor" << user + "editor.desktop";
        QTest::newRow("name: the desktop id") << "name"
                                              << "viewer" << true << "viewer"
                                              << "Viewer" << system + "viewer.desktop";
        // Matching is case-sensitive: "text editor" does not find "Text Editor".
        QTest::newRow("name: exact case only") << "name"
                                               << "text editor" << false << ""
                                               << ""
                                               << "";
        // Only the winning entry of each id is searched by name. The shadowed system copy named
        // "System Copy" is therefore not found.
        QTest::newRow("name: first in folder precedence") << "name"
                                                          << "System Copy" << false << ""
                                                          << ""
                                                          << "";
        // Aliases apply to id lookups only; by name this identifier matches nothing.
        QTest::newRow("name: no aliases") << "name"
                                          << "com.microsoft.VSCode" << false << ""
                                          << ""
                                          << "";

        // A desktop file inside a data folder gets the same id an id lookup would give it,
        // including the dash for the subfolder.
        QTest::newRow("path: desktop file in a data folder gets its id")
            << "path" << system + "vendor/tool.desktop" << true << "vendor-tool"
            << "Vendor Tool" << system + "vendor/tool.desktop";
        QTest::newRow("path: a copy that another folder shadows is still itself")
            << "path" << system + "shadowed.desktop" << true << "shadowed"
            << "System Copy" << system + "shadowed.desktop";
        // Outside any data folder, the id is the file name without ".desktop", space included: "My
        // Tool".
        const QString elsewhere =
            fixture->writeFile(QStringLiteral("elsewhere/My Tool.desktop"),
                               "[Desktop Entry]\nType=Application\nName=My Own Tool\nExec=" +
                                   fixture->program(QStringLiteral("mytool")).toUtf8() + "\n");
        QTest::newRow("path: desktop file elsewhere gets its file name")
            << "path" << elsewhere << true << "My Tool"
            << "My Own Tool" << elsewhere;
        const QString executable = fixture->program(QStringLiteral("editor"));
        // An executable is found, with an empty id, its file name as name, and its own path as
        // filePath.
        QTest::newRow("path: an executable has no id") << "path" << executable << true << ""
                                                       << "editor" << executable;
        // A text file, a folder and a missing path are all not applications.
        QTest::newRow("path: a plain file") << "path" << textFile << false << ""
                                            << ""
                                            << "";
        QTest::newRow("path: a folder") << "path" << folder << false << ""
                                        << ""
                                        << "";
        QTest::newRow("path: nothing there")
            << "path" << fixture->path(QStringLiteral("none.desktop")) << false << ""
            << ""
            << "";
    }
    void lookups() {
        QFETCH(QString, how);
        QFETCH(QString, query);
        QFETCH(bool, found);
        QFETCH(QString, expectedId);
        QFETCH(QString, expectedName);
        QFETCH(QString, expectedFile);
        // Chooses one of the three lookups by the "how" column; any value other than "id" or
        // "name" means a lookup by path.
        std::optional<DesktopEntry> entry = how == QLatin1String("id")     ? apps->entryForId(query)
                                            : how == QLatin1String("name") ? apps->entryNamed(query)
                                                                           : apps->entryAtPath(query);
        QCOMPARE(entry.has_value(), found);
        // A row that expects nothing has nothing more to compare.
        if (!found)
            return;
        QCOMPARE(entry->id, expectedId);
        QCOMPARE(entry->name, expectedName);
        QCOMPARE(entry->filePath, expectedFile);
    }

    // The entry appears after the shared layer was created, so this checks that the index follows
    // changes to the folders without a new layer.
    void indexSeesNewAndChangedEntries() {
        QVERIFY(!apps->entryForId(QStringLiteral("late")));
        fixture->addRecorder(Folder::System, QStringLiteral("late"), QStringLiteral("Late"));
        QCOMPARE(apps->entryForId(QStringLiteral("late"))->name, QStringLiteral("Late"));
        // A copy in the user's folder takes over at once.
        fixture->addRecorder(Folder::User, QStringLiteral("late"), QStringLiteral("Late Override"));
        QCOMPARE(apps->entryForId(QStringLiteral("late"))->name, QStringLiteral("Late Override"));
        // Removing the user copy must bring back the system copy's name, not leave the id empty.
        QFile::remove(fixture->applications(Folder::User) + QStringLiteral("/late.desktop"));
        QCOMPARE(apps->entryForId(QStringLiteral("late"))->name, QStringLiteral("Late"));
    }

    void defaultHandlers_data() {
        QTest::addColumn<QUrl>("item");
        QTest::addColumn<QString>("expectedId");

        QTest::newRow("text file by content type (mimeapps.list)")
            << QUrl::fromLocalFile(textFile) << "editor";
        // The file does not exist, so its type must come from the ".txt" name alone.
        QTest::newRow("file that does not exist, by its name")
            << QUrl::fromLocalFile(fixture->path(QStringLiteral("work/later.txt"))) << "editor";
        QTest::newRow("image by the MIME cache")
            << QUrl::fromLocalFile(fixture->path(QStringLiteral("work/picture.png"))) << "viewer";
        QTest::newRow("folder") << QUrl::fromLocalFile(folder) << "files";
        QTest::newRow("https URL") << QUrl(QStringLiteral("https://example.com/docs")) << "browser";
        QTest::newRow("http URL") << QUrl(QStringLiteral("http://localhost:3000/")) << "browser";
        // An empty expected id means no handler at all. The test compares it with the empty
        // QString that a missing entry produces.
        QTest::newRow("scheme without a handler") << QUrl(QStringLiteral("nohandler:thing")) << "";
        QTest::newRow("file type without a handler")
            << QUrl::fromLocalFile(fixture->path(QStringLiteral("work/archive.tar.gz"))) << "";
    }
    void defaultHandlers() {
        QFETCH(QUrl, item);
        QFETCH(QString, expectedId);
        auto entry = apps->defaultEntryFor(item);
        // A missing entry compares as an empty id, so "no handler" rows need no separate branch.
        QCOMPARE(entry ? entry->id : QString(), expectedId);
    }

    void openPassesItemsArgumentsAndEnvironment_data() {
        QTest::addColumn<QString>("application");
        QTest::addColumn<QList<QUrl>>("items");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("launchVariables");

        const QString editor = fixture->applications(Folder::User) + QStringLiteral("/editor.desktop");
        // One argument contains a space and one is empty. The expected list keeps both unchanged,
        // so arguments must not be split or dropped.
        const QStringList arguments{QStringLiteral("--new-window"), QStringLiteral("two words"),
                                    QStringLiteral("")};
        QTest::newRow("application alone, arguments in order")
            << editor << QList<QUrl>{} << arguments << arguments << true;
        // The target comes first and the configured arguments follow it.
        QTest::newRow("with a target, before the arguments")
            << editor << QList<QUrl>{QUrl::fromLocalFile(textFile)} << arguments
            << QStringList{textFile} + arguments << true;
        QTest::newRow("with a folder target") << editor << QList<QUrl>{QUrl::fromLocalFile(folder)}
                                              << QStringList{} << QStringList{folder} << true;
        QTest::newRow("no arguments") << editor << QList<QUrl>{} << QStringList{} << QStringList{} << true;
        // An executable has no entry: its record folder comes from the environment.
        QTest::newRow("an executable by path, with a target")
            << fixture->program(QStringLiteral("plain")) << QList<QUrl>{QUrl::fromLocalFile(textFile)}
            << QStringList{QStringLiteral("-x")} << QStringList{textFile, QStringLiteral("-x")} << false;
    }
    void openPassesItemsArgumentsAndEnvironment() {
        QFETCH(QString, application);
        QFETCH(QList<QUrl>, items);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        QFETCH(bool, launchVariables);

        // Starts from the test's own environment, so the fixture's variables such as the record
        // folder stay in place.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // This PATH exists only in the configuration's environment. The record's "path" must equal
        // it, which shows the configured environment reaches the child.
        const QString loginPath =
            fixture->path(QStringLiteral("login-bin")) + QStringLiteral(":/usr/bin:/bin");
        environment.insert(QStringLiteral("PATH"), loginPath);
        // A stale launch variable of our own must not leak into what we start.
        environment.insert(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"), QStringLiteral("/stale.desktop"));
        // One application with at most one target gives exactly one process.
        const QList<qint64> pids = apps->open(application, items, OpenConfiguration{arguments, environment});
        QCOMPARE(pids.size(), 1);
        const QJsonObject record = fixture->record(pids.first());
        QVERIFY2(!record.isEmpty(), "the program recorded nothing");
        QCOMPARE(DesktopFixture::arguments(record), expected);
        QCOMPARE(record.value(QStringLiteral("path")).toString(), loginPath);
        // For a desktop entry, the launch variables name the entry file and the child's own pid.
        // The stale value inserted above must be replaced, and for a bare executable it must be
        // absent.
        QCOMPARE(record.value(QStringLiteral("launchedFile")).toString(),
                 launchVariables ? application : QString());
        QCOMPARE(record.value(QStringLiteral("launchedPid")).toString(),
                 launchVariables ? QString::number(pids.first()) : QString());
        // Detached: a session of its own, and no pipe of ours held open.
        QVERIFY(record.value(QStringLiteral("session")).toInteger() != ::getsid(0));
        QCOMPARE(record.value(QStringLiteral("stdout")).toString(), QStringLiteral("/dev/null"));
    }

    void execLineExpansion_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QList<QUrl>>("items");
        QTest::addColumn<QList<QStringList>>("expected");

        const QString codes = fixture->applications(Folder::User) + QStringLiteral("/codes.desktop");
        // The space and apostrophe in these names check that paths stay whole arguments through
        // the Exec expansion.
        const QUrl a = QUrl::fromLocalFile(fixture->path(QStringLiteral("work/a b.txt")));
        const QUrl b = QUrl::fromLocalFile(fixture->path(QStringLiteral("work/it's.txt")));
        // The %20 and the query must survive, since URL rows compare with the fully encoded form.
        const QUrl web(QStringLiteral("https://example.com/a%20b?q=1"));
        // Expected expansion: the quoted "two words" becomes one argument, %c becomes the Name
        // ("Codes"), %k the entry's file path, %i becomes "--icon" and the Icon value, %% a single
        // %, and the deprecated %d disappears.
        QTest::newRow("quoted argument, %c %k %i, %% and a deprecated code")
            << "codes" << QList<QUrl>{}
            << QList<QStringList>{{QStringLiteral("two words"), QStringLiteral("Codes"), codes,
                                   QStringLiteral("--icon"), QStringLiteral("codes-icon"),
                                   QStringLiteral("100%")}};
        QTest::newRow("%f starts one process per file")
            << "single" << QList<QUrl>{a, b} << QList<QStringList>{{a.toLocalFile()}, {b.toLocalFile()}};
        // A URL given to %f is passed on as a URL, since it has no local path.
        QTest::newRow("%f with a URL passes the URL")
            << "single" << QList<QUrl>{web} << QList<QStringList>{{web.toString(QUrl::FullyEncoded)}};
        QTest::newRow("%U passes all as URIs")
            << "uris" << QList<QUrl>{a, web}
            << QList<QStringList>{{a.toString(QUrl::FullyEncoded), web.toString(QUrl::FullyEncoded)}};
        QTest::newRow("no file code: each file at the end of its own command line")
            << "nocode" << QList<QUrl>{a, b}
            << QList<QStringList>{{QStringLiteral("--first"), a.toLocalFile()},
                                  {QStringLiteral("--first"), b.toLocalFile()}};
    }
    void execLineExpansion() {
        QFETCH(QString, id);
        QFETCH(QList<QUrl>, items);
        QFETCH(QList<QStringList>, expected);
        // Opens by the entry's file path, because open takes a path rather than an id.
        const QList<qint64> pids = apps->open(apps->entryForId(id)->filePath, items, OpenConfiguration{});
        // There is one pid per expected command line, and pid i must carry line i. Processes are
        // therefore expected in item order.
        QCOMPARE(pids.size(), expected.size());
        for (qsizetype i = 0; i < pids.size(); ++i)
            QCOMPARE(DesktopFixture::arguments(fixture->record(pids.at(i))), expected.at(i));
    }

    void openStartsInTheEntrysWorkingFolder() {
        const QList<qint64> pids =
            apps->open(apps->entryForId(QStringLiteral("workdir"))->filePath, {}, OpenConfiguration{});
        // value(0) yields 0 when nothing started. The record for 0 is then empty, and the
        // comparison fails instead of crashing.
        QCOMPARE(fixture->record(pids.value(0)).value(QStringLiteral("cwd")).toString(),
                 fixture->path(QStringLiteral("work")));
    }

    // Messages are matched with contains, so each row holds only a distinctive part of the full
    // text.
    void openFailures_data() {
        QTest::addColumn<QString>("application");
        QTest::addColumn<QString>("message");

        const QString user = fixture->applications(Folder::User) + QLatin1Char('/');
        QTest::newRow("program does not exist")
            << user + "missing.desktop"
            << "Could not start \"/nonexistent/program\": no such program";
        QTest::newRow("working folder does not exist")
            << user + "badpath.desktop"
            << "in \"/nonexistent/folder\": No such file or directory";
        // A plain file and a hidden entry both fail with the same "not an application" message.
        QTest::newRow("a plain file") << textFile << "is not an application that can be opened.";
        QTest::newRow("a hidden entry") << user + "gone.desktop"
                                        << "is not an application that can be opened.";
    }
    void openFailures() {
        QFETCH(QString, application);
        QFETCH(QString, message);
        try {
            apps->open(application, {}, OpenConfiguration{});
            // Reaching this line means open returned normally, which fails the row.
            QFAIL("open did not fail");
        } catch (const OpenError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
        // A failed open must leave no record behind, not even from a partly started process.
        QCOMPARE(fixture->records().size(), 0);
    }

    void defaultTerminalRunsScripts() {
        auto terminal = apps->defaultTerminal();
        QVERIFY(terminal);
        // The program is the first word of $TERMINAL, and its --record-dir argument moves into
        // runArguments.
        QCOMPARE(terminal->program, fixture->program(QStringLiteral("term")));
        QCOMPARE(terminal->runArguments,
                 (QStringList{QStringLiteral("--record-dir=") + fixture->recordDir(), QStringLiteral("-e")}));
        QCOMPARE(terminal->application.id, QStringLiteral("term"));
        // commandLine appends the script as one argument, so the space in "run me.command" does
        // not split it.
        QCOMPARE(terminal->commandLine(QStringLiteral("/tmp/run me.command")),
                 (QStringList{terminal->program, QStringLiteral("--record-dir=") + fixture->recordDir(),
                              QStringLiteral("-e"), QStringLiteral("/tmp/run me.command")}));

        // Opening a script with the terminal runs it in a new window of its own.
        const QString script = fixture->writeFile(QStringLiteral("work/launch.command"), "#!/bin/sh\n", true);
        const QList<qint64> pids =
            apps->open(terminal->application.filePath, {QUrl::fromLocalFile(script)}, OpenConfiguration{});
        // The term entry's Exec has no field code. Yet the script arrives right after -e, as
        // commandLine builds it, rather than at the end like a plain file.
        QCOMPARE(DesktopFixture::arguments(fixture->record(pids.value(0))),
                 (QStringList{QStringLiteral("-e"), script}));
    }

    void terminalEntryRunsInTheDefaultTerminal() {
        const QList<qint64> pids =
            apps->open(apps->entryForId(QStringLiteral("tui"))->filePath, {}, OpenConfiguration{});
        const QJsonObject record = fixture->record(pids.value(0));
        // The terminal's own recorder writes the record; it took the tool's command line to run.
        QCOMPARE(DesktopFixture::arguments(record),
                 (QStringList{QStringLiteral("-e"), fixture->program(QStringLiteral("tui")),
                              QStringLiteral("tool-arg")}));
    }

    void openWithDefault_data() {
        QTest::addColumn<QUrl>("item");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("received");

        QTest::newRow("file") << QUrl::fromLocalFile(textFile) << "editor" << textFile;
        QTest::newRow("folder") << QUrl::fromLocalFile(folder) << "files"
                                << QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded);
        QTest::newRow("http URL") << QUrl(QStringLiteral("http://localhost:5173/")) << "browser"
                                  << "http://localhost:5173/";
        QTest::newRow("no handler") << QUrl(QStringLiteral("nohandler:thing")) << ""
                                    << "";
    }
    void openWithDefault() {
        QFETCH(QUrl, item);
        QFETCH(QString, handler);
        QFETCH(QString, received);
        // openWithDefault reports an Outcome and no pids, so the test waits for records instead of
        // reading them by pid.
        const tovik::platform::Outcome outcome = apps->openWithDefault(item);
        QCOMPARE(outcome.succeeded(), !handler.isEmpty());
        if (handler.isEmpty()) {
            // The person is told which item nothing opens.
            QCOMPARE(outcome.failure(), QStringLiteral("No application is set to open nohandler:thing."));
            // Gives any process that was wrongly started time to write its record before the count
            // is checked.
            QTest::qWait(200);
            QCOMPARE(fixture->records().size(), 0);
            return;
        }
        const QList<QJsonObject> records = fixture->waitForRecords(1);
        QCOMPARE(records.size(), 1);
        // The launch variable shows which entry was used, so a fallback handler could not pass by
        // accident.
        QCOMPARE(records.first().value(QStringLiteral("launchedFile")).toString(),
                 apps->entryForId(handler)->filePath);
        QCOMPARE(DesktopFixture::arguments(records.first()), QStringList{received});
    }

    void runningInstances() {
        // Started through the layer: found by its launch environment and its program.
        const qint64 launched =
            apps->open(apps->entryForId(QStringLiteral("linger"))->filePath, {}, OpenConfiguration{})
                .value(0);
        // Every pid started here is handed to the fixture; the helper pids from the records are
        // added further down.
        fixture->adopt(launched);
        // A script that execs another program: only the launch environment ties it to its entry.
        const qint64 wrapped =
            apps->open(apps->entryForId(QStringLiteral("wrapped"))->filePath, {}, OpenConfiguration{})
                .value(0);
        fixture->adopt(wrapped);
        // Started without the layer: found by its program alone.
        QProcess direct;
        direct.start(fixture->program(QStringLiteral("direct")), {QStringLiteral("--linger")});
        QVERIFY(direct.waitForStarted());
        fixture->adopt(direct.processId());
        // A program that starts a helper copy of itself is one instance.
        const qint64 tree =
            apps->open(apps->entryForId(QStringLiteral("tree"))->filePath, {}, OpenConfiguration{}).value(0);
        fixture->adopt(tree);
        // Five records: linger, wrapped, direct, tree, and tree's forked helper.
        QCOMPARE(fixture->waitForRecords(5).size(), 5);
        for (const QJsonObject& record : fixture->records())
            fixture->adopt(record.value(QStringLiteral("pid")).toInteger());

        // Reduces the instances of an id to their pids, for short comparisons.
        auto pidsOf = [&](const QString& id) {
            QList<qint64> pids;
            for (const RunningApplication& app : apps->runningApplications(id))
                pids.append(app.pid);
            return pids;
        };
        const QList<RunningApplication> lingering = apps->runningApplications(QStringLiteral("linger"));
        QCOMPARE(lingering.size(), 1);
        QCOMPARE(lingering.first().pid, launched);
        QCOMPARE(lingering.first().id, QStringLiteral("linger"));
        QCOMPARE(lingering.first().name, QStringLiteral("Linger App"));
        QCOMPARE(pidsOf(QStringLiteral("wrapped")), QList<qint64>{wrapped});
        QCOMPARE(pidsOf(QStringLiteral("direct")), QList<qint64>{direct.processId()});
        // The helper copy runs the same program but must not appear, so tree yields only its
        // launched pid.
        QCOMPARE(pidsOf(QStringLiteral("tree")), QList<qint64>{tree});
        // "other" runs the same --linger arguments but has not been started, which shows that
        // instances are matched by entry and program, not by command line.
        QCOMPARE(pidsOf(QStringLiteral("other")), QList<qint64>{});
        QCOMPARE(pidsOf(QStringLiteral("com.example.Nothing")), QList<qint64>{});

        // Terminate without windows asks the process itself to end.
        QVERIFY(apps->terminate(lingering.first()));
        QTRY_VERIFY(!DesktopFixture::isRunning(launched));
        QCOMPARE(pidsOf(QStringLiteral("linger")), QList<qint64>{});
        // A process that is gone is never signalled again, even if its pid were reused.
        QVERIFY(!apps->terminate(lingering.first()));
        QVERIFY(!apps->forceTerminate(lingering.first()));
        QVERIFY(!apps->activate(lingering.first()));

        // value(0) gives a default RunningApplication if nothing is found. The forceTerminate call
        // on it would then return false and fail the check.
        const RunningApplication wrappedApp = apps->runningApplications(QStringLiteral("wrapped")).value(0);
        QVERIFY(apps->forceTerminate(wrappedApp));
        QTRY_VERIFY(!DesktopFixture::isRunning(wrapped));

        QVERIFY(apps->terminate(apps->runningApplications(QStringLiteral("direct")).value(0)));
        QVERIFY(direct.waitForFinished(5000));
        // A crash exit means the direct process ended from a signal rather than exiting normally.
        QCOMPARE(direct.exitStatus(), QProcess::CrashExit);

        QVERIFY(apps->forceTerminate(apps->runningApplications(QStringLiteral("tree")).value(0)));
        QTRY_VERIFY(!DesktopFixture::isRunning(tree));
    }

    void terminateClosesWindowsFirst() {
        // With windows, the polite request goes to the window manager; the process gets no signal.
        struct Recorded final : InstanceWindows {
            qint64 pid = 0;
            QList<quint64> closed;
            QList<quint64> raised;
            QList<quint64> windowsOf(qint64 p) const override {
                return p == pid ? QList<quint64>{11, 12} : QList<quint64>{};
            }
            bool raise(quint64 window) override {
                raised.append(window);
                return true;
            }
            bool close(quint64 window) override {
                closed.append(window);
                return true;
            }
        };
        auto windows = std::make_shared<Recorded>();
        // A second layer built with the recorded window source; the shared apps layer is left
        // untouched.
        auto withWindows = createLinuxApplications(windows);
        const qint64 launched =
            withWindows->open(apps->entryForId(QStringLiteral("other"))->filePath, {}, OpenConfiguration{})
                .value(0);
        fixture->adopt(launched);
        // The pid is known only after launch, so the fake reports windows only from here on.
        windows->pid = launched;
        const RunningApplication instance =
            withWindows->runningApplications(QStringLiteral("other")).value(0);
        QCOMPARE(instance.pid, launched);
        QVERIFY(withWindows->activate(instance));
        // Activation raises only the last window in the list, 12.
        QCOMPARE(windows->raised, QList<quint64>{12});
        QVERIFY(withWindows->terminate(instance));
        // Terminate asks to close every window, in list order.
        QCOMPARE(windows->closed, (QList<quint64>{11, 12}));
        QTest::qWait(200);
        // Closing windows alone must not end the process: no signal was sent, and the recorder
        // keeps lingering.
        QVERIFY(DesktopFixture::isRunning(launched));
        // forceTerminate still ends it, windows or not.
        QVERIFY(withWindows->forceTerminate(instance));
        QTRY_VERIFY(!DesktopFixture::isRunning(launched));
    }

    void revealUsesTheFileManagerService() {
        // Reveal goes over the session bus, so without one this test cannot run.
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("No session bus (run the tests through scripts/with-desktop.sh)");
        const QString log = fixture->path(QStringLiteral("shown.log"));
        QProcess manager;
        // The helper is given the log path and prints "ready" once it serves the file-manager
        // service. The test waits for that line before calling reveal.
        manager.start(tovik::test::helperPath(QStringLiteral("apps_filemanager")), {log});
        QVERIFY(manager.waitForReadyRead(10000));
        QCOMPARE(manager.readLine().trimmed(), QByteArray("ready"));
        QVERIFY(apps->reveal(textFile).succeeded());
        QFile shown(log);
        QVERIFY(shown.open(QIODevice::ReadOnly));
        // The file manager receives the file's fully encoded URL, not its folder.
        QCOMPARE(QString::fromUtf8(shown.readAll()).trimmed(),
                 QUrl::fromLocalFile(textFile).toString(QUrl::FullyEncoded));
        manager.terminate();
        QVERIFY(manager.waitForFinished(5000));
        // Waits until the service has left the bus, since the next test relies on there being no
        // file manager.
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.FileManager1")));
        // With the service present, reveal launches nothing of its own.
        QCOMPARE(fixture->records().size(), 0);
    }

    // Runs after the helper has gone, so reveal falls back to opening the file's folder with the
    // inode/directory handler.
    void revealWithoutFileManagerOpensTheFolder() {
        QVERIFY(apps->reveal(textFile).succeeded());
        const QList<QJsonObject> records = fixture->waitForRecords(1);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().value(QStringLiteral("launchedFile")).toString(),
                 apps->entryForId(QStringLiteral("files"))->filePath);
        QCOMPARE(DesktopFixture::arguments(records.first()),
                 QStringList{QUrl::fromLocalFile(fixture->path(QStringLiteral("work")) + QLatin1Char('/'))
                                 .toString(QUrl::FullyEncoded)});
    }
};

// Starts a QCoreApplication without a GUI and runs the test functions in declaration order, which
// runningInstances and the reveal pair rely on.
QTEST_GUILESS_MAIN(TestApplicationsLinux)
#include "tst_applicationslinux.moc"
