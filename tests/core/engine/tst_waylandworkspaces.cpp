// A workspace's windows on a Wayland desktop, through the engine with the real application and
// window layers as the application chooses them there, on the Wayland test desktop
// (scripts/with-sway.sh): a native Wayland window and an XWayland one are each seen as the
// workspace's, brought to the front, closed by Close and by quitting their application, while
// another workspace's window of the same application stays.

#include "core/engine/WindowCloser.h"
#include "core/engine/WindowLayout.h"
#include "core/engine/WindowOwnership.h"
#include "core/engine/WorkspaceCloser.h"
#include "core/engine/WorkspaceStatusDetector.h"
#include "core/engine/closer_desktop.h"
#include "platform/tst_windows_waylandwindow.h"
#include "platform/windows/Windows.h"

#include <QFile>
#include <QTest>

#include <memory>

using namespace tovik;
using test::AppInstance;
using test::makeWorkspace;
using test::NativeWindow;
using test::openApp;
using CloseAction = Step::CloseAction;

namespace {

QStringList describe(const QList<StepOutcome>& outcomes) {
    QStringList lines;
    for (const StepOutcome& outcome : outcomes) {
        QString status = QStringLiteral("succeeded");
        if (outcome.status.kind() == StepStatus::Kind::failed)
            status = QStringLiteral("failed(%1)").arg(outcome.status.text());
        else if (outcome.status.kind() == StepStatus::Kind::skipped)
            status = QStringLiteral("skipped");
        else if (outcome.status.kind() == StepStatus::Kind::didNotRun)
            status = QStringLiteral("didNotRun(%1)").arg(outcome.status.text());
        lines.append(outcome.summary + QStringLiteral(" | ") + status + QStringLiteral(" | ") +
                     outcome.detail.value_or(QString()));
    }
    return lines;
}

// A running instance of one of the test's applications, whichever kind of window it shows.
class Program final {
public:
    Program(bool native, const QString& id, const QString& program, const QStringList& titles) : m_id(id) {
        if (native) {
            m_native = std::make_unique<NativeWindow>(id, titles, false, program);
            return;
        }
        QStringList arguments;
        for (const QString& title : titles)
            arguments << QStringLiteral("--title") << title;
        m_x11 = std::make_unique<AppInstance>(program, arguments);
    }

    // Every window shown and the application layer lists the instance.
    bool waitReady() {
        if (m_x11)
            return m_x11->waitReady(m_id);
        if (!m_native->waitReady())
            return false;
        return QTest::qWaitFor(
            [this] {
                const auto instances = platform::Applications::shared()->runningApplications(m_id);
                return std::any_of(instances.cbegin(), instances.cend(),
                                   [this](const auto& instance) { return instance.pid == pid(); });
            },
            10000);
    }
    bool waitForLine(const QString& line) {
        return m_x11 ? m_x11->waitForLine(line) : m_native->waitForLine(line);
    }
    bool waitForExit() { return m_x11 ? m_x11->waitForExit() : m_native->waitForExit(); }
    QStringList lines() { return m_x11 ? m_x11->lines() : m_native->lines(); }
    bool isRunning() const { return m_x11 ? m_x11->isRunning() : m_native->isRunning(); }
    qint32 pid() const { return m_x11 ? m_x11->pid() : m_native->pid(); }

private:
    QString m_id;
    std::unique_ptr<NativeWindow> m_native;
    std::unique_ptr<AppInstance> m_x11;
};

QStringList ownedTitles(const QString& id, const Workspace& workspace, const QList<Workspace>& all) {
    WindowOwnership::Context context(all, {});
    QStringList titles;
    for (const WindowCloser::Window& window : WindowOwnership::windows(id, context).owned.value(workspace.id))
        titles.append(window.title);
    return titles;
}

} // namespace

class TestWaylandWorkspaces : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDesktop> m_desktop;
    QString m_nativeEditor;
    QString m_x11Editor;

