/*
 * Runs workspaces of steps through a WorkspaceLauncher and checks both each step's outcome text
 * and what the started program recorded. initTestCase builds a DesktopFixture with recorder
 * entries, default handlers, a recording terminal and a login shell whose profile puts the
 * fixture's bin folder first on PATH. The launcher's CommandRunner gets a ShellEnvironment built
 * from that shell. launch() wraps the steps in a new Workspace, and describe() turns an outcome
 * into one line for comparison. init() clears the records before each test, so waitForRecords only
 * sees that test's launches; cleanupTestCase drops the shared Applications instance before the
 * fixture.
 */
#include "core/engine/ShellEnvironment.h"
#include "core/engine/TerminalScript.h"
#include "core/engine/WorkspaceLauncher.h"
#include "platform/applications/Applications.h"
#include "platform/sound/SoundLinux.h"
#include "platform/tst_applications_fixture.h"
#include "support/SoundServer.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTest>

using namespace tovik;
using tovik::test::DesktopFixture;
using Folder = DesktopFixture::Folder;

// Lets QTest columns hold StepKind values for the opens rows.
Q_DECLARE_METATYPE(tovik::StepKind)

namespace {

// Each step gets a new random id, so steps in one workspace never share one.
Step step(StepKind kind) {
    Step s;
    s.id = QUuid::createUuid();
    s.kind = std::move(kind);
    return s;
}

// Kinds without text give just their name; failed and didNotRun add their text, and any detail
// follows after a dash, as in "succeeded — notes-v2.txt".
QString describe(const StepOutcome& outcome) {
    QString line;
    switch (outcome.status.kind()) {
    case StepStatus::Kind::skipped:
        line = QStringLiteral("skipped");
        break;
    case StepStatus::Kind::succeeded:
        line = QStringLiteral("succeeded");
        break;
    case StepStatus::Kind::failed:
        line = QStringLiteral("failed: ") + outcome.status.text();
        break;
    case StepStatus::Kind::didNotRun:
        line = QStringLiteral("didNotRun: ") + outcome.status.text();
        break;
    }
    if (outcome.detail)
        line += QStringLiteral(" — ") + *outcome.detail;
    return line;
}

// "id:<desktop id>", "name:<name>" or "path:<absolute path>".
ApplicationRef reference(const QString& text) {
    // section(':', 1) keeps everything after the first colon, so a path containing colons stays
    // whole; text with no known prefix is treated as a name.
    const QString value = text.section(QLatin1Char(':'), 1);
    if (text.startsWith(QLatin1String("id:")))
        return ApplicationRef::bundleIdentifier(value);
    // false here matches how this file builds file URLs, while folder URLs such as site pass true.
    if (text.startsWith(QLatin1String("path:")))
        return ApplicationRef::path(FileUrl::fromLocalPath(value, false));
    return ApplicationRef::name(value);
}

} // namespace

// The steps that open, reveal, run in a terminal and quit applications, against desktop entries
// of the test's own whose programs record what they were asked to do (never the machine's
// applications), a recording terminal, and the real sound server of the test desktop.
class TestStepActions : public QObject {
    Q_OBJECT

    std::unique_ptr<DesktopFixture> fixture;
    // Optional because the launcher can only be built in initTestCase, once its ShellEnvironment
    // exists.
    std::optional<WorkspaceLauncher> launcher;
    // The PATH the fixture's login shell gives; the opens rows compare the recorded PATH with it.
    QString loginPath;
    QString notes;    // the newest text file of work/
    QString site;     // a folder, with its trailing "/"
    QString terminal; // the recording terminal

    // A new Workspace with a new id on each call; the tests expect one outcome per step, in order.
    QList<StepOutcome> launch(const QList<Step>& steps) {
        Workspace workspace;
        workspace.id = QUuid::createUuid();
        workspace.steps = steps;
        return launcher->run(workspace);
    }

    // The recorder's .desktop file in the fixture's user folder; records name it as launchedFile.
    QString entryFile(const QString& id) const {
        return QDir(fixture->applications(Folder::User)).filePath(id + QStringLiteral(".desktop"));
    }

