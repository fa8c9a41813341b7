#include "platform/windows/WindowsCombined.h"
#include "platform/windows/WindowsLinux.h"
#include "platform/windows/WindowsModule.h"
#include "platform/windows/WindowsWayland.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT void tovikWindowsBackendV2(std::shared_ptr<tovik::platform::Windows>* made,
                                                    tovik::platform::WindowOwner owner) {
    using namespace tovik::platform;
    auto x11 = std::make_shared<X11Windows>();
    // On a Wayland desktop the compositor's own list adds the native windows, where it offers one;
    // XWayland's windows stay X11 windows.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        *made = x11;
    else
        *made = std::make_shared<CombinedWindows>(
            x11, std::make_shared<WaylandWindows>(QByteArray(), std::move(owner)));
}
