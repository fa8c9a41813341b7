#pragma once

#include "core/common/FileUrl.h"
#include "core/model/Workspace.h"

#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace tovik::platform {
class Processes;
}

namespace tovik {

// One process that listens on at least one TCP port: a snapshot taken by a scan.
struct ListeningProcess {
    qint32 pid = 0;
    QString command;                         // the program's name as the system reports it; may be empty
    QList<qint64> ports;                     // each once, ascending; never empty in a scan result
    std::optional<FileUrl> workingDirectory; // a folder URL; none when it could not be read
    std::optional<double> uptime;            // seconds since the process started; none when unknown

    qint32 id() const { return pid; }

    // A process that works in a folder of its own: not the root folder, not the home folder
    // (where most desktop programs run) and not inside an application bundle.
    bool isDevServer() const;
    // True when the workspace waits for one of the process's ports, or the process works in
    // one of the workspace's step folders or below it. Shared folders never claim a process:
    // the root, the home folder and its ancestors, and the shared roots (/tmp, /var/tmp, /srv,
    // /opt, /mnt, /media, /run, /run/media, /usr, /var).
    bool belongs(const Workspace& workspace) const;

    bool operator==(const ListeningProcess&) const = default;
};

size_t qHash(const ListeningProcess& process, size_t seed = 0);

// A folder that many unrelated programs work under, given as a standardised path: the root, the
// home folder and its ancestors, and the shared roots above. A step that names one (a workspace
// that opens /tmp) must not take every server there for its own, nor stop them all on Close.
bool isSharedFolder(const QString& path, const QString& home);
// The same with this user's home folder.
bool isSharedFolder(const QString& path);

// The ports of the workspace's waitFor steps on a listening port, enabled or not, in step order
// (a port named twice is listed twice).
QList<qint64> waitPorts(const Workspace& workspace);

// The processes among `processes` (in their order) that hold one of the workspace's waited-for
// ports and are not its own. A process on such a port is the workspace's own only when it works
// in one of the folders its other steps name, or below one; one that works elsewhere, or whose
// folder is unknown, is probably another project's server holding the port.
QList<ListeningProcess> portConflicts(const Workspace& workspace, const QList<ListeningProcess>& processes);

// The folders the workspace's steps name, enabled or not, in step order, each once (compared by
// standardised path). A URL marked as a folder is used as it is; any other stands for itself
// when a folder exists there, else for its parent folder.
QList<FileUrl> stepFolders(const Workspace& workspace);

// Lists the processes that listen on TCP ports and stops a process with all its descendants.
// Holds no state between calls; every call blocks its thread, so keep it off the GUI thread.
class PortScanner final {
public:
    // How a stop ended. Callers may ignore it: a stop never fails loudly.
    enum class StopResult {
        Stopped,      // every process of the tree was gone before the time limit
        Killed,       // some were still there at the limit and were killed
        StillRunning, // something survived even the kill (not ours to signal, or stuck in the kernel)
        Refused,      // the pid is 0, 1, negative or this process: nothing was signalled
    };

    static constexpr std::chrono::milliseconds stopPollInterval{200};

    // Reads the process table through the platform's shared backend.
    PortScanner() = default;
    explicit PortScanner(std::shared_ptr<platform::Processes> processes);

    // Every process that listens on a TCP port and can be seen, ascending by its lowest port
    // (ties in pid order). Throws CommandError when the socket tables cannot be read.
    QList<ListeningProcess> listeningProcesses() const;

    // Sends SIGTERM to the process's descendants (each after its own descendants) and then to
    // the process, waits until all are gone, polling every stopPollInterval, and at the time
    // limit sends SIGKILL to those still alive.
    StopResult terminate(qint32 pid, double timeoutSeconds) const;

    // The process's descendants, every one after all of its own descendants.
    QList<qint32> descendants(qint32 pid) const;

private:
    // The backend given at construction, else the shared one as it is now.
    std::shared_ptr<platform::Processes> backend() const;

    std::shared_ptr<platform::Processes> m_processes;
};

} // namespace tovik
