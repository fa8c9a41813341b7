#pragma once

namespace tovik::platform {

// Installs the Linux desktop's backends for every facility, once at start-up, in both the
// application and the tool. Each is loaded from its module and connects on first use, so the
// tool's quick commands pay nothing for it.
void installDesktopBackends();

} // namespace tovik::platform
