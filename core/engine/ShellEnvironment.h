#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

namespace tovik {

// The person's login shell and the PATH their login profile builds, so that every command the
// engine runs and every application an openApp step starts searches the same folders as their
// terminal does, even when this process was not started from one.
//
// The PATH is asked of the login shell once and cached; every member may be used from any thread.
class ShellEnvironment final {
public:
    // Where the login shell comes from. Tests install a fake login shell through recordedShell;
    // production leaves it unset and the password database decides.
    struct Options {
        // Used in place of the password database's shell field (the same checks apply to it).
        std::optional<QString> recordedShell;
        // How long the PATH query may take before the default PATH is used instead.
        std::chrono::milliseconds pathQueryTimeLimit{10'000};
    };

    ShellEnvironment();
    explicit ShellEnvironment(Options options);
    ShellEnvironment(const ShellEnvironment&) = delete;
    ShellEnvironment& operator=(const ShellEnvironment&) = delete;

    // The process-wide instance, created on first use. Holders keep it alive even if it is
    // replaced meanwhile.
    static std::shared_ptr<ShellEnvironment> shared();
    // Replaces the process-wide instance (a fake login shell in tests); nullptr restores a fresh
    // default instance.
    static void setShared(std::shared_ptr<ShellEnvironment> environment);

    // The login shell's PATH: computed on first read, then cached; never empty. Waits for a
    // query that startPathQuery() began.
    QString path() const;
    // The cached PATH; none while it has not been computed yet.
    std::optional<QString> knownPath() const;
    // Begins computing the PATH on a thread of its own unless it is known or being computed, so
    // that a caller who can do without it for now (a login shell builds it anyway) need not wait.
    void startPathQuery() const;

    // The answer to the PATH query, given by the login shell of a command that prints its PATH
    // before it runs the command: that shell reads the same profile the query's would, so no
    // shell of its own is needed. Readers of path() wait for it meanwhile. Destroyed unanswered,
    // or answered with output that holds no PATH, it starts the query on its own.
    class SharedQuery final {
    public:
        ~SharedQuery();
        SharedQuery(const SharedQuery&) = delete;
        SharedQuery& operator=(const SharedQuery&) = delete;

        // What the shell printed through the channel the command prefix writes to.
        void answer(const QByteArray& shellOutput);

    private:
        friend class ShellEnvironment;
        SharedQuery(const ShellEnvironment& owner, quint64 generation, quint64 query);

        const ShellEnvironment& m_owner;
        const quint64 m_generation;
        const quint64 m_query;
        std::promise<std::optional<QString>> m_promise;
        bool m_answered = false;
    };
    // Hands the query to a command about to start in the login shell, when the PATH is neither
    // known nor being asked and the login shell is one that reads the prefix (a POSIX shell);
    // none otherwise. The holder must outlive the command, and not the environment.
    std::unique_ptr<SharedQuery> shareQuery() const;
    // Shell text that prints the PATH for a SharedQuery to descriptor 3 and closes it, and is
    // followed by the command on the same line (so that line numbers in messages stay as they are).
    static QByteArray sharedQueryPrefix();
    // This process's environment with PATH replaced by path(): what children are given.
    QProcessEnvironment environment() const;
    // Forgets the cached PATH; the next read asks the login shell again.
    void invalidate();

    // Absolute path of the login shell, looked up on every use (not cached).
    QString loginShell() const;
    // Asks the login shell for its PATH; none on any failure or after the time limit.
    std::optional<QString> readLoginPath() const;

    // The shell of the real user id in the password database, after the fallback rule.
    static QString userLoginShell();
    // The rule applied to a recorded shell: an absolute path to an executable file is used as it
    // stands; anything else (none, empty, missing, not executable) gives defaultLoginShell().
    static QString loginShellFrom(const std::optional<QString>& recordedShell);

    static QString defaultPath();       // "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
    static QString defaultLoginShell(); // "/bin/sh"

private:
    QString storePath(const QString& value, quint64 generation) const;
    // Ends a query that gave no answer, so that the next reader asks again.
    void forgetQuery(quint64 query) const;
    static std::optional<QString> pathFromOutput(const QByteArray& output);

    const Options m_options;
    mutable std::mutex m_lock; // guards the members below; never held while the shell runs
    mutable std::optional<QString> m_cachedPath;
    mutable quint64 m_generation = 0; // moves on at each invalidate()
    mutable quint64 m_query = 0;      // names the query under way, so that only it is forgotten
    // The query under way: an empty answer means none came, and the reader asks again. Last,
    // so that a query startPathQuery() began is waited for before the rest goes.
    mutable std::shared_future<std::optional<QString>> m_pendingPath;
};

} // namespace tovik
