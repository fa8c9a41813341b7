#pragma once

#include <QString>

namespace tovik::platform {

// This process's program file, every link resolved (the kernel's /proc/self/exe); empty when it
// cannot be read or the file has been deleted.
QString ownExecutable();

} // namespace tovik::platform
