#pragma once

#include "app/model/AppModelTypes.h"
#include "app/model/JobRunner.h"
#include "app/model/ModelTimers.h"
#include "app/model/RunNotifier.h"

#include "core/engine/PortScanner.h"
#include "core/engine/StepOutcome.h"
#include "core/engine/WindowLayout.h"
#include "core/engine/WorkspaceCloser.h"
#include "core/engine/WorkspaceLauncher.h"
#include "core/model/Workspace.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace tovik::platform {
class Notifications;
} // namespace tovik::platform

namespace tovik {

// Launching, closing and switching workspaces: the question about ports held by other processes
// before a launch, stopping those processes, each run's progress and the last run of every
// workspace, restoring a saved window layout after a launch, and telling the person how a run
// ended. What a run does to the panel, the search, the failure banner and the open status is the
// application's: the coordinator tells it through its host. Main thread only; launches, closes and
// stops run on the job runner's run lane.
class RunCoordinator final : public QObject {
    Q_OBJECT
    // Invalid when no run is shown, else a RunProgress.
    Q_PROPERTY(QVariant runProgress READ runProgressValue NOTIFY runProgressChanged)
    Q_PROPERTY(
        QHash<QUuid, tovik::RunProgress> lastRuns READ lastRuns WRITE setLastRuns NOTIFY lastRunsChanged)
    // Invalid when no question is asked, else a PortConflict.
    Q_PROPERTY(QVariant portConflict READ portConflictValue NOTIFY portConflictChanged)

public:
    struct Host {
        // The workspaces as they are now, and those of them that are open.
        std::function<QList<Workspace>()> workspaces;
        std::function<QList<Workspace>()> openWorkspaces;
        // The person acted on the workspace: other programs may act on it from now on.
        std::function<void(const QUuid&)> confirm;
        // Shows or hides the panel.
        std::function<void(bool)> presentPanel;
        // An empty search, with the first row selected.
        std::function<void()> clearSearch;
        // Brings the panel up on the port question, with no other page over it.
        std::function<void()> showPortQuestion;
        // A sentence for the failure banner; a null text clears it.
        std::function<void(const QString&)> setFailure;
        // The workspace was launched at that time (it orders the open workspaces).
        std::function<void(const QUuid&, const QDateTime&)> launched;
        // The open-status refresh and the listener scan; each calls `done` on the main thread once
        // its result shows.
        std::function<void(std::function<void()> done)> refreshStatus;
        std::function<void(std::function<void()> done)> scanListeners;
    };

    // What runs a launch, what closes a workspace, what finds and stops processes on ports, and
    // what restores window layouts.
    struct Engine {
        std::shared_ptr<const WorkspaceLauncher> launcher;
        WorkspaceCloser closer;
        PortScanner portScanner;
        WindowLayout layout;
    };

    RunCoordinator(JobRunner& jobs, TimerSource& timers, Engine engine, Host host, QObject* parent = nullptr);
    ~RunCoordinator() override;

    // How restoring a saved window layout went.
    enum class LayoutRestore { noLayout, restoring, needsAccessibility };

    // Texts shown when a layout cannot be restored, and the advice after a launch.
    static const QString layoutNeedsAccessReason;
    static const QString layoutNotRestoredNote;
    static const QString windowAccessAdviceNote;
    static const QString restoreLayoutSummary;
    // How long a finished run stays in the progress slot.
    static constexpr int finishedProgressMilliseconds = 3000;

    const std::optional<RunProgress>& runProgress() const { return m_runProgress; }
    QVariant runProgressValue() const;
    void setRunProgress(const std::optional<RunProgress>& progress);
    const QHash<QUuid, RunProgress>& lastRuns() const { return m_lastRuns; }
    void setLastRuns(const QHash<QUuid, RunProgress>& runs);
    const std::optional<PortConflict>& portConflict() const { return m_portConflict; }
    QVariant portConflictValue() const;
    void setPortConflict(const std::optional<PortConflict>& conflict);

    // The workspaces launched since the application started, and when.
    const QHash<QUuid, QDateTime>& launchedThisSession() const { return m_launchedThisSession; }
    void setLaunchedThisSession(const QHash<QUuid, QDateTime>& launched) { m_launchedThisSession = launched; }
    QSet<QUuid> launchedSet() const;

    // Launches at once, or first asks about the processes that hold its wait ports when it
    // waits for any.
    void launchOrAsk(const Workspace& workspace);
    // Asks first when processes that are not the workspace's own hold one of its wait ports.
    void launchCheckingPorts(const Workspace& workspace);
    // The answer to the port question: stop the processes first, or launch as they are.
    void resolvePortConflict(bool stopProcesses);
    // Stops the processes at the same time, each with 3 s before it is killed, rescans, then
    // calls `then` (if the coordinator still exists).
    void stopProcesses(const QList<ListeningProcess>& processes, std::function<void()> then = {});
    void launch(const Workspace& workspace);
    void recordLaunch(const QUuid& id);
    void close(const Workspace& workspace);
    void switchTo(const Workspace& workspace);
    // The failed outcomes' lines into the failure banner; left as it is when none failed.
    void reportFailures(const QList<StepOutcome>& outcomes);
    LayoutRestore restoreWindowLayout(const Workspace& workspace);

    RunNotifier& notifier();
    // The desktop's notification service; until set, nothing is shown.
    void setNotifications(std::shared_ptr<platform::Notifications> notifications);

Q_SIGNALS:
    void runProgressChanged();
    void lastRunsChanged();
    void portConflictChanged();

private:
    void applyOutcome(quint64 run, const StepOutcome& outcome);
    void finishRun(quint64 run, const Workspace& workspace, const QList<StepOutcome>& outcomes);
    void closeInTurn(QList<Workspace> remaining, QList<StepOutcome> outcomes,
                     std::function<void(QList<StepOutcome>)> then);

    JobRunner& m_jobs;
    Engine m_engine;
    Host m_host;

    std::optional<RunProgress> m_runProgress;
    QHash<QUuid, RunProgress> m_lastRuns;
    std::optional<PortConflict> m_portConflict;
    QHash<QUuid, QDateTime> m_launchedThisSession;

    // Each run keeps its own progress; the progress slot shows the newest run.
    QHash<quint64, RunProgress> m_runs;
    quint64 m_lastRun = 0;
    // The run runProgress shows; 0 when it shows none.
    quint64 m_progressRun = 0;
    // Clears the slot once the finished run it shows has been on view for a while.
    std::unique_ptr<ModelTimer> m_clearFinished;
    quint64 m_finishedShown = 0;
    std::shared_ptr<platform::Notifications> m_notifications;
    std::unique_ptr<RunNotifier> m_notifier;
};

} // namespace tovik