    // Starts an instance of an entry that stays until it is asked to quit.
    qint64 startLingering(const QString& id) {
        // Opens the entry directly instead of through a step, so quitApps can find instances
        // already running.
        const QList<qint64> pids =
            platform::Applications::shared()->open(entryFile(id), {}, platform::OpenConfiguration{});
        for (qint64 pid : pids)
            fixture->adopt(pid);
        // value(0) gives 0 when nothing started, which quitApps rejects with its pid > 0 check.
        return pids.value(0);
    }

private Q_SLOTS:
    void initTestCase() {
        fixture = std::make_unique<DesktopFixture>();
        QVERIFY(fixture->isValid());
        // The recorders differ in their desktop-entry field code: %F and %f take files, %u and %U
        // take URLs, and the capital forms take lists; the expected arguments in opens follow from
        // these.
        fixture->addRecorder(Folder::User, QStringLiteral("editor"), QStringLiteral("Editor"),
                             QStringLiteral("%F"));
        fixture->addRecorder(Folder::User, QStringLiteral("viewer"), QStringLiteral("Viewer"),
                             QStringLiteral("%f"));
        fixture->addRecorder(Folder::User, QStringLiteral("browser"), QStringLiteral("Browser"),
                             QStringLiteral("%u"));
        fixture->addRecorder(Folder::User, QStringLiteral("files"), QStringLiteral("Files"),
                             QStringLiteral("%U"));
        // Its Exec names a program that does not exist, for the rows where starting must fail.
        fixture->addEntry(Folder::User, QStringLiteral("broken.desktop"),
                          {QStringLiteral("Name=Broken"), QStringLiteral("Exec=/nonexistent/program %F")});
        // Default handlers: plain text goes to editor, folders go to files, https goes to browser;
        // openLatest of a file with no entry here must fail.
        fixture->setDefault(QStringLiteral("text/plain"), QStringLiteral("editor"));
        fixture->setDefault(QStringLiteral("inode/directory"), QStringLiteral("files"));
        fixture->setDefault(QStringLiteral("x-scheme-handler/https"), QStringLiteral("browser"));

        terminal = tovik::test::helperPath(QStringLiteral("launcher_terminal"));
        // The default-terminal row of runInTerminal expects this program's records with no options
        // before "-e".
        fixture->set("TERMINAL", terminal);
        // A copy of its own: an entry that starts the default terminal's program would stand for
        // the default terminal.
        const QString namedTerminal = fixture->path(QStringLiteral("bin/named-terminal"));
        QVERIFY(QFile::copy(terminal, namedTerminal));
        fixture->addEntry(Folder::User, QStringLiteral("named-terminal.desktop"),
                          {QStringLiteral("Name=Named Terminal"),
                           QStringLiteral("Exec=") + namedTerminal + QStringLiteral(" --named"),
                           QStringLiteral("Categories=System;TerminalEmulator;")});

        // Both keep running until asked to quit, for quitApps.
        fixture->addRecorder(Folder::User, QStringLiteral("linger"), QStringLiteral("Linger App"),
                             QStringLiteral("--linger"));
        fixture->addRecorder(Folder::User, QStringLiteral("other"), QStringLiteral("Other App"),
                             QStringLiteral("--linger"));

        fixture->writeFile(QStringLiteral("work/notes-v1.txt"), "old\n");
        // notes is the file both openLatest rows, "*.txt" and "notes-*", expect to be picked.
        notes = fixture->writeFile(QStringLiteral("work/notes-v2.txt"), "new\n");
        // An extension with no handler, for the openLatest failure row.
        fixture->writeFile(QStringLiteral("work/scene_v3.zzzunknown"), "\x01\x02\x03");
        site = fixture->path(QStringLiteral("work/site/"));
        QDir().mkpath(site);

        // A login profile that adds a folder of its own to PATH, so that the PATH an opened
        // application gets can be told apart from this process's.
        const QString shell = fixture->writeFile(
            QStringLiteral("login-shell"),
            "#!/bin/sh\nPATH=" + QFile::encodeName(fixture->path(QStringLiteral("bin"))) +
                ":/usr/bin:/bin\nexport PATH\n[ \"$1\" = -lc ] && shift\nexec /bin/sh -c \"$1\"\n",
            true);
        auto environment =
            std::make_shared<ShellEnvironment>(ShellEnvironment::Options{.recordedShell = shell});
        // Reading path() here runs the login shell once, up front.
        loginPath = environment->path();
        // The login PATH must start with the fixture's bin folder and differ from this process's
        // PATH; otherwise the loginPath column could not tell them apart.
        QVERIFY(loginPath.startsWith(fixture->path(QStringLiteral("bin"))));
        QVERIFY(loginPath != qEnvironmentVariable("PATH"));
        // Only the CommandRunner gets this environment; the opens rows expect the login PATH only
        // for openApp, and this process's PATH for the others.
        launcher.emplace(CommandRunner(environment));
        platform::Applications::setShared(platform::createLinuxApplications());
    }

