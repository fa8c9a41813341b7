#include "platform/windows/Windows.h"

#include "platform/windows/WindowsLinux.h"

#include <QMutex>

namespace tovik::platform {

namespace {
QMutex backendLock;
std::shared_ptr<Windows>& backend() {
    // The X11 backend connects on first use, so a process that never asks about windows never
    // talks to the display.
    static std::shared_ptr<Windows> instance = std::make_shared<X11Windows>();
    return instance;
}
} // namespace

Windows& Windows::shared() {
    QMutexLocker locker(&backendLock);
    return *backend();
}

void Windows::setShared(std::shared_ptr<Windows> replacement) {
    QMutexLocker locker(&backendLock);
    backend() = replacement ? std::move(replacement) : std::make_shared<X11Windows>();
}

} // namespace tovik::platform
