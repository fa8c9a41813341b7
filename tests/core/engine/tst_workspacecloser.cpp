/*
 * Tests WorkspaceCloser::close by building workspaces from steps and comparing the outcomes it
 * returns, in order, as "summary | status | detail" lines. The cases cover the teardown command
 * (trimming, detail and failure text, the folder it runs in), the stopping of listening processes
 * found by a PortScanner over real listeners or fake process tables, and the closing or quitting
 * of test applications on a TestDesktop. initTestCase creates that desktop once and registers the
 * applications whose ids the steps name. Window cases skip unless a display and trusted window
 * access exist. The variable that simulates missing window access is cleared at the start and
 * after every test, so no case inherits it.
 */
#include "core/engine/WindowCloser.h"
#include "core/engine/WorkspaceCloser.h"
#include "core/engine/closer_desktop.h"
#include "helpers/ports_listener_client.h"
#include "platform/processes/ProcessesFake.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>

using namespace tovik;
using test::AppInstance;
using test::makeStep;
using test::makeWorkspace;
using test::openApp;
using test::PortsListener;
using test::ScopedEnv;
using CloseAction = Step::CloseAction;

// QFETCH can only read column types known to the meta-type system, so Step and the optional
// command must be declared before the data functions use them.
Q_DECLARE_METATYPE(tovik::Step)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// "summary | status | detail", the status as the close log writes it.
QString describe(const StepOutcome& outcome) {
    // Only failed and didNotRun carry their status text, in parentheses. Skipped and succeeded
    // show the bare word.
    QString status;
    switch (outcome.status.kind()) {
    case StepStatus::Kind::skipped:
        status = QStringLiteral("skipped");
        break;
    case StepStatus::Kind::succeeded:
        status = QStringLiteral("succeeded");
        break;
    case StepStatus::Kind::failed:
        status = QStringLiteral("failed(%1)").arg(outcome.status.text());
        break;
    case StepStatus::Kind::didNotRun:
        status = QStringLiteral("didNotRun(%1)").arg(outcome.status.text());
        break;
    }
    // An absent detail becomes an empty string, so every line has all three fields; a line with no
    // detail ends in "| ".
    return outcome.summary + QStringLiteral(" | ") + status + QStringLiteral(" | ") +
           outcome.detail.value_or(QString());
}

// Keeps the outcomes' order, so the QCOMPARE calls on these lists check the order of outcomes as
// well as their text.
QStringList describe(const QList<StepOutcome>& outcomes) {
    QStringList lines;
    for (const StepOutcome& outcome : outcomes)
        lines.append(describe(outcome));
    return lines;
}

// Builds the line expected for a listener that was stopped, with ports sorted ascending and each
// prefixed by a colon. For example, "node" with ports {5002, 5001} gives "Stop node :5001 :5002 |
// succeeded | ". The list is taken by value, so the sort leaves the caller's list as it was.
QString stopLine(const QString& command, QList<qint64> ports) {
    std::sort(ports.begin(), ports.end());
    QStringList parts;
    for (qint64 port : ports)
        parts.append(QLatin1Char(':') + QString::number(port));
    return QStringLiteral("Stop ") + command + QLatin1Char(' ') + parts.join(QLatin1Char(' ')) +
           QStringLiteral(" | succeeded | ");
}

// A process table whose one listening process outlives every signal, as a process stuck in the
// kernel would; nothing real is signalled.
class UnkillableProcesses final : public platform::Processes {
public:
    // The given folder is reported as the working directory of every process, so the scanner
    // places the one listener inside whatever workspace folder the test passes.
    explicit UnkillableProcesses(QString folder) : m_folder(std::move(folder)) {}

    // A single owner, named stuck, on port 4999, which is what the expected "Stop stuck :4999"
    // line names.
    std::optional<QList<platform::ListeningSocketOwner>> listeningSocketOwners() const override {
        return QList<platform::ListeningSocketOwner>{{4242, QStringLiteral("stuck"), {4999}}};
    }
    std::optional<QString> workingDirectory(qint32) const override { return m_folder; }
    std::optional<double> uptime(qint32) const override { return 1; }
    std::optional<quint64> startMark(qint32) const override { return 1; }
    QList<qint32> children(qint32) const override { return {}; }
    // Each signal reports delivery, yet isAlive stays true. The closer therefore sees signals that
    // were sent but had no effect.
    bool sendSignal(qint32, platform::ProcessSignal) override { return true; }
    bool isAlive(qint32) const override { return true; }
    // Returns at once, so any waiting the closer does between signals and checks costs the test no
    // time.
    void pause(std::chrono::milliseconds) const override {}

private:
    QString m_folder;
};

} // namespace

