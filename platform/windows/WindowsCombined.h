#pragma once

#include "platform/windows/Windows.h"
#include "platform/windows/WindowsWayland.h"

#include <QHash>
#include <QMutex>

#include <memory>

namespace tovik::platform {

// The window layer of a Wayland desktop that runs XWayland: the X11 backend sees the XWayland
// windows, the Wayland one the compositor's whole list, XWayland windows included. Listings are
// merged so that each window appears once: the compositor's toplevel that stands for an X window
// (its twin: the only toplevel with the window's title) is left out, and remembered. Each request
// goes to the backend whose id it carries, except that an X window's twin takes its close and
// raise requests: wlroots' XWayland window manager ignores EWMH close requests, and a compositor
// may only mark a window that asks for activation, while it closes and activates XWayland windows
// through the toplevel protocol as it does its own.
class CombinedWindows final : public Windows {
public:
    CombinedWindows(std::shared_ptr<Windows> x11, std::shared_ptr<WaylandWindows> wayland);

    bool hasWindowManager() const override;
    WindowList windows(qint32 pid) const override;
    CloseRequest close(WindowId window) override;
    bool raise(WindowId window) override;
    std::optional<WindowId> focusedWindow(qint32 pid) const override;
    std::optional<WindowInfo> activeWindow() const override;
    std::optional<QRectF> frame(WindowId window) const override;
    bool setFrame(WindowId window, const QRectF& frame) override;
    QList<Screen> screens() const override;
    bool missesNativeWindows() const override;

private:
    Windows& backendOf(WindowId window) const;
    // The Wayland toplevel that stands for the X window, as of the last listing.
    std::optional<WindowId> twinOf(WindowId window) const;

    std::shared_ptr<Windows> m_x11;
    std::shared_ptr<WaylandWindows> m_wayland;
    mutable QMutex m_lock;
    mutable QHash<WindowId, WindowId> m_twins;
};

} // namespace tovik::platform