    void cleanupTestCase() {
        // The shared Applications is cleared before the fixture, which owns the folders its
        // entries live in, is destroyed.
        platform::Applications::setShared(nullptr);
        fixture.reset();
    }

    // Records left by an earlier test would otherwise satisfy waitForRecords.
    void init() { fixture->clearRecords(); }

    void opens_data() {
        QTest::addColumn<StepKind>("kind");
        QTest::addColumn<QString>("expected");    // the outcome
        QTest::addColumn<QString>("application"); // the entry that must have been started; empty: none
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("loginPath"); // whether it got the login shell's PATH

        const FileUrl notesUrl = FileUrl::fromLocalPath(notes, false);
        const FileUrl siteUrl = FileUrl::fromLocalPath(site, true);
        const QStringList lineThree{QStringLiteral("--line"), QStringLiteral("3")};
        // A URL with a query string, which must reach the browser as the same text.
        const QString docs = QStringLiteral("https://example.com/docs?page=2");

        QTest::newRow("openApp with a target, by name")
            << StepKind(kind::OpenApp{ApplicationRef::name(QStringLiteral("Editor")), notesUrl, lineThree})
            << "succeeded"
            << "editor" << QStringList{notes} + lineThree << true;
        QTest::newRow("openApp alone, by bundle identifier")
            << StepKind(kind::OpenApp{ApplicationRef::bundleIdentifier(QStringLiteral("editor")),
                                      std::nullopt, lineThree})
            << "succeeded"
            << "editor" << lineThree << true;
        // Resolves the application by the path of its entry file.
        QTest::newRow("openApp by the path of its entry, no arguments")
            << StepKind(
                   kind::OpenApp{reference(QStringLiteral("path:") + entryFile(QStringLiteral("editor"))),
                                 std::nullopt,
                                 {}})
            << "succeeded"
            << "editor" << QStringList{} << true;
        // Nothing starts, so there is no record and no PATH to check.
        QTest::newRow("openApp whose program is missing")
            << StepKind(kind::OpenApp{ApplicationRef::name(QStringLiteral("Broken")), std::nullopt, {}})
            << "failed: Could not start \"/nonexistent/program\": no such program"
            << "" << QStringList{} << false;
        QTest::newRow("openURL in a named browser")
            << StepKind(
                   kind::OpenURL{*FileUrl::fromText(docs), ApplicationRef::name(QStringLiteral("Browser"))})
            << "succeeded"
            << "browser" << QStringList{docs} << false;
        QTest::newRow("openURL with the default browser")
            << StepKind(kind::OpenURL{*FileUrl::fromText(docs), std::nullopt}) << "succeeded"
            << "browser" << QStringList{docs} << false;
        // A scheme with no handler: the step fails and names the URL.
        QTest::newRow("openURL of a scheme nothing handles")
            << StepKind(
                   kind::OpenURL{*FileUrl::fromText(QStringLiteral("zz-none://host/thing")), std::nullopt})
            << "failed: Nothing could open zz-none://host/thing"
            << "" << QStringList{} << false;
        QTest::newRow("openPath of a file") << StepKind(kind::OpenPath{notesUrl}) << "succeeded"
                                            << "editor" << QStringList{notes} << false;
        // files is a %U recorder, so it gets the folder as a fully encoded file URL, keeping the
        // trailing "/" of siteUrl.
        QTest::newRow("openPath of a folder")
            << StepKind(kind::OpenPath{siteUrl}) << "succeeded"
            << "files" << QStringList{siteUrl.url().toString(QUrl::FullyEncoded)} << false;
        // Without a file manager service, the folder holding the notes file is opened with the
        // folder handler, given as a URL ending in "/".
        QTest::newRow("revealInFinder without a file manager opens the folder that holds the item")
            << StepKind(kind::RevealInFinder{notesUrl}) << "succeeded"
            << "files"
            << QStringList{QUrl::fromLocalFile(fixture->path(QStringLiteral("work/")))
                               .toString(QUrl::FullyEncoded)}
            << false;
        // The outcome's detail names the file that was chosen.
        QTest::newRow("openLatest with its application")
            << StepKind(kind::OpenLatest{FileUrl::fromLocalPath(fixture->path(QStringLiteral("work")), true),
                                         QStringLiteral("*.txt"),
                                         ApplicationRef::name(QStringLiteral("Viewer"))})
            << "succeeded — notes-v2.txt"
            << "viewer" << QStringList{notes} << false;
        QTest::newRow("openLatest with the file's own application")
            << StepKind(kind::OpenLatest{FileUrl::fromLocalPath(fixture->path(QStringLiteral("work")), true),
                                         QStringLiteral("notes-*"), std::nullopt})
            << "succeeded — notes-v2.txt"
            << "editor" << QStringList{notes} << false;
        // The failure text names the chosen file rather than the pattern.
        QTest::newRow("openLatest of a file nothing opens")
            << StepKind(kind::OpenLatest{FileUrl::fromLocalPath(fixture->path(QStringLiteral("work")), true),
                                         QStringLiteral("*.zzzunknown"), std::nullopt})
            << "failed: Nothing could open scene_v3.zzzunknown"
            << "" << QStringList{} << false;
    }

