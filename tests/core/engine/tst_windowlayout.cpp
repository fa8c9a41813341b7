/*
 * Tests WindowLayout on fakes of both platform layers: FakeApplications maps an editor and a
 * viewer to running pids, and FakeWindows holds windows per pid, a set of screens and the frame
 * requests made. isOnScreen decides whether a saved frame lies enough on a screen; capture reads
 * back, per enabled open-app step, the frame of the window that step owns; apply and
 * applyInBackground move owned windows to saved frames, polling up to a time limit for windows not
 * yet there. The last test repeats capture and apply on a private X display whose second monitor
 * is removed between them.
 */
#include "core/engine/WindowLayout.h"
#include "platform/applications/ApplicationsFake.h"
#include "platform/tst_windows_testwindow.h"
#include "platform/windows/WindowsFake.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tovik;
using platform::Applications;
using platform::FakeApplications;
using platform::FakeWindows;
using platform::RunningApplication;
using platform::Screen;
using platform::Windows;
using test::ScopedEnv;
using test::ScopedMonitor;
using test::TestWindow;
using test::waitManaged;

namespace {

// Installs a backend as the shared instance of Layer for one scope and resets it to null on
// destruction; it serves any layer with a static setShared, here Windows and Applications.
template <typename Layer>
class Scoped final {
public:
    explicit Scoped(std::shared_ptr<Layer> backend) { Layer::setShared(std::move(backend)); }
    ~Scoped() { Layer::setShared(nullptr); }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
};

// Each step gets a fresh UUID, so steps with equal content stay separate keys in the frame hashes.
Step step(StepKind kind, std::optional<WindowFrame> frame = std::nullopt, bool enabled = true) {
    Step result;
    result.id = QUuid::createUuid();
    result.enabled = enabled;
    result.kind = std::move(kind);
    result.windowFrame = frame;
    return result;
}

Step openApp(const QString& id, std::optional<FileUrl> target,
             std::optional<WindowFrame> frame = std::nullopt, bool enabled = true) {
    return step(kind::OpenApp{ApplicationRef::bundleIdentifier(id), std::move(target), {}}, frame, enabled);
}

Workspace workspace(QList<Step> steps) {
    Workspace result;
    result.id = QUuid::createUuid();
    result.name = QStringLiteral("Layout");
    result.steps = std::move(steps);
    return result;
}

QRectF rectOf(const WindowFrame& frame) {
    return QRectF(frame.x, frame.y, frame.width, frame.height);
}

constexpr qint32 editorPid = 501;
constexpr qint32 viewerPid = 502;

} // namespace

