/*
 * Tests WorkspaceStatusDetector against a TestDesktop fixture: helper programs with titled
 * windows, a windowless one, and port listeners started inside workspace folders. Most tests start
 * real processes and build workspaces from makeWorkspace and openApp steps. They pass those
 * workspaces, a port scan and the set of launched workspace ids to detect(), then compare the
 * result one line per workspace through describe() and portsText(). Other tests call bringToFront
 * and isFrontmost and poll the window manager's active window with waitActive; one counts logged
 * status lines through a temporary message handler. Tests that need windows skip unless a display
 * and window access are both available.
 */
#include "core/engine/PortScanner.h"
#include "core/engine/StepTargets.h"
#include "core/engine/WindowCloser.h"
#include "core/engine/WorkspaceStatusDetector.h"
#include "core/engine/closer_desktop.h"
#include "helpers/ports_listener_client.h"
#include "platform/windows/Windows.h"

#include <QDeadlineTimer>
#include <QTest>

using namespace tovik;
using test::AppInstance;
using test::makeStep;
using test::makeWorkspace;
using test::openApp;
using test::PortsListener;
using test::ScopedEnv;
using test::waitNewestFocused;

// Registers the optional RunningApplication with the meta-type system, which QTest::addColumn
// needs before label_data can use it as a column type.
Q_DECLARE_METATYPE(std::optional<tovik::platform::RunningApplication>)

namespace {

// "Name: item, item (verified)" for each open workspace, in result order.
QStringList describe(const QList<OpenStatus>& statuses, const QList<Workspace>& workspaces) {
    QStringList lines;
    for (const OpenStatus& status : statuses) {
        // A status whose id matches none of the given workspaces shows as "?"; if several
        // workspaces share the id, the last one's name wins.
        QString name = QStringLiteral("?");
        for (const Workspace& workspace : workspaces) {
            if (workspace.id == status.workspaceID)
                name = workspace.name;
        }
        // Joins the items with ", " and appends the flag, e.g. items {"Test Editor", ":3000"}
        // verified give "Site: Test Editor, :3000 (verified)".
        lines.append(name + QStringLiteral(": ") + status.items.join(QStringLiteral(", ")) +
                     (status.isVerified ? QStringLiteral(" (verified)") : QStringLiteral(" (unverified)")));
    }
    return lines;
}

// Takes the list by value, so sorting and deduplicating leave the caller's list untouched; an
// empty list gives an empty string.
QString portsText(QList<qint64> ports) {
    std::sort(ports.begin(), ports.end());
    // Sorting before std::unique is what lets it drop every repeat, e.g. {8081, 8080, 8080}
    // becomes ":8080 :8081". Expected and actual text then agree whatever order or repeats the
    // listener reports.
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    QStringList parts;
    for (qint64 port : ports)
        parts.append(QLatin1Char(':') + QString::number(port));
    return parts.join(QLatin1Char(' '));
}

// The listening processes as a refresh's port scan gives them.
QList<ListeningProcess> scan() {
    // A failing scan yields no listeners instead of an exception escaping into the test, so only
    // port-based expectations fail.
    try {
        return PortScanner().listeningProcesses();
    } catch (const std::exception&) {
        return {};
    }
}

// Waits until the window manager has made the process's window the active one. The process's
// focused window alone is not enough: for a process with one window it is that window at once.
bool waitActive(qint32 pid, quint32 window) {
    // Polls every 20 ms for up to 5 s; on timeout it returns false so the caller's QVERIFY fails
    // instead of hanging.
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        const std::optional<platform::WindowInfo> active = platform::Windows::shared()->activeWindow();
        // Both the window id and the owning pid must match.
        if (active && active->id == window && active->pid == pid)
            return true;
        QTest::qWait(20);
    }
    return false;
}

