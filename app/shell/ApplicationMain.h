#pragma once

namespace tovik {

// The file name of the application module, beside the executable in a build tree and among the
// facility modules in an installed one.
inline constexpr const char* applicationModuleName = "libdozadazazevav-app.so";
// The module's one entry: int entry(int argc, char** argv), run in place of main.
inline constexpr const char* applicationEntryName = "tovik_application_main";

// Starts the application (tray item, launcher panel and Settings window) and runs its event loop.
// The application lives in a module loaded only here, so that the command-line tool, the same
// executable, never maps a GUI library.
int runApplication(int argc, char** argv);

} // namespace tovik
