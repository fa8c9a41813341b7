/*
 * Exported C entry that stores a new session bus in the caller's pointer.
 */
#include "platform/bus/ApplicationBusModule.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT void
tovikApplicationBusBackendV1(std::shared_ptr<tovik::platform::ApplicationBus>* made) {
    *made = tovik::platform::createSessionApplicationBus();
}
