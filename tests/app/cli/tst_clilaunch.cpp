// Launching from the terminal: the built tool through a "tovik" link runs the workspace's steps
// in its own process, prints one line per step as it ends, warns about ports held by other
// projects, and announces the launch on the bus.

#include "app/cli/TovikCLI.h"
#include "cli_sandbox.h"
#include "core/engine/PortScanner.h"

#include <QTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

using namespace tovik;
using test::git;
using test::ToolRun;
using test::ToolSandbox;

namespace {

// The ids of the fixture's Mixed and Broken workspaces, as the bus and UUID tests expect.
const QString mixedId = QStringLiteral("3D9C6F4B-8E5A-4B1C-9D4F-5A6B7C8D9E0F");
const QString brokenId = QStringLiteral("5F1E8B6D-0A7C-4D3E-9F6B-7C8D9E0F1A2B");

// The fixture's workspaces, a repository that was never pushed anywhere and a file of a type
// nothing opens.
bool prepare(ToolSandbox& sandbox) {
    // The repository gets one empty commit and no remote, so the pull step reports that it did not
    // run, and notes.zzz makes the Open step fail. The && chain stops at the first failing step
    // and returns false.
    const QString repo = sandbox.path("repo");
    QDir().mkpath(repo);
    return sandbox.writeWorkspacesFixture("launch.json") && git(repo, {"init", "-q"}) &&
           git(repo, {"commit", "-q", "--allow-empty", "-m", "first"}) &&
           test::writeBytes(sandbox.path("notes.zzz"), "x");
}

// A web server on a loopback port chosen by the system, working in the given folder.
class Listener final {
public:
    // Without python3 the port stays 0, which makes the end-to-end test skip.
    explicit Listener(const QString& folder) {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            return;
        QDir().mkpath(folder);
        m_process.setWorkingDirectory(folder);
        // Binding port 0 lets the system pick a free port. The unbuffered, flushed print sends
        // that port number back as the first line, and the sleep keeps the port held for 120
        // seconds.
        m_process.start(python, {"-u", "-c",
                                 "import socket, sys, time\n"
                                 "s = socket.socket()\n"
                                 "s.bind(('127.0.0.1', 0))\n"
                                 "s.listen()\n"
                                 "print(s.getsockname()[1], flush=True)\n"
                                 "time.sleep(120)\n"});
        // Polls every 100 ms for up to 10 seconds until a line arrives or the process ends; if no
        // line arrives, toInt on an empty line leaves the port at 0.
        QDeadlineTimer deadline(10000);
        while (m_process.state() != QProcess::NotRunning && !m_process.canReadLine() &&
               !deadline.hasExpired())
            m_process.waitForReadyRead(100);
        m_port = m_process.readLine().trimmed().toInt();
    }
    // Kills the listener so it never outlives the test.
    ~Listener() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    int port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    int m_port = 0;
};

// The working directory is set only when a folder is given; without one, the process counts as
// "folder unknown".
ListeningProcess listening(qint32 pid, const QString& command, QList<qint64> ports,
                           const std::optional<QString>& folder) {
    ListeningProcess process;
    process.pid = pid;
    process.command = command;
    process.ports = std::move(ports);
    if (folder)
        process.workingDirectory = FileUrl::fromLocalPath(*folder, true);
    return process;
}

// Adds one disabled wait step per port and a single run command in the given folder. The folder is
// the workspace's own, and its listeners draw no warning.
Workspace waitingWorkspace(const QList<qint64>& ports, const QString& folder) {
    Workspace workspace;
    workspace.id = QUuid::createUuid();
    workspace.name = QStringLiteral("Site");
    for (qint64 port : ports) {
        Step wait;
        wait.id = QUuid::createUuid();
        wait.enabled = false; // a disabled wait still names its port
        wait.kind = kind::WaitFor{Condition{Condition::Port{port}}, 60};
        workspace.steps.append(wait);
    }
    Step run;
    run.id = QUuid::createUuid();
    run.kind = kind::RunCommand{QStringLiteral("npm run dev"), FileUrl::fromLocalPath(folder, true)};
    workspace.steps.append(run);
    return workspace;
}

} // namespace

