/*
 * Exported C entry point that fills the caller's pointer with the Linux applications backend built
 * around the given windows.
 */
#include "platform/applications/ApplicationsModule.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT void
tovikApplicationsBackendV1(std::shared_ptr<tovik::platform::Applications>* made,
                           std::shared_ptr<tovik::platform::InstanceWindows> windows) {
    *made = tovik::platform::createLinuxApplications(std::move(windows));
}
