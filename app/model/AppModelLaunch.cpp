// Escape and Return in the launcher, the port question, and a launch from its start to the
// moment its progress is cleared.

#include "app/model/AppModel.h"

#include "app/model/BackgroundJob.h"
#include "app/model/UserDefaults.h"
#include "core/common/Uuid.h"
#include "core/engine/WindowCloser.h"
#include "core/model/WorkspaceQueries.h"

#include <QTimer>

#include <memory>

namespace tovik {

namespace {

// How long a finished run stays in the progress slot.
constexpr int finishedProgressMilliseconds = 3000;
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

const QString AppModel::layoutNeedsAccessReason =
    QStringLiteral("Needs window access. Window access needs an X11 session with a window manager.");
const QString AppModel::layoutNotRestoredNote =
    QStringLiteral("Window layout not restored: allow window access for Tovik Launcher 2.");
const QString AppModel::windowAccessAdviceNote =
    QStringLiteral("Allow window access so Tovik can track and close this project's windows.");
const QString AppModel::restoreLayoutSummary = QStringLiteral("Restore window layout");

void AppModel::handleEscape() {
    if (m_pendingRequest) {
        answerRequest(false);
    } else if (m_pendingClose) {
        setPendingClose(std::nullopt);
        setIsMenuPresented(false);
    } else if (m_portConflict) {
        setPortConflict(std::nullopt);
    } else if (m_showsWelcome) {
        dismissWelcome(std::nullopt);
    } else if (showsActions()) {
        setShowsActions(false);
    } else if (showsRunning() || showsHistory()) {
        setShowsRunning(false);
        setShowsHistory(false);
    } else if (!m_query.isEmpty() || showsAllWorkspaces()) {
        setQuery(QString());
        setShowsAllWorkspaces(false);
        setSelectionIndex(0);
    } else {
        setIsMenuPresented(false);
    }
}

void AppModel::handleReturn() {
    if (answerRequestByKey())
        return;
    if (m_portConflict)
        resolvePortConflict(true);
    else
        activateSelection();
}

void AppModel::activateSelection() {
    if (const std::optional<Workspace> workspace = selectedWorkspace())
        activate(*workspace);
}

void AppModel::activate(const Workspace& workspace) {
    if (openStatus().contains(workspace.id))
        bringToFront(workspace);
    else
        launchOrAsk(workspace);
}

void AppModel::bringToFront(const Workspace& workspace) {
    setIsMenuPresented(false);
    // Raising windows waits on the window manager and the process table.
    BackgroundJob::spawn(this, [detector = m_statusDetector, workspace, workspaces = m_workspaces,
                                launched = launchedSet()](const auto&) {
        detector.bringToFront(workspace, workspaces, launched);
    });
}

void AppModel::launchOrAsk(const Workspace& workspace) {
    if (waitPorts(workspace).isEmpty())
        launch(workspace);
    else
        launchCheckingPorts(workspace);
}

void AppModel::launchCheckingPorts(const Workspace& workspace) {
    BackgroundJob::compute<QList<ListeningProcess>>(
        this, [scanner = m_portScanner] { return scanner.listeningProcesses(); },
        [this, workspace](const QList<ListeningProcess>& scanned) {
            const QList<ListeningProcess> conflicts = portConflicts(workspace, scanned);
            if (conflicts.isEmpty()) {
                launch(workspace);
                return;
            }
            setPortConflict(PortConflict{workspace, conflicts});
            setShowsRunning(false);
            setShowsHistory(false);
            setIsMenuPresented(true);
        },
        // Without a listing there is nothing to ask about; the launch goes ahead.
        [this, workspace](const QString&) { launch(workspace); });
}

void AppModel::resolvePortConflict(bool stopProcesses) {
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

void AppModel::stopProcesses(const QList<ListeningProcess>& processes, std::function<void()> then) {
    const auto rescan = [this, then = std::move(then)] {
        const auto done = [then] {
            if (then)
                then();
        };
        if (m_services.scanListeners)
            m_services.scanListeners(*this, done);
        else
            done();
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
        BackgroundJob::compute<PortScanner::StopResult>(
            this,
            [scanner = m_portScanner, pid = process.pid] { return scanner.terminate(pid, stopTimeLimit); },
            [stopped](PortScanner::StopResult) { stopped(); }, [stopped](const QString&) { stopped(); },
            // A stop may wait out its time limit; the stops of one conflict run side by side.
            BackgroundJob::Lane::run);
    }
}

void AppModel::launch(const Workspace& workspace) {
    // Whoever launches it here is the person, or another program the person allowed.
    confirmWorkspace(workspace.id);
    setIsMenuPresented(false);
    setQuery(QString());
    setSelectionIndex(0);
    clearLastFailure();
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

    // The worker never touches the model: what it posts runs on the main thread, in order, and
    // only while the model exists. Quitting tells the launch to stop through the cancellation.
    const Cancellation cancellation;
    BackgroundJob::spawn(
        this,
        [this, run, workspace, launcher = m_launcher, cancellation](const BackgroundJob::Post& post) {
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
        cancellation, BackgroundJob::Lane::run);
}

void AppModel::recordLaunch(const QUuid& id) {
    const QDateTime now = QDateTime::currentDateTime();
    m_launchedThisSession.insert(id, now);
    QHash<QString, double> lastLaunched = m_lastLaunched;
    lastLaunched.insert(uuidText(id), double(now.toMSecsSinceEpoch()) / 1000.0);
    setLastLaunched(lastLaunched);
    saveLastLaunched();
}

void AppModel::applyOutcome(quint64 run, const StepOutcome& outcome) {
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

void AppModel::finishRun(quint64 run, const Workspace& workspace, const QList<StepOutcome>& outcomes) {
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
        QTimer::singleShot(finishedProgressMilliseconds, this, [this, run] {
            if (m_progressRun != run)
                return;
            m_progressRun = 0;
            setRunProgress(std::nullopt);
        });
    }
    reportFailures(outcomes);
}

} // namespace tovik
