#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Small pieces that many tests share.
namespace tovik::test {

// A test helper program built from tests/helpers/<name>.cpp.
QString helperPath(const QString& name);
// The built application executable and its tool links.
QString appExecutable();
QString appBinDir();
// A file of the source tree.
QString sourcePath(const QString& relative);

// Runs git in the folder with a fixed identity and "main" as the first branch, so commits work in
// a home without a configuration. True when git exited with 0.
bool git(const QString& folder, const QStringList& arguments);

// Whether the process runs: not gone, and not a zombie waiting to be reaped (a killed process
// whose parent is gone stays one where nothing reaps orphans, as in some containers).
bool isRunning(qint64 pid);
// Whether the process has a handler of its own for the signal, from the caught-signal mask that
// /proc reports; false for a process that is gone.
bool catchesSignal(qint64 pid, int signal);

// Sets (or unsets, with nullopt) an environment variable for the life of the object.
class ScopedEnv final {
public:
    ScopedEnv(const char* name, const std::optional<QByteArray>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    QByteArray m_name;
    std::optional<QByteArray> m_previous;
};

} // namespace tovik::test
