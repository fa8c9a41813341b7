#include "app/model/RunCoordinator.h"

#include "app/model/AssignChanged.h"
#include "app/model/UserDefaults.h"
#include "core/engine/WindowCloser.h"
#include "core/model/WorkspaceQueries.h"
#include "platform/desktop/notifications/Notifications.h"

#include <algorithm>

namespace tovik {

namespace {

// A process asked to stop gets this long before it is killed.
constexpr double stopTimeLimit = 3.0;

RunProgress::State stateOf(const StepStatus& status) {
    switch (status.kind()) {
    case StepStatus::Kind::failed:
        return RunProgress::State::failed(status.text());
    case StepStatus::Kind::didNotRun:
        return RunProgress::State::didNotRun(status.text());
    case StepStatus::Kind::skipped:
        return RunProgress::State::skipped();
    case StepStatus::Kind::succeeded:
        break;
    }
    return RunProgress::State::done();
}

} // namespace

const QString RunCoordinator::layoutNeedsAccessReason =
    QStringLiteral("Needs window access. Window access needs an X11 session with a window manager.");
const QString RunCoordinator::layoutNotRestoredNote =
    QStringLiteral("Window layout not restored: allow window access for Tovik Launcher 2.");
const QString RunCoordinator::windowAccessAdviceNote =
    QStringLiteral("Allow window access so Tovik can track and close this project's windows.");
const QString RunCoordinator::restoreLayoutSummary = QStringLiteral("Restore window layout");

RunCoordinator::RunCoordinator(JobRunner& jobs, TimerSource& timers, Engine engine, Host host,
                               QObject* parent)
    : QObject(parent), m_jobs(jobs), m_engine(std::move(engine)), m_host(std::move(host)),
      m_clearFinished(timers.singleShot(std::chrono::milliseconds(finishedProgressMilliseconds), [this] {
          if (m_progressRun != m_finishedShown)
              return;
          m_progressRun = 0;
          setRunProgress(std::nullopt);
      })) {}

RunCoordinator::~RunCoordinator() = default;

QVariant RunCoordinator::runProgressValue() const {
    return m_runProgress ? QVariant::fromValue(*m_runProgress) : QVariant();
}

void RunCoordinator::setRunProgress(const std::optional<RunProgress>& progress) {
    if (assign(m_runProgress, progress))
        Q_EMIT runProgressChanged();
}

void RunCoordinator::setLastRuns(const QHash<QUuid, RunProgress>& runs) {
    if (assign(m_lastRuns, runs))
        Q_EMIT lastRunsChanged();
}

QVariant RunCoordinator::portConflictValue() const {
    return m_portConflict ? QVariant::fromValue(*m_portConflict) : QVariant();
}

void RunCoordinator::setPortConflict(const std::optional<PortConflict>& conflict) {
    if (assign(m_portConflict, conflict))
        Q_EMIT portConflictChanged();
}

QSet<QUuid> RunCoordinator::launchedSet() const {
    QSet<QUuid> launched;
    for (auto it = m_launchedThisSession.cbegin(); it != m_launchedThisSession.cend(); ++it)
        launched.insert(it.key());
    return launched;
}

RunNotifier& RunCoordinator::notifier() {
    if (!m_notifier)
        setNotifications(std::make_shared<platform::NoNotifications>());
    return *m_notifier;
}

void RunCoordinator::setNotifications(std::shared_ptr<platform::Notifications> notifications) {
    // The notifier keeps a reference; the new service is held before the old one is let go.
    m_notifier = std::make_unique<RunNotifier>(*notifications);
    m_notifications = std::move(notifications);
}

void RunCoordinator::launchOrAsk(const Workspace& workspace) {
    if (waitPorts(workspace).isEmpty())
        launch(workspace);
    else
        launchCheckingPorts(workspace);
}

void RunCoordinator::launchCheckingPorts(const Workspace& workspace) {
    m_jobs.compute<QList<ListeningProcess>>(
        this, [scanner = m_engine.portScanner] { return scanner.listeningProcesses(); },
        [this, workspace](const QList<ListeningProcess>& scanned) {
            const QList<ListeningProcess> conflicts = portConflicts(workspace, scanned);
            if (conflicts.isEmpty()) {
                launch(workspace);
                return;
            }
            setPortConflict(PortConflict{workspace, conflicts});
            m_host.showPortQuestion();
        },
        // Without a listing there is nothing to ask about; the launch goes ahead.
        [this, workspace](const QString&) { launch(workspace); }, JobRunner::Lane::shortWork);
}

void RunCoordinator::resolvePortConflict(bool stopProcesses) {
    if (!m_portConflict)
        return;
    const PortConflict conflict = *m_portConflict;
    setPortConflict(std::nullopt);
    if (!stopProcesses) {
        launch(conflict.workspace);
        return;
    }
    this->stopProcesses(conflict.processes, [this, workspace = conflict.workspace] { launch(workspace); });
}

void RunCoordinator::stopProcesses(const QList<ListeningProcess>& processes, std::function<void()> then) {
    const auto rescan = [this, then = std::move(then)] {
        m_host.scanListeners([then] {
            if (then)
                then();
        });
    };
    if (processes.isEmpty()) {
        rescan();
        return;
    }
    // All stops run at once; the rescan waits for the last of them.
    auto remaining = std::make_shared<qsizetype>(processes.size());
    for (const ListeningProcess& process : processes) {
        const auto stopped = [remaining, rescan] {
            if (--*remaining == 0)
                rescan();
        };
        // A stop that failed is over as well: the rescan shows what still runs.
        m_jobs.compute<PortScanner::StopResult>(
            this,
            [scanner = m_engine.portScanner, pid = process.pid] {
                return scanner.terminate(pid, stopTimeLimit);
            },
            [stopped](PortScanner::StopResult) { stopped(); }, [stopped](const QString&) { stopped(); },
            // A stop may wait out its time limit; the stops of one conflict run side by side.
            JobRunner::Lane::run);
    }
}

void RunCoordinator::launch(const Workspace& workspace) {
    // Whoever launches it here is the person, or another program the person allowed.
    m_host.confirm(workspace.id);
    m_host.presentPanel(false);
    m_host.clearSearch();
    m_host.setFailure(QString());
    recordLaunch(workspace.id);

    RunProgress progress;
    progress.workspaceName = workspace.name;
    for (const Step& step : workspace.steps)
        progress.steps.append({step.id, summary(step.kind),
                               step.enabled ? RunProgress::State::pending() : RunProgress::State::skipped(),
                               std::nullopt});
    const quint64 run = ++m_lastRun;
    m_runs.insert(run, progress);
    m_progressRun = run;
    setRunProgress(progress);

    // The worker never touches the coordinator: what it posts runs on the main thread, in order,
    // and only while the coordinator exists. Quitting tells the launch to stop through the
    // cancellation.
    const Cancellation cancellation;
    m_jobs.spawn(
        this,
        [this, run, workspace, launcher = m_engine.launcher, cancellation](const JobRunner::Post& post) {
            const QList<StepOutcome> outcomes = launcher->run(
                workspace,
                [this, run, &post](const StepOutcome& outcome) {
                    post([this, run, outcome] { applyOutcome(run, outcome); });
                },
                cancellation);
            post([this, run, workspace, outcomes] { finishRun(run, workspace, outcomes); });
        },
        // The engine gave up in the middle: the step under way failed with its reason and the
        // rest did not start, so the run ends as a failed one rather than spinning for ever.
        [this, run, workspace](const QString& reason) {
            QList<StepOutcome> outcomes;
            bool failedOne = false;
            for (const RunProgress::Row& row : m_runs.value(run).steps) {
                StepStatus status = StepStatus::skipped();
                switch (row.state.kind) {
                case RunProgress::State::Kind::done:
                    status = StepStatus::succeeded();
                    break;
                case RunProgress::State::Kind::failed:
                    status = StepStatus::failed(row.state.text);
                    break;
                case RunProgress::State::Kind::didNotRun:
                    status = StepStatus::didNotRun(row.state.text);
                    break;
                case RunProgress::State::Kind::pending:
                    if (!failedOne)
                        status = StepStatus::failed(reason);
                    failedOne = true;
                    break;
                case RunProgress::State::Kind::skipped:
                    break;
                }
                outcomes.append({row.id, row.summary, status, row.detail});
                applyOutcome(run, outcomes.last());
            }
            finishRun(run, workspace, outcomes);
        },
        cancellation, JobRunner::Lane::run);
}

void RunCoordinator::recordLaunch(const QUuid& id) {
    const QDateTime now = QDateTime::currentDateTime();
    m_launchedThisSession.insert(id, now);
    m_host.launched(id, now);
}

void RunCoordinator::applyOutcome(quint64 run, const StepOutcome& outcome) {
    const auto progress = m_runs.find(run);
    if (progress == m_runs.end())
        return;
    for (RunProgress::Row& row : progress->steps) {
        if (row.id != outcome.id)
            continue;
        row.state = stateOf(outcome.status);
        row.detail = outcome.detail;
        break;
    }
    // A newer launch owns the slot now; this run's rows are kept for its own record.
    if (m_progressRun == run && m_runProgress)
        setRunProgress(*progress);
}

void RunCoordinator::finishRun(quint64 run, const Workspace& workspace, const QList<StepOutcome>& outcomes) {
    RunProgress progress = m_runs.take(run);
    progress.isFinished = true;

    std::optional<QString> note;
    if (restoreWindowLayout(workspace) == LayoutRestore::needsAccessibility) {
        progress.steps.append({QUuid::createUuid(), restoreLayoutSummary,
                               RunProgress::State::didNotRun(layoutNeedsAccessReason), std::nullopt});
        note = layoutNotRestoredNote;
    } else if (!WindowCloser::isTrusted() && hasWindowSteps(workspace) &&
               !UserDefaults::readBool(UserDefaults::value(UserDefaults::toldAboutAccessibilityKey))) {
        // Given once per user account: it is advice, not news about this launch.
        UserDefaults::setValue(UserDefaults::toldAboutAccessibilityKey, true);
        note = windowAccessAdviceNote;
    }

    const bool showsThisRun = m_progressRun == run && m_runProgress;
    if (showsThisRun)
        setRunProgress(progress);
    QHash<QUuid, RunProgress> runs = m_lastRuns;
    runs.insert(workspace.id, progress);
    setLastRuns(runs);

    notifier().notifyLaunch(workspace, outcomes, note);

    if (showsThisRun) {
        m_finishedShown = run;
        m_clearFinished->start();
    }
    reportFailures(outcomes);
}

RunCoordinator::LayoutRestore RunCoordinator::restoreWindowLayout(const Workspace& workspace) {
    const bool hasLayout = std::any_of(workspace.steps.cbegin(), workspace.steps.cend(),
                                       [](const Step& step) { return step.windowFrame.has_value(); });
    if (!hasLayout)
        return LayoutRestore::noLayout;
    if (!WindowCloser::isTrusted())
        return LayoutRestore::needsAccessibility;
    // Windows open while the restore polls for them for up to a minute; nobody waits for it, and
    // quitting ends it at its next check.
    const Cancellation cancellation;
    m_jobs.spawn(
        this,
        [layout = m_engine.layout, workspace, workspaces = m_host.workspaces(), launched = launchedSet(),
         cancellation](const JobRunner::Post&) {
            layout.apply(workspace, workspaces, launched, 60,
                         [cancellation] { return cancellation.isCancelled(); });
        },
        {}, cancellation, JobRunner::Lane::run);
    return LayoutRestore::restoring;
}

void RunCoordinator::close(const Workspace& workspace) {
    m_host.confirm(workspace.id);
    m_host.setFailure(QString());
    m_jobs.compute<QList<StepOutcome>>(
        this,
        [closer = m_engine.closer, workspace, workspaces = m_host.workspaces(), launched = launchedSet()] {
            return closer.close(workspace, workspaces, launched);
        },
        [this, workspace](const QList<StepOutcome>& outcomes) {
            m_launchedThisSession.remove(workspace.id);
            // The notification and the banner come after the refresh, so the list already shows
            // the workspace closed when the person reads them.
            m_host.refreshStatus([this, workspace, outcomes] {
                notifier().notifyClose(workspace, outcomes);
                reportFailures(outcomes);
            });
        },
        {}, JobRunner::Lane::run);
}

void RunCoordinator::switchTo(const Workspace& workspace) {
    m_host.confirm(workspace.id);
    m_host.presentPanel(false);
    m_host.setFailure(QString());
    m_host.refreshStatus([this, workspace] {
        QList<Workspace> others = m_host.openWorkspaces();
        others.removeIf([&workspace](const Workspace& open) { return open.id == workspace.id; });
        closeInTurn(others, {}, [this, workspace](const QList<StepOutcome>& outcomes) {
            // The port check scans only now, so it sees what the closes left running.
            launchOrAsk(workspace);
            reportFailures(outcomes);
        });
    });
}

void RunCoordinator::closeInTurn(QList<Workspace> remaining, QList<StepOutcome> outcomes,
                                 std::function<void(QList<StepOutcome>)> then) {
    if (remaining.isEmpty()) {
        then(outcomes);
        return;
    }
    const Workspace workspace = remaining.takeFirst();
    m_jobs.compute<QList<StepOutcome>>(
        this,
        [closer = m_engine.closer, workspace, workspaces = m_host.workspaces(), launched = launchedSet()] {
            return closer.close(workspace, workspaces, launched);
        },
        [this, workspace, remaining, outcomes, then](const QList<StepOutcome>& closed) mutable {
            m_launchedThisSession.remove(workspace.id);
            closeInTurn(std::move(remaining), outcomes + closed, std::move(then));
        },
        // A close that could not finish is one failed line; the switch goes on with the rest.
        [this, workspace, remaining, outcomes, then](const QString& reason) mutable {
            const StepOutcome failed{QUuid::createUuid(), QStringLiteral("Close ") + workspace.name,
                                     StepStatus::failed(reason), std::nullopt};
            closeInTurn(std::move(remaining), outcomes + QList<StepOutcome>{failed}, std::move(then));
        },
        JobRunner::Lane::run);
}

void RunCoordinator::reportFailures(const QList<StepOutcome>& outcomes) {
    QStringList lines;
    for (const StepOutcome& outcome : outcomes) {
        if (outcome.status.isFailed())
            lines.append(outcome.summary + QStringLiteral(" \u2014 ") + outcome.status.text());
    }
    if (!lines.isEmpty())
        m_host.setFailure(lines.join(QLatin1Char('\n')));
}

} // namespace tovik