// Counts the lines that list an application's windows, to tell how often it was looked up.
QStringList g_statusLines;
QtMessageHandler g_previousHandler = nullptr;
// Only installed after g_previousHandler has been filled from qInstallMessageHandler's return
// value. It forwards every message to that handler, so normal output still appears while lines are
// counted.
void countingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The category pointer can be null, hence the check; only the detector's status category is
    // collected.
    if (context.category && QByteArray(context.category) == "com.dorvane.dozadazazevav.status")
        g_statusLines.append(message);
    g_previousHandler(type, context, message);
}

} // namespace

class TestWorkspaceStatusDetector : public QObject {
    Q_OBJECT

private:
    // Owns the fixture for the whole test case; cleanupTestCase resets it, which is the point
    // where the fixture is torn down.
    std::unique_ptr<test::TestDesktop> m_desktop;
    // What the fixture returns for each added application; each is handed to AppInstance to start
    // that program.
    QString m_editor;
    QString m_code;
    QString m_files;
    QString m_daemon;

    FileUrl folder(const QString& relative) { return m_desktop->folder(relative); }
    FileUrl file(const QString& relative) {
        return FileUrl::fromLocalPath(m_desktop->folder(QString()).localPath() + QLatin1Char('/') + relative,
                                      false);
    }
    // Window tests need both a display and WindowCloser reporting window access; without either
    // they skip.
    bool windowsAvailable() const { return test::hasDisplay() && WindowCloser::isTrusted(); }

private Q_SLOTS:
    void initTestCase() {
        // Clears any inherited no-access simulation first, so windowsAvailable and detection see
        // the real access.
        qunsetenv(WindowCloser::simulateNoAccessVariable);
        m_desktop = std::make_unique<test::TestDesktop>();
        QVERIFY(m_desktop->isValid());
        m_editor =
            m_desktop->addWindowApplication(QStringLiteral("test.editor"), QStringLiteral("Test Editor"));
        m_code =
            m_desktop->addWindowApplication(QStringLiteral("code"), QStringLiteral("Visual Studio Code"));
        m_files = m_desktop->addWindowApplication(QStringLiteral("test.files"), QStringLiteral("Test Files"));
        m_daemon =
            m_desktop->addWindowlessApplication(QStringLiteral("test.daemon"), QStringLiteral("Test Daemon"));
        // The file manager that folders open in.
        m_desktop->fixture().setDefault(QStringLiteral("inode/directory"), QStringLiteral("test.files"));
    }
    void cleanupTestCase() { m_desktop.reset(); }
    // Unsets the simulation after every test, so a test that set it cannot leak it into the next.
    void cleanup() { qunsetenv(WindowCloser::simulateNoAccessVariable); }

    void label_data() {
        QTest::addColumn<QString>("bundleIdentifier");
        QTest::addColumn<std::optional<platform::RunningApplication>>("instance");
        QTest::addColumn<QString>("label");
        const auto instance = [](const QString& name) {
            // Fills the pid with 100 and the other fields with fixed values; only the name varies
            // between rows.
            return std::optional<platform::RunningApplication>({100, QStringLiteral("x"), name, 1});
        };
        // Known editor identifiers map to a fixed short label, the file-manager identifier to
        // "File Manager", and any other application to its running name. An empty name or no
        // instance falls back to the identifier.
        QTest::newRow("the editor, by its identifier elsewhere")
            << "com.microsoft.VSCode" << instance("Visual Studio Code") << "VS Code";
        QTest::newRow("the editor, by its desktop id")
            << "code" << instance("Visual Studio Code") << "VS Code";
        QTest::newRow("its preview edition")
            << "com.microsoft.VSCodeInsiders" << instance("Visual Studio Code - Insiders")
            << "VS Code Insiders";
        QTest::newRow("its preview edition, by its desktop id")
            << "code-insiders" << instance("Visual Studio Code - Insiders") << "VS Code Insiders";
        QTest::newRow("the file manager")
            << StepTargets::fileManagerIdentifier << instance("Files") << "File Manager";
        QTest::newRow("any other application: its name")
            << "org.gnome.TextEditor" << instance("Text Editor") << "Text Editor";
        QTest::newRow("no name: its identifier")
            << "org.example.Nameless" << instance("") << "org.example.Nameless";
        QTest::newRow("no instance: its identifier")
            << "org.example.Gone" << std::optional<platform::RunningApplication>() << "org.example.Gone";
    }
    void label() {
        QFETCH(QString, bundleIdentifier);
        QFETCH(std::optional<platform::RunningApplication>, instance);
        QFETCH(QString, label);
        QCOMPARE(WorkspaceStatusDetector::label(bundleIdentifier, instance), label);
    }

