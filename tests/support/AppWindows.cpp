/*
 * Runs a program to its end for its combined output, and builds the environment of an application
 * whose home, data and settings folders all lie inside one private folder.
 */
#include "support/AppWindows.h"

#include <QDir>
#include <QProcess>

namespace tovik::test {

ProgramResult runProgram(const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& environment, int timeoutMs) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // On a timeout the program is killed and waited for without limit; what it printed until then
    // is still returned, with -1 as the exit code.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {-1, QString::fromLocal8Bit(process.readAll())};
    }
    // A crash also gives -1, since its exit code means nothing.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

QProcessEnvironment privateHomeEnvironment(const QString& home) {
    const QDir folder(home);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removing QT_QPA_PLATFORM leaves the choice of platform to the application itself.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("TOVIK_DATA_DIR"), folder.filePath(QStringLiteral("data")));
    return environment;
}

} // namespace tovik::test
