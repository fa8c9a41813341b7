#pragma once

#include "platform/applications/Applications.h"

#include <memory>

namespace tovik::platform {

// The window layer as the application layer uses it to bring an instance to the front and to
// quit it as a person would. Every call goes to Windows::shared() as it is at that moment, so a
// backend installed later (a fake in a test) is the one used.
std::shared_ptr<InstanceWindows> createInstanceWindows();

} // namespace tovik::platform
