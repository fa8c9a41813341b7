#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <optional>

namespace tovik::platform {

// One process of this user as /proc shows it.
struct ProcessRecord {
    qint64 pid = 0;
    qint64 parentPid = 0;
    quint64 startTicks = 0;
    QString executable;     // /proc/PID/exe, links resolved; empty when unreadable
    QString cgroup;         // the last component of its cgroup v2 path ("app-…-org.x.App-123.scope")
    QString launchedEntry;  // GIO_LAUNCHED_DESKTOP_FILE of its environment
    qint64 launchedPid = 0; // GIO_LAUNCHED_DESKTOP_FILE_PID: the pid the launch started
};

// The processes of the real user id, read from /proc. What a process's environment says is
// read once per process (it cannot change after the process started, short of an exec), so a
// repeated listing costs a few small reads per process. A listing is reused for a moment, so
// that one refresh asking about many applications reads /proc once. Thread-safe.
class ProcessTable final {
public:
    static constexpr qint64 reuseMilliseconds = 250;

    QList<ProcessRecord> list();
    // The next list() reads /proc again (after this process started or signalled one).
    void invalidate();

    // The process's start time; none when no process has that pid or it has ended.
    static std::optional<quint64> startTicks(qint64 pid);
    // The pids of this user's processes whose parent is `pid`, from the same listing.
    static QList<qint64> children(const QList<ProcessRecord>& records, qint64 pid);

private:
    struct EnvironmentKey {
        qint64 pid;
        quint64 startTicks;
        QString executable;
        bool operator==(const EnvironmentKey&) const = default;
    };
    friend size_t qHash(const EnvironmentKey& key, size_t seed) {
        return qHashMulti(seed, key.pid, key.startTicks, key.executable);
    }

    QList<ProcessRecord> readAll();

    QMutex m_lock;
    QList<ProcessRecord> m_last;
    QElapsedTimer m_lastAge;
    struct Launch {
        QString entry;
        qint64 pid = 0;
    };
    QHash<EnvironmentKey, Launch> m_launches;
};

} // namespace tovik::platform
