#pragma once

// Real applications for the closer and detection tests: desktop entries in data folders of the
// test's own whose programs are copies of the windows_testwindow helper (so each application is
// told apart by its executable), instances of them started as child processes with windows
// titled as the test asks, and the real application and window layers installed for the test.

#include "core/common/FileUrl.h"
#include "core/model/Workspace.h"
#include "platform/applications/Applications.h"
#include "platform/tst_applications_fixture.h"
#include "platform/tst_windows_testwindow.h"
#include "platform/windows/ApplicationWindows.h"
#include "platform/windows/Windows.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <memory>

namespace tovik::test {

// One running instance of a test application. The process is ours: killing it is safe.
class AppInstance final {
public:
    // program: a windows_testwindow copy (ends with its last window) or an apps_recorder copy
    // started with --linger (no window; ends on SIGTERM).
    AppInstance(const QString& program, const QStringList& arguments) {
        for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
            if (arguments.at(i) == QLatin1String("--title"))
                m_titles.append(arguments.at(i + 1));
        }
        m_expected = static_cast<int>(m_titles.size());
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, arguments);
    }
    ~AppInstance() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    AppInstance(const AppInstance&) = delete;
    AppInstance& operator=(const AppInstance&) = delete;

    // Waits until every window is mapped and taken in by the window manager, and the application
    // layer lists the instance; false when it did not get that far.
    bool waitReady(const QString& applicationId) {
        if (!m_process.waitForStarted(5000))
            return false;
        QDeadlineTimer deadline(15000);
        while (m_windows.size() < m_expected && !deadline.hasExpired()) {
            if (!readLines(deadline))
                return false;
        }
        for (quint32 window : std::as_const(m_windows)) {
            if (!waitManaged(window, static_cast<int>(qMax<qint64>(1, deadline.remainingTime()))))
                return false;
        }
        // The application layer reuses a process listing for a moment: wait until it sees us.
        while (!deadline.hasExpired()) {
            for (const platform::RunningApplication& instance :
                 platform::Applications::shared()->runningApplications(applicationId)) {
                if (instance.pid == pid())
                    return true;
            }
            QTest::qWait(50);
        }
        return false;
    }
    bool waitForLine(const QString& line, int milliseconds = 10000) {
        QDeadlineTimer deadline(milliseconds);
        while (!m_lines.contains(line) && !deadline.hasExpired()) {
            if (!readLines(deadline))
                break;
        }
        return m_lines.contains(line);
    }
    bool waitForExit(int milliseconds = 10000) {
        return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(milliseconds);
    }
    // Reads what the program printed so far without waiting.
    QStringList lines() {
        while (m_process.canReadLine())
            take(QString::fromUtf8(m_process.readLine()).trimmed());
        return m_lines;
    }
    // Waits until every close request the window manager was sent before has reached the
    // program: its window titled sentinelTitle is closed the way a close step closes windows,
    // and the program, which answers requests in order, reports that one last.
    bool settle(const QString& sentinelTitle) {
        const qsizetype index = m_titles.indexOf(sentinelTitle);
        if (index < 0 || index >= m_windows.size())
            return false;
        if (!platform::Windows::shared()->close(m_windows.at(index)).closable)
            return false;
        return waitForLine(QStringLiteral("close-requested ") + sentinelTitle);
    }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint32 pid() const { return static_cast<qint32>(m_process.processId()); }
    // The windows in the order of the --title arguments.
    QList<quint32> windows() const { return m_windows; }

private:
    void take(const QString& line) {
        m_lines.append(line);
        if (line.startsWith(QLatin1String("ready ")))
            m_windows.append(line.mid(6).toUInt());
    }
    bool readLines(const QDeadlineTimer& deadline) {
        if (!m_process.canReadLine() &&
            !m_process.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
        while (m_process.canReadLine())
            take(QString::fromUtf8(m_process.readLine()).trimmed());
        return true;
    }

    QProcess m_process;
    QStringList m_lines;
    QList<quint32> m_windows;
    QStringList m_titles;
    int m_expected = 0;
};

// Data folders with test applications, and the real application layer (with the window layer
// behind it) installed for the life of the object. GIO reads its folders once per process, so a
// test program builds one of these before anything asks about applications.
class TestDesktop final {
public:
    TestDesktop() {
        platform::Applications::setShared(
            platform::createLinuxApplications(platform::createInstanceWindows()));
    }
    ~TestDesktop() { platform::Applications::setShared(nullptr); }
    TestDesktop(const TestDesktop&) = delete;
    TestDesktop& operator=(const TestDesktop&) = delete;

    bool isValid() const { return m_fixture.isValid(); }
    DesktopFixture& fixture() { return m_fixture; }

    // An application whose program shows one window per --title it is started with.
    QString addWindowApplication(const QString& id, const QString& name) {
        const QString program = m_fixture.path(QStringLiteral("bin/") + id);
        if (!QFile::exists(program))
            QFile::copy(helperPath(QStringLiteral("windows_testwindow")), program);
        m_fixture.addEntry(DesktopFixture::Folder::User, id + QStringLiteral(".desktop"),
                           {QStringLiteral("Name=") + name, QStringLiteral("Exec=") + program});
        return program;
    }

    // An application without windows: it waits until a signal ends it.
    QString addWindowlessApplication(const QString& id, const QString& name) {
        const QString program = m_fixture.program(id);
        m_fixture.addEntry(DesktopFixture::Folder::User, id + QStringLiteral(".desktop"),
                           {QStringLiteral("Name=") + name, QStringLiteral("Exec=") + program});
        return program;
    }

    // A folder of the test's own (created), as a folder URL.
    FileUrl folder(const QString& relative) {
        const QString path = m_fixture.path(QStringLiteral("work/") + relative);
        QDir().mkpath(path);
        return FileUrl::fromLocalPath(QDir(path).canonicalPath(), true);
    }

private:
    DesktopFixture m_fixture;
};

inline Step makeStep(StepKind kind, std::optional<Step::CloseAction> onClose = std::nullopt,
                     bool enabled = true) {
    Step step;
    step.id = QUuid::createUuid();
    step.enabled = enabled;
    step.kind = std::move(kind);
    step.onClose = onClose;
    return step;
}

inline Step openApp(const QString& id, std::optional<FileUrl> target = std::nullopt,
                    std::optional<Step::CloseAction> onClose = std::nullopt, bool enabled = true) {
    return makeStep(kind::OpenApp{ApplicationRef::bundleIdentifier(id), std::move(target), {}}, onClose,
                    enabled);
}

inline Workspace makeWorkspace(const QString& name, QList<Step> steps,
                               std::optional<QString> closeCommand = {}) {
    Workspace workspace;
    workspace.id = QUuid::createUuid();
    workspace.name = name;
    workspace.steps = std::move(steps);
    workspace.closeCommand = std::move(closeCommand);
    return workspace;
}

} // namespace tovik::test
