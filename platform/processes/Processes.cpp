/*
 * Holds the process-wide Processes backend. The function-local static slot is given defaultBackend
 * as its maker, which picks the /proc reader when /proc/self/stat exists and the empty backend
 * otherwise. shared() and setShared() read and replace what the slot holds.
 */
#include "platform/processes/Processes.h"

#include "platform/modules/BackendSlot.h"
#include "platform/processes/ProcessesLinux.h"

#include <QFileInfo>

#include <thread>

#include <unistd.h>

namespace tovik::platform {

namespace {

std::shared_ptr<Processes> defaultBackend() {
    if (QFileInfo::exists(QStringLiteral("/proc/self/stat")))
        return std::make_shared<LinuxProcesses>();
    return std::make_shared<NoProcesses>();
}

BackendSlot<Processes>& slot() {
    static BackendSlot<Processes> instance(defaultBackend);
    return instance;
}

} // namespace

bool Processes::isSignallable(qint32 pid) {
    // This refuses 0 and negative pids (group and broadcast kills), pid 1 and our own pid. For
    // example, 1 gives false and 1234 gives true unless 1234 is us.
    return pid > 1 && pid != static_cast<qint32>(::getpid());
}

void Processes::pause(std::chrono::milliseconds length) const {
    std::this_thread::sleep_for(length);
}

std::shared_ptr<Processes> Processes::shared() {
    return slot().get();
}

void Processes::setShared(std::shared_ptr<Processes> backend) {
    slot().set(std::move(backend));
}

} // namespace tovik::platform