    void opens() {
        QFETCH(StepKind, kind);
        QFETCH(QString, expected);
        QFETCH(QString, application);
        QFETCH(QStringList, arguments);
        QFETCH(bool, loginPath);
        // With FileManager1 on the session bus, the item would be shown there and no recorder
        // would run.
        if (std::holds_alternative<kind::RevealInFinder>(kind) &&
            QDBusConnection::sessionBus().isConnected() &&
            QDBusConnection::sessionBus().interface()->isServiceRegistered(
                QStringLiteral("org.freedesktop.FileManager1")))
            QSKIP("A file manager runs on this session bus; the item would be shown there");

        // One step, so exactly one outcome.
        const QList<StepOutcome> outcomes = launch({step(kind)});
        QCOMPARE(outcomes.size(), 1);
        QCOMPARE(describe(outcomes.first()), expected);
        // When nothing should start, wait 200 ms before checking that nothing was recorded, so a
        // program started late is still caught.
        if (application.isEmpty()) {
            QTest::qWait(200);
            QCOMPARE(fixture->records().size(), 0);
            return;
        }
        const QList<QJsonObject> records = fixture->waitForRecords(1);
        QCOMPARE(records.size(), 1);
        const QJsonObject& record = records.first();
        // The record must come from the expected entry, with the expected arguments.
        QCOMPARE(record.value(QStringLiteral("launchedFile")).toString(), entryFile(application));
        QCOMPARE(DesktopFixture::arguments(record), arguments);
        const QString path = record.value(QStringLiteral("path")).toString();
        // The PATH shows which environment the program got: the login shell's or this process's
        // own.
        if (loginPath)
            QCOMPARE(path, this->loginPath);
        else
            QCOMPARE(path, qEnvironmentVariable("PATH"));
    }

    void runInTerminal_data() {
        QTest::addColumn<QString>("terminalName"); // empty: the step names none
        QTest::addColumn<QStringList>("options");  // what the terminal gets before "-e <script>"

        QTest::newRow("no terminal: the default terminal") << QString() << QStringList{};
        // The named terminal's Exec line adds "--named", so it arrives before "-e".
        QTest::newRow("a named terminal") << "Named Terminal" << QStringList{QStringLiteral("--named")};
    }

