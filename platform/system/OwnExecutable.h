#pragma once

#include <QString>

namespace tovik::platform {

// This process's program file, every link resolved (the kernel's /proc/self/exe); empty when it
// cannot be read or the file has been deleted.
QString ownExecutable();

// The path of the program file a process of this user runs, as the kernel names it
// (/proc/<pid>/exe), with the kernel's " (deleted)" mark left off: a program whose file was
// replaced by an update still runs the program of that path. Empty when the process is gone or
// belongs to someone else.
QString executableOf(qint64 pid);

} // namespace tovik::platform
