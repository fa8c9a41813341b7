/*
 * Builds and starts a detached spawn from an argument list, an environment and an optional desktop
 * file. It resolves the program through the environment's PATH, or a default search path when PATH
 * is absent, and encodes the arguments and environment as local 8-bit bytes. It replaces any
 * inherited GIO launch variables with ones for this desktop file, then hands everything to
 * process::startDetached. Every failure, before or during the spawn, comes out as an OpenError.
 */
#include "platform/applications/DetachedProcess.h"

#include "platform/applications/Applications.h"
#include "platform/applications/DesktopEntryIndex.h"
#include "platform/system/Process.h"
#include "platform/system/SearchPath.h"

#include <QFile>

namespace tovik::platform {

namespace {

const QByteArray launchedFileVariable = "GIO_LAUNCHED_DESKTOP_FILE";
const QByteArray launchedPidVariable = "GIO_LAUNCHED_DESKTOP_FILE_PID";

} // namespace

qint64 startDetached(const QStringList& arguments, const QProcessEnvironment& environment,
                     const QString& workingDirectory, const QString& desktopFile) {
    if (arguments.isEmpty() || arguments.first().isEmpty())
        throw OpenError(QStringLiteral("The application names no program to start."));
    // A PATH that is set but empty still counts as set; the default search path applies only when
    // the variable is absent.
    const QString searchPath = environment.contains(QStringLiteral("PATH"))
                                   ? environment.value(QStringLiteral("PATH"))
                                   : QLatin1String(defaultSearchPath);
    const QString program = findExecutable(arguments.first(), searchPath);
    if (program.isEmpty())
        throw OpenError(QStringLiteral("Could not start \"%1\": no such program").arg(arguments.first()));

    process::DetachedSpawn spawn;
    spawn.program = QFile::encodeName(program);
    for (const QString& argument : arguments)
        spawn.arguments.append(argument.toLocal8Bit());
    const QStringList variables = environment.toStringList();
    // Inherited launch variables are always dropped, so a program started without a desktop file
    // cannot pass for an instance of the entry that launched this process.
    for (const QString& variable : variables) {
        const QByteArray entry = variable.toLocal8Bit();
        if (entry.startsWith(launchedFileVariable + '=') || entry.startsWith(launchedPidVariable + '='))
            continue;
        spawn.environment.append(entry);
    }
    if (!desktopFile.isEmpty()) {
        spawn.environment.append(launchedFileVariable + '=' + QFile::encodeName(desktopFile));
        // The spawn fills this variable with the child's own pid, which exists only once the child
        // does.
        spawn.ownPidVariable = launchedPidVariable;
    }
    spawn.workingFolder = QFile::encodeName(workingDirectory);

    try {
        return process::startDetached(spawn);
    } catch (const process::DetachedFailure& failure) {
        // Only a failure to enter the working folder names that folder in the message.
        if (failure.stage == process::DetachedFailure::Stage::WorkingFolder)
            throw OpenError(QStringLiteral("Could not start \"%1\" in \"%2\": %3")
                                .arg(program, workingDirectory, qt_error_string(failure.error)));
        throw OpenError(
            QStringLiteral("Could not start \"%1\": %2").arg(program, qt_error_string(failure.error)));
    }
}

} // namespace tovik::platform
