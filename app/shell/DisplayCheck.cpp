#include "app/shell/DisplayCheck.h"

#include <QDir>
#include <QLibraryInfo>
#include <QThread>

#include <xcb/xcb.h>

namespace tovik::DisplayCheck {

Choice choose(const Environment& environment) {
    if (!environment.platform.isEmpty())
        return Choice::PersonsChoice;
    if (!environment.display.isEmpty())
        return Choice::Xcb;
    if (!environment.waylandDisplay.isEmpty() && environment.hasWaylandPlugin)
        return Choice::Wayland;
    return Choice::NoDisplay;
}

QString noDisplayText() {
    return QStringLiteral("Tovik Launcher needs a graphical session: no X11 display (DISPLAY) is set.");
}

QString unreachableDisplayText(const QString& display) {
    return QStringLiteral("Tovik Launcher can't reach the X11 display \"") + display + QStringLiteral("\".");
}

Environment current() {
    Environment environment;
    environment.display = qEnvironmentVariable("DISPLAY");
    environment.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    environment.platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    environment.hasWaylandPlugin =
        !platforms.entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty();
    return environment;
}

bool canReachX11(const QString& display) {
    const QByteArray name = display.toLocal8Bit();
    // A server that many programs connect to at the same moment (a session starting, twenty
    // starts at once) may refuse one of them for a moment: it is asked again before it counts
    // as unreachable.
    for (int attempt = 0;; ++attempt) {
        xcb_connection_t* connection = xcb_connect(name.constData(), nullptr);
        const bool reached = xcb_connection_has_error(connection) == 0;
        xcb_disconnect(connection);
        if (reached || attempt == 4)
            return reached;
        QThread::msleep(100);
    }
}

} // namespace tovik::DisplayCheck
