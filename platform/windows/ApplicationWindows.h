#pragma once

#include "platform/applications/Applications.h"
#include "platform/windows/Windows.h"

#include <memory>

namespace tovik::platform {

// The window layer as the application layer uses it to bring an instance to the front and to
// quit it as a person would. Every call goes to Windows::shared() as it is at that moment, so a
// backend installed later (a fake in a test) is the one used.
std::shared_ptr<InstanceWindows> createInstanceWindows();

// The owner of windows that name no process (Wayland's): the oldest running instance of the
// desktop entry that claims their application id (Applications::entryIdForWindowClass), through
// Applications::shared() of the code that calls this.
WindowOwner windowOwnerByDesktopEntry();

} // namespace tovik::platform
