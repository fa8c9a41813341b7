#pragma once

#include "core/common/FileUrl.h"

#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace tovik {

class ShellEnvironment;

// The outcome of a command that ran to its end (whatever its exit code).
struct CommandResult {
    qint32 exitCode = 0;           // the exit status, or the signal number when a signal ended the shell
    QString standardOutput;        // decoded as UTF-8 (invalid bytes become U+FFFD), not trimmed; only
                                   // its end when the command printed more than the run keeps
    QString standardError;         // same
    qint64 droppedOutputLines = 0; // lines printed before the kept end of each output
    qint64 droppedErrorLines = 0;

    // The trimmed standard error when it is not empty, else the trimmed standard output.
    QString message() const;
    // message() cut for a one-line report: its last maximumLines lines, then "(N more lines)"
    // on a line of its own when lines were left out (N counts those the run did not keep too).
    QString messageTail(qsizetype maximumLines) const;
    // The last non-empty line (trimmed of spaces and tabs) of the standard output, else of the
    // standard error; none when both have none. Every Unicode line break splits lines.
    std::optional<QString> lastLine() const;
    bool succeeded() const { return exitCode == 0; }

    bool operator==(const CommandResult&) const = default;
};

size_t qHash(const CommandResult& result, size_t seed = 0);

// Why a command produced no result. errorDescription() is the sentence shown to the person.
class CommandError final : public std::exception {
public:
    enum class Kind { LaunchFailed, TimedOut };

    static CommandError launchFailed(const QString& reason);
    static CommandError timedOut(double afterSeconds);

    Kind kind() const { return m_kind; }
    // LaunchFailed: the system's reason the shell could not be started.
    const QString& launchFailure() const { return m_reason; }
    // TimedOut: the time limit that was passed to the run.
    double timeLimit() const { return m_after; }

    // "Could not start the command: <reason>" or "Command timed out after <n>s".
    QString errorDescription() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    CommandError(Kind kind, QString reason, double after);

    Kind m_kind;
    QString m_reason;
    double m_after = 0;
    QByteArray m_what;
};

// Where a command runs: nowhere in particular (this process's current folder), a folder URL, or
// a local path. Converts implicitly so that callers write run(cmd, std::nullopt, 5),
// run(cmd, folderUrl, 5) or run(cmd, QStringLiteral("/srv/site"), 5).
class WorkingFolder final {
public:
    WorkingFolder() = default;
    WorkingFolder(std::nullopt_t) {}
    WorkingFolder(const FileUrl& url) : m_path(url.isEmpty() ? QString() : url.localPath()) {}
    WorkingFolder(const std::optional<FileUrl>& url) : WorkingFolder(url ? *url : FileUrl()) {}
    WorkingFolder(const QString& path) : m_path(path) {}

    bool isSet() const { return !m_path.isEmpty(); }
    // The local path; empty when not set.
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// The one way the engine runs a shell command: the person's login shell started as a login
// shell ("-lc"), the login PATH, an optional working folder, nothing on standard input, both
// outputs drained, and a time limit that ends the command for sure.
//
// A plain value: copies share their ShellEnvironment; run() may be called from any thread, and
// several runs may proceed at once. run() blocks: never call it on the GUI thread.
class CommandRunner final {
public:
    // What a run keeps of each output by default: the end a person may read, whatever the
    // command prints.
    static constexpr qsizetype keptOutputBytes = 256 * 1024;

    // Uses ShellEnvironment::shared() as it is at the time of each run.
    CommandRunner() = default;
    explicit CommandRunner(std::shared_ptr<ShellEnvironment> environment);

    // Runs the command text in the login shell. Returns its result whatever the exit code;
    // throws CommandError when the shell cannot be started (a missing shell, a working folder
    // that does not exist or is no folder) or when the command's output has not ended within
    // timeoutSeconds. At the limit the command's whole process group gets SIGTERM, and SIGKILL
    // 2 s later if anything of it is still there.
    // Of each output only about the last keptBytes are kept, from a line start on.
    CommandResult run(const QString& command, const WorkingFolder& workingFolder, double timeoutSeconds,
                      qsizetype keptBytes = keptOutputBytes) const;

    // The environment in use: the one given, or the shared one now.
    std::shared_ptr<ShellEnvironment> environment() const;

private:
    std::shared_ptr<ShellEnvironment> m_environment;
};

} // namespace tovik
