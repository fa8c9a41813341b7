/*
 * Tests the X11 window backend against a live X server with an EWMH window manager, using
 * TestWindow helper processes that open windows with the requested properties and print a line
 * when asked to close. Most tests call requireWindowManager first and skip when there is no
 * display or no manager. Two tests start a private Xvfb server: one adds monitors there, and the
 * other forges _NET_SUPPORTING_WM_CHECK through the raw xcb Connection helper, so neither disturbs
 * the shared desktop. FakeWindows and NoWindows check the active-window logic. The application
 * layer is tested over Windows::setShared, which is reset to nullptr at the end of that test.
 */
#include "core/engine/WindowCloser.h"
#include "platform/tst_windows_testwindow.h"
#include "platform/windows/ApplicationWindows.h"
#include "platform/windows/WindowsFake.h"
#include "platform/windows/WindowsLinux.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>

using tovik::platform::CloseRequest;
using tovik::platform::Screen;
using tovik::platform::WindowInfo;
using tovik::platform::X11Windows;
namespace windowerror = tovik::platform::windowerror;
using tovik::test::ScopedEnv;
using tovik::test::ScopedMonitor;
using tovik::test::TestWindow;
using tovik::test::waitManaged;

namespace {

// Keeps the backend's order, because some tests check that windows are listed front to back.
QStringList titlesOf(const QList<WindowInfo>& windows) {
    QStringList titles;
    for (const WindowInfo& window : windows)
        titles.append(window.title);
    return titles;
}

// The client window's own size, without the window manager's decorations.
QSize clientSize(quint32 window) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    QSize size;
    if (!xcb_connection_has_error(c)) {
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        if (geometry)
            size = QSize(geometry->width, geometry->height);
        std::free(geometry);
    }
    xcb_disconnect(c);
    return size;
}

// Sets or removes a window property on the private server.
class Connection final {
public:
    // Uses the root window of the server's first screen; every property this helper sets goes on
    // that root or on windows it created itself.
    explicit Connection(const QByteArray& display) : m_c(xcb_connect(display.constData(), nullptr)) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~Connection() { xcb_disconnect(m_c); }
    // Passes 0 for only_if_exists, so the atom is created when missing; XCB_ATOM_NONE comes back
    // only when the reply fails.
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }
    // A 1x1 input-only window that is never mapped; it exists only so the check property has a
    // real window to name.
    xcb_window_t createWindow() {
        const xcb_window_t window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        sync();
        return window;
    }
    void destroyWindow(xcb_window_t window) {
        xcb_destroy_window(m_c, window);
        sync();
    }
    // Replaces the property with one 32-bit window id; value need not be a live window, which the
    // test relies on.
    void setCheck(xcb_window_t on, xcb_window_t value) {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, on, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW,
                            32, 1, &value);
        sync();
    }
    xcb_window_t root() const { return m_root; }

private:
    // A GetInputFocus round trip makes the server handle every queued request first. Without it,
    // hasWindowManager on its own connection could still read the old property.
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    xcb_connection_t* m_c;
    xcb_window_t m_root = 0;
};

} // namespace

class TestWindows : public QObject {
    Q_OBJECT

private:
    // A single backend on the default display, shared by every test that needs a window manager.
    X11Windows m_windows;

