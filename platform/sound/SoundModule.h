#pragma once

#include "platform/sound/Sound.h"

#include <memory>

// The module that holds the sound server's backend. Its entry function has the signature
// void entry(std::shared_ptr<Sound>* made).
namespace tovik::platform::soundmodule {

inline constexpr const char* name = "sound";
inline constexpr const char* entry = "tovikSoundBackendV1";

} // namespace tovik::platform::soundmodule