class TestWindowLayout : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_root;
    std::shared_ptr<FakeApplications> m_applications;

    // Creates the folder on disk before making its URL, so each step's target exists.
    FileUrl folderUrl(const QString& name) {
        QDir().mkpath(m_root.filePath(name));
        return FileUrl::fromLocalPath(m_root.filePath(name), true);
    }
    // The fake application layer: an editor and a viewer, each with one running instance whose
    // pid is `editor` and `viewer`.
    std::shared_ptr<FakeApplications> applications(qint64 editor, qint64 viewer) {
        auto fake = std::make_shared<FakeApplications>();
        fake->addEntry({"test.editor", "Editor", m_root.filePath("test.editor.desktop")});
        fake->addEntry({"test.viewer", "Viewer", m_root.filePath("test.viewer.desktop")});
        fake->addRunning({editor, "test.editor", "Editor", 1});
        fake->addRunning({viewer, "test.viewer", "Viewer", 2});
        return fake;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_root.isValid());
        // Cleared once so window access is on for every test that does not set it itself.
        qunsetenv(WindowCloser::simulateNoAccessVariable);
    }

    // Screens: primary spans x 0 to 1280 and y 0 to 800, the second x 1280 to 2304 and y 0 to 768.
    // A frame is judged by its top strip, 40 high or the whole height if less, and at least half
    // of that strip must lie on screens.
    void isOnScreen_data() {
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<bool>("onScreen");
        QTest::newRow("inside the primary screen") << QRectF(100, 100, 400, 300) << true;
        QTest::newRow("on the second screen") << QRectF(1400, 200, 400, 300) << true;
        // At x -100 with width 200, 100 of 200 pixels are on screen, exactly half, so true; at
        // -101 only 99 are, so false.
        QTest::newRow("top strip exactly half on a screen") << QRectF(-100, 100, 200, 300) << true;
        QTest::newRow("top strip less than half on a screen") << QRectF(-101, 100, 200, 300) << false;
        // At y -30 the 40-high strip runs to y 10, so only 10 of 40 rows are on screen; at y -10
        // with height 20 the whole 20 is the strip and 10 of it, half, is on screen.
        QTest::newRow("tall window judged by its top 40 only") << QRectF(100, -30, 400, 600) << false;
        QTest::newRow("short window judged by its whole height") << QRectF(100, -10, 400, 20) << true;
        // From x 1220 to 1420 the strip has 60 pixels on the primary and 140 on the second, all of
        // it on some screen.
        QTest::newRow("mostly on the second screen, across the edge") << QRectF(1220, 100, 200, 300) << true;
        // The strip at y 780 to 820 is below the second screen's 768 and right of the primary's
        // 1280, so none of it is on a screen.
        QTest::newRow("below the shorter second screen") << QRectF(1400, 780, 400, 300) << false;
        QTest::newRow("where a disconnected display was") << QRectF(2400, 100, 400, 300) << false;
        // A zero-width frame has no area on any screen and counts as off.
        QTest::newRow("no width") << QRectF(100, 100, 0, 300) << false;
    }
    void isOnScreen() {
        QFETCH(QRectF, frame);
        QFETCH(bool, onScreen);
        auto windows = std::make_shared<FakeWindows>();
        windows->setScreens(
            {{"primary", QRectF(0, 0, 1280, 800), true}, {"second", QRectF(1280, 0, 1024, 768), false}});
        Scoped<Windows> installed(windows);
        QCOMPARE(WindowLayout::isOnScreen({frame.x(), frame.y(), frame.width(), frame.height()}), onScreen);
    }

    void nothingIsOnScreenWithoutScreens() {
        auto windows = std::make_shared<FakeWindows>();
        // With no screens nothing counts as on screen, not even a frame at 100,100.
        windows->setScreens({});
        Scoped<Windows> installed(windows);
        QVERIFY(!WindowLayout::isOnScreen({100, 100, 400, 300}));
    }

    void captureRecordsTheEnabledStepsWindows() {
        auto windows = std::make_shared<FakeWindows>();
        windows->addWindow(editorPid, "alpha — Editor", QRectF(10, 20, 300, 200));
        windows->addWindow(editorPid, "beta — Editor", QRectF(30, 40, 500, 400));
        windows->addWindow(viewerPid, "Viewer front", QRectF(50, 60, 640, 480));
        windows->addWindow(viewerPid, "Viewer back", QRectF(70, 80, 320, 240));
        Scoped<Windows> installedWindows(windows);
        Scoped<Applications> installedApplications(applications(editorPid, viewerPid));

        const Step alpha = openApp("test.editor", folderUrl("alpha"));
        const Step alphaAgain = openApp("test.editor", folderUrl("alpha"));
        const Step beta = openApp("test.editor", folderUrl("beta"), std::nullopt, false);
        const Step viewer = openApp("test.viewer", std::nullopt);
        const Step gamma = openApp("test.editor", folderUrl("gamma"));
        const Step command = step(kind::RunCommand{"true", folderUrl("alpha")});
        const Workspace layout = workspace({alpha, alphaAgain, beta, viewer, gamma, command});

        // alpha and alphaAgain are distinct steps on one folder and both get the alpha window's
        // frame; the disabled beta step is absent though its window exists; the viewer step
        // without target gets the first viewer window added, "Viewer front"; no title names gamma,
        // and the command step records nothing.
        const QHash<QUuid, WindowFrame> frames = WindowLayout().capture(layout, {layout}, {});
        const QHash<QUuid, WindowFrame> expected{{alpha.id, {10, 20, 300, 200}},
                                                 {alphaAgain.id, {10, 20, 300, 200}},
                                                 {viewer.id, {50, 60, 640, 480}}};
        QCOMPARE(frames, expected);

        // With access switched off capture records nothing; the test declares one listing failure,
        // for the viewer's pid 502.
        ScopedEnv simulate(WindowCloser::simulateNoAccessVariable, QByteArray("1"));
        QTest::ignoreMessage(QtInfoMsg, "pid 502: couldn't list windows (AX error -4)");
        QVERIFY(WindowLayout().capture(layout, {layout}, {}).isEmpty());
    }

    void applyPlacesTheWindowsThatAreThere() {
        auto windows = std::make_shared<FakeWindows>();
        const auto alphaWindow = windows->addWindow(editorPid, "alpha — Editor", QRectF(10, 20, 300, 200));
        const auto betaWindow = windows->addWindow(editorPid, "beta — Editor", QRectF(30, 40, 500, 400));
        const auto viewerWindow = windows->addWindow(viewerPid, "Viewer", QRectF(50, 60, 640, 480));
        Scoped<Windows> installedWindows(windows);
        Scoped<Applications> installedApplications(applications(editorPid, viewerPid));

        const Step alpha = openApp("test.editor", folderUrl("alpha"), WindowFrame{100, 100, 400, 300});
        const Step alphaLater = openApp("test.editor", folderUrl("alpha"), WindowFrame{110, 120, 410, 310});
        const Step beta = openApp("test.editor", folderUrl("beta"), WindowFrame{3000, 100, 400, 300});
        const Step viewer = openApp("test.viewer", std::nullopt, WindowFrame{200, 210, 600, 400}, false);
        const Workspace layout = workspace({alpha, alphaLater, beta, viewer});

        // A limit of zero or below places nothing and sends no frame request at all.
        QCOMPARE(WindowLayout().apply(layout, {layout}, {}, 0), 0);
        QCOMPARE(WindowLayout().apply(layout, {layout}, {}, -5), 0);
        QVERIFY(windows->frameRequests().isEmpty());

        // The frame off every screen is skipped; the disabled step is left alone; two steps on
        // one window are both applied in step order.
        QCOMPARE(WindowLayout().apply(layout, {layout}, {}, 30), 2);
        // The result counts frames applied, not windows: both requests go to the alpha window in
        // step order, so the later step's frame is the one that stays.
        const QList<std::pair<platform::WindowId, QRectF>> requests{
            {alphaWindow, QRectF(100, 100, 400, 300)}, {alphaWindow, QRectF(110, 120, 410, 310)}};
        QCOMPARE(windows->frameRequests(), requests);
        QCOMPARE(windows->frame(alphaWindow), QRectF(110, 120, 410, 310));
        QCOMPARE(windows->frame(betaWindow), QRectF(30, 40, 500, 400));
        QCOMPARE(windows->frame(viewerWindow), QRectF(50, 60, 640, 480));
    }

    void aStepThatShowsNoWindowIsNotWaitedFor() {
        auto windows = std::make_shared<FakeWindows>();
        const auto alphaWindow = windows->addWindow(editorPid, "alpha — Editor", QRectF(10, 20, 300, 200));
        Scoped<Windows> installedWindows(windows);
        Scoped<Applications> installedApplications(applications(editorPid, viewerPid));
        const Workspace layout =
            workspace({step(kind::RunCommand{"true", std::nullopt}, WindowFrame{0, 0, 100, 100}),
                       openApp("test.editor", folderUrl("alpha"), WindowFrame{5, 6, 307, 208})});

        // Polling for the command's window would take the whole minute.
        QFuture<int> placed = WindowLayout().applyInBackground(layout, {layout}, {}, 60);
        QTRY_VERIFY_WITH_TIMEOUT(placed.isFinished(), 20000);
        // A result of 1 counts only the editor window; the command step's frame is never applied.
        QCOMPARE(placed.result(), 1);
        QCOMPARE(windows->frame(alphaWindow), QRectF(5, 6, 307, 208));
    }

    void aWindowThatOpensLateIsPlacedWhenItAppears() {
        auto windows = std::make_shared<FakeWindows>();
        Scoped<Windows> installedWindows(windows);
        Scoped<Applications> installedApplications(applications(editorPid, viewerPid));
        const Workspace layout =
            workspace({openApp("test.editor", folderUrl("late"), WindowFrame{40, 50, 360, 270})});

        QFuture<int> placed = WindowLayout().applyInBackground(layout, {layout}, {}, 30);
        // After 1.5 s with no editor window the background run is still polling.
        QTest::qWait(1500);
        QVERIFY(!placed.isFinished());
        // The window appears with another frame and is then moved to the step's saved one.
        const auto late = windows->addWindow(editorPid, "late — Editor", QRectF(0, 0, 100, 100));
        QTRY_VERIFY_WITH_TIMEOUT(placed.isFinished(), 20000);
        QCOMPARE(placed.result(), 1);
        QCOMPARE(windows->frame(late), QRectF(40, 50, 360, 270));
    }

    void aWindowThatNeverOpensKeepsTheRestoreGoingToItsLimit() {
        auto windows = std::make_shared<FakeWindows>();
        const auto alphaWindow = windows->addWindow(editorPid, "alpha — Editor", QRectF(10, 20, 300, 200));
        Scoped<Windows> installedWindows(windows);
        Scoped<Applications> installedApplications(applications(editorPid, viewerPid));
        const Workspace layout =
            workspace({openApp("test.editor", folderUrl("alpha"), WindowFrame{1, 2, 303, 204}),
                       openApp("test.editor", folderUrl("never"), WindowFrame{9, 9, 99, 99})});
        // With a 1.5 s limit apply waits out the limit for the window that never appears and still
        // reports the one it placed.
        QCOMPARE(WindowLayout().apply(layout, {layout}, {}, 1.5), 1);
        QCOMPARE(windows->frame(alphaWindow), QRectF(1, 2, 303, 204));

        // Cancelling ends the wait.
        QFuture<int> placed = WindowLayout().applyInBackground(layout, {layout}, {}, 600);
        QTest::qWait(200);
        placed.cancel();
        // Cancelled 200 ms into a 600 s limit, the run must finish within 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(placed.isFinished(), 20000);
    }

    void layoutSurvivesAMonitorThatGoesAway() {
        // A desktop of the test's own: a monitor added to the shared display would draw other
        // tests' new windows onto it.
        test::PrivateDesktop desktop(true);
        if (!desktop.isInstalled())
            QSKIP("needs Xvfb and openbox (scripts/install-deps.sh installs them)");
        QVERIFY2(!desktop.display().isEmpty(), qPrintable(desktop.failure()));
        ScopedEnv display("DISPLAY", desktop.display());
        Scoped<Windows> installedWindows(std::make_shared<platform::X11Windows>());
        // Confirms the private display's window manager answers before any window is created.
        QVERIFY(WindowCloser::isTrusted());

        TestWindow alpha({"--title", "alpha — Editor"});
        TestWindow viewer({"--title", "Viewer"});
        QVERIFY(alpha.waitReady());
        QVERIFY(viewer.waitReady());
        QVERIFY(waitManaged(alpha.ids().first()));
        QVERIFY(waitManaged(viewer.ids().first()));
        // Built only now, because the fake needs the helpers' real pids.
        Scoped<Applications> installedApplications(applications(alpha.pid(), viewer.pid()));
        const platform::WindowId alphaWindow = alpha.ids().first();
        const platform::WindowId viewerWindow = viewer.ids().first();

        // The monitor sits right of the 1280-wide primary, from x 1280 to 2080 and y 0 to 600.
        ScopedMonitor monitor(QStringLiteral("tovik-second"), QRect(1280, 0, 800, 600));
        if (QStandardPaths::findExecutable(QStringLiteral("xrandr")).isEmpty())
            QSKIP("needs xrandr (scripts/install-deps.sh installs it)");
        QVERIFY2(monitor.isAdded(), "xrandr could not add a monitor");

        const QRectF onPrimary(120, 90, 420, 310);
        // x 1400 to 1760 and y 100 to 380 lie on the added monitor only.
        const QRectF onSecond(1400, 100, 360, 280);
        QVERIFY(WindowCloser::setFrame(alphaWindow, onPrimary));
        QVERIFY(WindowCloser::setFrame(viewerWindow, onSecond));
        QTRY_COMPARE(WindowCloser::frame(alphaWindow), std::optional(onPrimary));
        QTRY_COMPARE(WindowCloser::frame(viewerWindow), std::optional(onSecond));

        Workspace layout =
            workspace({openApp("test.editor", folderUrl("alpha")), openApp("test.viewer", std::nullopt)});
        const QHash<QUuid, WindowFrame> captured = WindowLayout().capture(layout, {layout}, {});
        QCOMPARE(captured.size(), 2);
        QCOMPARE(rectOf(captured.value(layout.steps[0].id)), onPrimary);
        QCOMPARE(rectOf(captured.value(layout.steps[1].id)), onSecond);
        // apply reads saved frames from the steps, so the captured frames are copied into them.
        for (Step& saved : layout.steps)
            saved.windowFrame = captured.value(saved.id);

        monitor.remove();
        // Moving both away means alpha can only come back to onPrimary through apply.
        const QRectF movedAlpha(600, 400, 300, 200);
        const QRectF movedViewer(200, 300, 330, 250);
        QVERIFY(WindowCloser::setFrame(alphaWindow, movedAlpha));
        QVERIFY(WindowCloser::setFrame(viewerWindow, movedViewer));
        QTRY_COMPARE(WindowCloser::frame(alphaWindow), std::optional(movedAlpha));
        QTRY_COMPARE(WindowCloser::frame(viewerWindow), std::optional(movedViewer));

        // The viewer's saved place is on the monitor that is gone: it stays where it is.
        QCOMPARE(WindowLayout().apply(layout, {layout}, {}, 10), 1);
        // QTRY waits for the window manager to move alpha; the viewer is not moved, so one plain
        // comparison suffices, and the result 1 counts alpha alone.
        QTRY_COMPARE(WindowCloser::frame(alphaWindow), std::optional(onPrimary));
        QCOMPARE(WindowCloser::frame(viewerWindow), std::optional(movedViewer));
    }
};

QTEST_GUILESS_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
