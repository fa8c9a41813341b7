#include "platform/desktop/hotkeys/HotKeys.h"
#include "platform/desktop/hotkeys/HotKeysPortal.h"
#include "platform/desktop/hotkeys/HotKeysX11.h"

#include <QFileInfo>

namespace tovik::platform {

namespace {

bool isWaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
}

// Without an address the bus library would start a bus of its own through X11.
bool hasSessionBus() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
           (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")));
}

} // namespace

void HotKeys::useDesktopBackend(const QString& applicationId) {
    auto keyGrabs = std::make_shared<X11HotKeys>();
    // An X key grab sees only keys typed into X windows: on a Wayland desktop, while a native
    // window has the focus, only the compositor sees the keys, and its portal is asked instead.
    if (!isWaylandSession() || !hasSessionBus()) {
        setShared(keyGrabs);
        return;
    }
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("tovik-shortcuts"));
    setShared(std::make_shared<PortalHotKeys>(bus, applicationId, keyGrabs));
}

} // namespace tovik::platform
