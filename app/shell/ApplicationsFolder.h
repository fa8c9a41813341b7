#pragma once

#include <QString>

// Whether the program must be moved into an Applications folder before it starts. A Linux
// installation never moves itself: its place is the package's or the build's, and the desktop
// entry names it wherever it lies.
namespace tovik::ApplicationsFolder {

// Always false here: nothing is moved and start-up goes on.
bool moveToApplicationsIfNeeded();

// True when the path, symbolic links resolved, lies in "/Applications/" or in the home folder's
// "Applications/" (a plain text prefix). A path that does not exist is taken as written.
bool isInApplicationsFolder(const QString& path, const QString& homeFolder);

} // namespace tovik::ApplicationsFolder
