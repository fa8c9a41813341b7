#pragma once

// Whether the program must be moved into an Applications folder before it starts. A Linux
// installation never moves itself: its place is the package's or the build's, and the desktop
// entry names it wherever it lies.
namespace tovik::ApplicationsFolder {

// Always false here: nothing is moved and start-up goes on.
bool moveToApplicationsIfNeeded();

} // namespace tovik::ApplicationsFolder
