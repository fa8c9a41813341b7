#include "platform/sound/Sound.h"

#include "platform/modules/BackendModule.h"
#include "platform/modules/BackendSlot.h"
#include "platform/sound/SoundModule.h"

namespace tovik::platform {

namespace {

std::shared_ptr<Sound> noSound() {
    return std::make_shared<NoSound>();
}

std::shared_ptr<Sound> moduleSound() {
    auto made = modules::make<Sound>(soundmodule::name, soundmodule::entry, "sound devices");
    return made ? made : noSound();
}

BackendSlot<Sound>& slot() {
    static BackendSlot<Sound> instance(noSound);
    return instance;
}

} // namespace

std::shared_ptr<Sound> Sound::shared() {
    return slot().get();
}

void Sound::setShared(std::shared_ptr<Sound> backend) {
    slot().set(std::move(backend));
}

void Sound::useServerBackend() {
    slot().setMaker(moduleSound);
}

} // namespace tovik::platform