    // Real applications with titled windows and real listeners.
    void detectsOpenWorkspaces() {
        if (!windowsAvailable())
            QSKIP("needs an X display with a window manager (run the tests through scripts/with-desktop.sh)");
        // Three windows; "scratch" belongs only to the disabled workspace and is the window kept
        // open later.
        AppInstance editor(m_editor, {"--title", "site — Test Editor", "--title", "docs — Test Editor",
                                      "--title", "scratch — Test Editor"});
        AppInstance code(m_code, {"--title", "api — Visual Studio Code"});
        AppInstance daemon(m_daemon, {"--linger"});
        QVERIFY(editor.waitReady(QStringLiteral("test.editor")));
        QVERIFY(code.waitReady(QStringLiteral("code")));
        QVERIFY(daemon.waitReady(QStringLiteral("test.daemon")));
        PortsListener web;
        // Two IPv4 listeners run with their working folder in site/web, a subfolder of Site's
        // folder; that is how their ports appear under Site in the expectation below.
        QVERIFY(web.start({"--v4", "--v4"}, folder(QStringLiteral("site/web")).localPath()));
        PortsListener backend;
        QVERIFY(backend.start({"--v4"}, folder(QStringLiteral("backend")).localPath()));

        const QList<Workspace> workspaces{
            // Two folders in one editor, an application without a document, a server.
            makeWorkspace(QStringLiteral("Site"),
                          {openApp(QStringLiteral("test.editor"), folder(QStringLiteral("site"))),
                           openApp(QStringLiteral("test.editor"), folder(QStringLiteral("docs"))),
                           openApp(QStringLiteral("test.daemon"))}),
            // The editor runs, but without this folder's window.
            makeWorkspace(QStringLiteral("Closed"),
                          {openApp(QStringLiteral("test.editor"), folder(QStringLiteral("gone")))}),
            // An application without a document counts only for a workspace that launched it.
            makeWorkspace(QStringLiteral("Daemon"), {openApp(QStringLiteral("test.daemon"))}),
            // Disabled steps show nothing.
            makeWorkspace(QStringLiteral("Disabled"),
                          {openApp(QStringLiteral("test.editor"), folder(QStringLiteral("scratch")),
                                   std::nullopt, false)}),
            // Only a server, found by the port a step waits for.
            makeWorkspace(QStringLiteral("Backend"),
                          {makeStep(kind::WaitFor{Condition{Condition::Port{backend.ports.first()}}, 60})}),
            // The editor known by its identifier on other systems gets its short label.
            makeWorkspace(QStringLiteral("Api"),
                          {openApp(QStringLiteral("com.microsoft.VSCode"), folder(QStringLiteral("api")))}),
        };
        // Only Site counts as launched, so the daemon shows for Site but not for the Daemon
        // workspace.
        const QSet<QUuid> launched{workspaces.at(0).id};

        const QList<OpenStatus> statuses = WorkspaceStatusDetector().detect(workspaces, scan(), launched);
        // Closed (no window for "gone"), Daemon (not launched) and Disabled drop out. Backend
        // appears by its port and Api by its short label, and statuses follow the workspaces'
        // order.
        QCOMPARE(
            describe(statuses, workspaces),
            (QStringList{"Site: Test Editor, Test Daemon, " + portsText(web.ports) + " (verified)",
                         "Backend: " + portsText(backend.ports) + " (verified)", "Api: VS Code (verified)"}));
        QCOMPARE(statuses.first().workspaceID, workspaces.first().id);

        // The folders' windows are the workspace's evidence: once they are closed, the editor
        // running (with another window) means nothing, and the rest still shows.
        for (const WindowCloser::Window& window : WindowCloser::windows(editor.pid())) {
            // Keeps the scratch window open, so the editor process stays alive after the other two
            // close.
            if (!window.title.startsWith(QLatin1String("scratch")))
                QVERIFY(WindowCloser::close(window));
        }
        // Waits for the helper to report each close request before checking detection.
        QVERIFY(editor.waitForLine(QStringLiteral("close-requested site — Test Editor")));
        QVERIFY(editor.waitForLine(QStringLiteral("close-requested docs — Test Editor")));
        // Window closing is asynchronous, so this retries detection until Site loses the editor
        // but keeps the daemon and ports.
        QTRY_COMPARE(
            describe(WorkspaceStatusDetector().detect(workspaces, scan(), launched), workspaces).first(),
            "Site: Test Daemon, " + portsText(web.ports) + " (verified)");
        // The editor is still running, so the drop comes from the missing windows, not from the
        // process exiting.
        QVERIFY(editor.isRunning());
    }