class TestWorkspaceCloser : public QObject {
    Q_OBJECT

private:
    // Owns the fake desktop and its registered applications for the whole case; cleanupTestCase
    // releases it.
    std::unique_ptr<test::TestDesktop> m_desktop;
    // The ids returned when the test applications were registered; AppInstance launches them by
    // these ids.
    QString m_editor;
    QString m_player;
    QString m_viewer;
    QString m_daemon;

    FileUrl folder(const QString& relative) { return m_desktop->folder(relative); }
    // Builds a URL below the desktop's root folder. With create set, it makes the parent folders
    // and writes one line to the file. Without it, the URL names a file that does not exist, as
    // the "not written yet" row needs.
    FileUrl file(const QString& relative, bool create) {
        const FileUrl url = FileUrl::fromLocalPath(
            m_desktop->folder(QString()).localPath() + QLatin1Char('/') + relative, false);
        if (create) {
            QDir().mkpath(QFileInfo(url.localPath()).path());
            QFile out(url.localPath());
            if (out.open(QIODevice::WriteOnly))
                out.write("notes\n");
        }
        return url;
    }
    // Window cases need both a display and trusted window access; either one missing means the
    // test skips.
    bool windowsAvailable() const { return test::hasDisplay() && WindowCloser::isTrusted(); }

private Q_SLOTS:
    void initTestCase() {
        // An inherited value of this variable would make every closer act as if window access were
        // missing.
        qunsetenv(WindowCloser::simulateNoAccessVariable);
        m_desktop = std::make_unique<test::TestDesktop>();
        QVERIFY(m_desktop->isValid());
        m_editor =
            m_desktop->addWindowApplication(QStringLiteral("test.editor"), QStringLiteral("Test Editor"));
        m_player =
            m_desktop->addWindowApplication(QStringLiteral("test.player"), QStringLiteral("Test Player"));
        m_viewer =
            m_desktop->addWindowApplication(QStringLiteral("test.viewer"), QStringLiteral("Test Viewer"));
        m_daemon =
            m_desktop->addWindowlessApplication(QStringLiteral("test.daemon"), QStringLiteral("Test Daemon"));
    }
    void cleanupTestCase() { m_desktop.reset(); }
    // withoutWindowAccessOnlyQuittingWorks sets the variable through ScopedEnv; clearing it after
    // each test keeps it from reaching the next one.
    void cleanup() { qunsetenv(WindowCloser::simulateNoAccessVariable); }

    // The expectations here: no command, or one made only of blanks and line breaks, gives no
    // outcome. The summary shows the trimmed command. A success takes its last output line as
    // detail. A failure puts its text in the status and leaves the detail empty, preferring
    // trimmed standard error over standard output, and falling back to the exit code.
    void teardownCommand_data() {
        QTest::addColumn<std::optional<QString>>("command");
        QTest::addColumn<QStringList>("outcomes");
        QTest::newRow("no command") << std::optional<QString>() << QStringList{};
        QTest::newRow("blanks and line breaks only")
            << std::optional<QString>(QStringLiteral(" \n\t \r\n")) << QStringList{};
        QTest::newRow("trimmed, last output line as detail")
            << std::optional<QString>(QStringLiteral("\n  echo first; echo done  \n"))
            << QStringList{"Run echo first; echo done | succeeded | done"};
        QTest::newRow("silent success has no detail")
            << std::optional<QString>(QStringLiteral("true")) << QStringList{"Run true | succeeded | "};
        QTest::newRow("failure explained on standard error")
            << std::optional<QString>(QStringLiteral("echo partial; echo '  it broke ' >&2; exit 1"))
            << QStringList{"Run echo partial; echo '  it broke ' >&2; exit 1 | failed(it broke) | "};
        QTest::newRow("failure explained on standard output")
            << std::optional<QString>(QStringLiteral("echo only-stdout; exit 2"))
            << QStringList{"Run echo only-stdout; exit 2 | failed(only-stdout) | "};
        QTest::newRow("silent failure is told by its exit code")
            << std::optional<QString>(QStringLiteral("exit 3"))
            << QStringList{"Run exit 3 | failed(Command exited with code 3) | "};
    }
    void teardownCommand() {
        QFETCH(std::optional<QString>, command);
        QFETCH(QStringList, outcomes);
        // The single OpenPath step gives the teardown an existing folder to run in.
        const Workspace workspace =
            makeWorkspace(QStringLiteral("Teardown"),
                          {makeStep(kind::OpenPath{folder(QStringLiteral("teardown"))})}, command);
        QCOMPARE(describe(WorkspaceCloser().close(workspace, {workspace}, {})), outcomes);
    }

