// Stands in for an application in the application-layer tests: writes what it was started
// with (arguments, working folder, PATH, the launch variables, its pid, session and standard
// output) to <record-dir>/<pid>.json, then ends, or with --linger stays until a signal ends it.
// With --fork it first starts a copy of itself (same program, as helper processes of real
// applications are), which records and lingers too.
//
//   apps_recorder [--record-dir=DIR] [--linger] [--fork] [arguments...]
//
// The options are taken out; everything else is recorded in order. Without --record-dir the
// folder comes from $APPS_RECORD_DIR.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

int main(int argc, char** argv) {
    QString recordDir;
    bool linger = false;
    bool forkCopy = false;
    QJsonArray arguments;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(QLatin1String("--record-dir=")))
            recordDir = argument.mid(13);
        else if (argument == QLatin1String("--linger"))
            linger = true;
        else if (argument == QLatin1String("--fork"))
            forkCopy = true;
        else
            arguments.append(argument);
    }
    if (recordDir.isEmpty())
        recordDir = qEnvironmentVariable("APPS_RECORD_DIR");
    if (forkCopy)
        ::fork();
    if (!recordDir.isEmpty()) {
        QJsonObject record;
        record[QStringLiteral("arguments")] = arguments;
        record[QStringLiteral("cwd")] = QDir::currentPath();
        record[QStringLiteral("path")] = qEnvironmentVariable("PATH");
        record[QStringLiteral("launchedFile")] = qEnvironmentVariable("GIO_LAUNCHED_DESKTOP_FILE");
        record[QStringLiteral("launchedPid")] = qEnvironmentVariable("GIO_LAUNCHED_DESKTOP_FILE_PID");
        record[QStringLiteral("pid")] = static_cast<qint64>(::getpid());
        record[QStringLiteral("stdout")] = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/1"));
        record[QStringLiteral("session")] = static_cast<qint64>(::getsid(0));
        const QString target =
            QDir(recordDir).filePath(QString::number(::getpid()) + QStringLiteral(".json"));
        QFile file(target + QStringLiteral(".part"));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QJsonDocument(record).toJson());
            file.close();
            // The test may read at any moment: it sees the whole record or none.
            QFile::rename(target + QStringLiteral(".part"), target);
        }
    }
    while (linger)
        ::pause();
    return 0;
}
