#include "core/engine/WorkspaceCloser.h"

#include "core/common/Text.h"
#include "core/engine/WindowCloser.h"
#include "core/engine/WindowOwnership.h"
#include "core/model/WorkspaceQueries.h"
#include "platform/applications/Applications.h"

#include <QFileInfo>

namespace tovik {

namespace {

using WindowCloser::closeLog;

QByteArray utf8(const QString& text) {
    return text.toUtf8();
}

// The status as the close log writes it: the case name, with the message of a failure or the
// reason of a step that did not run in parentheses and quotation marks.
QString statusText(const StepStatus& status) {
    switch (status.kind()) {
    case StepStatus::Kind::skipped:
        return QStringLiteral("skipped");
    case StepStatus::Kind::succeeded:
        return QStringLiteral("succeeded");
    case StepStatus::Kind::failed:
        return QStringLiteral("failed(\"%1\")").arg(status.text());
    case StepStatus::Kind::didNotRun:
        return QStringLiteral("didNotRun(\"%1\")").arg(status.text());
    }
    return {};
}

// The outcomes of one close, each logged and handed to the caller the moment it exists.
class Outcomes final {
public:
    Outcomes(const QString& workspaceName, const WorkspaceCloser::Progress& progress)
        : m_workspaceName(workspaceName), m_progress(progress) {}

    void record(const QString& summary, const StepStatus& status, const std::optional<QString>& detail = {}) {
        // A close outcome is about no step of the workspace, so it gets an id of its own.
        const StepOutcome outcome{QUuid::createUuid(), summary, status, detail};
        qCInfo(closeLog, "%s: %s \u2192 %s %s", utf8(m_workspaceName).constData(), utf8(summary).constData(),
               utf8(statusText(status)).constData(), utf8(detail.value_or(QString())).constData());
        m_outcomes.append(outcome);
        if (m_progress)
            m_progress(outcome);
    }

