#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tovik::platform {

// An X window id, or on a Wayland compositor an id the window layer gave a toplevel. Ids are only
// meaningful while the window exists; never store one.
using WindowId = quint32;

// The process that runs the application whose windows carry this application id; none when no
// running application claims it. Wayland windows name no process, only an application id.
using WindowOwner = std::function<std::optional<qint64>(const QString& applicationId)>;

// One top-level window of another program, as the window manager lists it.
struct WindowInfo {
    WindowId id = 0;
    qint32 pid = 0;
    QString title; // empty when the window has no name

    bool operator==(const WindowInfo&) const = default;
};

// One monitor, in root coordinates (origin top-left, y down).
struct Screen {
    QString name;
    QRectF frame;
    bool primary = false;

    bool operator==(const Screen&) const = default;
};

// Error codes of the window layer. Positive values are the X protocol's own error codes
// (3 = the window no longer exists).
namespace windowerror {
constexpr int none = 0;
constexpr int noDisplay = -1;       // no X display could be reached
constexpr int noWindowManager = -2; // the display has no live EWMH window manager
constexpr int notClosable = -3;     // the window manager offers no close action for the window
constexpr int switchedOff = -4;     // window access has been switched off by the caller
} // namespace windowerror

struct WindowList {
    QList<WindowInfo> windows;
    int error = windowerror::none; // set when the list could not be read at all
};

// The answer to a close request. A window that cannot be closed is told apart from a request that
// failed on the way, so the caller can say which.
struct CloseRequest {
    bool closable = false; // the window exists and offers a close action
    int error = windowerror::none;

    bool delivered() const { return closable && error == windowerror::none; }
};

// Other programs' windows, through the window manager. Everything is synchronous and
// thread-safe; failures come back as empty lists, absent values, false or an error code.
// Frames are outer frames (decorations included) in root coordinates.
class Windows {
public:
    virtual ~Windows() = default;

    // Whether a display with a live EWMH window manager is reachable. Without one nothing here
    // works: the window manager keeps the client list and carries out every request.
    virtual bool hasWindowManager() const = 0;
    // The managed windows of one process, front to back. Docks and windows that skip the
    // taskbar are left out.
    virtual WindowList windows(qint32 pid) const = 0;
    // Asks the window manager to close the window, as its close button would.
    virtual CloseRequest close(WindowId window) = 0;
    // Raises and focuses the window. True when the request reached a window manager.
    virtual bool raise(WindowId window) = 0;
    // The process's focused window: the active window when it is one of the process's, else its
    // front window.
    virtual std::optional<WindowId> focusedWindow(qint32 pid) const = 0;
    // The active window, when it is one the window manager manages (not the desktop, a panel of
    // its own or nothing). Its pid is 0 when the window's process cannot be told.
    virtual std::optional<WindowInfo> activeWindow() const = 0;
    virtual std::optional<QRectF> frame(WindowId window) const = 0;
    // Moves and resizes the window's outer frame. True when the request reached the window
    // manager for a window that exists; the program may still round the size to its increments.
    virtual bool setFrame(WindowId window, const QRectF& frame) = 0;
    // The monitors, the primary one first.
    virtual QList<Screen> screens() const = 0;
    // Whether the desktop keeps some programs' windows out of reach: a Wayland compositor without
    // the foreign toplevel protocol (GNOME, Plasma) shows only XWayland's windows.
    virtual bool missesNativeWindows() const { return false; }

    // The process-wide backend: the X11 one (loaded from its module on first use; without the
    // module, the one without windows) unless another has been installed. Hold the pointer only
    // for the calls at hand.
    static std::shared_ptr<Windows> shared();
    // Installs the backend for the whole process (a fake in tests); null restores the X11 one.
    static void setShared(std::shared_ptr<Windows> backend);
};

// A backend for a session without windows: nothing is listed and every request fails.
class NoWindows final : public Windows {
public:
    bool hasWindowManager() const override { return false; }
    WindowList windows(qint32) const override { return {{}, windowerror::noDisplay}; }
    CloseRequest close(WindowId) override { return {false, windowerror::noDisplay}; }
    bool raise(WindowId) override { return false; }
    std::optional<WindowId> focusedWindow(qint32) const override { return std::nullopt; }
    std::optional<WindowInfo> activeWindow() const override { return std::nullopt; }
    std::optional<QRectF> frame(WindowId) const override { return std::nullopt; }
    bool setFrame(WindowId, const QRectF&) override { return false; }
    QList<Screen> screens() const override { return {}; }
};

} // namespace tovik::platform
