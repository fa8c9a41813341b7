/*
 * An in-memory Processes table for tests. add() fills a pid-keyed hash, setListingFails() makes
 * the socket query return none, and signalsSent() returns every request that passed isSignallable,
 * even those that found no live target. Each method that touches the table or the signal log takes
 * the one mutex first, so a test may drive it from several threads. A process that has ended stays
 * in the hash with alive false and is hidden from every query; a later add() with the same pid
 * replaces it.
 */
#pragma once

#include "platform/processes/Processes.h"

#include <QHash>
#include <QMutex>
#include <QPair>

#include <algorithm>

namespace tovik::platform {

// An in-memory process table for unit tests. Nothing here touches a real process: signals are
// recorded, and a process ends on SIGTERM (unless it ignores it) or on SIGKILL.
class FakeProcesses final : public Processes {
public:
    // Set by a test for each process. An empty workingDirectory or uptime makes that query return
    // none even while the process is alive.
    struct Process {
        qint32 parent = 0;
        QString command = {};
        QList<qint64> listeningPorts = {};
        std::optional<QString> workingDirectory = {};
        std::optional<double> uptime = {};
        bool ignoresTerminate = false;
        bool alive = true;
    };

    void add(qint32 pid, Process process) {
        QMutexLocker locker(&m_lock);
        m_processes.insert(pid, std::move(process));
    }
    void setListingFails(bool fails) {
        QMutexLocker locker(&m_lock);
        m_listingFails = fails;
    }
    QList<QPair<qint32, ProcessSignal>> signalsSent() const {
        QMutexLocker locker(&m_lock);
        return m_signals;
    }

    std::optional<QList<ListeningSocketOwner>> listeningSocketOwners() const override {
        QMutexLocker locker(&m_lock);
        if (m_listingFails)
            return std::nullopt;
        QList<ListeningSocketOwner> owners;
        for (auto it = m_processes.cbegin(); it != m_processes.cend(); ++it) {
            if (it->alive && !it->listeningPorts.isEmpty())
                owners.append({it.key(), it->command, it->listeningPorts});
        }
        // QHash order is arbitrary, so the owners are sorted by pid to keep the ascending order
        // the interface promises.
        std::sort(owners.begin(), owners.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
        return owners;
    }
    std::optional<QString> workingDirectory(qint32 pid) const override {
        QMutexLocker locker(&m_lock);
        const auto it = m_processes.constFind(pid);
        return it != m_processes.cend() && it->alive ? it->workingDirectory : std::nullopt;
    }
    std::optional<double> uptime(qint32 pid) const override {
        QMutexLocker locker(&m_lock);
        const auto it = m_processes.constFind(pid);
        return it != m_processes.cend() && it->alive ? it->uptime : std::nullopt;
    }
    std::optional<quint64> startMark(qint32 pid) const override {
        QMutexLocker locker(&m_lock);
        const auto it = m_processes.constFind(pid);
        // Every live process reports the same mark, 1, and an ended or unknown one reports none.
        return it != m_processes.cend() && it->alive ? std::optional<quint64>(1) : std::nullopt;
    }
    QList<qint32> children(qint32 pid) const override {
        QMutexLocker locker(&m_lock);
        QList<qint32> result;
        for (auto it = m_processes.cbegin(); it != m_processes.cend(); ++it) {
            if (it->alive && it->parent == pid)
                result.append(it.key());
        }
        std::sort(result.begin(), result.end());
        return result;
    }
    bool sendSignal(qint32 pid, ProcessSignal signal) override {
        if (!isSignallable(pid))
            return false;
        QMutexLocker locker(&m_lock);
        // The signal is recorded before the lookup, so a signal to an unknown or ended pid still
        // shows in signalsSent although the call returns false.
        m_signals.append({pid, signal});
        const auto it = m_processes.find(pid);
        if (it == m_processes.end() || !it->alive)
            return false;
        // Kill always ends the process, and Terminate ends it only when ignoresTerminate is false.
        // Either way, true means the signal reached a live process.
        if (signal == ProcessSignal::Kill || !it->ignoresTerminate)
            it->alive = false;
        return true;
    }
    bool isAlive(qint32 pid) const override {
        QMutexLocker locker(&m_lock);
        const auto it = m_processes.constFind(pid);
        return it != m_processes.cend() && it->alive;
    }
    // Returns at once, since the table changes only through calls.
    void pause(std::chrono::milliseconds) const override {}

private:
    mutable QMutex m_lock;
    QHash<qint32, Process> m_processes;
    QList<QPair<qint32, ProcessSignal>> m_signals;
    bool m_listingFails = false;
};

} // namespace tovik::platform
