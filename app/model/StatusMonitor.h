#pragma once

#include "app/model/JobRunner.h"
#include "app/model/ModelTimers.h"

#include "core/engine/GitStatus.h"
#include "core/engine/PortScanner.h"
#include "core/engine/WorkspaceStatusDetector.h"
#include "core/model/Workspace.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace tovik {

// What is open and what runs beside it: which workspaces are open and on what evidence, whether
// windows can be seen, the listening processes and which of their ports answer HTTP, the git
// status of each workspace, and the panel's refresh loop that keeps all of it fresh while the
// panel shows. Main thread only; scans, probes, detection and git run on the job runner.
class StatusMonitor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        QHash<QUuid, QStringList> openStatus READ openStatus WRITE setOpenStatus NOTIFY openStatusChanged)
    Q_PROPERTY(bool canSeeWindows READ canSeeWindows WRITE setCanSeeWindows NOTIFY canSeeWindowsChanged)
    Q_PROPERTY(QHash<QUuid, tovik::GitStatus> gitStatuses READ gitStatuses WRITE setGitStatuses NOTIFY
                   gitStatusesChanged)
    Q_PROPERTY(QList<tovik::ListeningProcess> listeningProcesses READ listeningProcesses WRITE
                   setListeningProcesses NOTIFY listeningProcessesChanged)
    Q_PROPERTY(
        QSet<QUuid> unverifiedOpen READ unverifiedOpen WRITE setUnverifiedOpen NOTIFY unverifiedOpenChanged)
    Q_PROPERTY(QHash<QString, bool> webPorts READ webPorts WRITE setWebPorts NOTIFY webPortsChanged)

public:
    // What the monitor reads of the rest of the application, and what it tells it.
    struct Host {
        std::function<QList<Workspace>()> workspaces;
        // The workspaces launched since the application started.
        std::function<QSet<QUuid>()> launched;
        // The time the probe and git intervals are measured on.
        std::function<QDateTime()> now;
        // Runs `change`, which may reorder the launcher's rows, keeping the highlight on its
        // workspace.
        std::function<void(const std::function<void()>& change)> keepingHighlight;
        // Every detection, applied or failed: the time log and keep-awake follow what is open.
        std::function<void()> openStatusSeen;
        // A detection was applied.
        std::function<void()> detected;
        // Starts the panel's refresh loop; it runs for as long as the returned object lives.
        std::function<std::unique_ptr<QObject>()> startPanelRefresh;
    };

    StatusMonitor(JobRunner& jobs, TimerSource& timers, PortScanner scanner, WorkspaceStatusDetector detector,
                  Host host, QObject* parent = nullptr);
    ~StatusMonitor() override;

    // Seconds since a key was last probed after which it may be probed again, and the time a
    // probe may take.
    static constexpr double probeInterval = 30.0;
    static constexpr double probeTimeout = 1.5;
    // Git status is recomputed at most this often, from the panel's loop.
    static constexpr double gitRefreshInterval = 15.0;
    static constexpr int panelRefreshMilliseconds = 3000;

    const QHash<QUuid, QStringList>& openStatus() const { return m_openStatus; }
    void setOpenStatus(const QHash<QUuid, QStringList>& status);
    bool canSeeWindows() const { return m_canSeeWindows; }
    void setCanSeeWindows(bool canSee);
    const QHash<QUuid, GitStatus>& gitStatuses() const { return m_gitStatuses; }
    void setGitStatuses(const QHash<QUuid, GitStatus>& statuses);
    const QList<ListeningProcess>& listeningProcesses() const { return m_listeningProcesses; }
    void setListeningProcesses(const QList<ListeningProcess>& processes);
    const QSet<QUuid>& unverifiedOpen() const { return m_unverifiedOpen; }
    void setUnverifiedOpen(const QSet<QUuid>& ids);
    const QHash<QString, bool>& webPorts() const { return m_webPorts; }
    void setWebPorts(const QHash<QString, bool>& ports);

    // Brings open status, listeners, probes and window access up to date. `done` runs on the
    // main thread when all of it is applied, only while the monitor exists. Refreshes may
    // overlap; the last to finish its detection writes the final state.
    void refreshStatus(std::function<void()> done = {});
    // Rescans the listening processes, then probes their due ports.
    void scanListeners(std::function<void()> done = {});
    // Probes the ports of the processes that are due, all at once.
    void refreshListeners(const QList<ListeningProcess>& processes, std::function<void()> done = {});
    // The key a port's probe result is kept under: "pid:port".
    static QString probeKey(qint32 pid, qint64 port);
    // Ports probed so far (each start of a probe).
    quint64 probesStarted() const { return m_probesStarted; }
    // When each key was last probed.
    QHash<QString, QDateTime> webProbeTimes;

    void refreshGitStatusesIfDue(std::function<void()> done = {});
    QDateTime lastGitRefresh;

    // The dev servers, or every listener when `all`.
    QList<ListeningProcess> visibleListeners(bool all) const;
    struct ListenerGroup {
        std::optional<Workspace> workspace;
        QList<ListeningProcess> processes;
        bool operator==(const ListenerGroup&) const = default;
    };
    // The visible listeners under the first workspace each belongs to, the rest last.
    QList<ListenerGroup> listenerGroups(bool all) const;

    // The panel's loop: a refresh, the git refresh when due, a rest, again; it ends when the
    // returned object is destroyed.
    static std::unique_ptr<QObject> startPanelRefreshLoop(StatusMonitor& monitor);
    // Starts the panel refresh loop again, ending the one that runs.
    void startStatusRefresh();
    void stopStatusRefresh() { m_statusRefresh.reset(); }
    bool isStatusRefreshRunning() const { return m_statusRefresh != nullptr; }

Q_SIGNALS:
    void openStatusChanged();
    void canSeeWindowsChanged();
    void gitStatusesChanged();
    void listeningProcessesChanged();
    void unverifiedOpenChanged();
    void webPortsChanged();

private:
    struct Detection;
    void applyDetection(const Detection& detection);

    JobRunner& m_jobs;
    TimerSource& m_timers;
    PortScanner m_scanner;
    WorkspaceStatusDetector m_detector;
    Host m_host;

    QHash<QUuid, QStringList> m_openStatus;
    bool m_canSeeWindows = true;
    QHash<QUuid, GitStatus> m_gitStatuses;
    QList<ListeningProcess> m_listeningProcesses;
    QSet<QUuid> m_unverifiedOpen;
    QHash<QString, bool> m_webPorts;
    quint64 m_probesStarted = 0;
    std::unique_ptr<QObject> m_statusRefresh;
};

} // namespace tovik
