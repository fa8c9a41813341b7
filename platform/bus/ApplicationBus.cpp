#include "platform/bus/ApplicationBus.h"

#include <QMutex>

namespace tovik::platform {

namespace {
QMutex backendLock;

std::shared_ptr<ApplicationBus>& backend() {
    static std::shared_ptr<ApplicationBus> instance = createSessionApplicationBus();
    return instance;
}
} // namespace

ApplicationBus& ApplicationBus::shared() {
    QMutexLocker locker(&backendLock);
    return *backend();
}

void ApplicationBus::setShared(std::shared_ptr<ApplicationBus> replacement) {
    QMutexLocker locker(&backendLock);
    backend() = replacement ? std::move(replacement) : createSessionApplicationBus();
}

} // namespace tovik::platform
