#include "app/cli/AppPresence.h"

#include "platform/bus/ApplicationBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QFileInfo>

#include <unistd.h>

namespace tovik::AppPresence {

namespace {

// Without an address libdbus falls back to X11 auto-launching, which leaves a stray bus daemon
// behind; a session with neither an address nor the per-user socket has no bus for us.
bool sessionBusConfigured() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

} // namespace

bool isApplicationRunning() {
    if (!sessionBusConfigured())
        return false;
    QDBusConnection connection = QDBusConnection::sessionBus();
    if (!connection.isConnected() || !connection.interface())
        return false;
    const QString name = QLatin1String(platform::bus::applicationName);
    const QDBusReply<bool> registered = connection.interface()->isServiceRegistered(name);
    if (!registered.isValid() || !registered.value())
        return false;
    // The tool is the application's own executable reached through a link; it must never take
    // itself for the running application.
    const QDBusReply<uint> owner = connection.interface()->servicePid(name);
    return !owner.isValid() || owner.value() != static_cast<uint>(::getpid());
}

void requestStatus() {
    // The request carries no information; the empty argument gives it the one-string shape of
    // the bus layer's notifications, which a listener that expects no argument accepts too.
    platform::ApplicationBus::shared().post(QLatin1String(platform::bus::statusRequest), QString());
}

} // namespace tovik::AppPresence
