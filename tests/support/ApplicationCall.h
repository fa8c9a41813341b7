#pragma once

#include "platform/bus/ApplicationBus.h"

#include <QDBusMessage>
#include <QString>
#include <QVariantList>

namespace tovik::test {

// A call of one of the running application's org.freedesktop.Application methods on its bus. It
// never starts the application through the bus: a test asks the one it started.
inline QDBusMessage applicationCall(const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(platform::bus::applicationName), QLatin1String(platform::bus::objectPath),
        QLatin1String(platform::bus::applicationInterface), method);
    call.setArguments(arguments);
    call.setAutoStartService(false);
    return call;
}

} // namespace tovik::test
