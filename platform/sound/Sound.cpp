#include "platform/sound/Sound.h"

#include <QMutex>

namespace tovik::platform {

namespace {
QMutex backendLock;
std::shared_ptr<Sound>& backend() {
    static std::shared_ptr<Sound> instance = std::make_shared<NoSound>();
    return instance;
}
} // namespace

Sound& Sound::shared() {
    QMutexLocker locker(&backendLock);
    return *backend();
}

void Sound::setShared(std::shared_ptr<Sound> replacement) {
    QMutexLocker locker(&backendLock);
    backend() = replacement ? std::move(replacement) : std::make_shared<NoSound>();
}

} // namespace tovik::platform
