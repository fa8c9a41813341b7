#pragma once

#include "platform/processes/Processes.h"

#include <QByteArray>

namespace tovik::platform {

// Reads the process table from /proc: listening TCP sockets matched by inode through each
// process's fd links, comm, the cwd link and the start time from stat. The listening sockets come
// from the kernel's socket diagnostics (which look at listening sockets only), or from the
// net/tcp and net/tcp6 tables of the root (which walk every connection of the machine) when the
// kernel refuses or the root is not the machine's own. The root can be moved so that tests can
// read a prepared tree; signals always go to the machine's real processes.
class LinuxProcesses final : public Processes {
public:
    enum class SocketSource { Kernel, ProcTables };

    explicit LinuxProcesses(QByteArray procRoot = QByteArrayLiteral("/proc"),
                            SocketSource sockets = SocketSource::Kernel);

    std::optional<QList<ListeningSocketOwner>> listeningSocketOwners() const override;
    std::optional<QString> workingDirectory(qint32 pid) const override;
    std::optional<double> uptime(qint32 pid) const override;
    std::optional<quint64> startMark(qint32 pid) const override;
    QList<qint32> children(qint32 pid) const override;
    bool sendSignal(qint32 pid, ProcessSignal signal) override;
    bool isAlive(qint32 pid) const override;

private:
    QByteArray pidPath(qint32 pid, const char* entry) const;

    QByteArray m_root;
    SocketSource m_sockets;
};

} // namespace tovik::platform
