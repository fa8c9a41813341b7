/*
 * Exported entry that the module loader calls to get the PulseAudio backend.
 */
#include "platform/sound/SoundLinux.h"
#include "platform/sound/SoundModule.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT void tovikSoundBackendV1(std::shared_ptr<tovik::platform::Sound>* made) {
    *made = std::make_shared<tovik::platform::PulseSound>();
}
