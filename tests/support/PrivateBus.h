#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace tovik::test {

// A dbus-daemon of the test's own, so that no other test running at the same time (and no
// application under test) can own the application's name on it. It listens in a folder of its
// own, which goes with it: the daemon is killed, and would leave a socket behind in /tmp.
// A program the bus starts for a service gets `environment`.
class PrivateBus final {
public:
    explicit PrivateBus(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty() || !m_folder.isValid())
            return;
        m_daemon.setProcessEnvironment(environment);
        m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                QStringLiteral("--nopidfile"), QStringLiteral("--print-address"),
                                QStringLiteral("--address=unix:dir=") + m_folder.path()});
        // A busy machine (a sanitizer build beside many tests) can take seconds to start it: a
        // bus that is installed is waited for long enough that its absence is never a skip.
        if (!m_daemon.waitForStarted(30000))
            return;
        QDeadlineTimer deadline(30000);
        while (!m_daemon.canReadLine() && !deadline.hasExpired())
            m_daemon.waitForReadyRead(100);
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus() {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    const QString& address() const { return m_address; }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};

} // namespace tovik::test
