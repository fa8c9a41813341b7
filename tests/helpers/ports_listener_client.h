#pragma once

// Starts tests/helpers/ports_listener as a real child process and reads what it listens on.

#include "platform/processes/ProcessesLinux.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <csignal>
#include <optional>

namespace tovik::test {

class PortsListener final {
public:
    PortsListener() = default;
    PortsListener(const PortsListener&) = delete;
    PortsListener& operator=(const PortsListener&) = delete;
    ~PortsListener() { stop(); }

    // Starts the helper with the options (see ports_listener.cpp) in the folder, and waits
    // until it listens. False when it did not come up. It ends by itself after a minute unless
    // the options give it another --life.
    bool start(QStringList options, const QString& workingDirectory = {}) {
        if (!options.contains(QStringLiteral("--life")))
            options << QStringLiteral("--life") << QStringLiteral("60");
        if (!workingDirectory.isEmpty())
            m_process.setWorkingDirectory(workingDirectory);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(helperPath(QStringLiteral("ports_listener")), options);
        if (!m_process.waitForStarted(5000))
            return false;
        QElapsedTimer timer;
        timer.start();
        while (!m_process.canReadLine()) {
            if (timer.elapsed() > 5000 || !m_process.waitForReadyRead(5000))
                return false;
        }
        const QStringList words =
            QString::fromUtf8(m_process.readLine()).simplified().split(QLatin1Char(' '));
        if (words.size() < 2 || words.first() != QLatin1String("ready"))
            return false;
        pid = words.at(1).toInt();
        for (qsizetype i = 2; i < words.size(); ++i) {
            if (words.at(i) == QLatin1String("child") && i + 2 < words.size()) {
                childPid = words.at(i + 1).toInt();
                childPort = words.at(i + 2).toLongLong();
                m_childMark = platform::LinuxProcesses().startMark(*childPid);
                break;
            }
            ports.append(words.at(i).toLongLong());
        }
        return pid > 0;
    }

    void stop() {
        // The forked child is ours too, but only while it is the same process: its pid may
        // have been handed to another process since it ended.
        if (childPid && m_childMark && platform::LinuxProcesses().startMark(*childPid) == m_childMark)
            ::kill(*childPid, SIGKILL);
        childPid.reset();
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    QProcess& process() { return m_process; }

    qint32 pid = 0;
    QList<qint64> ports;
    std::optional<qint32> childPid;
    std::optional<qint64> childPort;

private:
    QProcess m_process;
    std::optional<quint64> m_childMark;
};

} // namespace tovik::test
