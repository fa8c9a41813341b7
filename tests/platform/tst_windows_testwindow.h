#pragma once

// Real windows for the window tests: the windows_testwindow helper as a child process, a wait
// for the window manager to take a window in, an X server (with or without a window manager) of
// one test's own, and a monitor that exists only for the length of one test.

#include "platform/windows/WindowsLinux.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace tovik::test {

inline bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

// One run of windows_testwindow. The process is ours, so killing it by its id is safe.
class TestWindow final {
public:
    explicit TestWindow(const QStringList& arguments) {
        int windows = 0;
        for (const QString& argument : arguments)
            windows += argument == QLatin1String("--title") ? 1 : 0;
        m_expected = qMax(1, windows);
        m_process.setProgram(helperPath(QStringLiteral("windows_testwindow")));
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~TestWindow() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    // Waits until every window is mapped; false when the program did not get that far.
    bool waitReady(int milliseconds = 10000) {
        QDeadlineTimer deadline(milliseconds);
        while (m_ids.size() < m_expected && !deadline.hasExpired()) {
            if (!readLines(deadline))
                return false;
        }
        return m_ids.size() == m_expected;
    }
    bool waitForLine(const QString& line, int milliseconds = 10000) {
        QDeadlineTimer deadline(milliseconds);
        while (!m_lines.contains(line) && !deadline.hasExpired()) {
            if (!readLines(deadline))
                break;
        }
        return m_lines.contains(line);
    }
    bool waitForExit(int milliseconds = 10000) {
        return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(milliseconds);
    }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint32 pid() const { return static_cast<qint32>(m_process.processId()); }
    QList<quint32> ids() const { return m_ids; }
    QStringList lines() const { return m_lines; }

private:
    bool readLines(const QDeadlineTimer& deadline) {
        if (!m_process.canReadLine() &&
            !m_process.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            m_lines.append(line);
            if (line.startsWith(QLatin1String("ready ")))
                m_ids.append(line.mid(6).toUInt());
        }
        return true;
    }

    QProcess m_process;
    QStringList m_lines;
    QList<quint32> m_ids;
    int m_expected = 1;
};

// Waits until the window manager lists the window among its clients (it takes windows in
// asynchronously, after they are mapped).
inline bool waitManaged(quint32 window, int milliseconds = 10000) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const char name[] = "_NET_CLIENT_LIST";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof(name) - 1, name), nullptr);
    const xcb_atom_t clientList = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(atom);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    bool found = false;
    QDeadlineTimer deadline(milliseconds);
    while (!found && !deadline.hasExpired()) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr);
        if (reply) {
            const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            for (int i = 0; i < count; ++i)
                found = found || windows[i] == window;
            std::free(reply);
        }
        if (!found)
            QThread::msleep(20);
    }
    xcb_disconnect(c);
    return found;
}

// Waits until the window manager has given the focus to the window it took in last, as it does
// with each new window. Until then an activation asked for can be undone by that late focus.
inline bool waitNewestFocused(int milliseconds = 10000) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    };
    const xcb_atom_t clientList = atom("_NET_CLIENT_LIST");
    const xcb_atom_t activeWindow = atom("_NET_ACTIVE_WINDOW");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The last window of a property's list of windows; none when it is empty.
    const auto last = [c, root](xcb_atom_t property) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, property, XCB_ATOM_WINDOW, 0, 4096), nullptr);
        xcb_window_t window = XCB_WINDOW_NONE;
        if (reply) {
            const int count = xcb_get_property_value_length(reply) / 4;
            if (count > 0)
                window = static_cast<const xcb_window_t*>(xcb_get_property_value(reply))[count - 1];
            std::free(reply);
        }
        return window;
    };
    bool focused = false;
    QDeadlineTimer deadline(milliseconds);
    while (!focused && !deadline.hasExpired()) {
        const xcb_window_t newest = last(clientList);
        focused = newest != XCB_WINDOW_NONE && last(activeWindow) == newest;
        if (!focused)
            QThread::msleep(20);
    }
    xcb_disconnect(c);
    return focused;
}

