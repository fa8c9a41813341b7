#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace tovik::platform {

// Starts a program that outlives this process: in a session of its own (a terminal or a tool
// that ends takes nothing with it), reparented away from us (no zombie is left for us to reap),
// reading nothing and writing nowhere (it never holds a pipe of ours open), with no descriptor of
// ours. When `desktopFile` is given, the program's environment carries GIO_LAUNCHED_DESKTOP_FILE
// and GIO_LAUNCHED_DESKTOP_FILE_PID (its own pid) as GIO's launch sets them, so that it is found
// again as an instance of that entry whatever it executes later.
//
// Returns the pid of the started program once it has executed; throws OpenError with the
// system's reason when it could not be (no such program, a working folder that does not exist).
qint64 startDetached(const QStringList& arguments, const QProcessEnvironment& environment,
                     const QString& workingDirectory, const QString& desktopFile);

} // namespace tovik::platform
