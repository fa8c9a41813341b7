#include "platform/DesktopBackends.h"

#include "platform/applications/Applications.h"
#include "platform/sound/SoundLinux.h"
#include "platform/windows/ApplicationWindows.h"

namespace tovik::platform {

void installDesktopBackends() {
    Applications::setShared(createLinuxApplications(createInstanceWindows()));
    Sound::setShared(std::make_shared<PulseSound>());
    // Windows, processes and the session bus default to their Linux backends already.
}

} // namespace tovik::platform