    void withoutWindowAccessLaunchedWorkspacesArePresumedOpen() {
        if (!windowsAvailable())
            QSKIP("needs an X display with a window manager (run the tests through scripts/with-desktop.sh)");
        AppInstance editor(m_editor, {"--title", "site — Test Editor"});
        AppInstance daemon(m_daemon, {"--linger"});
        QVERIFY(editor.waitReady(QStringLiteral("test.editor")));
        QVERIFY(daemon.waitReady(QStringLiteral("test.daemon")));
        PortsListener web;
        QVERIFY(web.start({"--v4"}, folder(QStringLiteral("blind/web")).localPath()));

        const QList<Workspace> workspaces{
            makeWorkspace(QStringLiteral("Launched"),
                          {openApp(QStringLiteral("test.editor"), folder(QStringLiteral("site")))}),
            makeWorkspace(QStringLiteral("Not launched"),
                          {openApp(QStringLiteral("test.editor"), folder(QStringLiteral("site")))}),
            makeWorkspace(QStringLiteral("Daemon"), {openApp(QStringLiteral("test.daemon"))}),
            makeWorkspace(QStringLiteral("Server"),
                          {makeStep(kind::OpenPath{folder(QStringLiteral("blind"))})}),
        };
        // Launched and Daemon count as launched; Not launched has the same step as Launched.
        const QSet<QUuid> launched{workspaces.at(0).id, workspaces.at(2).id};

        // Sets the simulation variable for this scope only, so detection behaves as if windows
        // cannot be read. Launched is then presumed open but unverified and Not launched drops
        // out. The windowless daemon and the ports under "blind" stay verified.
        ScopedEnv simulate(WindowCloser::simulateNoAccessVariable, QByteArray());
        QCOMPARE(describe(WorkspaceStatusDetector().detect(workspaces, scan(), launched), workspaces),
                 (QStringList{"Launched: Test Editor (unverified)", "Daemon: Test Daemon (verified)",
                              "Server: " + portsText(web.ports) + " (verified)"}));
    }