// An X server of the test's own, optionally with a window manager. Tests that change the screen
// layout use one: on the shared display a new monitor would draw other tests' new windows onto
// it. isInstalled() is false when Xvfb (or openbox, when asked for) is not installed; when they
// are, an empty display() means they failed to start, and failure() says how: a test fails then,
// it does not skip.
class PrivateDesktop final {
public:
    explicit PrivateDesktop(bool windowManager) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || (windowManager && openbox.isEmpty()))
            return;
        m_installed = true;
        // -noreset: without a window manager holding it open, the server would reset each time its
        // last client left and drop connections being set up at that moment.
        m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!m_server.waitForReadyRead(10000)) {
            m_failure = QStringLiteral("Xvfb did not report its display: ") + m_server.errorString();
            return;
        }
        const QByteArray display = ":" + m_server.readLine().trimmed();
        if (windowManager) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
            // The test's own data and config folders hold no openbox theme or configuration,
            // and openbox ends without a theme: it reads the system's.
            environment.insert(QStringLiteral("XDG_DATA_DIRS"),
                               QStringLiteral("/usr/local/share:/usr/share"));
            environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), QStringLiteral("/etc/xdg"));
            m_manager.setProcessEnvironment(environment);
            m_manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            m_manager.start(openbox, {});
            if (!waitUntilManaging(display, m_manager)) {
                m_failure = m_manager.state() == QProcess::NotRunning
                                ? QStringLiteral("openbox ended at start (its messages are above)")
                                : QStringLiteral("openbox did not take in a window within 15 s");
                return;
            }
        }
        m_display = display;
    }
    ~PrivateDesktop() {
        for (QProcess* process : {&m_manager, &m_server}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }
    PrivateDesktop(const PrivateDesktop&) = delete;
    PrivateDesktop& operator=(const PrivateDesktop&) = delete;

    QByteArray display() const { return m_display; }
    bool isInstalled() const { return m_installed; }
    const QString& failure() const { return m_failure; }

private:
    // Openbox announces itself before it takes windows in, and a window mapped in between is
    // never managed: wait until a probe window is.
    static bool waitUntilManaging(const QByteArray& display, QProcess& manager) {
        platform::X11Windows windows(display);
        QDeadlineTimer deadline(15000);
        while (!windows.hasWindowManager() && !deadline.hasExpired()) {
            if (manager.state() == QProcess::NotRunning || manager.waitForFinished(20))
                return false;
        }
        xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return false;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const xcb_window_t probe = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const char name[] = "_NET_CLIENT_LIST";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof(name) - 1, name), nullptr);
        const xcb_atom_t clientList = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(atom);
        bool managed = false;
        while (!managed && !deadline.hasExpired()) {
            xcb_unmap_window(c, probe);
            xcb_map_window(c, probe);
            xcb_flush(c);
            QDeadlineTimer attempt(500);
            while (!managed && !attempt.hasExpired()) {
                QThread::msleep(20);
                xcb_get_property_reply_t* reply = xcb_get_property_reply(
                    c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr);
                if (reply) {
                    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
                    for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                        managed = managed || ids[i] == probe;
                    std::free(reply);
                }
            }
        }
        xcb_destroy_window(c, probe);
        xcb_flush(c);
        xcb_disconnect(c);
        return managed;
    }

    QProcess m_server;
    QProcess m_manager;
    QByteArray m_display;
    bool m_installed = false;
    QString m_failure;
};

// A RandR monitor added with xrandr (on $DISPLAY) for the life of the object.
class ScopedMonitor final {
public:
    ScopedMonitor(const QString& name, const QRect& geometry) : m_name(name) {
        const QString xrandr = QStandardPaths::findExecutable(QStringLiteral("xrandr"));
        if (xrandr.isEmpty())
            return;
        const QString spec = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                 .arg(geometry.width())
                                 .arg(geometry.width() / 4)
                                 .arg(geometry.height())
                                 .arg(geometry.height() / 4)
                                 .arg(geometry.x())
                                 .arg(geometry.y());
        m_added = QProcess::execute(
                      xrandr, {QStringLiteral("--setmonitor"), m_name, spec, QStringLiteral("none")}) == 0;
    }
    ~ScopedMonitor() { remove(); }
    ScopedMonitor(const ScopedMonitor&) = delete;
    ScopedMonitor& operator=(const ScopedMonitor&) = delete;

    bool isAdded() const { return m_added; }
    void remove() {
        if (!m_added)
            return;
        QProcess::execute(QStandardPaths::findExecutable(QStringLiteral("xrandr")),
                          {QStringLiteral("--delmonitor"), m_name});
        m_added = false;
    }

private:
    QString m_name;
    bool m_added = false;
};

} // namespace tovik::test
