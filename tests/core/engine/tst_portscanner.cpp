/*
 * Tests PortScanner's three jobs: listing processes that listen on ports, deciding which of them
 * belong to a workspace, and stopping a process tree. Listing and stopping run against
 * FakeProcesses, whose entries and recorded signals make results exact, and also against the real
 * system through PortsListener helper processes. The workspace queries waitPorts, stepFolders,
 * belongs and isDevServer are table-driven over built Steps and ListeningProcess values. A
 * sentinel listener starts in initTestCase and is checked in cleanup after each test, which shows
 * that no stop reached it.
 */
#include "core/engine/CommandRunner.h"
#include "core/engine/PortScanner.h"
#include "helpers/ports_listener_client.h"
#include "platform/processes/ProcessesFake.h"
#include "platform/processes/ProcessesLinux.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace tovik;
using platform::FakeProcesses;
using platform::ProcessSignal;
using StopResult = PortScanner::StopResult;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

FileUrl folderUrl(const QString& path) {
    return FileUrl::fromLocalPath(path, true);
}

FileUrl url(const QString& text) {
    // Dereferences the result with no check, so every text passed here must parse as a FileUrl.
    return *FileUrl::fromText(text);
}

// Each step built here gets a fresh id; enabled defaults to true, so disabled steps must be asked
// for by name.
Step step(StepKind kind, bool enabled = true) {
    Step s;
    s.id = QUuid::createUuid();
    s.enabled = enabled;
    s.kind = std::move(kind);
    return s;
}

Step openPath(const QString& text) {
    return step(kind::OpenPath{url(text)});
}

Step waitForPort(qint64 port, bool enabled = true) {
    return step(kind::WaitFor{Condition{Condition::Port{port}}, 60}, enabled);
}

Workspace workspace(QList<Step> steps) {
    Workspace w;
    w.id = QUuid::createUuid();
    w.name = QStringLiteral("Site");
    w.steps = std::move(steps);
    return w;
}

QStringList paths(const QList<FileUrl>& urls) {
    QStringList result;
    for (const FileUrl& u : urls)
        result.append(u.path());
    return result;
}

// Returns a pointer into the list, valid only while that list lives, or nullptr when the pid is
// absent; callers check that with QVERIFY.
const ListeningProcess* findPid(const QList<ListeningProcess>& processes, qint32 pid) {
    for (const ListeningProcess& p : processes) {
        if (p.pid == pid)
            return &p;
    }
    return nullptr;
}

bool alive(qint32 pid) {
    // Asks the real system on each call, apart from any scanner under test.
    return platform::LinuxProcesses().isAlive(pid);
}

} // namespace

