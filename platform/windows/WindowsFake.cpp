/*
 * Keeps an in-memory list of windows behind one mutex and answers the window layer's queries from
 * it. It also records every close, raise and frame request so tests can check what was asked. Each
 * public method takes the lock on entry, and find runs only under it. Windows keep the order they
 * were added in, so the first added is the front one. While setWindowManager(false) is in force,
 * most requests fail the way the X11 backend's do.
 */
#include "platform/windows/WindowsFake.h"

#include <QMutexLocker>

namespace tovik::platform {

namespace {
// The X protocol's code for a window that does not exist, as Windows.h gives it, so close on an
// unknown id answers like the X11 backend.
constexpr int badWindow = 3;
}

// Linear search by id; the caller must hold m_lock. The pointer goes into m_windows and is valid
// only until the list changes.
FakeWindows::Entry* FakeWindows::find(WindowId window) {
    for (Entry& entry : m_windows) {
        if (entry.info.id == window)
            return &entry;
    }
    return nullptr;
}

const FakeWindows::Entry* FakeWindows::find(WindowId window) const {
    // Shares the search with the non-const overload; the cast only lets the same loop run, and the
    // result goes back as const.
    return const_cast<FakeWindows*>(this)->find(window);
}

WindowId FakeWindows::addWindow(qint32 pid, const QString& title, const QRectF& frame, bool closable) {
    QMutexLocker locker(&m_lock);
    // Ids increment with each added window, so a removed window's id is not handed out again by
    // the next add.
    const WindowId id = m_nextId++;
    m_windows.append({{id, pid, title}, frame, closable});
    return id;
}

void FakeWindows::removeWindow(WindowId window) {
    QMutexLocker locker(&m_lock);
    // Removing an id that is not listed changes nothing.
    m_windows.removeIf([window](const Entry& entry) { return entry.info.id == window; });
}

void FakeWindows::setWindowManager(bool running) {
    QMutexLocker locker(&m_lock);
    m_windowManager = running;
}

void FakeWindows::setScreens(const QList<Screen>& screens) {
    QMutexLocker locker(&m_lock);
    m_screens = screens;
}

void FakeWindows::setActive(WindowId window) {
    QMutexLocker locker(&m_lock);
    m_active = window;
}

QList<WindowId> FakeWindows::closeRequests() const {
    QMutexLocker locker(&m_lock);
    return m_closeRequests;
}

QList<WindowId> FakeWindows::raised() const {
    QMutexLocker locker(&m_lock);
    return m_raised;
}

QList<std::pair<WindowId, QRectF>> FakeWindows::frameRequests() const {
    QMutexLocker locker(&m_lock);
    return m_frameRequests;
}

bool FakeWindows::hasWindowManager() const {
    QMutexLocker locker(&m_lock);
    return m_windowManager;
}

WindowList FakeWindows::windows(qint32 pid) const {
    QMutexLocker locker(&m_lock);
    // Without a window manager the list counts as unreadable, as in the X11 backend.
    if (!m_windowManager)
        return {{}, windowerror::noWindowManager};
    WindowList result;
    for (const Entry& entry : m_windows) {
        // Keeps insertion order, which stands for front-to-back order.
        if (entry.info.pid == pid)
            result.windows.append(entry.info);
    }
    return result;
}

CloseRequest FakeWindows::close(WindowId window) {
    QMutexLocker locker(&m_lock);
    if (!m_windowManager)
        return {false, windowerror::noWindowManager};
    // Checks run in the X11 backend's order: window manager, existence, then closability; e.g. an
    // unknown id with the manager running answers {false, 3}.
    const Entry* entry = find(window);
    if (!entry)
        return {false, badWindow};
    if (!entry->closable)
        return {false, windowerror::notClosable};
    // Only delivered requests are recorded, and the window goes away at once, as if its program
    // had honoured the request.
    m_closeRequests.append(window);
    m_windows.removeIf([window](const Entry& candidate) { return candidate.info.id == window; });
    return {true, windowerror::none};
}

bool FakeWindows::raise(WindowId window) {
    QMutexLocker locker(&m_lock);
    // Recorded before any check, so raised() lists failed attempts too.
    m_raised.append(window);
    if (!m_windowManager || !find(window))
        return false;
    // A successful raise makes the window the active one, as a window manager would focus it.
    m_active = window;
    return true;
}

std::optional<WindowId> FakeWindows::focusedWindow(qint32 pid) const {
    QMutexLocker locker(&m_lock);
    if (!m_windowManager)
        return std::nullopt;
    std::optional<WindowId> front;
    for (const Entry& entry : m_windows) {
        if (entry.info.pid != pid)
            continue;
        // The active window is returned as soon as it turns up among the process's windows;
        // otherwise the first of the process's windows seen, its front one, is kept.
        if (entry.info.id == m_active)
            return entry.info.id;
        if (!front)
            front = entry.info.id;
    }
    return front;
}

std::optional<WindowInfo> FakeWindows::activeWindow() const {
    QMutexLocker locker(&m_lock);
    // An active id of 0, or of a removed window, finds nothing, so there is no active window.
    const Entry* entry = find(m_active);
    if (!m_windowManager || !entry)
        return std::nullopt;
    return entry->info;
}

std::optional<QRectF> FakeWindows::frame(WindowId window) const {
    QMutexLocker locker(&m_lock);
    if (const Entry* entry = find(window))
        return entry->frame;
    return std::nullopt;
}

bool FakeWindows::setFrame(WindowId window, const QRectF& frame) {
    QMutexLocker locker(&m_lock);
    // Recorded before the checks, so frameRequests() also lists requests that failed.
    m_frameRequests.append({window, frame});
    Entry* entry = find(window);
    if (!m_windowManager || !entry)
        return false;
    // Takes the frame exactly, with no size increments or decorations to round it.
    entry->frame = frame;
    return true;
}

QList<Screen> FakeWindows::screens() const {
    QMutexLocker locker(&m_lock);
    return m_screens;
}

} // namespace tovik::platform
