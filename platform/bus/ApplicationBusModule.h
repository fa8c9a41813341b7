#pragma once

#include "platform/bus/ApplicationBus.h"

#include <memory>

// The module that holds the session bus backend. Its entry function has the signature
// void entry(std::shared_ptr<ApplicationBus>* made).
namespace tovik::platform::applicationbusmodule {

inline constexpr const char* name = "bus";
inline constexpr const char* entry = "tovikApplicationBusBackendV1";

} // namespace tovik::platform::applicationbusmodule
