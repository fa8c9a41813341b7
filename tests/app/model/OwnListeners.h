#pragma once

#include "platform/processes/ProcessesLinux.h"

#include <QCoreApplication>

namespace tovik::test {

// The machine's real process table in which only the test's own processes (its children and
// theirs) listen: servers that other programs, or tests running beside this one, keep open are
// neither scanned nor probed, so a refresh takes as long as the test's own listeners make it.
class OwnListeners final : public platform::Processes {
public:
    std::optional<QList<platform::ListeningSocketOwner>> listeningSocketOwners() const override {
        std::optional<QList<platform::ListeningSocketOwner>> owners = m_real.listeningSocketOwners();
        if (!owners)
            return owners;
        QList<qint32> ours{qint32(QCoreApplication::applicationPid())};
        for (qsizetype i = 0; i < ours.size(); ++i)
            ours.append(m_real.children(ours.at(i)));
        owners->removeIf(
            [&ours](const platform::ListeningSocketOwner& owner) { return !ours.contains(owner.pid); });
        return owners;
    }
    std::optional<QString> workingDirectory(qint32 pid) const override {
        return m_real.workingDirectory(pid);
    }
    std::optional<double> uptime(qint32 pid) const override { return m_real.uptime(pid); }
    std::optional<quint64> startMark(qint32 pid) const override { return m_real.startMark(pid); }
    QList<qint32> children(qint32 pid) const override { return m_real.children(pid); }
    bool sendSignal(qint32 pid, platform::ProcessSignal signal) override {
        return m_real.sendSignal(pid, signal);
    }
    bool isAlive(qint32 pid) const override { return m_real.isAlive(pid); }

private:
    platform::LinuxProcesses m_real;
};

} // namespace tovik::test
