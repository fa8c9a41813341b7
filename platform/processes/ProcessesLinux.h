#pragma once

#include "platform/processes/Processes.h"

#include <QByteArray>

namespace tovik::platform {

// Reads the process table and the TCP socket tables from /proc: net/tcp and net/tcp6 rows in
// the LISTEN state, their socket inodes matched through each process's fd links, comm, the cwd
// link and the start time from stat. The root can be moved so that tests can read a prepared
// tree; signals always go to the machine's real processes.
class LinuxProcesses final : public Processes {
public:
    explicit LinuxProcesses(QByteArray procRoot = QByteArrayLiteral("/proc"));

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
};

} // namespace tovik::platform
