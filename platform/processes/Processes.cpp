#include "platform/processes/Processes.h"

#include "platform/processes/ProcessesLinux.h"

#include <QFileInfo>
#include <QMutex>

#include <unistd.h>

namespace tovik::platform {

namespace {
QMutex backendLock;

std::shared_ptr<Processes> defaultBackend() {
    if (QFileInfo::exists(QStringLiteral("/proc/self/stat")))
        return std::make_shared<LinuxProcesses>();
    return std::make_shared<NoProcesses>();
}

std::shared_ptr<Processes>& backend() {
    static std::shared_ptr<Processes> instance = defaultBackend();
    return instance;
}
} // namespace

bool Processes::isSignallable(qint32 pid) {
    return pid > 1 && pid != static_cast<qint32>(::getpid());
}

Processes& Processes::shared() {
    QMutexLocker locker(&backendLock);
    return *backend();
}

std::shared_ptr<Processes> Processes::sharedBackend() {
    QMutexLocker locker(&backendLock);
    return backend();
}

void Processes::setShared(std::shared_ptr<Processes> replacement) {
    QMutexLocker locker(&backendLock);
    backend() = replacement ? std::move(replacement) : defaultBackend();
}

} // namespace tovik::platform