private Q_SLOTS:
    void initTestCase() {
        const QByteArray xDisplay = qgetenv("TOVIK_XWAYLAND_DISPLAY");
        if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || xDisplay.isEmpty())
            QSKIP("needs the Wayland test desktop with XWayland (scripts/with-sway.sh)");
        // The application's own display on a Wayland desktop is XWayland's; nothing has asked the
        // window layer anything yet, so the layer it builds is the one the application would.
        qputenv("DISPLAY", xDisplay);
        qunsetenv(WindowCloser::simulateNoAccessVariable);
        m_desktop = std::make_unique<test::TestDesktop>();
        QVERIFY(m_desktop->isValid());
        test::DesktopFixture& fixture = m_desktop->fixture();
        m_nativeEditor = fixture.path(QStringLiteral("bin/test.waylandeditor"));
        QVERIFY(QFile::copy(test::helperPath(QStringLiteral("windows_waylandwindow")), m_nativeEditor));
        fixture.addEntry(test::DesktopFixture::Folder::User, QStringLiteral("test.waylandeditor.desktop"),
                         {QStringLiteral("Name=Wayland Editor"), QStringLiteral("Exec=") + m_nativeEditor});
        m_x11Editor =
            m_desktop->addWindowApplication(QStringLiteral("test.xeditor"), QStringLiteral("X Editor"));
        QVERIFY(WindowCloser::isTrusted());
        QVERIFY(!platform::Windows::shared()->missesNativeWindows());
    }
    void cleanupTestCase() { m_desktop.reset(); }

    void workspaceWindows_data() {
        QTest::addColumn<bool>("native");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        // How many of the program's windows show the workspace's folder, under one title.
        QTest::addColumn<int>("copies");
        QTest::newRow("native Wayland window")
            << true << QStringLiteral("test.waylandeditor") << QStringLiteral("Wayland Editor") << 1;
        QTest::newRow("XWayland window")
            << false << QStringLiteral("test.xeditor") << QStringLiteral("X Editor") << 1;
        QTest::newRow("native windows of one title")
            << true << QStringLiteral("test.waylandeditor") << QStringLiteral("Wayland Editor") << 2;
        QTest::newRow("XWayland windows of one title")
            << false << QStringLiteral("test.xeditor") << QStringLiteral("X Editor") << 2;
    }
    void workspaceWindows() {
        QFETCH(bool, native);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(int, copies);
        const QString siteTitle = QStringLiteral("site — ") + name;
        const QString otherTitle = QStringLiteral("other — ") + name;
        QStringList titles;
        for (int copy = 0; copy < copies; ++copy)
            titles.append(siteTitle);
        Program editor(native, id, native ? m_nativeEditor : m_x11Editor, titles + QStringList{otherTitle});
        QVERIFY(editor.waitReady());
        const Workspace site =
            makeWorkspace(QStringLiteral("Site"), {openApp(id, m_desktop->folder(QStringLiteral("site")))});
        const Workspace other =
            makeWorkspace(QStringLiteral("Other"), {openApp(id, m_desktop->folder(QStringLiteral("other")))});
        const QList<Workspace> all{site, other};

        // Listed: each workspace owns its own windows, and both count as open.
        QTRY_COMPARE_WITH_TIMEOUT(ownedTitles(id, site, all), titles, 10000);
        QCOMPARE(ownedTitles(id, other, all), QStringList{otherTitle});
        const WorkspaceStatusDetector detector;
        QCOMPARE(detector.detect(all, {}, {}),
                 (QList<OpenStatus>{{site.id, {name}, true}, {other.id, {name}, true}}));

        // A saved layout: an XWayland window says where it is; a native one doesn't, and is
        // counted so the person can be told why nothing was saved.
        int withoutFrame = -1;
        const QHash<QUuid, WindowFrame> frames = WindowLayout().capture(site, all, {}, &withoutFrame);
        QCOMPARE(frames.size(), native ? 0 : 1);
        QCOMPARE(withoutFrame, native ? 1 : 0);

        // Raised: bringing a workspace to the front activates a window of its own.
        for (const Workspace& front : {site, other, site}) {
            QVERIFY(detector.bringToFront(front, all, {}));
            const Workspace& back = front.id == site.id ? other : site;
            QTRY_VERIFY2_WITH_TIMEOUT(detector.isFrontmost(front, all, {}), qPrintable(front.name), 10000);
            QVERIFY(!detector.isFrontmost(back, all, {}));
            QCOMPARE(WindowCloser::frontmostProcess(), std::optional<qint32>(editor.pid()));
        }

        // Closed: Close asks the windows the workspace owns to close, and only those.
        const QString closed =
            copies == 1 ? QStringLiteral("1 window") : QStringLiteral("%1 windows").arg(copies);
        QCOMPARE(describe(WorkspaceCloser().close(site, all, {})),
                 QStringList{QStringLiteral("Close site in ") + name + QStringLiteral(" | succeeded | ") +
                             closed});
        QTRY_COMPARE_WITH_TIMEOUT(editor.lines().count(QStringLiteral("close-requested ") + siteTitle),
                                  copies, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(detector.detect(all, {}, {}), (QList<OpenStatus>{{other.id, {name}, true}}),
                                  10000);
        QVERIFY(editor.isRunning());
        QVERIFY(!editor.lines().contains(QStringLiteral("close-requested ") + otherTitle));

        // Quitting the application closes its windows as a person would, so it may save first.
        const Workspace whole =
            makeWorkspace(QStringLiteral("Whole"), {openApp(id, std::nullopt, CloseAction::Quit)});
        QCOMPARE(describe(WorkspaceCloser().close(whole, {whole}, {whole.id})),
                 QStringList{QStringLiteral("Quit ") + name + QStringLiteral(" | succeeded | ")});
        QVERIFY(editor.waitForLine(QStringLiteral("close-requested ") + otherTitle));
        QVERIFY(editor.waitForExit());
    }
};

QTEST_GUILESS_MAIN(TestWaylandWorkspaces)
#include "tst_waylandworkspaces.moc"