    void runInTerminal() {
        QFETCH(QString, terminalName);
        QFETCH(QStringList, options);
        const QString marker = QDir(site).filePath(QStringLiteral("ran-in"));
        // Removes the marker left by an earlier row, so an old file cannot make this row pass.
        QFile::remove(marker);
        // Written under another name first, so that the test never reads half a file.
        const QString command = QStringLiteral("pwd > ran-in.part && mv ran-in.part ran-in");
        const FileUrl cwd = FileUrl::fromLocalPath(site, true);
        // A Delay step follows; its outcome is checked as well, so the workspace must carry on
        // past the terminal step.
        const QList<StepOutcome> outcomes = launch(
            {step(kind::RunInTerminal{
                 command, cwd,
                 terminalName.isEmpty() ? std::nullopt : std::optional(ApplicationRef::name(terminalName))}),
             step(kind::Delay{0})});
        QCOMPARE(outcomes.size(), 2);
        QCOMPARE(describe(outcomes.at(0)), QStringLiteral("succeeded"));
        QCOMPARE(describe(outcomes.at(1)), QStringLiteral("succeeded"));

        const QList<QJsonObject> records = fixture->waitForRecords(1);
        QCOMPARE(records.size(), 1);
        const QStringList arguments = DesktopFixture::arguments(records.first());
        // Options, then "-e", then the script: the named terminal gives 3 arguments, "--named",
        // "-e" and the script path, while the default one gives 2.
        QCOMPARE(arguments.size(), options.size() + 2);
        QCOMPARE(arguments.mid(0, options.size() + 1), options + QStringList{QStringLiteral("-e")});
        const QFileInfo script(arguments.last());
        QCOMPARE(script.path(), TerminalScript::scriptFolder());
        QVERIFY(script.fileName().startsWith(QStringLiteral("launch-")));
        QVERIFY(script.fileName().endsWith(QStringLiteral(".command")));
        // The terminal ran it: the command ran in the step's folder.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
        QFile ranIn(marker);
        QVERIFY(ranIn.open(QIODevice::ReadOnly));
        // pwd prints the folder without the trailing "/" that site has, which is why it is
        // compared with absolutePath().
        QCOMPARE(QString::fromUtf8(ranIn.readAll()).trimmed(), QDir(site).absolutePath());
        // Once the terminal has read it, the script (which may hold a token) is gone.
        QVERIFY(!QFileInfo::exists(script.filePath()));
    }

    // A terminal that cannot be started will never run the script: none is left behind.
    void runInTerminalThatCannotStartLeavesNoScript() {
        // Other tests may write scripts into the same folder meanwhile: this one is told by its token.
        const QByteArray token = "secret-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        const QList<StepOutcome> outcomes =
            launch({step(kind::RunInTerminal{QStringLiteral("echo ") + QString::fromLatin1(token),
                                             std::nullopt, ApplicationRef::name(QStringLiteral("Broken"))})});
        // Broken cannot start, so the step must fail.
        QCOMPARE(outcomes.size(), 1);
        QVERIFY2(describe(outcomes.at(0)).startsWith(QStringLiteral("failed: ")),
                 qPrintable(describe(outcomes.at(0))));
        const QDir folder(TerminalScript::scriptFolder());
        for (const QString& name : folder.entryList({QStringLiteral("launch-*")}, QDir::Files)) {
            QFile script(folder.filePath(name));
            // A script that can no longer be opened counts as gone; any readable one must not
            // contain this test's token.
            QVERIFY(!script.open(QIODevice::ReadOnly) || !script.readAll().contains(token));
        }
    }

