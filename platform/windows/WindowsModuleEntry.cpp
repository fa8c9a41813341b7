#include "platform/windows/WindowsLinux.h"
#include "platform/windows/WindowsModule.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT void tovikWindowsBackendV1(std::shared_ptr<tovik::platform::Windows>* made) {
    *made = std::make_shared<tovik::platform::X11Windows>();
}
