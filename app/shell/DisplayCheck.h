#pragma once

#include <QString>

// Which window system the application talks to. Global shortcuts, panel placement and other
// programs' windows need X11, so an X display is used whenever there is one (XWayland on a
// Wayland desktop), unless the person chose a platform.
namespace tovik::DisplayCheck {

struct Environment {
    QString display;               // DISPLAY
    QString waylandDisplay;        // WAYLAND_DISPLAY
    QString platform;              // QT_QPA_PLATFORM, as the person set it
    bool hasWaylandPlugin = false; // Qt can talk Wayland here
};

enum class Choice {
    PersonsChoice, // QT_QPA_PLATFORM stays as it is
    Xcb,           // X11
    Wayland,       // a Wayland session without an X server
    NoDisplay,     // nothing to show windows on
};

Choice choose(const Environment& environment);

// The one line printed when there is nothing to show windows on.
QString noDisplayText();
// The one line printed when the X display named by DISPLAY cannot be reached.
QString unreachableDisplayText(const QString& display);

// The environment of this process, with whether Qt's Wayland platform is installed.
Environment current();
// Whether an X server answers on the display.
bool canReachX11(const QString& display);

} // namespace tovik::DisplayCheck