class TestCliLaunch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void launchPrintsOneLinePerStep_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("out");
        QTest::addColumn<int>("exitCode");
        // Shows every mark: ✓ for done, – for skipped, ✗ for failed and ! for a step that did not
        // run. The failed Open does not stop the launch, but the failed command does, so the touch
        // step is skipped and the exit code is 1.
        QTest::newRow("every kind of outcome, stopped by a failed command")
            << QStringList{"mixed"}
            << QString::fromUtf8(
                   "Launching Mixed\n"
                   "  ✓ Run true\n"
                   "  ✓ Run echo hello; echo — hello\n"
                   "  – Wait 5s (skipped)\n"
                   "  – Run echo never (skipped)\n"
                   "  ✗ Open notes.zzz — Nothing could open notes.zzz\n"
                   "  ! Run git pull --ff-only didn't run — This branch hasn't been pushed, so there's "
                   "nothing to pull\n"
                   "  ✗ Run echo oops >&2; exit 3 — Command failed (3): oops\n"
                   "  – Run touch @ROOT@/ran (skipped)\n")
            << 1;
        // A step marked ! counts as no failure, so the exit code is 0.
        QTest::newRow("a step that did not run is no failure")
            << QStringList{"launch", "pull"}
            << QString::fromUtf8(
                   "Launching Pull\n"
                   "  ! Run git pull --ff-only didn't run — This branch hasn't been pushed, so there's "
                   "nothing to pull\n"
                   "  ✓ Run echo pulled — pulled\n")
            << 0;
        // With nothing on standard error, the failure reports only the exit code, unlike the
        // "Command failed (3): oops" of the mixed row.
        QTest::newRow("the only step fails")
            << QStringList{"run", "Broken"}
            << QString::fromUtf8("Launching Broken\n"
                                 "  ✗ Run exit 4 — Command exited with code 4\n")
            << 1;
        // launch, run and open-workspace all name a launch, and names match regardless of case
        // ("empty" finds Empty).
        QTest::newRow("no steps") << QStringList{"open-workspace", "empty"} << "Launching Empty\n" << 0;
        // Several words are joined with a space, so "site b" matches only Site B.
        QTest::newRow("two words name one workspace")
            << QStringList{"site", "b"} << QString::fromUtf8("Launching Site B\n  ✓ Run echo b — b\n") << 0;
        // A UUID matches regardless of case, with or without a verb.
        QTest::newRow("lower-case UUID") << QStringList{"launch", brokenId.toLower()}
                                         << QString::fromUtf8("Launching Broken\n"
                                                              "  ✗ Run exit 4 — Command exited with code 4\n")
                                         << 1;
        QTest::newRow("upper-case UUID") << QStringList{brokenId}
                                         << QString::fromUtf8("Launching Broken\n"
                                                              "  ✗ Run exit 4 — Command exited with code 4\n")
                                         << 1;
    }
    void launchPrintsOneLinePerStep() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, out);
        QFETCH(int, exitCode);
        ToolSandbox sandbox;
        QVERIFY(prepare(sandbox));
        const ToolRun run = sandbox.run(arguments);
        QCOMPARE(run.err, QString());
        // @ROOT@ stands for the sandbox root, which appears in the touch step's title.
        QCOMPARE(run.out, out.replace("@ROOT@", sandbox.root()));
        QCOMPARE(run.exitCode, exitCode);
        // The touch step sits after the failing command in the Mixed workspace, so its file must
        // never appear.
        QVERIFY2(!QFileInfo::exists(sandbox.path("ran")), "a step after the failed command ran");
    }

    void launchThatFindsNoWorkspace_data() {
        // Every row here exits 2. The ambiguity message quotes the query as typed, trailing space
        // included, but its suggestion uses the first match in lower case.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("err");
        QTest::newRow("launch without a name")
            << QStringList{"launch"} << "tovik: Which workspace? Try `tovik list`.\n";
        QTest::newRow("blanks only") << QStringList{" ", "\t"}
                                     << "tovik: Which workspace? Try `tovik list`.\n";
        QTest::newRow("no match") << QStringList{"zebra"}
                                  << "tovik: No workspace matches “zebra”. Try `tovik list`.\n";
        QTest::newRow("a capitalised command word with no such name is a typo")
            << QStringList{"VERSION"} << "tovik: Did you mean `tovik version`?\n";
        QTest::newRow("several") << QStringList{"site"}
                                 << "tovik: “site” matches more than one workspace:\n  Site A\n  Site B\nBe "
                                    "more specific, e.g. `tovik site a`.\n";
        QTest::newRow("several, query kept as typed")
            << QStringList{"launch", "SITE "}
            << "tovik: “SITE ” matches more than one workspace:\n  Site A\n  Site B\nBe more specific, e.g. "
               "`tovik site "
               "a`.\n";
    }
    void launchThatFindsNoWorkspace() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, err);
        ToolSandbox sandbox;
        QVERIFY(prepare(sandbox));
        const ToolRun run = sandbox.run(arguments);
        QCOMPARE(run.err, err);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.exitCode, 2);
    }

    void launchWithUnreadableFile() {
        ToolSandbox sandbox;
        // An object where a list is expected is a read error with exit 1, not a failed lookup with
        // exit 2.
        QVERIFY(sandbox.writeWorkspaces("{}"));
        const ToolRun run = sandbox.run({"site"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith("tovik: Couldn't read workspaces.json: "), qPrintable(run.err));
    }

    // The running application hears of every launch, failed or not.
    void launchIsAnnouncedOnTheBus_data() {
        // Both rows launch with at least one failed step, and the bus still records exactly one
        // didLaunch signal carrying the workspace id.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("failed launch") << "broken" << brokenId << 1;
        QTest::newRow("launch with a failure and skips") << "mixed" << mixedId << 1;
    }
    void launchIsAnnouncedOnTheBus() {
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(int, exitCode);
        ToolSandbox sandbox;
        QVERIFY(prepare(sandbox));
        test::PrivateBus bus;
        // The test skips when no private bus could be started.
        if (!bus.isRunning())
            QSKIP("dbus-daemon is needed for a bus of the test's own");
        const QString record = sandbox.path("record.txt");
        test::BusPeer peer(bus.address(), record);
        QVERIFY(peer.isReady());
        sandbox.setBus(bus.address());

        const ToolRun run = sandbox.run({name});
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(test::recordedLines(record, 1), QStringList{"signal didLaunch " + id});
    }

    // Every line is on its way before the next step begins, also when the output is a pipe.
    void linesArriveAsStepsEnd() {
        ToolSandbox sandbox;
        // The second step goes on only once the test has seen the first line.
        const QString go = sandbox.path("go");
        QVERIFY(sandbox.writeWorkspaces(
            QStringLiteral("[{\"name\": \"Slow\", \"steps\": [{\"kind\": {\"type\": \"runCommand\", "
                           "\"script\": \"echo first\"}},"
                           " {\"kind\": {\"type\": \"runCommand\", \"script\": "
                           "\"until [ -e '%1' ]; do sleep 0.01; done\"}}]}]")
                .arg(go)
                .toUtf8()));
        QProcess tool;
        tool.setProcessEnvironment(sandbox.environment());
        tool.setWorkingDirectory(sandbox.path("work"));
        tool.start(QDir(test::appBinDir()).filePath("tovik"), {"slow"});
        const auto release = qScopeGuard([&go] { test::writeBytes(go, QByteArray()); });
        QByteArray seen;
        QDeadlineTimer deadline(30000);
        // Standard output here is a pipe. If the first line arrives while the tool still runs, it
        // was flushed before the second step ended.
        while (!seen.contains("first\n") && !deadline.hasExpired()) {
            tool.waitForReadyRead(100);
            seen += tool.readAllStandardOutput();
        }
        QVERIFY2(tool.state() == QProcess::Running, "the launch ended before the waiting step");
        QCOMPARE(QString::fromUtf8(seen), QString::fromUtf8("Launching Slow\n  ✓ Run echo first — first\n"));
        QVERIFY(test::writeBytes(go, QByteArray()));
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 0);
    }

    // An application a step opened is no child of the tool: Ctrl-C in the terminal, which
    // reaches the tool's whole process group, and the tool's end leave it running.
    void openedApplicationsOutliveTheTool() {
        // The script writes its own pid and then replaces itself with sleep. The desktop entry's
        // id is test.lingering and its Name gives the "Open Lingering" title. The 20-second delay
        // keeps the tool running until the interrupt arrives.
        ToolSandbox sandbox;
        const QString script = sandbox.path("app.sh");
        const QString pidFile = sandbox.path("app.pid");
        QVERIFY(test::writeBytes(script, "#!/bin/sh\necho $$ > \"$1\"\nexec sleep 30\n"));
        QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(
            test::writeBytes(sandbox.path("xdg-data/applications/test.lingering.desktop"),
                             QStringLiteral("[Desktop Entry]\nType=Application\nName=Lingering\nExec=%1 %2\n")
                                 .arg(script, pidFile)
                                 .toUtf8()));
        QVERIFY(sandbox.writeWorkspaces(
            "[{\"name\": \"Linger\", \"steps\": ["
            "{\"kind\": {\"type\": \"openApp\", \"application\": {\"type\": \"bundleIdentifier\", "
            "\"value\": \"test.lingering\"}}},"
            "{\"kind\": {\"type\": \"delay\", \"seconds\": 20}}]}]"));

        QProcess tool;
        tool.setProcessEnvironment(sandbox.environment());
        tool.setWorkingDirectory(sandbox.path("work"));
        // A group of its own, as a shell gives a foreground job, so the interrupt reaches only it.
        tool.setChildProcessModifier([] { ::setpgid(0, 0); });
        tool.start(QDir(test::appBinDir()).filePath("tovik"), {"linger"});
        QVERIFY(tool.waitForStarted());
        QByteArray seen;
        QDeadlineTimer deadline(15000);
        // Waits up to 15 seconds for both the Open line and the application's pid file.
        while ((!seen.contains("Lingering\n") || test::readText(pidFile).trimmed().isEmpty()) &&
               !deadline.hasExpired()) {
            tool.waitForReadyRead(100);
            seen += tool.readAllStandardOutput();
        }
        const pid_t application = test::readText(pidFile).trimmed().toInt();
        QVERIFY2(application > 1, seen.constData());
        QCOMPARE(QString::fromUtf8(seen), QString::fromUtf8("Launching Linger\n  ✓ Open Lingering\n"));

        QCOMPARE(::kill(-static_cast<pid_t>(tool.processId()), SIGINT), 0);
        QVERIFY(tool.waitForFinished(10000));
        QCOMPARE(tool.exitStatus(), QProcess::CrashExit);
        // The short pause gives the group's signal time to reach any process that would end with
        // the tool.
        QThread::msleep(200);
        const bool alive = ::kill(application, 0) == 0;
        // The application having a session other than the test's shows it was started apart from
        // the tool's group.
        const bool ownSession = ::getsid(application) != ::getsid(0);
        // It was started for this test; it is still the sleeping script, so this is our process.
        if (alive && test::readText(QStringLiteral("/proc/%1/cmdline").arg(application)).startsWith("sleep"))
            ::kill(application, SIGTERM);
        QVERIFY2(alive, "the opened application ended with the tool");
        QVERIFY(ownSession);
    }

    // -- the port warning

    void portWarnings_data() {
        // A process's folder is shown with the home folder as ~. There is no warning for the
        // workspace's folder or anything below it, but site-old still warns, so the match follows
        // whole path components rather than a text prefix. Only waited-for ports count, and each
        // process names the first waited port in its own port order: 5173 comes before 3000 in
        // 8080, 5173, 3000. The command "b%1" is printed as it stands.
        QTest::addColumn<QList<qint64>>("waitPorts");
        QTest::addColumn<QList<ListeningProcess>>("processes");
        QTest::addColumn<QStringList>("warnings");
        const QList<qint64> port3000{3000};
        QTest::newRow("folder unknown")
            << port3000 << QList<ListeningProcess>{listening(4242, "node", {3000}, std::nullopt)}
            << QStringList{
                   "warning: port 3000 is in use by node (PID 4242). Run `tovik stop 3000` first if that's "
                   "not this project."};
        QTest::newRow("another project below home")
            << port3000 << QList<ListeningProcess>{listening(7, "node", {3000}, "/home/me/Projects/other")}
            << QStringList{"warning: port 3000 is in use by node (PID 7) from ~/Projects/other. Run `tovik "
                           "stop 3000` "
                           "first if that's not this project."};
        QTest::newRow("a folder outside home")
            << port3000 << QList<ListeningProcess>{listening(7, "ruby", {3000}, "/srv/app")}
            << QStringList{
                   "warning: port 3000 is in use by ruby (PID 7) from /srv/app. Run `tovik stop 3000` first "
                   "if that's not this project."};
        QTest::newRow("the workspace's own folder")
            << port3000 << QList<ListeningProcess>{listening(7, "node", {3000}, "/home/me/Projects/site")}
            << QStringList{};
        QTest::newRow("below the workspace's folder")
            << port3000 << QList<ListeningProcess>{listening(7, "node", {3000}, "/home/me/Projects/site/web")}
            << QStringList{};
        QTest::newRow("a sibling whose name starts the same")
            << port3000 << QList<ListeningProcess>{listening(7, "node", {3000}, "/home/me/Projects/site-old")}
            << QStringList{
                   "warning: port 3000 is in use by node (PID 7) from ~/Projects/site-old. Run `tovik stop "
                   "3000` first if that's not this project."};
        QTest::newRow("another port only")
            << port3000 << QList<ListeningProcess>{listening(7, "node", {3001}, std::nullopt)}
            << QStringList{};
        QTest::newRow("the first waited port in the process's own order")
            << QList<qint64>{3000, 5173}
            << QList<ListeningProcess>{listening(9, "vite", {8080, 5173, 3000}, "/tmp/x")}
            << QStringList{
                   "warning: port 5173 is in use by vite (PID 9) from /tmp/x. Run `tovik stop 5173` first "
                   "if that's not this project."};
        QTest::newRow("one line per process, in the listing's order")
            << QList<qint64>{3000, 5173}
            << QList<ListeningProcess>{listening(2, "b%1", {3000}, std::nullopt),
                                       listening(1, "a", {5173}, std::nullopt)}
            << QStringList{
                   "warning: port 3000 is in use by b%1 (PID 2). Run `tovik stop 3000` first if that's not "
                   "this project.",
                   "warning: port 5173 is in use by a (PID 1). Run `tovik stop 5173` first if that's not "
                   "this project."};
        QTest::newRow("no waited ports")
            << QList<qint64>{} << QList<ListeningProcess>{listening(7, "node", {3000}, std::nullopt)}
            << QStringList{};
    }
    void portWarnings() {
        QFETCH(QList<qint64>, waitPorts);
        QFETCH(QList<ListeningProcess>, processes);
        QFETCH(QStringList, warnings);
        // Fixes the home folder that ~ replaces in the expected lines.
        test::ScopedEnv home("HOME", QByteArray("/home/me"));
        const Workspace workspace = waitingWorkspace(waitPorts, QStringLiteral("/home/me/Projects/site"));
        QCOMPARE(TovikCLI::portWarnings(workspace, processes), warnings);
    }

    // End to end: a real listener on a waited-for port, in another project's folder or in the
    // workspace's own.
    void launchWarnsAboutAnotherProjectsPort_data() {
        QTest::addColumn<QString>("listenerFolder");
        QTest::addColumn<bool>("warned");
        QTest::newRow("another project below home") << "home/other" << true;
        QTest::newRow("the workspace's folder") << "project" << false;
    }
    // The listener's folder is shown as ~/other, so the tool's home is the sandbox's home folder.
    // The wait step is disabled and therefore skipped, yet it still names the port. The warning
    // goes to standard error with the "tovik: " prefix, and it does not change the exit code.
    void launchWarnsAboutAnotherProjectsPort() {
        QFETCH(QString, listenerFolder);
        QFETCH(bool, warned);
        ToolSandbox sandbox;
        Listener listener(sandbox.path(listenerFolder));
        if (listener.port() == 0)
            QSKIP("python3 is needed for a listener in a folder of its own");
        QDir().mkpath(sandbox.path("project"));
        QVERIFY(sandbox.writeWorkspaces(
            QStringLiteral(
                "[{\"name\": \"Serve\", \"steps\": ["
                "{\"kind\": {\"type\": \"waitFor\", \"condition\": {\"type\": \"port\", \"port\": %1}}, "
                "\"enabled\": false},"
                "{\"kind\": {\"type\": \"runCommand\", \"script\": \"true\", \"cwd\": \"file://%2/\"}}]}]")
                .arg(listener.port())
                .arg(sandbox.path("project"))
                .toUtf8()));
        const ToolRun run = sandbox.run({"serve"});
        const QString warning =
            QStringLiteral(
                "tovik: warning: port %1 is in use by python3 (PID %2) from ~/other. Run `tovik stop %1` "
                "first if that's not this project.\n")
                .arg(listener.port())
                .arg(listener.pid());
        QCOMPARE(run.err, warned ? warning : QString());
        QCOMPARE(run.out,
                 QString::fromUtf8("Launching Serve\n  – Wait until localhost:%1 responds (skipped)\n"
                                   "  ✓ Run true\n")
                     .arg(listener.port()));
        QCOMPARE(run.exitCode, 0);
    }
};

QTEST_GUILESS_MAIN(TestCliLaunch)
#include "tst_clilaunch.moc"
