#pragma once

#include "platform/windows/Windows.h"

#include <QList>
#include <QLoggingCategory>
#include <QRectF>
#include <QString>

#include <optional>

// The engine's only contact with other programs' windows. Everything above it (window
// ownership, layouts, open-workspace detection, the closer) goes through it. Stateless; every
// operation blocks on the window manager for a moment and may be called from any thread.
namespace tovik::WindowCloser {

// "com.dorvane.dozadazazevav.close": listing and closing windows (the workspace closer writes
// there too).
Q_DECLARE_LOGGING_CATEGORY(closeLog)
// "com.dorvane.dozadazazevav.status": which workspace owns which window.
Q_DECLARE_LOGGING_CATEGORY(statusLog)

// Present in the environment (even empty): window access counts as missing, and every
// operation here behaves as it does without it.
inline constexpr char simulateNoAccessVariable[] = "TOVIK_SIMULATE_NO_ACCESSIBILITY";

// One window of a running application. Only meaningful while the application runs; never kept
// beyond one operation.
struct Window {
    qint32 pid = 0;
    platform::WindowId element = 0;
    QString title; // empty when the window has no name
    // The file the window shows. X11 windows never say, so ownership goes by title; kept so the
    // ownership rules stay whole for windows that do.
    std::optional<QString> documentPath;

    bool operator==(const Window&) const = default;
};

// Window access: an X display with a live EWMH window manager, and the simulate variable unset.
bool isTrusted();
// There is no permission to ask for on X11: window access comes with the session. Kept so the
// callers' flow stays the same; it does nothing.
void requestAccess();

// The application's windows, front to back; empty (and logged) when they cannot be listed.
QList<Window> windows(qint32 pid);
// Asks the window manager to close the window, as its close button would. True when the
// request was delivered; logged either way.
bool close(const Window& window);
void raise(const Window& window);
// The application's focused window: the active window when it is one of its own, else its
// front window.
std::optional<platform::WindowId> focusedWindow(qint32 pid);
// The process that owns the active window; absent without window access, or while no program's
// window (or one whose process cannot be told) is active.
std::optional<qint32> frontmostProcess();
// The outer frame (decorations included) in root coordinates.
std::optional<QRectF> frame(platform::WindowId window);
// Moves and resizes the outer frame. True when the move reached the window manager; the
// program may still round the size to its own increments.
bool setFrame(platform::WindowId window, const QRectF& frame);

} // namespace tovik::WindowCloser
