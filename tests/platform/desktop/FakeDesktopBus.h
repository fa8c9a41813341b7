#pragma once

// tests/helpers/desktop_fakebus.cpp on a bus of the test's own: the desktop's services as
// stand-ins that report every call they receive.

#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QTest>

namespace tovik::test {

class FakeDesktopBus final {
public:
    FakeDesktopBus(const QString& busAddress, const QStringList& services) {
        m_process.start(helperPath(QStringLiteral("desktop_fakebus")), QStringList{busAddress} + services);
        QDeadlineTimer deadline(10000);
        while (m_process.state() != QProcess::NotRunning && !m_process.canReadLine() &&
               !deadline.hasExpired())
            m_process.waitForReadyRead(100);
        m_ready = m_process.readLine().trimmed() == "ready";
    }
    ~FakeDesktopBus() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    FakeDesktopBus(const FakeDesktopBus&) = delete;
    FakeDesktopBus& operator=(const FakeDesktopBus&) = delete;

    bool isReady() const { return m_ready; }

    // The next call of that name not taken yet; the event loop runs meanwhile, so replies reach
    // the code under test. An empty object when none came in time.
    QJsonObject takeCall(const QString& name, int timeoutMs = 5000) {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            readCalls();
            for (qsizetype i = 0; i < m_calls.size(); ++i) {
                if (m_calls[i].value(QLatin1String("call")).toString() == name)
                    return m_calls.takeAt(i);
            }
            if (deadline.hasExpired())
                return {};
            QTest::qWait(10);
        }
    }
    // Runs the event loop for a while and tells whether a call of that name came meanwhile.
    bool receivesCall(const QString& name, int waitMs) { return !takeCall(name, waitMs).isEmpty(); }

    // Sends a command line ("sleep true") and waits until the stand-in has acted on it.
    bool command(const QByteArray& line) {
        m_process.write(line + '\n');
        return !takeCall(QStringLiteral("done")).isEmpty();
    }

private:
    void readCalls() {
        while (m_process.canReadLine())
            m_calls.append(QJsonDocument::fromJson(m_process.readLine()).object());
    }

    QProcess m_process;
    bool m_ready = false;
    QList<QJsonObject> m_calls;
};

} // namespace tovik::test
