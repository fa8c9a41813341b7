// Other programs' windows on a Wayland compositor, against a real one: sway on a headless output
// (scripts/with-sway.sh), with native Wayland windows from windows_waylandwindow and XWayland ones
// from windows_testwindow.

#include "platform/applications/Applications.h"
#include "platform/windows/WindowsCombined.h"
#include "platform/windows/WindowsLinux.h"
#include "platform/windows/WindowsWayland.h"
#include "support/TestSupport.h"
#include "tst_windows_testwindow.h"
#include "tst_windows_waylandwindow.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace tovik::platform;
using tovik::test::helperPath;
using tovik::test::NativeWindow;

namespace {

// Calls condition first and checks the deadline only after a miss, polling every 20 ms. A
// condition that becomes true just before the deadline still passes. With the default 10000 ms, it
// gives up after about 500 polls.
bool waitUntil(const std::function<bool()>& condition, int milliseconds = 10000) {
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Each call takes a fresh snapshot of the compositor's toplevels, so inside waitUntil every poll
// sees the current list. When several toplevels share a title, the first in the list wins; nullopt
// means none matches.
std::optional<WaylandWindows::Toplevel> toplevelTitled(const WaylandWindows& windows, const QString& title) {
    const QList<WaylandWindows::Toplevel> all = windows.toplevels();
    for (const WaylandWindows::Toplevel& toplevel : all) {
        if (toplevel.title == title)
            return toplevel;
    }
    return std::nullopt;
}

// Sorted so that comparisons against the expected titles do not depend on the order the backend
// lists windows in.
QStringList titlesOf(const QList<WindowInfo>& windows) {
    QStringList titles;
    for (const WindowInfo& window : windows)
        titles.append(window.title);
    titles.sort();
    return titles;
}

} // namespace

// Each test starts helper programs that open real toplevels on the running compositor, then
// watches them through WaylandWindows, polling because the compositor answers asynchronously.
class tst_WaylandWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Without a Wayland display the whole case is skipped; with one, a compositor that
    // WaylandWindows does not recognise as a window manager is a failure, not a skip.
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            QSKIP("needs the Wayland test desktop (scripts/with-sway.sh)");
        QVERIFY(WaylandWindows().hasWindowManager());
    }

    // In the unclaimed row the resolver returns nullopt, so the toplevel still shows up in
    // toplevels() but windows(pid) must list nothing for it.
    void listsWindowsByTheirOwner_data() {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("claimed");
        QTest::newRow("one window") << QStringList{QStringLiteral("notes — editor")} << true;
        QTest::newRow("two windows of one program")
            << QStringList{QStringLiteral("first"), QStringLiteral("second")} << true;
        QTest::newRow("title beyond Latin-1") << QStringList{QStringLiteral("Grüße ✓ 東京")} << true;
        QTest::newRow("application id nobody claims") << QStringList{QStringLiteral("stray")} << false;
    }
    void listsWindowsByTheirOwner() {
        QFETCH(QStringList, titles);
        QFETCH(bool, claimed);
        const QString applicationId = QStringLiteral("org.tovik.Listing");
        NativeWindow program(applicationId, titles);
        QVERIFY(program.waitReady());
        const qint32 pid = program.pid();
        // The second argument maps a window's application id to the pid that owns it; here only
        // this row's id maps, and only when the row says it is claimed.
        WaylandWindows windows({}, [&](const QString& id) -> std::optional<qint64> {
            if (claimed && id == applicationId)
                return pid;
            return std::nullopt;
        });
        // Only a lower bound is waited for, because windows from earlier rows may still be on the
        // compositor's list.
        QVERIFY(waitUntil([&] { return windows.toplevels().size() >= titles.size(); }));
        for (const QString& title : titles) {
            const auto toplevel = toplevelTitled(windows, title);
            QVERIFY2(toplevel, qPrintable(title));
            QCOMPARE(toplevel->applicationId, applicationId);
            // Wayland toplevel ids carry idBit, which is what lets a merged layer route a request
            // back to this backend.
            QVERIFY(toplevel->id & WaylandWindows::idBit);
        }
        const WindowList own = windows.windows(pid);
        QCOMPARE(own.error, windowerror::none);
        // For the unclaimed row this is empty, so the owner lookup must yield no windows even
        // though the toplevels exist.
        QStringList expected = claimed ? titles : QStringList{};
        expected.sort();
        QCOMPARE(titlesOf(own.windows), expected);
        for (const WindowInfo& window : own.windows)
            QCOMPARE(window.pid, pid);
        // A pid far from the helper's lists nothing, even though the resolver was built for a
        // specific pid.
        QVERIFY(windows.windows(pid + 100000).windows.isEmpty());
        // Nothing here can read or move a native window's frame.
        for (const WindowInfo& window : own.windows) {
            // frame must be nullopt and setFrame must return false for every native window this
            // backend lists.
            QCOMPARE(windows.frame(window.id), std::nullopt);
            QVERIFY(!windows.setFrame(window.id, QRectF(0, 0, 100, 100)));
        }
    }

    // The default owner: the running instance of the desktop entry that claims the application id.
    void ownerComesFromTheDesktopEntry_data() {
        // entryId names the .desktop file, startupClass is an optional StartupWMClass line, and
        // applicationId is what the window reports. Example: the third row writes
        // probe-editor.desktop with StartupWMClass=Probe-Window, and a window with id probe-window
        // must still be owned.
        QTest::addColumn<QString>("entryId");
        QTest::addColumn<QString>("startupClass");
        QTest::addColumn<QString>("applicationId");
        QTest::addColumn<bool>("owned");
        QTest::newRow("application id is the desktop id")
            << QStringLiteral("org.tovik.Probe") << QString() << QStringLiteral("org.tovik.Probe") << true;
        QTest::newRow("desktop id in another case")
            << QStringLiteral("org.tovik.Probe") << QString() << QStringLiteral("org.tovik.probe") << true;
        QTest::newRow("window class the entry declares")
            << QStringLiteral("probe-editor") << QStringLiteral("Probe-Window")
            << QStringLiteral("probe-window") << true;
        QTest::newRow("no entry claims it")
            << QStringLiteral("org.tovik.Probe") << QString() << QStringLiteral("org.tovik.Other") << false;
    }
    void ownerComesFromTheDesktopEntry() {
        QFETCH(QString, entryId);
        QFETCH(QString, startupClass);
        QFETCH(QString, applicationId);
        QFETCH(bool, owned);
        // Clearing the folder first keeps an entry from an earlier row from claiming this row's
        // application id.
        const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        // A program of the entry's own: the oldest running instance of an entry owns its windows,
        // and other tests run the helper itself.
        QTemporaryDir bin;
        const QString executable = bin.filePath(QStringLiteral("probe"));
        // The helper is copied under a new path, so the entry's Exec line names a program that
        // only this test runs.
        QVERIFY(QFile::copy(helperPath(QStringLiteral("windows_waylandwindow")), executable));
        QFile entry(folder + QLatin1Char('/') + entryId + QStringLiteral(".desktop"));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        // Exec names the copied program, so the process that runs it counts as a running instance
        // of this entry.
        QByteArray text = "[Desktop Entry]\nType=Application\nName=Probe\nExec=" + executable.toUtf8() + "\n";
        if (!startupClass.isEmpty())
            text += "StartupWMClass=" + startupClass.toUtf8() + "\n";
        entry.write(text);
        entry.close();
        // The shared application layer is replaced after the entry is written and is set back to
        // nullptr at the end of the test.
        Applications::setShared(createLinuxApplications());

        // A title of the row's own: the last row's window may still be on the compositor's list.
        const QString title = QString::fromUtf8(QTest::currentDataTag());
        // false keeps the window from refusing to close; executable runs the copy that the entry
        // names.
        NativeWindow program(applicationId, {title}, false, executable);
        QVERIFY(program.waitReady());
        // The application layer reuses a process listing for a moment: wait until it sees the
        // program run its entry.
        QVERIFY(waitUntil([&] {
            const QList<RunningApplication> running = Applications::shared()->runningApplications(entryId);
            return std::any_of(running.cbegin(), running.cend(), [&](const RunningApplication& instance) {
                return instance.pid == program.pid();
            });
        }));
        // No resolver is given here, so the owner has to come from the desktop entry.
        WaylandWindows windows;
        QVERIFY(waitUntil([&] { return toplevelTitled(windows, title).has_value(); }));
        // Only rows whose entry matches the application id, by exact id, by case, or by
        // StartupWMClass, expect the window under the program's pid.
        QCOMPARE(titlesOf(windows.windows(program.pid()).windows),
                 owned ? QStringList{title} : QStringList{});
        Applications::setShared(nullptr);
        QDir(folder).removeRecursively();
    }

    // Raising back, then front, then back again checks that activation moves each time, and not
    // just that it starts on one window.
    void raiseActivates() {
        NativeWindow program(QStringLiteral("org.tovik.Raise"),
                             {QStringLiteral("back"), QStringLiteral("front")});
        QVERIFY(program.waitReady());
        const qint32 pid = program.pid();
        // This resolver gives every application id to the helper's pid.
        WaylandWindows windows({}, [pid](const QString&) { return std::optional<qint64>(pid); });
        QVERIFY(waitUntil([&] { return windows.toplevels().size() >= 2; }));
        for (const QString& title :
             {QStringLiteral("back"), QStringLiteral("front"), QStringLiteral("back")}) {
            const auto target = toplevelTitled(windows, title);
            QVERIFY(target);
            QVERIFY(windows.raise(target->id));
            // raise only sends the request, so the test waits until the compositor reports the
            // target as activated.
            QVERIFY2(waitUntil([&] {
                         const auto now = toplevelTitled(windows, title);
                         return now && now->activated;
                     }),
                     qPrintable(title));
            const std::optional<WindowInfo> active = windows.activeWindow();
            QVERIFY(active);
            QCOMPARE(active->title, title);
            QCOMPARE(active->pid, pid);
            // The focused window of the pid agrees with the compositor's active toplevel.
            QCOMPARE(windows.focusedWindow(pid), std::optional<WindowId>(target->id));
            // The active window leads the program's list.
            QCOMPARE(windows.windows(pid).windows.first().title, title);
        }
    }

    // The refusing row checks that a delivered close request does not by itself remove the window.
    void close_data() {
        QTest::addColumn<bool>("refuses");
        QTest::newRow("window that closes") << false;
        QTest::newRow("window that refuses to close") << true;
    }
    void close() {
        QFETCH(bool, refuses);
        const QString title = QStringLiteral("closing");
        NativeWindow program(QStringLiteral("org.tovik.Close"), {title}, refuses);
        QVERIFY(program.waitReady());
        const qint32 pid = program.pid();
        WaylandWindows windows({}, [pid](const QString&) { return std::optional<qint64>(pid); });
        QVERIFY(waitUntil([&] { return toplevelTitled(windows, title).has_value(); }));
        const WindowId id = toplevelTitled(windows, title)->id;
        // delivered only means the request reached the program; the helper then prints a
        // close-requested line for the title.
        const CloseRequest request = windows.close(id);
        QVERIFY(request.delivered());
        QVERIFY(program.waitForLine(QStringLiteral("close-requested ") + title));
        if (refuses) {
            // The pause gives a window that wrongly closed time to disappear before checking that
            // it is still listed.
            QTest::qWait(300);
            QVERIFY(toplevelTitled(windows, title).has_value());
            return;
        }
        QVERIFY(program.waitForExit());
        QVERIFY(waitUntil([&] { return !toplevelTitled(windows, title).has_value(); }));
        // A window that is gone is told apart from one that cannot be closed.
        const CloseRequest again = windows.close(id);
        // Once the window is gone, a second close reports it as not closable with error 3, the
        // same code tst_windows checks as BadWindow for a vanished X window.
        QVERIFY(!again.closable);
        QCOMPARE(again.error, 3);
    }

    // XWayland windows are X11 windows and toplevels of the compositor alike; the merged layer
    // lists each once, and sends each request to the backend whose id it carries.
    void mergesXWaylandWithNativeWindows() {
        // This variable names the XWayland X display; DISPLAY is pointed at it below so the X test
        // window opens there.
        const QByteArray xDisplay = qgetenv("TOVIK_XWAYLAND_DISPLAY");
        if (xDisplay.isEmpty())
            QSKIP("the Wayland test desktop has no XWayland");
        tovik::test::ScopedEnv display("DISPLAY", xDisplay);
        tovik::test::TestWindow xWindow({QStringLiteral("--title"), QStringLiteral("shared title")});
        QVERIFY(xWindow.waitReady());
        NativeWindow native(QStringLiteral("org.tovik.Native"), {QStringLiteral("native only")});
        QVERIFY(native.waitReady());
        const qint32 xPid = xWindow.pid();
        const qint32 nativePid = native.pid();
        // Whatever the compositor calls the XWayland window, its owner is the X client's process.
        auto wayland = std::make_shared<WaylandWindows>(QByteArray(), [&](const QString& id) {
            return std::optional<qint64>(id == QLatin1String("org.tovik.Native") ? nativePid : xPid);
        });
        auto x11 = std::make_shared<X11Windows>(xDisplay);
        // Both backends must see their windows before they are merged, or the combined listing
        // could be incomplete.
        QVERIFY(waitUntil([&] { return x11->windows(xPid).windows.size() == 1; }));
        QVERIFY(
            waitUntil([&] { return toplevelTitled(*wayland, QStringLiteral("shared title")).has_value(); }));
        QVERIFY(
            waitUntil([&] { return toplevelTitled(*wayland, QStringLiteral("native only")).has_value(); }));
        // X11 is passed first and Wayland second to CombinedWindows.
        CombinedWindows combined(x11, wayland);
        QVERIFY(combined.hasWindowManager());

        const QList<WindowInfo> xOwn = combined.windows(xPid).windows;
        QCOMPARE(xOwn.size(), 1);
        QCOMPARE(xOwn.first().title, QStringLiteral("shared title"));
        // The XWayland window keeps its X11 id and gets a frame, so it is listed once, through the
        // X11 backend, and not again as a toplevel.
        QCOMPARE(xOwn.first().id, xWindow.ids().first());
        QVERIFY(combined.frame(xOwn.first().id).has_value());

        const QList<WindowInfo> nativeOwn = combined.windows(nativePid).windows;
        QCOMPARE(nativeOwn.size(), 1);
        QVERIFY(nativeOwn.first().id & WaylandWindows::idBit);
        // The native window has no frame, just as with WaylandWindows alone.
        QCOMPARE(combined.frame(nativeOwn.first().id), std::nullopt);

        QVERIFY(combined.raise(nativeOwn.first().id));
        QVERIFY(waitUntil([&] {
            const auto active = combined.activeWindow();
            return active && active->id == nativeOwn.first().id;
        }));
        // The native helper accepts the close and exits; the X client only reports the request, so
        // its line is awaited instead.
        QVERIFY(combined.close(nativeOwn.first().id).delivered());
        QVERIFY(native.waitForExit());
        QVERIFY(combined.close(xOwn.first().id).delivered());
        QVERIFY(xWindow.waitForLine(QStringLiteral("close-requested shared title")));
    }
};

// A guiless main: the test talks to the compositor and the X server through the backends, not
// through a Qt GUI application.
QTEST_GUILESS_MAIN(tst_WaylandWindows)
#include "tst_waylandwindows.moc"
