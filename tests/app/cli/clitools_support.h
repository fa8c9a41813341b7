#pragma once

// What the tests of the tool's reports and tools share: the stand-in application that answers
// status requests, real listeners in folders of the test's choosing, and the output of a
// command run inside the test process.

#include "cli_sandbox.h"
#include "core/model/Workspace.h"
#include "helpers/ports_listener_client.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryFile>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace tovik::test {

// tests/helpers/clitools_statuspeer.cpp on a bus: owns the application's name and answers each
// status request with the template (or never, when it is empty).
class StatusPeer final {
public:
    StatusPeer(const QString& busAddress, const QString& statusFile, const QString& templateFile) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        m_peer.setProcessEnvironment(environment);
        m_peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_peer.start(helperPath(QStringLiteral("clitools_statuspeer")),
                     {statusFile, templateFile.isEmpty() ? QStringLiteral("--silent") : templateFile});
        QDeadlineTimer deadline(10000);
        while (m_peer.state() != QProcess::NotRunning && !m_peer.canReadLine() && !deadline.hasExpired())
            m_peer.waitForReadyRead(100);
        m_ready = m_peer.readLine().trimmed() == "ready";
    }
    ~StatusPeer() {
        if (m_peer.state() != QProcess::NotRunning) {
            m_peer.kill();
            m_peer.waitForFinished(5000);
        }
    }
    StatusPeer(const StatusPeer&) = delete;
    StatusPeer& operator=(const StatusPeer&) = delete;

    bool isReady() const { return m_ready; }
    // The requests the peer has seen so far.
    int requests() {
        m_peer.waitForReadyRead(200);
        m_seen += int(m_peer.readAllStandardOutput().count("request\n"));
        return m_seen;
    }

private:
    QProcess m_peer;
    bool m_ready = false;
    int m_seen = 0;
};

// A workspace that opens the folder, so listeners there belong to it.
inline Workspace workspaceIn(const QString& name, const QString& folder) {
    Workspace workspace;
    workspace.id = QUuid::createUuid();
    workspace.name = name;
    Step step;
    step.id = QUuid::createUuid();
    step.kind = kind::OpenPath{FileUrl::fromLocalPath(folder, true)};
    workspace.steps.append(step);
    return workspace;
}

// A listener on loopback in the folder, ending by itself after a minute if a test fails.
inline std::unique_ptr<PortsListener> startListener(const QStringList& options, const QString& folder) {
    auto listener = std::make_unique<PortsListener>();
    QDir().mkpath(folder);
    if (!listener->start(options, folder))
        return nullptr;
    return listener;
}

// A command of the tool run inside the test process, with what it wrote to standard output and
// standard error.
inline ToolRun captureOutput(const std::function<int()>& command) {
    QTemporaryFile out;
    QTemporaryFile err;
    ToolRun run;
    if (!out.open() || !err.open())
        return run;
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = ::dup(STDOUT_FILENO);
    const int savedErr = ::dup(STDERR_FILENO);
    ::dup2(out.handle(), STDOUT_FILENO);
    ::dup2(err.handle(), STDERR_FILENO);
    run.exitCode = command();
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(savedOut, STDOUT_FILENO);
    ::dup2(savedErr, STDERR_FILENO);
    ::close(savedOut);
    ::close(savedErr);
    run.out = readText(out.fileName());
    run.err = readText(err.fileName());
    return run;
}

} // namespace tovik::test
