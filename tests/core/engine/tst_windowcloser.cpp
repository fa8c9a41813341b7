/*
 * Exercises WindowCloser's static calls on whichever Windows backend is installed as shared: a
 * FakeWindows set up per test through ScopedBackend, or the X11 backend driving windows of the
 * TestWindow helper process, which needs a display with an EWMH window manager. The variable named
 * by simulateNoAccessVariable switches every call off while it is set to anything, so init clears
 * it before each test. Failed calls log an info line ending in a code, and each test declares the
 * expected line with ignoreMessage before the call that writes it.
 */
#include "core/engine/WindowCloser.h"
#include "platform/tst_windows_testwindow.h"
#include "platform/windows/WindowsFake.h"
#include "platform/windows/WindowsLinux.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace tovik;
using platform::FakeWindows;
using platform::Windows;
using test::ScopedEnv;
using test::TestWindow;
using test::waitManaged;

namespace {

// Installs a window backend for one test and puts the real one back afterwards.
class ScopedBackend final {
public:
    // The constructor installs the backend and the destructor resets it to null, tying the
    // override to one test's scope; copying is deleted so only one object does the reset.
    explicit ScopedBackend(std::shared_ptr<Windows> backend) { Windows::setShared(std::move(backend)); }
    ~ScopedBackend() { Windows::setShared(nullptr); }
    ScopedBackend(const ScopedBackend&) = delete;
    ScopedBackend& operator=(const ScopedBackend&) = delete;
};

// Returns the first window of pid whose title equals title exactly, or nullopt when none does.
std::optional<WindowCloser::Window> windowTitled(qint32 pid, const QString& title) {
    for (const WindowCloser::Window& window : WindowCloser::windows(pid)) {
        if (window.title == title)
            return window;
    }
    return std::nullopt;
}

} // namespace

class TestWindowCloser : public QObject {
    Q_OBJECT

private:
    void requireWindowManager() {
        // Skips rather than fails on machines without a display or without an EWMH window manager.
        if (!test::hasDisplay())
            QSKIP("needs an X display with a window manager (run the tests through scripts/with-desktop.sh)");
        if (!Windows::shared()->hasWindowManager())
            QSKIP("the X display has no EWMH window manager");
    }

private Q_SLOTS:
    void init() { qunsetenv(WindowCloser::simulateNoAccessVariable); }

    void trustedNeedsAWindowManagerAndNoSimulation_data() {
        QTest::addColumn<bool>("windowManager");
        QTest::addColumn<std::optional<QByteArray>>("simulate");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("window manager, variable unset") << true << std::optional<QByteArray>() << true;
        // Being set is what counts, not the value: the empty string and "0" both make isTrusted()
        // false, just as a missing window manager does; an empty optional leaves the variable
        // unset.
        QTest::newRow("variable set to the empty string") << true << std::optional<QByteArray>("") << false;
        QTest::newRow("variable set to 0") << true << std::optional<QByteArray>("0") << false;
        QTest::newRow("no window manager") << false << std::optional<QByteArray>() << false;
    }
    void trustedNeedsAWindowManagerAndNoSimulation() {
        QFETCH(bool, windowManager);
        QFETCH(std::optional<QByteArray>, simulate);
        QFETCH(bool, trusted);
        auto fake = std::make_shared<FakeWindows>();
        fake->setWindowManager(windowManager);
        ScopedBackend backend(fake);
        ScopedEnv variable(WindowCloser::simulateNoAccessVariable, simulate);
        QCOMPARE(WindowCloser::isTrusted(), trusted);
    }

    void noDisplayIsNotTrusted() {
        // With DISPLAY removed the X11 backend has no display to reach, so isTrusted() is false
        // and listing logs a failure for the pid and returns nothing.
        ScopedEnv display("DISPLAY", std::nullopt);
        ScopedBackend backend(std::make_shared<platform::X11Windows>());
        QVERIFY(!WindowCloser::isTrusted());
        QTest::ignoreMessage(QtInfoMsg, "pid 42: couldn't list windows (AX error -1)");
        QCOMPARE(WindowCloser::windows(42).size(), 0);
    }

    void realWindowManagerIsTrusted() {
        requireWindowManager();
        QVERIFY(WindowCloser::isTrusted());
    }

    void listsWindowsWithTitlesAndNoDocument() {
        requireWindowManager();
        TestWindow app({"--title", "alpha — notes", "--title", "beta"});
        QVERIFY(app.waitReady());
        // Listing before the window manager has taken each window on could miss it, so each id is
        // awaited first.
        for (quint32 id : app.ids())
            QVERIFY(waitManaged(id));
        QList<WindowCloser::Window> windows = WindowCloser::windows(app.pid());
        QCOMPARE(windows.size(), 2);
        QStringList titles;
        for (const WindowCloser::Window& window : windows) {
            QCOMPARE(window.pid, app.pid());
            QVERIFY(app.ids().contains(window.element));
            // Windows on this backend carry no document path.
            QCOMPARE(window.documentPath, std::nullopt);
            titles.append(window.title);
        }
        // Listing order is not checked, so titles are sorted before comparing; the em dash in one
        // title must survive exactly.
        titles.sort();
        QCOMPARE(titles, (QStringList{"alpha — notes", "beta"}));
    }

