#pragma once

namespace tovik {

// Starts the application (tray item, launcher panel and Settings window) and runs its event loop.
int runApplication(int argc, char** argv);

} // namespace tovik
