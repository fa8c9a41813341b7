#include "platform/bus/ApplicationBus.h"

#include "platform/bus/ApplicationBusModule.h"
#include "platform/modules/BackendModule.h"
#include "platform/modules/BackendSlot.h"

#include "platform/system/RuntimeFolder.h"

#include <QByteArray>
#include <QFileInfo>

#include <unistd.h>

namespace tovik::platform {

namespace {

// True when the session bus's address names only socket files that are not there: nothing could
// be reached, so the module and the libraries it brings need not be loaded to find that out.
// Any other kind of address is left to the module to try.
bool addressNamesOnlyMissingSockets(const QByteArray& address) {
    bool anyEntry = false;
    for (const QByteArray& entry : address.split(';')) {
        if (entry.isEmpty())
            continue;
        anyEntry = true;
        if (!entry.startsWith("unix:"))
            return false;
        QByteArray path;
        for (const QByteArray& pair : entry.mid(5).split(',')) {
            if (pair.startsWith("path="))
                path = QByteArray::fromPercentEncoding(pair.mid(5));
            else if (!pair.startsWith("guid="))
                return false; // an abstract socket, a folder, a runtime lookup: not checked here
        }
        if (path.isEmpty() || ::access(path.constData(), F_OK) == 0)
            return false;
    }
    return anyEntry;
}

std::shared_ptr<ApplicationBus> sessionBus() {
    if (!sessionBusMayBeReached())
        return std::make_shared<NoApplicationBus>();
    auto made = modules::make<ApplicationBus>(applicationbusmodule::name, applicationbusmodule::entry,
                                              "the session bus");
    return made ? made : std::make_shared<NoApplicationBus>();
}

BackendSlot<ApplicationBus>& slot() {
    static BackendSlot<ApplicationBus> instance(sessionBus);
    return instance;
}

} // namespace

bool sessionBusMayBeReached() {
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return !addressNamesOnlyMissingSockets(address);
    const std::optional<QString> runtime = RuntimeFolder::user();
    return runtime && QFileInfo::exists(*runtime + QStringLiteral("/bus"));
}

std::shared_ptr<ApplicationBus> ApplicationBus::shared() {
    return slot().get();
}

void ApplicationBus::setShared(std::shared_ptr<ApplicationBus> backend) {
    slot().set(std::move(backend));
}

} // namespace tovik::platform
