#include "app/cli/AppPresence.h"

#include "platform/bus/ApplicationBus.h"

namespace tovik::AppPresence {

bool isApplicationRunning() {
    return platform::ApplicationBus::shared()->isApplicationRunning();
}

void requestStatus() {
    // The request carries no information; the empty argument gives it the one-string shape of
    // the bus layer's notifications, which a listener that expects no argument accepts too.
    platform::ApplicationBus::shared()->post(QLatin1String(platform::bus::statusRequest), QString());
}

} // namespace tovik::AppPresence
