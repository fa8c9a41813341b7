#pragma once

// The command search path a process gets when its environment names none: the one a login shell
// starts with on Debian, so a step's command finds the same programs there.
namespace tovik::platform {

inline constexpr const char* defaultSearchPath =
    "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

} // namespace tovik::platform
