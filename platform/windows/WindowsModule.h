#pragma once

#include "platform/windows/Windows.h"

#include <memory>

// The module that holds the X11 backend and, on a Wayland desktop, the compositor's. Its entry function has
// the signature void entry(std::shared_ptr<Windows>* made, WindowOwner owner). The owner comes from
// the caller, since the module's own copy of the application layer is never set up.
namespace tovik::platform::windowsmodule {

inline constexpr const char* name = "windows";
inline constexpr const char* entry = "tovikWindowsBackendV2";

} // namespace tovik::platform::windowsmodule