    // A folder shown by the file manager counts for a workspace that opened it; one it only
    // revealed an item in counts while it is a workspace launched in this session (otherwise
    // every file manager window on a parent folder would make it open).
    void fileManagerWindows_data() {
        // Chooses between a step revealing an item inside "reports" and one opening the folder
        // itself.
        QTest::addColumn<bool>("reveal");
        QTest::addColumn<bool>("launched");
        QTest::addColumn<QStringList>("open");
        QTest::newRow("folder opened") << false << false << QStringList{"Folder: File Manager (verified)"};
        QTest::newRow("item revealed, launched")
            << true << true << QStringList{"Folder: File Manager (verified)"};
        QTest::newRow("item revealed, not launched") << true << false << QStringList{};
    }
    void fileManagerWindows() {
        QFETCH(bool, reveal);
        QFETCH(bool, launched);
        QFETCH(QStringList, open);
        if (!windowsAvailable())
            QSKIP("needs an X display with a window manager (run the tests through scripts/with-desktop.sh)");
        // A single file-manager window titled for the "reports" folder is the only evidence
        // available.
        AppInstance files(m_files, {"--title", "reports — Test Files"});
        QVERIFY(files.waitReady(StepTargets::fileManagerIdentifier));
        const Step step = reveal ? makeStep(kind::RevealInFinder{file(QStringLiteral("reports/summary.pdf"))})
                                 : makeStep(kind::OpenPath{folder(QStringLiteral("reports"))});
        const QList<Workspace> workspaces{makeWorkspace(QStringLiteral("Folder"), {step})};
        const QSet<QUuid> launchedSet = launched ? QSet<QUuid>{workspaces.first().id} : QSet<QUuid>{};
        // Passes no listening processes, so only the file-manager window can make the workspace
        // open.
        QCOMPARE(describe(WorkspaceStatusDetector().detect(workspaces, {}, launchedSet), workspaces), open);
    }

    // A refresh runs every few seconds: however many workspaces use an application, its windows
    // are listed once per detection.
    void anApplicationIsLookedUpOncePerDetection() {
        if (!windowsAvailable())
            QSKIP("needs an X display with a window manager (run the tests through scripts/with-desktop.sh)");
        AppInstance editor(m_editor, {"--title", "one — Test Editor", "--title", "two — Test Editor"});
        QVERIFY(editor.waitReady(QStringLiteral("test.editor")));
        QList<Workspace> workspaces;
        // Each workspace names its own folder plus a shared one. Only "one" and "two" have
        // windows, so "three" and "four" drop out, yet all four ask about the same application.
        for (const char* name : {"one", "two", "three", "four"})
            workspaces.append(
                makeWorkspace(QString::fromLatin1(name),
                              {openApp(QStringLiteral("test.editor"), folder(QString::fromLatin1(name))),
                               openApp(QStringLiteral("test.editor"), folder(QStringLiteral("shared")))}));

        g_statusLines.clear();
        // Installs the counting handler only around detect() and restores the previous one before
        // any comparison, so a failing QCOMPARE cannot leave it installed.
        g_previousHandler = qInstallMessageHandler(countingHandler);
        const QList<OpenStatus> statuses = WorkspaceStatusDetector().detect(workspaces, {}, {});
        qInstallMessageHandler(g_previousHandler);
        QCOMPARE(describe(statuses, workspaces),
                 (QStringList{"one: Test Editor (verified)", "two: Test Editor (verified)"}));
        // Exactly one status line for the editor means its windows were listed once for all four
        // workspaces.
        QCOMPARE(g_statusLines.filter(QStringLiteral("test.editor: ")).size(), 1);
    }