    QList<StepOutcome> take() { return std::move(m_outcomes); }

private:
    const QString& m_workspaceName;
    const WorkspaceCloser::Progress& m_progress;
    QList<StepOutcome> m_outcomes;
};

// "Stop node :3000 :3001".
QString stopSummary(const ListeningProcess& process) {
    QStringList ports;
    for (qint64 port : process.ports)
        ports.append(QLatin1Char(':') + QString::number(port));
    return QStringLiteral("Stop ") + process.command + QLatin1Char(' ') + ports.join(QLatin1Char(' '));
}

// A process that outlived even the kill is still serving its port: the stop did not work, and
// saying it did would hide that from the person.
StepStatus stopStatus(PortScanner::StopResult result) {
    switch (result) {
    case PortScanner::StopResult::Stopped:
    case PortScanner::StopResult::Killed:
        return StepStatus::succeeded();
    case PortScanner::StopResult::StillRunning:
        return StepStatus::failed(QStringLiteral("Still running after it was told to stop"));
    case PortScanner::StopResult::Refused:
        return StepStatus::failed(QStringLiteral("Not stopped: it is a system process or this application"));
    }
    return StepStatus::succeeded();
}

bool isClosableKind(const StepKind& kind) {
    return std::holds_alternative<kind::OpenApp>(kind) || std::holds_alternative<kind::OpenPath>(kind) ||
           std::holds_alternative<kind::RevealInFinder>(kind) ||
           std::holds_alternative<kind::OpenLatest>(kind);
}

QString windowCount(qsizetype closed) {
    return closed == 1 ? QStringLiteral("1 window") : QString::number(closed) + QStringLiteral(" windows");
}

} // namespace

WorkspaceCloser::WorkspaceCloser(CommandRunner commandRunner, ApplicationResolver resolver,
                                 PortScanner portScanner)
    : m_commandRunner(std::move(commandRunner)), m_resolver(resolver), m_portScanner(std::move(portScanner)) {
}

std::optional<StepTarget> WorkspaceCloser::targets(const Step& step, const ApplicationResolver& resolver) {
    return StepTargets::targets(step, resolver);
}

std::optional<FileUrl> WorkspaceCloser::teardownFolder(const Workspace& workspace) {
    const std::optional<FileUrl> url = folder(workspace);
    // A web address is no place to run a command in; its path would name some unrelated folder.
    if (!url || !url->isFileUrl())
        return std::nullopt;
    const QFileInfo info(url->localPath());
    if (info.isDir() || (!info.exists() && url->hasDirectoryPath()))
        return url;
    return url->deletingLastPathComponent();
}

QList<StepOutcome> WorkspaceCloser::close(const Workspace& workspace, const QList<Workspace>& workspaces,
                                          const QSet<QUuid>& launched, const Progress& progress) const {
    Outcomes outcomes(workspace.name, progress);
    const QByteArray name = utf8(workspace.name);

    if (workspace.closeCommand) {
        const QString command = text::trimmedWhitespaceAndNewlines(*workspace.closeCommand);
        if (!command.isEmpty()) {
            const QString summary = QStringLiteral("Run ") + command;
            try {
                const CommandResult result =
                    m_commandRunner.run(command, teardownFolder(workspace), teardownTimeLimit);
                if (result.succeeded()) {
                    outcomes.record(summary, StepStatus::succeeded(), result.lastLine());
                } else {
                    // A command that fails in silence still needs a sentence: its exit code.
                    const QString message = result.message();
                    outcomes.record(
                        summary,
                        StepStatus::failed(message.isEmpty()
                                               ? LaunchError::commandFailed(result.exitCode, {}).message()
                                               : message));
                }
            } catch (const CommandError& error) {
                outcomes.record(summary, StepStatus::failed(error.errorDescription()));
            }
        }
    }

    QList<ListeningProcess> listening;
    try {
        listening = m_portScanner.listeningProcesses();
    } catch (const std::exception& error) {
        // Without a listing there is nothing to stop; the close goes on with the steps.
        qCInfo(closeLog, "%s: couldn't list the listening processes: %s", utf8(workspace.name).constData(),
               error.what());
    }
    for (const ListeningProcess& process : std::as_const(listening)) {
        if (!process.belongs(workspace))
            continue;
        const PortScanner::StopResult result = m_portScanner.terminate(process.pid, stopTimeLimit);
        outcomes.record(stopSummary(process), stopStatus(result));
    }

    // One lookup for the whole close, built after the servers are gone: each application's
    // windows are listed once, and each step's target found once.
    WindowOwnership::Context context(workspaces, launched, m_resolver);
    QSet<QString> handledApplications;
    bool accessMissing = false;
    for (auto it = workspace.steps.crbegin(); it != workspace.steps.crend(); ++it) {
        const Step& step = *it;
        if (!step.enabled || !isClosableKind(step.kind))
            continue;
        const Step::CloseAction action = effectiveCloseAction(step);
        if (action == Step::CloseAction::Leave)
            continue;
        const std::optional<StepTarget> target = context.target(step);
        if (!target)
            continue;
        const QString& bundleIdentifier = target->bundleIdentifier;
        const std::shared_ptr<platform::Applications> applications = platform::Applications::shared();
        const QList<platform::RunningApplication> running =
            applications->runningApplications(bundleIdentifier);
        if (running.isEmpty()) {
            qCInfo(closeLog, "%s: %s isn't running, skipping", name.constData(),
                   utf8(bundleIdentifier).constData());
            continue;
        }
        const QString appName =
            running.constFirst().name.isEmpty() ? bundleIdentifier : running.constFirst().name;

        if (action == Step::CloseAction::Quit) {
            // The polite request: the application closes its windows and may ask to save. Whether
            // it agrees is its own business, so the answers are not waited for.
            for (const platform::RunningApplication& instance : running)
                applications->terminate(instance);
            outcomes.record(QStringLiteral("Quit ") + appName, StepStatus::succeeded());
            continue;
        }

        if (!target->url)
            continue;
        const QString summary =
            QStringLiteral("Close %1 in %2").arg(target->url->lastPathComponent(), appName);
        if (!WindowCloser::isTrusted()) {
            outcomes.record(summary, StepStatus::failed(QStringLiteral("Needs window access")));
            accessMissing = true;
            continue;
        }
        // Ownership hands over all of the workspace's windows of the application at once, so an
        // earlier step for the same application has nothing left to close.
        if (handledApplications.contains(bundleIdentifier))
            continue;
        handledApplications.insert(bundleIdentifier);

        const QList<WindowCloser::Window> owned =
            WindowOwnership::windows(bundleIdentifier, context).owned.value(workspace.id);
        qCInfo(closeLog, "%s: %lld window(s) of %s to close", name.constData(),
               static_cast<long long>(owned.size()), utf8(bundleIdentifier).constData());
        qsizetype closed = 0;
        for (const WindowCloser::Window& window : owned)
            closed += WindowCloser::close(window) ? 1 : 0;
        if (closed == 0)
            outcomes.record(summary, StepStatus::skipped());
        else
            outcomes.record(summary, StepStatus::succeeded(), windowCount(closed));
    }

    // On X11 window access comes with the session and there is nothing to ask for; the call
    // stays so that a platform with a permission prompt shows it once, at the end.
    if (accessMissing)
        WindowCloser::requestAccess();

    return outcomes.take();
}

} // namespace tovik