class TestPortScanner : public QObject {
    Q_OBJECT

private:
    test::PortsListener m_sentinel; // ours, and no test may ever stop it
    QTemporaryDir m_tmp;
    QString m_home;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        QVERIFY(QDir(m_tmp.path()).mkpath(QStringLiteral("project/web")));
        QVERIFY(QDir(m_tmp.path()).mkpath(QStringLiteral("sibling")));
        m_home = QDir::homePath();
        // Creates the home folder if it is missing, so rows built on it point at a real folder.
        QVERIFY(QDir().mkpath(m_home));
        QVERIFY(
            m_sentinel.start({QStringLiteral("--v4"), QStringLiteral("--name"), QStringLiteral("sentinel")}));
    }
    // Runs after each test function, so a stop that strays to the sentinel fails the test that
    // caused it.
    void cleanup() { QVERIFY2(m_sentinel.isRunning(), "the sentinel process must survive every test"); }
    void cleanupTestCase() { QVERIFY(m_sentinel.isRunning()); }

    // Listing ----------------------------------------------------------------------------------

    void scanOrdersByLowestPortAndCleansPorts() {
        auto processes = std::make_shared<FakeProcesses>();
        processes->add(10, {.command = "api", .listeningPorts = {8080}});
        processes->add(20, {.command = "db", .listeningPorts = {3000}, .workingDirectory = "/srv/db"});
        processes->add(30, {.command = "web",
                            .listeningPorts = {5173, 3000, 3000},
                            .workingDirectory = "/srv/web",
                            .uptime = 12.5});
        processes->add(40, {.command = "idle"});

        // Traced: idle lists no ports and is dropped. web's 5173, 3000, 3000 become {3000, 5173},
        // with duplicates removed and the rest sorted. db and web tie on their lowest port, 3000,
        // so pid 20 stays ahead of 30, and api's 8080 comes last. Entries with no working
        // directory or uptime carry nullopt.
        const QList<ListeningProcess> scan = PortScanner(processes).listeningProcesses();
        // Same lowest port: pid order stays.
        QCOMPARE(scan, (QList<ListeningProcess>{
                           {20, "db", {3000}, folderUrl("/srv/db"), std::nullopt},
                           {30, "web", {3000, 5173}, folderUrl("/srv/web"), 12.5},
                           {10, "api", {8080}, std::nullopt, std::nullopt},
                       }));
    }

    void scanWithoutListenersIsEmpty() {
        auto processes = std::make_shared<FakeProcesses>();
        processes->add(40, {.command = "idle", .workingDirectory = "/srv"});
        QCOMPARE(PortScanner(processes).listeningProcesses(), QList<ListeningProcess>{});
    }

    void unreadableTablesThrowTheRunnersError() {
        auto processes = std::make_shared<FakeProcesses>();
        processes->setListingFails(true);
        // A failing listing reaches the caller as a CommandError, not as an empty list.
        QVERIFY_THROWS_EXCEPTION(CommandError, PortScanner(processes).listeningProcesses());
    }

    void realListenersAreFoundAndAttributed() {
        const QString web = QDir(m_tmp.path()).filePath(QStringLiteral("project/web"));
        const QString sibling = QDir(m_tmp.path()).filePath(QStringLiteral("sibling"));
        QElapsedTimer sinceStart;
        sinceStart.start();
        test::PortsListener inProject; // IPv4 and IPv6 in the project's folder
        // Falls back to IPv4 alone when starting with IPv6 fails.
        const bool ipv6 = inProject.start({"--v4", "--v6"}, web);
        if (!ipv6)
            QVERIFY(inProject.start({"--v4"}, web));
        test::PortsListener withChild; // a child holding a port of its own
        QVERIFY(withChild.start({"--v4", "--child"}, web));
        test::PortsListener twoPorts; // elsewhere, but the workspace waits for one of its ports
        QVERIFY(twoPorts.start({"--v4", "--v4"}, sibling));
        test::PortsListener inHome;
        QVERIFY(inHome.start({"--v4"}, m_home));

        // A real scan with no fake given, so the sentinel and every listener started above are
        // among the entries.
        const QList<ListeningProcess> scan = PortScanner().listeningProcesses();
        // Real entries come back ordered by each entry's lowest port, and the ports within each
        // entry are sorted.
        QVERIFY(std::is_sorted(scan.cbegin(), scan.cend(), [](const auto& a, const auto& b) {
            return a.ports.first() < b.ports.first();
        }));
        const auto* project = findPid(scan, inProject.pid);
        QVERIFY(project);
        QList<qint64> expectedPorts = inProject.ports;
        std::sort(expectedPorts.begin(), expectedPorts.end());
        QCOMPARE(project->ports, expectedPorts);
        QCOMPARE(project->command, QStringLiteral("ports_listener"));
        // The scanner must report the canonical path, with any symbolic links in the temporary
        // path resolved.
        QCOMPARE(project->workingDirectory, folderUrl(QDir(web).canonicalPath()));
        QVERIFY(project->uptime);
        // Uptime must fall between zero and the time since just before the listener started, plus
        // 0.1 s of slack.
        QVERIFY(*project->uptime >= 0 && *project->uptime <= sinceStart.elapsed() / 1000.0 + 0.1);
        QVERIFY(project->isDevServer());
        // The child is listed on its own, under its own pid and with only its own port, not folded
        // into its parent.
        const auto* child = findPid(scan, *withChild.childPid);
        QVERIFY(child);
        QCOMPARE(child->ports, QList<qint64>{*withChild.childPort});
        const auto* two = findPid(scan, twoPorts.pid);
        QVERIFY(two);
        QCOMPARE(two->ports.size(), 2);
        const auto* home = findPid(scan, inHome.pid);
        QVERIFY(home);
        QVERIFY2(!home->isDevServer(), "most desktop programs run from home");

        // The RunInTerminal folder is project, a parent of web, so listeners started in web belong
        // by folder. twoPorts runs in sibling and belongs only because its last port is waited
        // for.
        const Workspace site = workspace({
            step(kind::RunInTerminal{"npm run dev", folderUrl(QDir(m_tmp.path()).filePath("project")), {}}),
            waitForPort(twoPorts.ports.last()),
        });
        QVERIFY(project->belongs(site));
        QVERIFY(findPid(scan, withChild.pid)->belongs(site));
        QVERIFY(child->belongs(site));
        QVERIFY(two->belongs(site));
        QVERIFY(!home->belongs(site));
        // No step waits for the sentinel's port, and no step folder holds it.
        QVERIFY(!findPid(scan, m_sentinel.pid)->belongs(site));

        const Workspace fromHome =
            workspace({step(kind::RunCommand{"make", folderUrl(m_home)}), openPath(web)});
        QVERIFY2(!home->belongs(fromHome), "the home folder claims nothing");
        QVERIFY(project->belongs(fromHome));
    }

    // Workspace queries ------------------------------------------------------------------------

    void waitPortsTakeEveryPortWait() {
        // An onlyIf on a port is a guard, not a wait, so this step adds no port.
        Step guarded = step(kind::RunCommand{"true", std::nullopt});
        guarded.onlyIf = Condition{Condition::Port{7000}};
        const Workspace w = workspace({
            waitForPort(3000, false),
            step(kind::WaitFor{Condition{Condition::PortFree{4000}}, 60}),
            guarded,
            step(kind::WaitFor{Condition{Condition::CommandSucceeds{"true"}}, 60}),
            waitForPort(5173),
            waitForPort(3000),
        });
        // Only WaitFor steps on a Port count, disabled ones too, in step order and with duplicates
        // kept; PortFree, the guard and CommandSucceeds add none.
        QCOMPARE(waitPorts(w), (QList<qint64>{3000, 5173, 3000}));
    }

    void stepFolders_data() {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QStringList>("folders");
        // A folder made in initTestCase, so rows can test paths that really exist on disk.
        const QString existing = QDir(m_tmp.path()).filePath(QStringLiteral("project"));

        QTest::newRow("folder URL as it is")
            << QList<Step>{openPath("file:///srv/project/")} << QStringList{"/srv/project/"};
        QTest::newRow("file stands for its folder")
            << QList<Step>{openPath("file:///srv/project/README.md")} << QStringList{"/srv/project/"};
        // An existing folder typed without a slash gains one.
        QTest::newRow("folder without slash that exists")
            << QList<Step>{openPath(existing)} << QStringList{existing + "/"};
        // A path that has no trailing slash and does not exist is taken as a file, so its parent
        // stands in for it.
        QTest::newRow("missing path without slash stands for its parent")
            << QList<Step>{openPath("file:///srv/nothing-here")} << QStringList{"/srv/"};
        // OpenApp, RevealInFinder, RunCommand, RunInTerminal and OpenLatest give their folders in
        // step order; the https OpenURL, the Delay and the WaitFor name no local folder and add
        // nothing.
        QTest::newRow("every kind that names a place, disabled ones too")
            << QList<Step>{step(kind::OpenApp{ApplicationRef{}, url("file:///a/"), {}}),
                           step(kind::RevealInFinder{url("file:///b/item.txt")}, false),
                           step(kind::OpenURL{url("https://example.com/x/"), std::nullopt}),
                           step(kind::RunCommand{"make", url("file:///c/")}),
                           step(kind::RunInTerminal{"npm start", url("file:///d/"), std::nullopt}),
                           step(kind::OpenLatest{url("file:///e/"), "*.txt", std::nullopt}),
                           step(kind::Delay{1}),
                           waitForPort(3000)}
            << QStringList{"/a/", "/b/", "/c/", "/d/", "/e/"};
        QTest::newRow("places left out")
            << QList<Step>{step(kind::OpenApp{ApplicationRef{}, std::nullopt, {}}),
                           step(kind::RunCommand{"make", std::nullopt})}
            << QStringList{};
        // b/../a normalises to a, and notes.txt stands for a, so both repeat /srv/a/ and only the
        // first entry is kept.
        QTest::newRow("the first of a standardised path wins")
            << QList<Step>{openPath("file:///srv/a/"), openPath("file:///srv/b/../a/"),
                           openPath("file:///srv/a/notes.txt")}
            << QStringList{"/srv/a/"};
    }
    void stepFolders() {
        QFETCH(QList<Step>, steps);
        QFETCH(QStringList, folders);
        QCOMPARE(paths(tovik::stepFolders(workspace(steps))), folders);
    }

    void belongs_data() {
        QTest::addColumn<std::optional<QString>>("folder");
        QTest::addColumn<QList<qint64>>("ports");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<bool>("belongs");
        const QString tmp = m_tmp.path();
        // In most rows this port matches no wait, so only folders decide the result.
        const QList<qint64> somePort{4321};

        QTest::newRow("below a step folder") << std::optional(QString("/home/me/project/web")) << somePort
                                             << QList<Step>{openPath("file:///home/me/project/")} << true;
        QTest::newRow("the step folder itself") << std::optional(QString("/home/me/project")) << somePort
                                                << QList<Step>{openPath("file:///home/me/project/")} << true;
        // Matching goes by whole path segments, so /home/me/proj/ does not claim /home/me/project.
        QTest::newRow("a name sharing the folder's start")
            << std::optional(QString("/home/me/project")) << somePort
            << QList<Step>{openPath("file:///home/me/proj/")} << false;
        // Dot segments in the step folder are resolved before matching: /srv/x/../site/ claims
        // /srv/site/api.
        QTest::newRow("step folder with dot segments")
            << std::optional(QString("/srv/site/api")) << somePort
            << QList<Step>{openPath("file:///srv/x/../site/")} << true;
        // With no working directory and no waited port, there is nothing to match.
        QTest::newRow("unknown folder, no wait port")
            << std::optional<QString>() << somePort << QList<Step>{openPath("file:///")} << false;
        // Port 4321 is waited for by a disabled step and is one of the process's ports, which
        // claims the process even though /opt/elsewhere lies outside /srv/site/.
        QTest::newRow("a waited-for port wherever it runs, even by a disabled step")
            << std::optional(QString("/opt/elsewhere")) << QList<qint64>{80, 4321}
            << QList<Step>{openPath("file:///srv/site/"), waitForPort(4321, false)} << true;
        // tmp/project exists, so it is read as a folder; tmp/sibling lies beside it, not below it.
        QTest::newRow("a typed folder without slash claims its own place only")
            << std::optional(tmp + "/sibling") << somePort << QList<Step>{openPath(tmp + "/project")}
            << false;
        QTest::newRow("below a typed folder without slash")
            << std::optional(tmp + "/project/web") << somePort << QList<Step>{openPath(tmp + "/project")}
            << true;
        // Home as a step folder claims nothing, even for servers directly below it.
        QTest::newRow("the home folder claims nothing")
            << std::optional(m_home + "/project") << somePort
            << QList<Step>{step(kind::RunCommand{"make", folderUrl(m_home)})} << false;
        // The missing file stands for its parent, which is home, so it claims nothing either.
        QTest::newRow("a file in home stands for home and claims nothing")
            << std::optional(m_home) << somePort
            << QList<Step>{openPath(m_home + "/notes-that-do-not-exist.txt")} << false;
        QTest::newRow("the root folder claims nothing") << std::optional(QString("/srv/site")) << somePort
                                                        << QList<Step>{openPath("file:///etc")} << false;
        // Broad shared folders hold many unrelated servers: a step that opens one claims none.
        for (const char* shared :
             {"/tmp", "/var/tmp", "/srv", "/opt", "/mnt", "/media", "/run/media", "/usr", "/var"})
            QTest::addRow("the shared folder %s claims nothing", shared)
                << std::optional(QString(shared) + "/server") << somePort
                << QList<Step>{openPath(QStringLiteral("file://%1/").arg(shared))} << false;
        // The parent of home is refused as a step folder, so a server in another folder beside
        // home is not claimed.
        QTest::newRow("an ancestor of home claims nothing")
            << std::optional(QFileInfo(m_home).path() + "/someone-else/server") << somePort
            << QList<Step>{step(kind::RunCommand{"make", folderUrl(QFileInfo(m_home).path())})} << false;
        // Only the shared folders themselves are refused; a project folder inside /opt still
        // claims.
        QTest::newRow("a folder inside a shared one still claims")
            << std::optional(QString("/opt/site/api")) << somePort
            << QList<Step>{openPath("file:///opt/site/")} << true;
        QTest::newRow("a folder inside home still claims")
            << std::optional(m_home + "/project/web") << somePort
            << QList<Step>{step(kind::RunCommand{"make", folderUrl(m_home + "/project")})} << true;
    }
    void belongs() {
        QFETCH(std::optional<QString>, folder);
        QFETCH(QList<qint64>, ports);
        QFETCH(QList<Step>, steps);
        QFETCH(bool, belongs);
        // Only the ports and the working directory vary between rows; the pid, command and uptime
        // stay fixed.
        ListeningProcess process{4242, "node", ports, std::nullopt, 1};
        if (folder)
            process.workingDirectory = folderUrl(*folder);
        QCOMPARE(process.belongs(workspace(steps)), belongs);
    }

    void isDevServer_data() {
        QTest::addColumn<std::optional<QString>>("folder");
        QTest::addColumn<bool>("devServer");
        QTest::newRow("a project folder") << std::optional(QString("/srv/site")) << true;
        QTest::newRow("unknown folder") << std::optional<QString>() << false;
        // The root folder, home, an unknown folder and a path inside an .app bundle's Contents are
        // not dev servers.
        QTest::newRow("the root folder") << std::optional(QString("/")) << false;
        QTest::newRow("inside an application bundle")
            << std::optional(QString("/opt/Editor.app/Contents/MacOS")) << false;
        // A name ending in .app is not enough on its own to count as a bundle.
        QTest::newRow("a folder named like a bundle") << std::optional(QString("/srv/site.app")) << true;
        QTest::newRow("the home folder") << std::optional(m_home) << false;
        // Home itself is refused, but a folder below it counts.
        QTest::newRow("a folder in home") << std::optional(m_home + "/site") << true;
    }
    void isDevServer() {
        QFETCH(std::optional<QString>, folder);
        QFETCH(bool, devServer);
        ListeningProcess process{4242, "node", {3000}, std::nullopt, std::nullopt};
        if (folder)
            process.workingDirectory = folderUrl(*folder);
        QCOMPARE(process.isDevServer(), devServer);
    }

    // Stopping ---------------------------------------------------------------------------------

    void refusedPidsAreNeverSignalled_data() {
        QTest::addColumn<qint32>("pid");
        // In kill terms, pid 0, -1 and negative values address a process group or every process,
        // while 1 and our own pid are init and the test itself, so terminate must refuse all of
        // them before sending any signal.
        QTest::newRow("zero") << 0;
        QTest::newRow("minus one") << -1;
        QTest::newRow("a process group") << -4242;
        QTest::newRow("init") << 1;
        QTest::newRow("ourselves") << static_cast<qint32>(::getpid());
    }
    void refusedPidsAreNeverSignalled() {
        QFETCH(qint32, pid);
        auto processes = std::make_shared<FakeProcesses>();
        // The fake knows this pid, so the refusal cannot come from the pid being absent.
        processes->add(pid, {});
        QCOMPARE(PortScanner(processes).terminate(pid, 1), StopResult::Refused);
        QCOMPARE(processes->signalsSent().size(), 0);
    }

    void descendantsComeBeforeTheirParents() {
        auto processes = std::make_shared<FakeProcesses>();
        processes->add(10, {.parent = 1});
        processes->add(11, {.parent = 10});
        processes->add(12, {.parent = 10});
        processes->add(13, {.parent = 11});
        processes->add(14, {.parent = 99});
        const PortScanner scanner(processes);
        // The tree is 10, with children 11 and 12, and 13 under 11; 14 hangs off 99 and lies
        // outside it. Descendants come deepest first within each branch: 13 before its parent 11,
        // then 12.
        QCOMPARE(scanner.descendants(10), (QList<qint32>{13, 11, 12}));

        // terminate signals each descendant in that order and the root last.
        QCOMPARE(scanner.terminate(10, 1), StopResult::Stopped);
        QCOMPARE(processes->signalsSent(),
                 (QList<QPair<qint32, ProcessSignal>>{{13, ProcessSignal::Terminate},
                                                      {11, ProcessSignal::Terminate},
                                                      {12, ProcessSignal::Terminate},
                                                      {10, ProcessSignal::Terminate}}));
        // 14 gets no signal and stays alive.
        QVERIFY(processes->isAlive(14));
    }

    void realTreeIsStopped() {
        test::PortsListener listener;
        QVERIFY(listener.start({"--v4", "--child"}));
        const qint32 child = *listener.childPid;
        // --child makes the helper start one child process, which is its only descendant.
        QCOMPARE(PortScanner().descendants(listener.pid), QList<qint32>{child});

        QElapsedTimer timer;
        timer.start();
        QCOMPARE(PortScanner().terminate(listener.pid, 10), StopResult::Stopped);
        // The limit is 10 s, but terminate must return as soon as the tree is gone, well before 5
        // s.
        QVERIFY2(timer.elapsed() < 5000, "returns soon after the tree is gone, not at the limit");
        QVERIFY(!alive(listener.pid));
        QVERIFY(!alive(child));
    }

    void shellsServerIsStoppedWithTheShell() {
        // The shell does not pass SIGTERM on: the server only stops because it is signalled itself.
        QProcess shell;
        // "$0" receives the helper path passed after the script. The trailing "; true" stops the
        // shell from replacing itself with the server, so the server runs as a separate child.
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("\"$0\" --v4 --life 60; true"),
                     test::helperPath(QStringLiteral("ports_listener"))});
        QVERIFY(shell.waitForStarted());
        // Once listening, the helper prints a line that starts with "ready" and is followed by its
        // pid.
        QTRY_VERIFY_WITH_TIMEOUT(shell.canReadLine(), 5000);
        const QStringList ready = QString::fromUtf8(shell.readLine()).simplified().split(' ');
        QCOMPARE(ready.value(0), QStringLiteral("ready"));
        const qint32 server = ready.value(1).toInt();
        // The server is the shell's only descendant, which shows the shell did not replace itself
        // with it.
        QCOMPARE(PortScanner().descendants(static_cast<qint32>(shell.processId())), QList<qint32>{server});

        QCOMPARE(PortScanner().terminate(static_cast<qint32>(shell.processId()), 10), StopResult::Stopped);
        QVERIFY(!alive(server));
        // Once its server is gone, the shell runs "true" and exits.
        QVERIFY(shell.waitForFinished(5000));
    }

    void whatIgnoresTermIsKilledAtTheLimit() {
        test::PortsListener listener;
        // Both parent and child ignore SIGTERM, so only the kill at the limit ends them.
        QVERIFY(listener.start({"--v4", "--ignore-term", "--child", "--child-ignore-term"}));
        const qint32 child = *listener.childPid;
        QElapsedTimer timer;
        timer.start();
        // The limit is in seconds: 0.6 gives Killed only after at least 600 ms, as checked next.
        QCOMPARE(PortScanner().terminate(listener.pid, 0.6), StopResult::Killed);
        QVERIFY(timer.elapsed() >= 600);
        QVERIFY(!alive(listener.pid));
        QVERIFY(!alive(child));
    }

    void fakeIgnoringTermGetsKilled() {
        auto processes = std::make_shared<FakeProcesses>();
        processes->add(50, {.ignoresTerminate = true});
        // With the fake ignoring terminate, the recorded signals are exactly one Terminate and
        // then one Kill, both to pid 50.
        QCOMPARE(PortScanner(processes).terminate(50, 0.2), StopResult::Killed);
        QCOMPARE(processes->signalsSent(), (QList<QPair<qint32, ProcessSignal>>{
                                               {50, ProcessSignal::Terminate}, {50, ProcessSignal::Kill}}));
    }

    void zombieCountsAsStopped() {
        // Our own child, ended by SIGTERM but not yet reaped: it must not be waited for until
        // the limit, nor killed.
        int ready[2];
        // The pipe is a handshake: the child writes one byte once SIGTERM's default action is
        // back.
        QCOMPARE(::pipe(ready), 0);
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        // In the child, the negation in front of write silences the unused-result warning, and
        // pause then waits until a signal ends the process.
        if (pid == 0) {
            ::signal(SIGTERM, SIG_DFL); // not the test framework's crash handler
            ::close(ready[0]);
            (void)!::write(ready[1], "x", 1);
            for (;;)
                ::pause();
        }
        // SIGTERM must not arrive before the child has put the default action back.
        ::close(ready[1]);
        char byte = 0;
        // Blocks until the child's byte arrives.
        QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
        ::close(ready[0]);
        QElapsedTimer timer;
        timer.start();
        // The child ends on SIGTERM but stays a zombie until the waitpid below, so terminate must
        // count it as gone and not wait for the limit.
        const StopResult result = PortScanner().terminate(pid, 10);
        const qint64 elapsed = timer.elapsed();
        int status = 0;
        // Reaping only after terminate returns keeps the zombie in place for the whole call.
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QCOMPARE(result, StopResult::Stopped);
        QVERIFY(elapsed < 5000);
        // The child ended by SIGTERM, so no kill followed.
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    }
};

QTEST_GUILESS_MAIN(TestPortScanner)
#include "tst_portscanner.moc"