    // The teardown "pwd -P" prints the physical directory it runs in, so each row names the folder
    // the closer chose. The current directory is compared in canonical form for the same reason.
    void teardownFolder_data() {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QString>("expected");
        const QString site = folder(QStringLiteral("site")).localPath();
        const QString other = folder(QStringLiteral("other")).localPath();
        const QString here = QDir::current().canonicalPath();
        QTest::newRow("the workspace's folder")
            << QList<Step>{makeStep(kind::OpenPath{folder(QStringLiteral("site"))})} << site;
        QTest::newRow("a file names the folder that holds it")
            << QList<Step>{makeStep(kind::OpenPath{file(QStringLiteral("site/README.md"), true)})} << site;
        QTest::newRow("a file not written yet")
            << QList<Step>{openApp(QStringLiteral("test.editor"),
                                   file(QStringLiteral("site/draft.md"), false))}
            << site;
        QTest::newRow("a folder written without its slash")
            << QList<Step>{openApp(QStringLiteral("test.editor"), FileUrl::fromLocalPath(site, false))}
            << site;
        // The Delay names no place, so the disabled RunCommand in "other" decides, ahead of the
        // enabled OpenPath on "site".
        QTest::newRow("the first step naming a place decides, enabled or not")
            << QList<Step>{makeStep(kind::Delay{0}),
                           makeStep(kind::RunCommand{QStringLiteral("true"), folder(QStringLiteral("other"))},
                                    std::nullopt, false),
                           makeStep(kind::OpenPath{folder(QStringLiteral("site"))})}
            << other;
        QTest::newRow("no place named: where the program runs")
            << QList<Step>{makeStep(kind::Delay{0})} << here;
        // A web address is passed over, so the teardown falls back to the current directory.
        QTest::newRow("a web address is no place to run in")
            << QList<Step>{openApp(QStringLiteral("test.viewer"),
                                   FileUrl::fromText(QStringLiteral("https://example.com/app")))}
            << here;
    }
    void teardownFolder() {
        QFETCH(QList<Step>, steps);
        QFETCH(QString, expected);
        const Workspace workspace = makeWorkspace(QStringLiteral("Where"), steps, QStringLiteral("pwd -P"));
        QCOMPARE(describe(WorkspaceCloser().close(workspace, {workspace}, {})),
                 QStringList{QStringLiteral("Run pwd -P | succeeded | ") + expected});
    }

