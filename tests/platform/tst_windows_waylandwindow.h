#pragma once

// Native Wayland windows for the tests on the Wayland test desktop (scripts/with-sway.sh): the
// windows_waylandwindow helper, or a copy of it standing for an application of the test's own,
// run with Qt's wayland platform as a child process.

#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>

#include <algorithm>

namespace tovik::test {

// One run of the helper. The process is ours, so killing it by its id is safe.
class NativeWindow final {
public:
    // program: the helper or a copy of it; empty means the helper itself.
    NativeWindow(const QString& applicationId, const QStringList& titles, bool refuseClose = false,
                 const QString& program = {}) {
        QStringList arguments{QStringLiteral("--app-id"), applicationId};
        for (const QString& title : titles)
            arguments << QStringLiteral("--title") << title;
        if (refuseClose)
            arguments << QStringLiteral("--refuse-close");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        // Client-side decorations would draw a title bar of Qt's own; the window's content is all
        // the tests need.
        environment.insert(QStringLiteral("QT_WAYLAND_DISABLE_WINDOWDECORATION"), QStringLiteral("1"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program.isEmpty() ? helperPath(QStringLiteral("windows_waylandwindow")) : program,
                        arguments);
        m_expected = titles.isEmpty() ? 1 : titles.size();
    }
    ~NativeWindow() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    // Waits until every window is shown; false when the program did not get that far.
    bool waitReady() {
        QDeadlineTimer deadline(15000);
        while (readyCount() < m_expected && !deadline.hasExpired()) {
            if (!m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                break;
            read();
        }
        return readyCount() == m_expected;
    }
    bool waitForLine(const QString& line) {
        QDeadlineTimer deadline(10000);
        read();
        while (!m_lines.contains(line) && !deadline.hasExpired()) {
            if (!m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                break;
            read();
        }
        return m_lines.contains(line);
    }
    bool waitForExit() {
        return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(10000);
    }
    // What the program printed so far, without waiting.
    QStringList lines() {
        read();
        return m_lines;
    }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint32 pid() const { return qint32(m_process.processId()); }

private:
    void read() {
        while (m_process.canReadLine())
            m_lines.append(QString::fromUtf8(m_process.readLine()).trimmed());
    }
    qsizetype readyCount() const {
        return std::count_if(m_lines.cbegin(), m_lines.cend(),
                             [](const QString& line) { return line.startsWith(QLatin1String("ready ")); });
    }

    QProcess m_process;
    QStringList m_lines;
    qsizetype m_expected = 0;
};

} // namespace tovik::test
