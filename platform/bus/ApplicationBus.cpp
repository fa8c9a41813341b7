#include "platform/bus/ApplicationBus.h"

#include "platform/bus/ApplicationBusModule.h"
#include "platform/modules/BackendModule.h"
#include "platform/modules/BackendSlot.h"

namespace tovik::platform {

namespace {

std::shared_ptr<ApplicationBus> sessionBus() {
    auto made = modules::make<ApplicationBus>(applicationbusmodule::name, applicationbusmodule::entry,
                                              "the session bus");
    return made ? made : std::make_shared<NoApplicationBus>();
}

BackendSlot<ApplicationBus>& slot() {
    static BackendSlot<ApplicationBus> instance(sessionBus);
    return instance;
}

} // namespace

std::shared_ptr<ApplicationBus> ApplicationBus::shared() {
    return slot().get();
}

void ApplicationBus::setShared(std::shared_ptr<ApplicationBus> backend) {
    slot().set(std::move(backend));
}

} // namespace tovik::platform
