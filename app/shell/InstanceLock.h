#pragma once

#include "platform/system/FileDescriptor.h"

#include <QString>

namespace tovik {

// One application per data folder, also where no session bus decides it: a lock on a file in
// the private runtime folder, named after the data folder, held for as long as the process
// lives. The kernel lets go of it when the process ends, however it ends.
class InstanceLock final {
public:
    enum class State {
        Held,          // this process is the application for the folder
        HeldElsewhere, // another process is
        Unavailable,   // the runtime folder or the file could not be used: nothing to go by
    };

    explicit InstanceLock(const QString& dataFolder);
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State state() const { return m_state; }
    // The lock file's name in the runtime folder.
    static QString fileName(const QString& dataFolder);

private:
    platform::FileDescriptor m_file;
    State m_state = State::Unavailable;
};

} // namespace tovik