    void bringToFrontRaisesTheWorkspacesWindows() {
        if (!windowsAvailable())
            QSKIP("needs an X display with a window manager (run the tests through scripts/with-desktop.sh)");
        AppInstance editor(m_editor, {"--title", "alpha — Test Editor", "--title", "beta — Test Editor"});
        AppInstance code(m_code, {"--title", "Welcome — Visual Studio Code"});
        QVERIFY(editor.waitReady(QStringLiteral("test.editor")));
        QVERIFY(code.waitReady(QStringLiteral("code")));
        // Waits until the newest window has focus, so the starting active window is settled before
        // bringToFront.
        QVERIFY(waitNewestFocused());
        // Uses window indexes in the order of the --title arguments: alpha first, beta second.
        const quint32 alphaWindow = editor.windows().at(0);
        const quint32 betaWindow = editor.windows().at(1);
        const quint32 codeWindow = code.windows().at(0);

        const QList<Workspace> workspaces{
            makeWorkspace(QStringLiteral("Alpha"),
                          {openApp(QStringLiteral("test.editor"), folder(QStringLiteral("alpha")))}),
            makeWorkspace(QStringLiteral("Beta"),
                          {openApp(QStringLiteral("test.editor"), folder(QStringLiteral("beta")))}),
            makeWorkspace(QStringLiteral("Code"), {openApp(QStringLiteral("code"))}),
            makeWorkspace(QStringLiteral("Nothing running"),
                          {openApp(QStringLiteral("test.daemon")),
                           openApp(QStringLiteral("test.editor"), folder(QStringLiteral("gamma")))}),
        };
        // Code is launched, which lets its step without a document count; Nothing running is
        // launched too, but neither of its applications has anything running.
        const QSet<QUuid> launched{workspaces.at(2).id, workspaces.at(3).id};
        const WorkspaceStatusDetector detector;

        // Each time the workspace's own window comes to the front, whichever was there before.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(detector.bringToFront(workspaces.at(0), workspaces, launched));
            QVERIFY(waitActive(editor.pid(), alphaWindow));
            QVERIFY(detector.bringToFront(workspaces.at(1), workspaces, launched));
            QVERIFY(waitActive(editor.pid(), betaWindow));
        }
        // An application opened without a document is activated: its own window comes forward.
        QVERIFY(detector.bringToFront(workspaces.at(2), workspaces, launched));
        QVERIFY(waitActive(code.pid(), codeWindow));
        // Nothing of the workspace runs: nothing to bring forward.
        QVERIFY(!detector.bringToFront(workspaces.at(3), workspaces, launched));
    }

    void isFrontmost() {
        if (!windowsAvailable())
            QSKIP("needs an X display with a window manager (run the tests through scripts/with-desktop.sh)");
        AppInstance editor(m_editor, {"--title", "alpha — Test Editor", "--title", "beta — Test Editor"});
        AppInstance code(m_code, {"--title", "Welcome — Visual Studio Code"});
        QVERIFY(editor.waitReady(QStringLiteral("test.editor")));
        QVERIFY(code.waitReady(QStringLiteral("code")));
        QVERIFY(waitNewestFocused());
        const QList<Workspace> workspaces{
            makeWorkspace(QStringLiteral("Alpha"),
                          {openApp(QStringLiteral("test.editor"), folder(QStringLiteral("alpha")))}),
            makeWorkspace(QStringLiteral("Beta"),
                          {openApp(QStringLiteral("test.editor"), folder(QStringLiteral("beta")))}),
            makeWorkspace(QStringLiteral("Code"), {openApp(QStringLiteral("code"))}),
        };
        const QSet<QUuid> launched{workspaces.at(2).id};
        const WorkspaceStatusDetector detector;

        QVERIFY(detector.bringToFront(workspaces.at(1), workspaces, launched));
        // Waits for beta's window to become active before asking isFrontmost, which reads the
        // current active window.
        QVERIFY(waitActive(editor.pid(), editor.windows().at(1)));
        // The frontmost application is Alpha's too, but its focused window is Beta's.
        QVERIFY(!detector.isFrontmost(workspaces.at(0), workspaces, launched));
        // Code is not frontmost while the editor's window is active, even though Code is launched.
        QVERIFY(!detector.isFrontmost(workspaces.at(2), workspaces, launched));
        QVERIFY(detector.isFrontmost(workspaces.at(1), workspaces, launched));

        // An application opened without a document: frontmost whenever it is the active one.
        QVERIFY(detector.bringToFront(workspaces.at(2), workspaces, launched));
        QVERIFY(waitActive(code.pid(), code.windows().at(0)));
        // Once Code's window is active, Beta no longer counts as frontmost.
        QVERIFY(!detector.isFrontmost(workspaces.at(1), workspaces, launched));
        QVERIFY(detector.isFrontmost(workspaces.at(2), workspaces, launched));
    }
};

// Runs without a GUI application object; windows are reached through the platform layer and
// WindowCloser.
QTEST_GUILESS_MAIN(TestWorkspaceStatusDetector)
#include "tst_workspacestatusdetector.moc"
