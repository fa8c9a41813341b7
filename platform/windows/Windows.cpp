#include "platform/windows/Windows.h"

#include "platform/modules/BackendModule.h"
#include "platform/modules/BackendSlot.h"
#include "platform/windows/ApplicationWindows.h"
#include "platform/windows/WindowsModule.h"

namespace tovik::platform {

namespace {

std::shared_ptr<Windows> x11Windows() {
    // The X11 backend connects on first use, so a process that never asks about windows never
    // talks to the display.
    auto made = modules::make<Windows>(windowsmodule::name, windowsmodule::entry, "window access",
                                       windowOwnerByDesktopEntry());
    return made ? made : std::make_shared<NoWindows>();
}

BackendSlot<Windows>& slot() {
    static BackendSlot<Windows> instance(x11Windows);
    return instance;
}

} // namespace

std::shared_ptr<Windows> Windows::shared() {
    return slot().get();
}

void Windows::setShared(std::shared_ptr<Windows> backend) {
    slot().set(std::move(backend));
}

} // namespace tovik::platform
