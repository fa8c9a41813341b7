#pragma once

#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace tovik::platform {

// One process that holds listening TCP sockets.
struct ListeningSocketOwner {
    qint32 pid = 0;
    QString command; // the kernel's name of the program (at most 15 bytes on Linux)
    QList<qint64>
        ports; // one entry per listening socket, in descriptor order; IPv4 and IPv6 may repeat a port

    bool operator==(const ListeningSocketOwner&) const = default;
};

enum class ProcessSignal { Terminate, Kill };

// The machine's processes: who listens on TCP ports, where a process runs, how long it has run,
// its children, and asking it to stop. One backend is chosen for the process; callers never test
// for null.
class Processes {
public:
    virtual ~Processes() = default;

    // Every process whose listening TCP sockets can be seen, ascending by pid. A socket whose
    // owner cannot be seen (another user's process, another namespace) is left out. None when
    // the socket tables themselves cannot be read.
    virtual std::optional<QList<ListeningSocketOwner>> listeningSocketOwners() const = 0;
    // The current folder of a process; none when it cannot be read.
    virtual std::optional<QString> workingDirectory(qint32 pid) const = 0;
    // Seconds since the process started; none when it cannot be read.
    virtual std::optional<double> uptime(qint32 pid) const = 0;
    // A value that stays the same for the life of a process and differs for a later process
    // that reuses its pid; none when there is no such process.
    virtual std::optional<quint64> startMark(qint32 pid) const = 0;
    // The direct children of a process, ascending by pid.
    virtual QList<qint32> children(qint32 pid) const = 0;
    // False when the signal was not sent: the pid is refused (see isSignallable), the process
    // is gone, or it is not ours to signal.
    virtual bool sendSignal(qint32 pid, ProcessSignal signal) = 0;
    // True while the process exists and has not ended: a zombie counts as gone, a process we
    // may not signal counts as alive.
    virtual bool isAlive(qint32 pid) const = 0;
    // Lets `length` pass while the processes change on their own: a process asked to stop takes
    // a moment to end. A table whose processes change only when told to (a fake) returns at
    // once, since nothing could change while it waits.
    virtual void pause(std::chrono::milliseconds length) const;

    // Only a single, real process other than init and ourselves may ever be signalled: 0 and
    // negative pids address whole process groups or every process we may signal.
    static bool isSignallable(qint32 pid);

    // The process-wide backend; hold the pointer only for the calls at hand.
    static std::shared_ptr<Processes> shared();
    // Installs the backend for the whole process (a fake in tests); null restores the default.
    static void setShared(std::shared_ptr<Processes> backend);
};

// A backend for a system without a process table we can read: nothing listens, nothing runs.
class NoProcesses final : public Processes {
public:
    std::optional<QList<ListeningSocketOwner>> listeningSocketOwners() const override { return std::nullopt; }
    std::optional<QString> workingDirectory(qint32) const override { return std::nullopt; }
    std::optional<double> uptime(qint32) const override { return std::nullopt; }
    std::optional<quint64> startMark(qint32) const override { return std::nullopt; }
    QList<qint32> children(qint32) const override { return {}; }
    bool sendSignal(qint32, ProcessSignal) override { return false; }
    bool isAlive(qint32) const override { return false; }
    void pause(std::chrono::milliseconds) const override {}
};

} // namespace tovik::platform
