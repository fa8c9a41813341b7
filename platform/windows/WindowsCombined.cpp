#include "platform/windows/WindowsCombined.h"

#include "platform/windows/WindowsWayland.h"

#include <QMutexLocker>
#include <QSet>

#include <algorithm>

namespace tovik::platform {

CombinedWindows::CombinedWindows(std::shared_ptr<Windows> x11, std::shared_ptr<WaylandWindows> wayland)
    : m_x11(std::move(x11)), m_wayland(std::move(wayland)) {}

Windows& CombinedWindows::backendOf(WindowId window) const {
    return (window & WaylandWindows::idBit) ? *m_wayland : *m_x11;
}

bool CombinedWindows::hasWindowManager() const {
    return m_x11->hasWindowManager() || m_wayland->hasWindowManager();
}

WindowList CombinedWindows::windows(qint32 pid) const {
    const WindowList x11 = m_x11->windows(pid);
    const WindowList wayland = m_wayland->windows(pid);
    if (x11.error != windowerror::none && wayland.error != windowerror::none)
        return x11;
    // An XWayland window is in both lists: the X11 one is kept, since it can also be moved. The
    // compositor says nothing of processes, and the application id it gives an XWayland window is
    // its X class, which may name no desktop entry: twins are found by title among all
    // toplevels, and only where the title leaves no doubt: as many toplevels carry it as the
    // process has X windows of that title. Windows of one title belong to the same workspaces, so
    // which of them pairs with which does not matter.
    const QList<WaylandWindows::Toplevel> toplevels = m_wayland->toplevels();
    QHash<WindowId, WindowId> twins;
    QSet<WindowId> twinned;
    QSet<QString> titles;
    for (const WindowInfo& x : x11.windows)
        titles.insert(x.title);
    for (const QString& title : std::as_const(titles)) {
        QList<WindowId> xs;
        for (const WindowInfo& x : x11.windows) {
            if (x.title == title)
                xs.append(x.id);
        }
        QList<WindowId> candidates;
        for (const WaylandWindows::Toplevel& toplevel : toplevels) {
            if (toplevel.title == title)
                candidates.append(toplevel.id);
        }
        if (candidates.size() != xs.size())
            continue;
        for (qsizetype i = 0; i < xs.size(); ++i) {
            twins.insert(xs.at(i), candidates.at(i));
            twinned.insert(candidates.at(i));
        }
    }
    QList<WindowInfo> active;
    QList<WindowInfo> others;
    const auto front =
        std::find_if(toplevels.cbegin(), toplevels.cend(),
                     [](const WaylandWindows::Toplevel& toplevel) { return toplevel.activated; });
    for (const WindowInfo& window : wayland.windows) {
        if (twinned.contains(window.id))
            continue;
        // A toplevel of the process's title that could not be told apart from its X windows is
        // one of them, not a window of its own.
        if (std::any_of(x11.windows.cbegin(), x11.windows.cend(),
                        [&](const WindowInfo& x) { return x.title == window.title; }))
            continue;
        (front != toplevels.cend() && front->id == window.id ? active : others).append(window);
    }
    {
        QMutexLocker locker(&m_lock);
        for (const WindowInfo& window : x11.windows)
            m_twins.remove(window.id);
        m_twins.insert(twins);
    }
    return {active + x11.windows + others, windowerror::none};
}

std::optional<WindowId> CombinedWindows::twinOf(WindowId window) const {
    QMutexLocker locker(&m_lock);
    const auto twin = m_twins.constFind(window);
    if (twin == m_twins.constEnd())
        return std::nullopt;
    return *twin;
}

CloseRequest CombinedWindows::close(WindowId window) {
    if (const std::optional<WindowId> twin = twinOf(window)) {
        const CloseRequest request = m_wayland->close(*twin);
        if (request.delivered())
            return request;
    }
    return backendOf(window).close(window);
}

bool CombinedWindows::raise(WindowId window) {
    if (const std::optional<WindowId> twin = twinOf(window); twin && m_wayland->raise(*twin))
        return true;
    return backendOf(window).raise(window);
}

std::optional<WindowId> CombinedWindows::focusedWindow(qint32 pid) const {
    const QList<WindowInfo> own = windows(pid).windows;
    if (own.isEmpty())
        return std::nullopt;
    if (const std::optional<WindowInfo> active = activeWindow()) {
        for (const WindowInfo& window : own) {
            if (window.id == active->id)
                return window.id;
        }
    }
    return own.first().id;
}

std::optional<WindowInfo> CombinedWindows::activeWindow() const {
    // XWayland names its active window only while an X window has the focus; otherwise a native
    // window has it, and the compositor says which.
    if (std::optional<WindowInfo> active = m_x11->activeWindow())
        return active;
    return m_wayland->activeWindow();
}

std::optional<QRectF> CombinedWindows::frame(WindowId window) const {
    return backendOf(window).frame(window);
}

bool CombinedWindows::setFrame(WindowId window, const QRectF& frame) {
    return backendOf(window).setFrame(window, frame);
}

bool CombinedWindows::missesNativeWindows() const {
    return !m_wayland->hasWindowManager();
}

QList<Screen> CombinedWindows::screens() const {
    return m_x11->screens();
}

} // namespace tovik::platform
