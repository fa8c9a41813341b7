#pragma once

#include "platform/applications/Applications.h"

#include <memory>

// The module that holds the desktop's application backend. Its entry function has the signature
// void entry(std::shared_ptr<Applications>* made, std::shared_ptr<InstanceWindows> windows).
namespace tovik::platform::applicationsmodule {

inline constexpr const char* name = "applications";
inline constexpr const char* entry = "tovikApplicationsBackendV1";

} // namespace tovik::platform::applicationsmodule