    void quitApps_data() {
        QTest::addColumn<QStringList>("running"); // desktop ids started before the step
        QTest::addColumn<QStringList>("references");
        QTest::addColumn<QString>("expected");

        // Both references resolve to the same application, which the detail names only once.
        QTest::newRow("two references to one application name it once")
            << QStringList{QStringLiteral("linger")}
            << QStringList{QStringLiteral("id:linger"), QStringLiteral("name:Linger App")}
            << "succeeded — quit Linger App";
        QTest::newRow("two instances of one application name it once")
            << QStringList{QStringLiteral("linger"), QStringLiteral("linger")}
            << QStringList{QStringLiteral("name:Linger App")} << "succeeded — quit Linger App";
        // Names are sorted, and a reference to an application that is not installed is skipped
        // without failing the step.
        QTest::newRow("names sorted, an unknown application skipped")
            << QStringList{QStringLiteral("other"), QStringLiteral("linger")}
            << QStringList{QStringLiteral("name:Other App"), QStringLiteral("name:Nowhere"),
                           QStringLiteral("id:linger")}
            << "succeeded — quit Linger App, Other App";
        // Installed but not running still succeeds, and the detail says so.
        QTest::newRow("installed but not running")
            << QStringList{} << QStringList{QStringLiteral("name:Linger App"), QStringLiteral("id:editor")}
            << "succeeded — nothing was running";
    }

    void quitApps() {
        QFETCH(QStringList, running);
        QFETCH(QStringList, references);
        QFETCH(QString, expected);
        QList<qint64> pids;
        for (const QString& id : running) {
            // Each started instance must have a pid, or the wait below could never end.
            const qint64 pid = startLingering(id);
            QVERIFY(pid > 0);
            pids.append(pid);
        }
        for (const QString& id : running)
            QTRY_VERIFY(!platform::Applications::shared()->runningApplications(id).isEmpty());
        kind::QuitApps quit;
        for (const QString& text : references)
            quit.applications.append(reference(text));
        // The references are resolved with reference(), so "id:" and "name:" rows reach the step
        // as different kinds of reference.
        const QList<StepOutcome> outcomes = launch({step(quit)});
        QCOMPARE(outcomes.size(), 1);
        QCOMPARE(describe(outcomes.first()), expected);
        // Asked politely; without windows that is SIGTERM, which the recorder does not catch.
        for (qint64 pid : std::as_const(pids))
            QTRY_VERIFY(!DesktopFixture::isRunning(pid));
    }

    void setAudio() {
        // pactl reports failure through this text when no sound server answers.
        if (test::pactl({QStringLiteral("info")}) == QStringLiteral("(pactl failed)"))
            QSKIP("No PulseAudio server (run the tests under scripts/with-desktop.sh)");
        platform::Sound::setShared(std::make_shared<platform::PulseSound>());
        test::SoundDefaultsGuard guard;
        // Setting speakers first makes the later change to headphones visible; pactl returns no
        // output on success.
        QCOMPARE(test::pactl({QStringLiteral("set-default-sink"), QStringLiteral("speakers")}), QString());
        // " headphones " and "Mic" match the devices headphones and mic, so names are matched
        // after trimming and regardless of case; the second step's failure must not stop the
        // third.
        const QList<StepOutcome> outcomes =
            launch({step(kind::SetAudio{QStringLiteral(" headphones "), QStringLiteral("Mic"), std::nullopt}),
                    step(kind::SetAudio{QStringLiteral("Studio Monitors"), std::nullopt, std::nullopt}),
                    step(kind::Delay{0})});
        // Cleared before the comparisons, so a failed QCOMPARE, which returns early, does not
        // leave the sound instance set for later tests.
        platform::Sound::setShared(nullptr);
        QCOMPARE(outcomes.size(), 3);
        QCOMPARE(describe(outcomes.at(0)), QStringLiteral("succeeded"));
        QCOMPARE(describe(outcomes.at(1)),
                 QStringLiteral("failed: No sound device called “Studio Monitors” is connected"));
        QCOMPARE(describe(outcomes.at(2)), QStringLiteral("succeeded"));
        // The first step set both defaults; the failed second step left them unchanged.
        QCOMPARE(test::pactl({QStringLiteral("get-default-sink")}), QStringLiteral("headphones"));
        QCOMPARE(test::pactl({QStringLiteral("get-default-source")}), QStringLiteral("mic"));
    }
};

QTEST_GUILESS_MAIN(TestStepActions)
#include "tst_stepactions.moc"