    void listingFailureIsLoggedAndEmpty() {
        auto fake = std::make_shared<FakeWindows>();
        // The fake holds a window for pid 7, yet with no window manager the listing fails and
        // returns none of it.
        fake->addWindow(7, "kept");
        fake->setWindowManager(false);
        ScopedBackend backend(fake);
        QTest::ignoreMessage(QtInfoMsg, "pid 7: couldn't list windows (AX error -2)");
        QCOMPARE(WindowCloser::windows(7).size(), 0);
    }

    void closeDeliversTheRequestAndTheWindowGoes() {
        requireWindowManager();
        TestWindow app({"--title", "closing", "--title", "staying"});
        QVERIFY(app.waitReady());
        for (quint32 id : app.ids())
            QVERIFY(waitManaged(id));
        const std::optional<WindowCloser::Window> closing = windowTitled(app.pid(), "closing");
        QVERIFY(closing);

        QTest::ignoreMessage(QtInfoMsg, "  \"closing\": pressed close, AX result 0");
        QVERIFY(WindowCloser::close(*closing));
        // The helper prints "close-requested" and the title when the request reaches it; QTRY then
        // polls until the window manager has dropped the window.
        QVERIFY(app.waitForLine("close-requested closing"));
        QTRY_COMPARE(WindowCloser::windows(app.pid()).size(), 1);
        QCOMPARE(WindowCloser::windows(app.pid()).first().title, QStringLiteral("staying"));

        // The same window again: it no longer exists.
        QTest::ignoreMessage(QtInfoMsg, "  \"closing\": no close button (AX error 3)");
        QVERIFY(!WindowCloser::close(*closing));
    }

    void windowWithoutCloseButtonStays() {
        requireWindowManager();
        // A --splash window offers no close button, so close() returns false and the process and
        // its window stay.
        TestWindow app({"--splash", "--title", "splash"});
        QVERIFY(app.waitReady());
        QVERIFY(waitManaged(app.ids().first()));
        const std::optional<WindowCloser::Window> splash = windowTitled(app.pid(), "splash");
        QVERIFY(splash);
        QTest::ignoreMessage(QtInfoMsg, "  \"splash\": no close button (AX error 0)");
        QVERIFY(!WindowCloser::close(*splash));
        QVERIFY(app.isRunning());
        QCOMPARE(WindowCloser::windows(app.pid()).size(), 1);
    }

    void raiseFocusAndFrame() {
        requireWindowManager();
        TestWindow first({"--title", "first"});
        TestWindow second({"--title", "second"});
        QVERIFY(first.waitReady());
        QVERIFY(second.waitReady());
        QVERIFY(waitManaged(first.ids().first()));
        QVERIFY(waitManaged(second.ids().first()));
        const auto one = windowTitled(first.pid(), "first");
        const auto two = windowTitled(second.pid(), "second");
        QVERIFY(one && two);

        // Focus and frame changes pass through the window manager asynchronously, hence the
        // polling QTRY comparisons; two processes let focus be checked per pid.
        WindowCloser::raise(*one);
        QTRY_COMPARE(WindowCloser::focusedWindow(first.pid()), std::optional(one->element));
        WindowCloser::raise(*two);
        QTRY_COMPARE(WindowCloser::focusedWindow(second.pid()), std::optional(two->element));

        const QRectF frame(210, 160, 420, 330);
        QVERIFY(WindowCloser::setFrame(one->element, frame));
        QTRY_COMPARE(WindowCloser::frame(one->element), std::optional(frame));
    }

    void simulationSwitchesEverythingOff() {
        requireWindowManager();
        TestWindow app({"--title", "untouchable"});
        QVERIFY(app.waitReady());
        QVERIFY(waitManaged(app.ids().first()));
        const auto window = windowTitled(app.pid(), "untouchable");
        QVERIFY(window);
        // A settled place first, so nothing but the calls below could move the window.
        const QRectF before(260, 170, 380, 290);
        QVERIFY(WindowCloser::setFrame(window->element, before));
        QTRY_COMPARE(WindowCloser::frame(window->element), std::optional(before));

        // A set but empty value still switches access off.
        ScopedEnv simulate(WindowCloser::simulateNoAccessVariable, QByteArray());
        QVERIFY(!WindowCloser::isTrusted());
        QTest::ignoreMessage(
            QtInfoMsg,
            qPrintable(QStringLiteral("pid %1: couldn't list windows (AX error -4)").arg(app.pid())));
        QCOMPARE(WindowCloser::windows(app.pid()).size(), 0);
        QTest::ignoreMessage(QtInfoMsg, "  \"untouchable\": no close button (AX error -4)");
        QVERIFY(!WindowCloser::close(*window));
        QCOMPARE(WindowCloser::frame(window->element), std::nullopt);
        QVERIFY(!WindowCloser::setFrame(window->element, QRectF(0, 0, 500, 500)));
        QCOMPARE(WindowCloser::focusedWindow(app.pid()), std::nullopt);

        qunsetenv(WindowCloser::simulateNoAccessVariable);
        // Once access returns, no close request arrives within 300 ms and the frame is still the
        // one set before, so the calls under simulation did nothing rather than something late.
        QVERIFY(!app.waitForLine("close-requested untouchable", 300));
        QCOMPARE(WindowCloser::frame(window->element), std::optional(before));
    }
};

QTEST_GUILESS_MAIN(TestWindowCloser)
#include "tst_windowcloser.moc"
