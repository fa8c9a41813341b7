#include "platform/applications/Applications.h"

#include <QMutex>

namespace tovik::platform {

namespace {
QMutex backendLock;
std::shared_ptr<Applications>& backend() {
    static std::shared_ptr<Applications> instance = std::make_shared<NoApplications>();
    return instance;
}
} // namespace

QStringList Terminal::commandLine(const QString& scriptPath) const {
    return QStringList{program} + runArguments + QStringList{scriptPath};
}

Applications& Applications::shared() {
    QMutexLocker locker(&backendLock);
    return *backend();
}

void Applications::setShared(std::shared_ptr<Applications> replacement) {
    QMutexLocker locker(&backendLock);
    backend() = replacement ? std::move(replacement) : std::make_shared<NoApplications>();
}

} // namespace tovik::platform
