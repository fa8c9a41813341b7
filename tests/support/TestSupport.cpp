/*
 * Resolves helper programs, the application and source files from directories compiled in as
 * macros, and runs git with a fixed identity. It sets and restores environment variables for a
 * scope, and reads /proc to tell whether a process still runs and which signals it handles. A
 * static initializer chooses the backend module folder when the file loads.
 */
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace tovik::test {

namespace {

// ctest points the facades at the build's backend modules; a benchmark or test run by hand finds
// them the same way.
const bool buildModulesChosen = [] {
    // A value already set in the environment wins, so a run can point at other modules.
    if (!qEnvironmentVariableIsSet("TOVIK_MODULE_DIR"))
        qputenv("TOVIK_MODULE_DIR", TOVIK_APP_BIN_DIR);
    return true;
}();

} // namespace

QString helperPath(const QString& name) {
    return QDir(QStringLiteral(TOVIK_TEST_BIN_DIR)).filePath(name);
}

QString appBinDir() {
    return QStringLiteral(TOVIK_APP_BIN_DIR);
}

QString appExecutable() {
    return QDir(appBinDir()).filePath(QStringLiteral("dozadazazevav"));
}

QString sourcePath(const QString& relative) {
    return QDir(QStringLiteral(TOVIK_SOURCE_DIR)).filePath(relative);
}

bool git(const QString& folder, const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("git"),
                  QStringList{QStringLiteral("-c"), QStringLiteral("user.name=Test"), QStringLiteral("-c"),
                              QStringLiteral("user.email=test@example.com"), QStringLiteral("-c"),
                              QStringLiteral("init.defaultBranch=main")} +
                      arguments);
    // A git that hangs past 30 seconds, crashes, or exits with a nonzero code counts as failure.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

ScopedEnv::ScopedEnv(const char* name, const std::optional<QByteArray>& value) : m_name(name) {
    // Remembers only a variable that was set, so one that was unset before is unset again on
    // destruction.
    if (qEnvironmentVariableIsSet(name))
        m_previous = qgetenv(name);
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (m_previous)
        qputenv(m_name.constData(), *m_previous);
    else
        qunsetenv(m_name.constData());
}

bool isRunning(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (comm) state ...": the name may hold spaces and parentheses.
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    // For "1234 (a b) S 1", the last ')' is the one after "b", and two bytes on is the state 'S'.
    // States 'Z' and 'X' count as gone.
    return close > 0 && close + 2 < text.size() && text.at(close + 2) != 'Z' && text.at(close + 2) != 'X';
}

bool catchesSignal(qint64 pid, int signal) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

} // namespace tovik::test
