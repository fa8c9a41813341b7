// Stands in for a terminal in the launcher tests: records what it was asked to run the way the
// application recorder does (<record-dir>/<pid>.json with "arguments", "cwd", "path", "pid"),
// then runs the script given after -e with /bin/sh, as a terminal window would, except that the
// login shell the script ends in is /bin/true, so that nothing waits for typing.
//
//   launcher_terminal [--record-dir=DIR] [OPTIONS...] -e SCRIPT [ARGUMENTS...]
//
// Options before -e are only recorded; without -e nothing is run.
//
// Without --record-dir the folder comes from $APPS_RECORD_DIR.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <vector>

#include <unistd.h>

int main(int argc, char** argv) {
    QString recordDir = qEnvironmentVariable("APPS_RECORD_DIR");
    QJsonArray arguments;
    std::vector<char*> run;
    bool program = false;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (!program && argument.startsWith(QLatin1String("--record-dir="))) {
            recordDir = argument.mid(13);
            continue;
        }
        arguments.append(argument);
        if (program)
            run.push_back(argv[i]);
        else if (argument == QLatin1String("-e"))
            program = true;
    }
    if (!recordDir.isEmpty()) {
        QJsonObject record;
        record[QStringLiteral("arguments")] = arguments;
        record[QStringLiteral("cwd")] = QDir::currentPath();
        record[QStringLiteral("path")] = qEnvironmentVariable("PATH");
        record[QStringLiteral("pid")] = static_cast<qint64>(::getpid());
        const QString target =
            QDir(recordDir).filePath(QString::number(::getpid()) + QStringLiteral(".json"));
        QFile file(target + QStringLiteral(".part"));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QJsonDocument(record).toJson());
            file.close();
            QFile::rename(target + QStringLiteral(".part"), target);
        }
    }
    if (run.empty())
        return 0;
    ::setenv("SHELL", "/bin/true", 1);
    std::vector<char*> shell{const_cast<char*>("/bin/sh")};
    shell.insert(shell.end(), run.begin(), run.end());
    shell.push_back(nullptr);
    ::execv("/bin/sh", shell.data());
    return 127;
}
