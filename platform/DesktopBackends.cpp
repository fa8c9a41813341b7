#include "platform/DesktopBackends.h"

#include "platform/applications/Applications.h"
#include "platform/sound/Sound.h"
#include "platform/windows/ApplicationWindows.h"

namespace tovik::platform {

void installDesktopBackends() {
    Applications::useDesktopBackend(createInstanceWindows());
    Sound::useServerBackend();
    // Windows, processes and the session bus default to their Linux backends already.
}

} // namespace tovik::platform