    // The "gone" folder is never created. The closer must report one failed outcome saying the
    // command could not start, rather than running it somewhere else.
    void teardownInAMissingFolderFails() {
        const Workspace workspace = makeWorkspace(
            QStringLiteral("Gone"),
            {makeStep(kind::OpenPath{FileUrl::fromLocalPath(folder(QString()).localPath() + "/gone", true)})},
            QStringLiteral("echo ran"));
        const QList<StepOutcome> outcomes = WorkspaceCloser().close(workspace, {workspace}, {});
        QCOMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes.first().summary, QStringLiteral("Run echo ran"));
        QVERIFY(outcomes.first().status.isFailed());
        QVERIFY2(outcomes.first().status.text().startsWith(QStringLiteral("Could not start the command")),
                 qPrintable(outcomes.first().status.text()));
    }

    // Real listeners: one in a folder below the workspace's, one that ignores SIGTERM, one that
    // only holds a port the workspace waits for (by a disabled step), and a sentinel elsewhere
    // that must survive.
    void stopsTheListenersThatBelong() {
        const QString site = folder(QStringLiteral("servers")).localPath();
        const QString web = folder(QStringLiteral("servers/web")).localPath();
        const QString elsewhere = folder(QStringLiteral("elsewhere")).localPath();
        PortsListener server;
        // A listener can hold several ports, which is why stopLine sorts them and lowest takes the
        // minimum.
        QVERIFY(server.start({"--v4", "--v4", "--name", "node"}, web));
        PortsListener stubborn;
        // Runs in the workspace folder itself and is started to ignore the terminate signal, yet
        // it is still expected to end up stopped and reported as succeeded.
        QVERIFY(stubborn.start({"--v4", "--ignore-term", "--name", "stubborn"}, site));
        PortsListener waitedFor;
        // Lives outside the workspace's folders; it belongs only through the port of the disabled
        // WaitFor step. The sentinel beside it has no link to the workspace at all.
        QVERIFY(waitedFor.start({"--v4", "--name", "waited"}, elsewhere));
        PortsListener sentinel;
        QVERIFY(sentinel.start({"--v4", "--name", "sentinel"}, elsewhere));

        // Leave on the OpenPath step does not spare the listeners under its folder, and the
        // disabled WaitFor step still claims its port.
        const Workspace workspace =
            makeWorkspace(QStringLiteral("Servers"),
                          {makeStep(kind::OpenPath{folder(QStringLiteral("servers"))}, CloseAction::Leave),
                           makeStep(kind::WaitFor{Condition{Condition::Port{waitedFor.ports.first()}}, 60},
                                    std::nullopt, false)});

        // The scanner lists processes by their lowest port.
        const auto lowest = [](const PortsListener& listener) {
            return *std::min_element(listener.ports.cbegin(), listener.ports.cend());
        };
        // Pairing each line with its lowest port lets the sort reproduce the scanner's order; the
        // lowest ports differ, so the lines themselves are never compared.
        QList<std::pair<qint64, QString>> expected{
            {lowest(server), stopLine(QStringLiteral("node"), server.ports)},
            {lowest(stubborn), stopLine(QStringLiteral("stubborn"), stubborn.ports)},
            {lowest(waitedFor), stopLine(QStringLiteral("waited"), waitedFor.ports)},
        };
        std::sort(expected.begin(), expected.end());
        QStringList lines;
        for (const auto& [port, line] : expected)
            lines.append(line);

        QCOMPARE(describe(WorkspaceCloser().close(workspace, {workspace}, {})), lines);
        // Each stopped listener must actually exit, within five seconds.
        for (PortsListener* stopped : {&server, &stubborn, &waitedFor})
            QVERIFY(stopped->process().waitForFinished(5000));
        QVERIFY(sentinel.isRunning());
    }

    void stopsThatDoNotWorkAreFailures() {
        const FileUrl site = folder(QStringLiteral("stuck"));
        const Workspace workspace = makeWorkspace(QStringLiteral("Stuck"), {makeStep(kind::OpenPath{site})});

        // A process that survives even the kill.
        const WorkspaceCloser stuck({}, {},
                                    PortScanner(std::make_shared<UnkillableProcesses>(site.localPath())));
        QCOMPARE(describe(stuck.close(workspace, {workspace}, {})),
                 QStringList{"Stop stuck :4999 | failed(Still running after it was told to stop) | "});

        // init is never signalled, whatever folder it runs in.
        auto processes = std::make_shared<platform::FakeProcesses>();
        // The process has pid 1 and runs in the workspace folder, yet the expected outcome is a
        // refusal and the signal log must stay empty.
        processes->add(1, {0, QStringLiteral("init"), {4998}, site.localPath()});
        const WorkspaceCloser refused({}, {}, PortScanner(processes));
        QCOMPARE(describe(refused.close(workspace, {workspace}, {})),
                 QStringList{
                     "Stop init :4998 | failed(Not stopped: it is a system process or this application) | "});
        QVERIFY(processes->signalsSent().isEmpty());

        // A listing that fails stops nothing and says nothing; the rest of the close goes on.
        processes->setListingFails(true);
        Workspace withTeardown = workspace;
        withTeardown.closeCommand = QStringLiteral("echo after");
        QCOMPARE(describe(refused.close(withTeardown, {withTeardown}, {})),
                 QStringList{"Run echo after | succeeded | after"});
    }

    // The whole road with real applications, windows and a server.
    void closesOnlyWhatTheWorkspaceOpened() {
        if (!windowsAvailable())
            QSKIP("needs an X display with a window manager (run the tests through scripts/with-desktop.sh)");
        const FileUrl site = folder(QStringLiteral("site"));
        const FileUrl other = folder(QStringLiteral("other"));
        // Removing the marker first keeps a file left by an earlier run from passing the check
        // below.
        QFile::remove(site.localPath() + QStringLiteral("/teardown-marker.txt"));

        // Besides the two folder windows, each app gets a "sync" window. settle leaves a
        // "close-requested sync" line, and the filters below expect it to be the only such line.
        AppInstance editor(
            m_editor, {"--title", "site — Test Editor", "--title", "other — Test Editor", "--title", "sync"});
        AppInstance player(m_player, {"--title", "Test Player"});
        AppInstance daemon(m_daemon, {"--linger"});
        AppInstance viewer(m_viewer, {"--title", "site — Test Viewer", "--title", "sync"});
        QVERIFY(editor.waitReady(QStringLiteral("test.editor")));
        QVERIFY(player.waitReady(QStringLiteral("test.player")));
        QVERIFY(daemon.waitReady(QStringLiteral("test.daemon")));
        QVERIFY(viewer.waitReady(QStringLiteral("test.viewer")));
        PortsListener server;
        QVERIFY(server.start({"--v4", "--name", "node"}, folder(QStringLiteral("site/web")).localPath()));
        PortsListener sentinel;
        QVERIFY(sentinel.start({"--v4", "--name", "sentinel"}, other.localPath()));

        // The RunCommand step closes nothing even with Quit, the player was opened without a
        // folder and is quit, and the viewer is left. The teardown runs in "site", the first place
        // named, as the marker check shows.
        const QList<Step> steps{
            openApp(QStringLiteral("test.daemon")),
            makeStep(kind::RunCommand{QStringLiteral("true"), site}, CloseAction::Quit),
            openApp(QStringLiteral("test.editor"), site),
            openApp(QStringLiteral("test.player")),
            openApp(QStringLiteral("test.viewer"), site, CloseAction::Leave),
        };
        const Workspace workspace = makeWorkspace(
            QStringLiteral("Site"), steps, QStringLiteral("pwd -P > teardown-marker.txt && echo tore down"));
        const Workspace neighbour =
            makeWorkspace(QStringLiteral("Other"), {openApp(QStringLiteral("test.editor"), other)});

        QList<StepOutcome> reported;
        // The expected order is the teardown, then the listeners, then the steps from last to
        // first: player, editor, daemon.
        const QList<StepOutcome> outcomes =
            WorkspaceCloser().close(workspace, {workspace, neighbour}, {workspace.id},
                                    [&reported](const StepOutcome& outcome) { reported.append(outcome); });

        QCOMPARE(describe(outcomes),
                 (QStringList{
                     "Run pwd -P > teardown-marker.txt && echo tore down | succeeded | tore down",
                     stopLine(QStringLiteral("node"), server.ports),
                     "Quit Test Player | succeeded | ",
                     "Close site in Test Editor | succeeded | 1 window",
                     "Quit Test Daemon | succeeded | ",
                 }));
        // The callback must have received every outcome, in the same order as the returned list.
        QCOMPARE(reported, outcomes);
        // Every outcome has an id of its own, none of them a step's.
        QSet<QUuid> ids;
        for (const StepOutcome& outcome : outcomes)
            ids.insert(outcome.id);
        QCOMPARE(ids.size(), outcomes.size());
        for (const Step& step : steps)
            QVERIFY(!ids.contains(step.id));

        QFile marker(site.localPath() + QStringLiteral("/teardown-marker.txt"));
        QVERIFY(marker.open(QIODevice::ReadOnly));
        // The marker holds the teardown's working directory, which must be the site folder.
        QCOMPARE(QString::fromUtf8(marker.readAll()).trimmed(), site.localPath());

        QVERIFY(editor.waitForLine(QStringLiteral("close-requested site — Test Editor")));
        QVERIFY(player.waitForExit());
        QVERIFY(daemon.waitForExit());
        QVERIFY(server.process().waitForFinished(5000));
        // What belongs to others, or what the workspace leaves, stays.
        QVERIFY(editor.settle("sync"));
        QVERIFY(viewer.settle("sync"));
        QVERIFY(editor.isRunning());
        QVERIFY(!editor.lines().contains(QStringLiteral("close-requested other — Test Editor")));
        QVERIFY(viewer.isRunning());
        QCOMPARE(viewer.lines().filter(QStringLiteral("close-requested")),
                 QStringList{"close-requested sync"});
        QVERIFY(sentinel.isRunning());
    }

    // Steps run from the last to the first: the later folder's step closes every window the
    // workspace owns in the editor, and the earlier step finds nothing left to do.
    void anApplicationsWindowsAreClosedOnce() {
        if (!windowsAvailable())
            QSKIP("needs an X display with a window manager (run the tests through scripts/with-desktop.sh)");
        AppInstance editor(m_editor, {"--title", "alpha — Test Editor", "--title", "beta — Test Editor",
                                      "--title", "gamma — Test Editor", "--title", "sync"});
        QVERIFY(editor.waitReady(QStringLiteral("test.editor")));
        const Workspace workspace = makeWorkspace(
            QStringLiteral("Two"), {openApp(QStringLiteral("test.editor"), folder(QStringLiteral("alpha"))),
                                    openApp(QStringLiteral("test.editor"), folder(QStringLiteral("beta")))});
        // Both folder windows are counted under one application and closed by the later step
        // alone. The alpha step adds no outcome of its own.
        QTest::ignoreMessage(QtInfoMsg, "Two: 2 window(s) of test.editor to close");
        QTest::ignoreMessage(QtInfoMsg, "Two: Close beta in Test Editor \u2192 succeeded 2 windows");
        QCOMPARE(describe(WorkspaceCloser().close(workspace, {workspace}, {})),
                 QStringList{"Close beta in Test Editor | succeeded | 2 windows"});
        // Both windows got a close request, while gamma, owned by no step, did not.
        QVERIFY(editor.waitForLine(QStringLiteral("close-requested alpha — Test Editor")));
        QVERIFY(editor.waitForLine(QStringLiteral("close-requested beta — Test Editor")));
        QVERIFY(editor.settle("sync"));
        QVERIFY(editor.isRunning());
        QVERIFY(!editor.lines().contains(QStringLiteral("close-requested gamma — Test Editor")));

        // No window of the folder left: the step says it was skipped.
        const Workspace nothingLeft =
            makeWorkspace(QStringLiteral("Gone"),
                          {openApp(QStringLiteral("test.editor"), folder(QStringLiteral("alpha")))});
        QCOMPARE(describe(WorkspaceCloser().close(nothingLeft, {nothingLeft}, {})),
                 QStringList{"Close alpha in Test Editor | skipped | "});
    }

    void withoutWindowAccessOnlyQuittingWorks() {
        if (!windowsAvailable())
            QSKIP("needs an X display with a window manager (run the tests through scripts/with-desktop.sh)");
        AppInstance editor(
            m_editor, {"--title", "alpha — Test Editor", "--title", "beta — Test Editor", "--title", "sync"});
        AppInstance daemon(m_daemon, {"--linger"});
        QVERIFY(editor.waitReady(QStringLiteral("test.editor")));
        QVERIFY(daemon.waitReady(QStringLiteral("test.daemon")));
        const Workspace workspace = makeWorkspace(
            QStringLiteral("Blind"), {openApp(QStringLiteral("test.editor"), folder(QStringLiteral("alpha"))),
                                      openApp(QStringLiteral("test.editor"), folder(QStringLiteral("beta"))),
                                      openApp(QStringLiteral("test.daemon"))});
        // The variable is set with an empty value; the outcomes below show the closer then acts as
        // if it had no window access.
        ScopedEnv simulate(WindowCloser::simulateNoAccessVariable, QByteArray());
        // Quitting still works, but both close-windows steps fail with "Needs window access",
        // still in reverse step order.
        QCOMPARE(describe(WorkspaceCloser().close(workspace, {workspace}, {workspace.id})),
                 (QStringList{"Quit Test Daemon | succeeded | ",
                              "Close beta in Test Editor | failed(Needs window access) | ",
                              "Close alpha in Test Editor | failed(Needs window access) | "}));
        QVERIFY(daemon.waitForExit());
        QVERIFY(editor.settle("sync"));
        QVERIFY(editor.isRunning());
        // No editor window got a close request apart from the sync marker.
        QCOMPARE(editor.lines().filter(QStringLiteral("close-requested")),
                 QStringList{"close-requested sync"});
    }

    // Every row here must yield an empty outcome list and leave the running editor and player
    // untouched.
    void stepsThatCloseNothing_data() {
        QTest::addColumn<QList<Step>>("steps");
        const FileUrl alpha = folder(QStringLiteral("alpha"));
        const FileUrl notes = file(QStringLiteral("alpha/notes.txt"), true);
        QTest::newRow("no steps") << QList<Step>{};
        QTest::newRow("commands, even with quit as their close action") << QList<Step>{
            makeStep(kind::RunCommand{QStringLiteral("true"), alpha}, CloseAction::Quit),
            makeStep(kind::RunInTerminal{QStringLiteral("true"), alpha, std::nullopt}, CloseAction::Quit)};
        QTest::newRow("disabled steps")
            << QList<Step>{openApp(QStringLiteral("test.editor"), alpha, std::nullopt, false),
                           openApp(QStringLiteral("test.player"), std::nullopt, std::nullopt, false)};
        QTest::newRow("left open") << QList<Step>{
            openApp(QStringLiteral("test.editor"), alpha, CloseAction::Leave),
            openApp(QStringLiteral("test.player"), std::nullopt, CloseAction::Leave)};
        QTest::newRow("closing windows of an application opened without a folder")
            << QList<Step>{openApp(QStringLiteral("test.player"), std::nullopt, CloseAction::CloseWindows)};
        // The notes file is opened by its default application, so no close action, Quit included,
        // gives an outcome.
        QTest::newRow("a file opened by its default application") << QList<Step>{
            makeStep(kind::OpenPath{notes}), makeStep(kind::OpenPath{notes}, CloseAction::CloseWindows),
            makeStep(kind::OpenPath{notes}, CloseAction::Quit)};
        QTest::newRow("an application that isn't installed") << QList<Step>{
            openApp(QStringLiteral("test.missing")), openApp(QStringLiteral("test.missing"), alpha)};
        QTest::newRow("an application that isn't running") << QList<Step>{
            openApp(QStringLiteral("test.viewer")), openApp(QStringLiteral("test.viewer"), alpha)};
        // With no file manager installed, OpenPath on a folder and RevealInFinder produce no
        // outcome.
        QTest::newRow("folders, with no file manager installed")
            << QList<Step>{makeStep(kind::OpenPath{alpha}), makeStep(kind::RevealInFinder{notes})};
    }
    void stepsThatCloseNothing() {
        QFETCH(QList<Step>, steps);
        if (!windowsAvailable())
            QSKIP("needs an X display with a window manager (run the tests through scripts/with-desktop.sh)");
        AppInstance editor(m_editor, {"--title", "alpha — Test Editor", "--title", "sync"});
        AppInstance player(m_player, {"--title", "Test Player", "--title", "sync"});
        QVERIFY(editor.waitReady(QStringLiteral("test.editor")));
        QVERIFY(player.waitReady(QStringLiteral("test.player")));
        const Workspace workspace = makeWorkspace(QStringLiteral("Idle"), steps);
        // The workspace's own id is passed as the third argument, as in the other window cases,
        // and still nothing comes back.
        QCOMPARE(describe(WorkspaceCloser().close(workspace, {workspace}, {workspace.id})), QStringList{});
        QVERIFY(editor.settle("sync"));
        QVERIFY(player.settle("sync"));
        QVERIFY(editor.isRunning());
        QVERIFY(player.isRunning());
        QCOMPARE(editor.lines().filter(QStringLiteral("close-requested")),
                 QStringList{"close-requested sync"});
        QCOMPARE(player.lines().filter(QStringLiteral("close-requested")),
                 QStringList{"close-requested sync"});
    }

    // Checks the log lines the close writes: the arrow separator, the status text quoted, and the
    // skip note for an application that is not running, which gets no outcome.
    void logLines() {
        const Workspace workspace = makeWorkspace(
            QStringLiteral("Logged"), {openApp(QStringLiteral("test.viewer"))}, QStringLiteral("exit 3"));
        QTest::ignoreMessage(QtInfoMsg, "Logged: Run exit 3 \u2192 failed(\"Command exited with code 3\") ");
        QTest::ignoreMessage(QtInfoMsg, "Logged: test.viewer isn't running, skipping");
        WorkspaceCloser().close(workspace, {workspace}, {});
    }
};

// The test makes no GUI application object; windows are reached through WindowCloser and the test
// applications.
QTEST_GUILESS_MAIN(TestWorkspaceCloser)
#include "tst_workspacecloser.moc"