    void requireWindowManager() {
        if (!tovik::test::hasDisplay())
            QSKIP("needs an X display with a window manager (run the tests through scripts/with-desktop.sh)");
        if (!m_windows.hasWindowManager())
            QSKIP("the X display has no EWMH window manager");
    }

private Q_SLOTS:
    void listsTheWindowsOfOneProcess_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("titles");
        // The rows cover a UTF-8 _NET_WM_NAME, a Latin-1 ICCCM name only, a missing _NET_WM_PID,
        // and an empty title, all of which must be listed.
        QTest::newRow("name in _NET_WM_NAME, unicode")
            << QStringList{"--title", "api — notes ✓"} << QStringList{"api — notes ✓"};
        QTest::newRow("only the ICCCM name, Latin-1")
            << QStringList{"--wm-name-only", "--title", "café folder"} << QStringList{"café folder"};
        QTest::newRow("no _NET_WM_PID: the server knows the client's pid")
            << QStringList{"--no-pid", "--title", "pidless"} << QStringList{"pidless"};
        QTest::newRow("empty title") << QStringList{"--title", ""} << QStringList{""};
        QTest::newRow("two windows of one process")
            << QStringList{"--title", "first", "--title", "second"} << QStringList{"first", "second"};
        // Docks and taskbar-skipping windows belong to the process but must not be listed.
        QTest::newRow("dock left out") << QStringList{"--dock", "--title", "a dock"} << QStringList{};
        QTest::newRow("taskbar-skipping window left out")
            << QStringList{"--skip-taskbar", "--title", "a tool"} << QStringList{};
    }
    void listsTheWindowsOfOneProcess() {
        requireWindowManager();
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, titles);
        TestWindow window(arguments);
        QVERIFY(window.waitReady());
        for (quint32 id : window.ids())
            QVERIFY(waitManaged(id));
        titles.sort();
        // The window manager rewrites a window's state while it takes the window in; a window
        // read in that moment shows no state yet, so the listing is read until it settles.
        tovik::platform::WindowList list;
        // Each call stores its read in list, so after the retry below, list is the read that
        // matched, and the error and pid checks refer to it.
        const auto listedTitles = [&] {
            list = m_windows.windows(window.pid());
            QStringList listed = titlesOf(list.windows);
            listed.sort();
            return listed;
        };
        QTRY_COMPARE_WITH_TIMEOUT(listedTitles(), titles, 5000);
        QCOMPARE(list.error, windowerror::none);
        for (const WindowInfo& info : list.windows) {
            QCOMPARE(info.pid, window.pid());
            QVERIFY(window.ids().contains(info.id));
        }
    }

    void otherProcessesWindowsAreNotListed() {
        requireWindowManager();
        TestWindow mine({"--title", "mine"});
        TestWindow other({"--title", "other"});
        QVERIFY(mine.waitReady());
        QVERIFY(other.waitReady());
        QVERIFY(waitManaged(mine.ids().first()));
        QVERIFY(waitManaged(other.ids().first()));
        // Only the window of mine's pid is listed; pid 0 matches no window at all.
        QCOMPARE(titlesOf(m_windows.windows(mine.pid()).windows), QStringList{"mine"});
        QCOMPARE(m_windows.windows(0).windows.size(), 0);
    }

    void listsFrontToBackAndRaisesAndFocuses() {
        requireWindowManager();
        TestWindow app({"--title", "one", "--title", "two"});
        TestWindow other({"--title", "elsewhere"});
        QVERIFY(app.waitReady());
        QVERIFY(other.waitReady());
        for (quint32 id : app.ids() + other.ids())
            QVERIFY(waitManaged(id));

        // Returns 0 for a missing title, which the QVERIFY below treats as failure.
        const auto idOf = [&](const QString& title) {
            for (const WindowInfo& info : m_windows.windows(app.pid()).windows) {
                if (info.title == title)
                    return info.id;
            }
            return tovik::platform::WindowId(0);
        };
        const auto one = idOf("one");
        const auto two = idOf("two");
        QVERIFY(one && two);

        m_windows.raise(one);
        // The raised window must come first, because the listing runs front to back.
        QTRY_COMPARE(titlesOf(m_windows.windows(app.pid()).windows), (QStringList{"one", "two"}));
        QTRY_COMPARE(m_windows.focusedWindow(app.pid()), std::optional(one));
        m_windows.raise(two);
        QTRY_COMPARE(titlesOf(m_windows.windows(app.pid()).windows), (QStringList{"two", "one"}));
        QTRY_COMPARE(m_windows.focusedWindow(app.pid()), std::optional(two));

        // Another program in front: the process's focused window is its front one.
        m_windows.raise(other.ids().first());
        QTRY_COMPARE(m_windows.focusedWindow(other.pid()), std::optional(other.ids().first()));
        // With another program in front, the process's focused window stays its own frontmost one,
        // two, and does not become empty.
        QCOMPARE(m_windows.focusedWindow(app.pid()), std::optional(two));
        QCOMPARE(m_windows.focusedWindow(0), std::nullopt);
    }

    void activeWindowNamesItsProcess() {
        requireWindowManager();
        // The other program's window comes first and takes the keyboard before the tested one
        // is mapped: the window manager makes a window active a moment after it lists it, and a
        // window it took in beside the tested one could still become active after the raise.
        TestWindow other({"--title", "behind"});
        QVERIFY(other.waitReady());
        QVERIFY(waitManaged(other.ids().first()));
        // Waiting until the other window is active keeps its delayed activation from landing after
        // the raise below.
        QTRY_COMPARE(m_windows.activeWindow().value_or(WindowInfo{}).id, other.ids().first());
        // --no-pid checks that the active window's pid comes from the server when the window does
        // not set _NET_WM_PID.
        TestWindow app({"--no-pid", "--title", "in front"});
        QVERIFY(app.waitReady());
        const quint32 id = app.ids().first();
        QVERIFY(waitManaged(id));

        QVERIFY(m_windows.raise(id));
        QTRY_COMPARE(m_windows.activeWindow(), std::optional(WindowInfo{id, app.pid(), "in front"}));
        // frontmostProcess follows the active window; with the simulate-no-access variable set it
        // must return nullopt. ScopedEnv undoes the variable when the block ends.
        QCOMPARE(tovik::WindowCloser::frontmostProcess(), std::optional(app.pid()));
        {
            ScopedEnv simulate(tovik::WindowCloser::simulateNoAccessVariable, QByteArray());
            QCOMPARE(tovik::WindowCloser::frontmostProcess(), std::nullopt);
        }

        // FakeWindows has no active window until setActive, and none once it has no window
        // manager; NoWindows never has one.
        tovik::platform::FakeWindows fake;
        const auto front = fake.addWindow(40, "front");
        QCOMPARE(fake.activeWindow(), std::nullopt);
        fake.setActive(front);
        QCOMPARE(fake.activeWindow(), std::optional(WindowInfo{front, 40, "front"}));
        fake.setWindowManager(false);
        QCOMPARE(fake.activeWindow(), std::nullopt);
        QCOMPARE(tovik::platform::NoWindows().activeWindow(), std::nullopt);
    }

    void closeDeliversTheCloseRequest() {
        requireWindowManager();
        TestWindow window({"--title", "to close", "--title", "to keep"});
        QVERIFY(window.waitReady());
        for (quint32 id : window.ids())
            QVERIFY(waitManaged(id));
        tovik::platform::WindowId toClose = 0;
        for (const WindowInfo& info : m_windows.windows(window.pid()).windows) {
            if (info.title == "to close")
                toClose = info.id;
        }
        QVERIFY(toClose);

        // Closing one of two windows must leave the other listed and the process running: a close
        // request targets a window, not its process.
        const CloseRequest request = m_windows.close(toClose);
        QVERIFY(request.closable);
        QCOMPARE(request.error, windowerror::none);
        QVERIFY(request.delivered());
        QVERIFY(window.waitForLine("close-requested to close"));
        QTRY_COMPARE(titlesOf(m_windows.windows(window.pid()).windows), QStringList{"to keep"});
        QVERIFY(window.isRunning());

        // The window is gone now: the request cannot reach it.
        const CloseRequest again = m_windows.close(toClose);
        // The request could not reach the window because it no longer exists, so it counts as not
        // delivered.
        QVERIFY(!again.delivered());
        QCOMPARE(again.error, 3); // BadWindow
    }

    void windowWithoutCloseButtonIsNotClosed() {
        requireWindowManager();
        // A splash window has no close button, so close reports notClosable and sends nothing. The
        // 300 ms wait confirms that no close-requested line arrives.
        TestWindow window({"--splash", "--title", "a splash"});
        QVERIFY(window.waitReady());
        QVERIFY(waitManaged(window.ids().first()));
        const CloseRequest request = m_windows.close(window.ids().first());
        QVERIFY(!request.closable);
        QCOMPARE(request.error, windowerror::notClosable);
        QVERIFY(!window.waitForLine("close-requested a splash", 300));
        QCOMPARE(m_windows.windows(window.pid()).windows.size(), 1);
    }

    void frameIncludesTheDecorations() {
        requireWindowManager();
        TestWindow window({"--size", "300x200", "--title", "decorated"});
        QVERIFY(window.waitReady());
        const quint32 id = window.ids().first();
        QVERIFY(waitManaged(id));
        const std::optional<QRectF> frame = m_windows.frame(id);
        QVERIFY(frame);
        // The height must exceed the client's 200 because the title bar is part of the frame; the
        // width only has to reach 300, since side borders may be zero.
        QVERIFY2(frame->width() >= 300 && frame->height() > 200, "the title bar belongs to the frame");
        QCOMPARE(clientSize(id), QSize(300, 200));
        // An id that names no window yields nullopt.
        QCOMPARE(m_windows.frame(0x7fffffff), std::nullopt);
    }

    void setFrameThenFrameRoundTrips_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QRectF>("requested");
        QTest::addColumn<QSizeF>("increments");
        QTest::newRow("plain window") << QStringList{} << QRectF(100, 120, 400, 300) << QSizeF(1, 1);
        QTest::newRow("other place and size") << QStringList{} << QRectF(37, 251, 517, 263) << QSizeF(1, 1);
        QTest::newRow("maximized window")
            << QStringList{"--maximized"} << QRectF(80, 70, 450, 320) << QSizeF(1, 1);
        // Sizes may only be off by less than one increment per axis. Example: against 500x350 with
        // 7x13, a width of 497 (off by 3) passes and 490 (off by 10) fails.
        QTest::newRow("size rounded to the program's increments")
            << QStringList{"--increments", "7x13"} << QRectF(150, 90, 500, 350) << QSizeF(7, 13);
    }
    void setFrameThenFrameRoundTrips() {
        requireWindowManager();
        QFETCH(QStringList, arguments);
        QFETCH(QRectF, requested);
        QFETCH(QSizeF, increments);
        TestWindow window(arguments + QStringList{"--title", "moved"});
        QVERIFY(window.waitReady());
        const quint32 id = window.ids().first();
        QVERIFY(waitManaged(id));

        QVERIFY(m_windows.setFrame(id, requested));
        // The position must match exactly; only the size is allowed to round.
        QTRY_COMPARE(m_windows.frame(id)->topLeft(), requested.topLeft());
        QTRY_VERIFY2(qAbs(m_windows.frame(id)->width() - requested.width()) < increments.width() &&
                         qAbs(m_windows.frame(id)->height() - requested.height()) < increments.height(),
                     qPrintable(QStringLiteral("%1x%2")
                                    .arg(m_windows.frame(id)->width())
                                    .arg(m_windows.frame(id)->height())));
        // The requested size is the outer one: the client gets less by the decorations.
        QVERIFY(clientSize(id).height() < requested.height());
    }

    void setFrameOfAMissingWindowFails() {
        requireWindowManager();
        // setFrame on an id that names no window must return false.
        QVERIFY(!m_windows.setFrame(0x7fffffff, QRectF(0, 0, 100, 100)));
    }

    void screensFollowTheMonitors() {
        // On a server of its own: a monitor added to the shared one would draw other tests'
        // new windows onto it.
        tovik::test::PrivateDesktop desktop(false);
        if (!desktop.isInstalled())
            QSKIP("Xvfb is not installed");
        QVERIFY2(!desktop.display().isEmpty(), qPrintable(desktop.failure()));
        ScopedEnv display("DISPLAY", desktop.display());
        // The private server starts with a single screen at 0,0 of 1280x800.
        X11Windows windows(desktop.display());
        QCOMPARE(windows.screens().size(), 1);
        QCOMPARE(windows.screens().first().frame, QRectF(0, 0, 1280, 800));

        const QString name = QStringLiteral("tovik-second");
        // The monitor is placed right of the first one and removed again at the end; if xrandr
        // cannot add it, the test is skipped.
        ScopedMonitor monitor(name, QRect(1280, 0, 800, 600));
        if (!monitor.isAdded())
            QSKIP("xrandr could not add a monitor");
        const QList<Screen> screens = windows.screens();
        QCOMPARE(screens.size(), 2);
        const auto added = std::find_if(screens.begin(), screens.end(),
                                        [&](const Screen& screen) { return screen.name == name; });
        QVERIFY(added != screens.end());
        QCOMPARE(added->frame, QRectF(1280, 0, 800, 600));
        QCOMPARE(added->primary, false);
        monitor.remove();
        // Removing the monitor must shrink the list at once, so screens() reads the current layout
        // on each call.
        QCOMPARE(windows.screens().size(), 1);
    }

    void noDisplayMeansNothingWorks() {
        // With DISPLAY unset and a Wayland display set, the backend has no X server. Every call
        // must return noDisplay, an empty result or false; raise only has to return.
        ScopedEnv display("DISPLAY", std::nullopt);
        ScopedEnv wayland("WAYLAND_DISPLAY", QByteArray("wayland-0"));
        X11Windows windows;
        QVERIFY(!windows.hasWindowManager());
        QCOMPARE(windows.windows(1).error, windowerror::noDisplay);
        QCOMPARE(windows.windows(1).windows.size(), 0);
        QCOMPARE(windows.close(1).error, windowerror::noDisplay);
        QVERIFY(!windows.close(1).delivered());
        windows.raise(1);
        QCOMPARE(windows.focusedWindow(1), std::nullopt);
        QCOMPARE(windows.activeWindow(), std::nullopt);
        QCOMPARE(windows.frame(1), std::nullopt);
        QVERIFY(!windows.setFrame(1, QRectF(0, 0, 10, 10)));
        QCOMPARE(windows.screens().size(), 0);
    }

    void theApplicationLayerSeesTheSharedBackend() {
        // The splash window is added with false, and is the one that close later refuses. Going by
        // the expected order below, windows added first are nearer the front in the fake.
        auto fake = std::make_shared<tovik::platform::FakeWindows>();
        const auto front = fake->addWindow(40, "front");
        const auto back = fake->addWindow(40, "back");
        fake->addWindow(41, "another program");
        const auto splash = fake->addWindow(40, "splash", {}, false);
        tovik::platform::Windows::setShared(fake);
        const std::shared_ptr<tovik::platform::InstanceWindows> windows =
            tovik::platform::createInstanceWindows();

        // Bottom to top, as the application layer wants them.
        QCOMPARE(windows->windowsOf(40), (QList<quint64>{splash, back, front}));
        QCOMPARE(windows->windowsOf(0), QList<quint64>{});
        // A pid wider than 32 bits matches no window.
        QCOMPARE(windows->windowsOf(qint64(1) << 40), QList<quint64>{});
        QVERIFY(windows->raise(back));
        QCOMPARE(fake->raised(), QList<tovik::platform::WindowId>{back});
        QVERIFY(windows->close(front));
        QVERIFY(!windows->close(splash));
        // An id that is not one of the fake's windows is refused; only front's request reaches the
        // fake's closeRequests.
        QVERIFY(!windows->close(quint64(1) << 40));
        QCOMPARE(fake->closeRequests(), QList<tovik::platform::WindowId>{front});

        // Back to the X11 backend from its module: neither the fake nor the one without windows.
        tovik::platform::Windows::setShared(nullptr);
        const std::shared_ptr<tovik::platform::Windows> restored = tovik::platform::Windows::shared();
        QVERIFY(restored.get() != fake.get());
        QVERIFY(!dynamic_cast<tovik::platform::NoWindows*>(restored.get()));
    }

    // A manager counts as alive only if the root's check property names an existing window whose
    // own check property names itself; each step below breaks one part of that rule.
    void aWindowManagerIsOneThatIsAlive() {
        tovik::test::PrivateDesktop server(false);
        if (!server.isInstalled())
            QSKIP("Xvfb is not installed");
        QVERIFY2(!server.display().isEmpty(), qPrintable(server.failure()));
        Connection x(server.display());
        X11Windows windows(server.display());

        QVERIFY(!windows.hasWindowManager());
        QCOMPARE(windows.windows(1).error, windowerror::noWindowManager);
        QCOMPARE(windows.close(1).error, windowerror::noWindowManager);
        QCOMPARE(windows.screens().size(), 1); // screens need no window manager

        x.setCheck(x.root(), 0x1fffff); // names a window that does not exist
        QVERIFY(!windows.hasWindowManager());

        const xcb_window_t check = x.createWindow();
        x.setCheck(x.root(), check); // the check window does not name itself
        QVERIFY(!windows.hasWindowManager());

        x.setCheck(check, check);
        QVERIFY(windows.hasWindowManager());
        // Once the check is complete, listing succeeds even though no client windows exist.
        QCOMPARE(windows.windows(1).error, windowerror::none);

        x.destroyWindow(check); // the manager died and left its property on the root
        // After the check window is destroyed, a stale property on the root is no longer enough to
        // count as a manager.
        QVERIFY(!windows.hasWindowManager());
        QCOMPARE(windows.windows(1).error, windowerror::noWindowManager);
    }
};

QTEST_GUILESS_MAIN(TestWindows)
#include "tst_windows.moc"
