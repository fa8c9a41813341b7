#include "app/model/StatusMonitor.h"

#include "app/model/AssignChanged.h"
#include "core/engine/CommandRunner.h"
#include "core/engine/WebProbe.h"
#include "core/engine/WindowCloser.h"

#include <QPointer>

namespace tovik {

namespace {

bool isMoreThan(const QDateTime& since, const QDateTime& now, double seconds) {
    // A time never taken lies in the distant past.
    return !since.isValid() || double(since.msecsTo(now)) / 1000.0 > seconds;
}

// The panel's loop lives in an object of its own: destroying it (the panel hides) drops the
// rest of the pass it is in, while the refresh already under way still finishes for the monitor.
class PanelRefreshLoop final : public QObject {
public:
    PanelRefreshLoop(StatusMonitor& monitor, TimerSource& timers)
        : m_monitor(&monitor),
          m_rest(timers.singleShot(std::chrono::milliseconds(StatusMonitor::panelRefreshMilliseconds),
                                   [this] { pass(); })) {
        pass();
    }

private:
    void pass() {
        if (!m_monitor)
            return;
        const QPointer<PanelRefreshLoop> self(this);
        m_monitor->refreshStatus([self] {
            if (!self || !self->m_monitor)
                return;
            self->m_monitor->refreshGitStatusesIfDue([self] {
                if (self)
                    self->m_rest->start();
            });
        });
    }

    QPointer<StatusMonitor> m_monitor;
    std::unique_ptr<ModelTimer> m_rest;
};

} // namespace

struct StatusMonitor::Detection {
    QList<OpenStatus> statuses;
    bool canSeeWindows = false;
};

StatusMonitor::StatusMonitor(JobRunner& jobs, TimerSource& timers, PortScanner scanner,
                             WorkspaceStatusDetector detector, Host host, QObject* parent)
    : QObject(parent), m_jobs(jobs), m_timers(timers), m_scanner(std::move(scanner)),
      m_detector(std::move(detector)), m_host(std::move(host)) {}

StatusMonitor::~StatusMonitor() = default;

void StatusMonitor::setOpenStatus(const QHash<QUuid, QStringList>& status) {
    if (assign(m_openStatus, status))
        Q_EMIT openStatusChanged();
}

void StatusMonitor::setCanSeeWindows(bool canSee) {
    if (assign(m_canSeeWindows, canSee))
        Q_EMIT canSeeWindowsChanged();
}

void StatusMonitor::setGitStatuses(const QHash<QUuid, GitStatus>& statuses) {
    if (assign(m_gitStatuses, statuses))
        Q_EMIT gitStatusesChanged();
}

void StatusMonitor::setListeningProcesses(const QList<ListeningProcess>& processes) {
    if (assign(m_listeningProcesses, processes))
        Q_EMIT listeningProcessesChanged();
}

void StatusMonitor::setUnverifiedOpen(const QSet<QUuid>& ids) {
    if (assign(m_unverifiedOpen, ids))
        Q_EMIT unverifiedOpenChanged();
}

void StatusMonitor::setWebPorts(const QHash<QString, bool>& ports) {
    if (assign(m_webPorts, ports))
        Q_EMIT webPortsChanged();
}

void StatusMonitor::refreshStatus(std::function<void()> done) {
    scanListeners([this, done = std::move(done)] {
        // Detection reads the process table and asks the X server about windows: it waits on
        // both, so it runs beside the panel rather than in it. What it looks at is copied now,
        // after the scan, so it sees the listeners just stored.
        m_jobs.compute<Detection>(
            this,
            [detector = m_detector, workspaces = m_host.workspaces(), listening = m_listeningProcesses,
             launched = m_host.launched()] {
                return Detection{detector.detect(workspaces, listening, launched), WindowCloser::isTrusted()};
            },
            [this, done](const Detection& detection) {
                applyDetection(detection);
                // Folders come and go on disk without the list changing.
                if (m_host.detected)
                    m_host.detected();
                if (done)
                    done();
            },
            // What was open stays as it was seen last; the time log and keep-awake still follow
            // it, and whoever waits for the refresh goes on.
            [this, done](const QString&) {
                if (m_host.openStatusSeen)
                    m_host.openStatusSeen();
                if (done)
                    done();
            });
    });
}

void StatusMonitor::applyDetection(const Detection& detection) {
    QHash<QUuid, QStringList> open;
    QSet<QUuid> unverified;
    for (const OpenStatus& status : detection.statuses) {
        // A hand-edited file may repeat an id: the first workspace with it speaks for it, and
        // the list keeps both as they are stored.
        if (open.contains(status.workspaceID))
            continue;
        open.insert(status.workspaceID, status.items);
        if (!status.isVerified)
            unverified.insert(status.workspaceID);
    }
    setUnverifiedOpen(unverified);

    if (open != m_openStatus) {
        const auto change = [this, &open] { setOpenStatus(open); };
        if (m_host.keepingHighlight)
            m_host.keepingHighlight(change);
        else
            change();
    }
    setCanSeeWindows(detection.canSeeWindows);
    if (m_host.openStatusSeen)
        m_host.openStatusSeen();
}

QString StatusMonitor::probeKey(qint32 pid, qint64 port) {
    return QString::number(pid) + QLatin1Char(':') + QString::number(port);
}

void StatusMonitor::scanListeners(std::function<void()> done) {
    const auto apply = [this, done = std::move(done)](const QList<ListeningProcess>& processes) {
        setListeningProcesses(processes);
        refreshListeners(processes, done);
    };
    // An unreadable socket table shows as nothing listening, never as the old list; the refresh
    // that waits for the scan goes on either way.
    m_jobs.compute<QList<ListeningProcess>>(
        this, [scanner = m_scanner] { return scanner.listeningProcesses(); }, apply,
        [apply](const QString&) { apply({}); });
}

void StatusMonitor::refreshListeners(const QList<ListeningProcess>& processes, std::function<void()> done) {
    const QDateTime now = m_host.now();
    QList<std::pair<QString, qint64>> due;
    for (const ListeningProcess& process : processes) {
        for (const qint64 port : process.ports) {
            const QString key = probeKey(process.pid, port);
            // A port that answered once stays a web server for as long as the process lives.
            if (m_webPorts.value(key, false))
                continue;
            if (isMoreThan(webProbeTimes.value(key), now, probeInterval))
                due.append({key, port});
        }
    }
    // Marked before any probe starts, so a refresh that comes meanwhile leaves them alone.
    for (const auto& [key, port] : std::as_const(due))
        webProbeTimes.insert(key, now);
    if (due.isEmpty()) {
        if (done)
            done();
        return;
    }

    struct Collected {
        QHash<QString, bool> answers;
        qsizetype remaining = 0;
        std::function<void()> done;
    };
    auto collected = std::make_shared<Collected>();
    collected->remaining = due.size();
    collected->done = std::move(done);
    for (const auto& [key, port] : std::as_const(due)) {
        ++m_probesStarted;
        const auto record = [this, key = key, collected](bool answered) {
            collected->answers.insert(key, answered);
            if (--collected->remaining > 0)
                return;
            QHash<QString, bool> ports = m_webPorts;
            ports.insert(collected->answers);
            setWebPorts(ports);
            if (collected->done)
                collected->done();
        };
        // A probe that failed counts as a port without a web server, and is tried again later.
        m_jobs.compute<bool>(
            this, [port = port] { return WebProbe::probe(port, probeTimeout); }, record,
            [record](const QString&) { record(false); });
    }
}

QList<ListeningProcess> StatusMonitor::visibleListeners(bool all) const {
    if (all)
        return m_listeningProcesses;
    QList<ListeningProcess> visible;
    for (const ListeningProcess& process : m_listeningProcesses) {
        if (process.isDevServer())
            visible.append(process);
    }
    return visible;
}

QList<StatusMonitor::ListenerGroup> StatusMonitor::listenerGroups(bool all) const {
    QList<ListeningProcess> remaining = visibleListeners(all);
    QList<ListenerGroup> groups;
    for (const Workspace& workspace : m_host.workspaces()) {
        QList<ListeningProcess> claimed;
        for (const ListeningProcess& process : std::as_const(remaining)) {
            if (process.belongs(workspace))
                claimed.append(process);
        }
        if (claimed.isEmpty())
            continue;
        remaining.removeIf([&claimed](const ListeningProcess& process) { return claimed.contains(process); });
        groups.append({workspace, claimed});
    }
    if (!remaining.isEmpty())
        groups.append({std::nullopt, remaining});
    return groups;
}

void StatusMonitor::refreshGitStatusesIfDue(std::function<void()> done) {
    const QDateTime now = m_host.now();
    if (!isMoreThan(lastGitRefresh, now, gitRefreshInterval)) {
        if (done)
            done();
        return;
    }
    lastGitRefresh = now;
    m_jobs.compute<QHash<QUuid, GitStatus>>(
        this,
        [workspaces = m_host.workspaces()] {
            const CommandRunner runner;
            QHash<QUuid, GitStatus> statuses;
            for (const Workspace& workspace : workspaces) {
                if (statuses.contains(workspace.id))
                    continue; // a repeated id: the first workspace with it speaks for it
                if (const std::optional<GitStatus> status = gitStatus(workspace, runner))
                    statuses.insert(workspace.id, *status);
            }
            return statuses;
        },
        [this, done](const QHash<QUuid, GitStatus>& statuses) {
            setGitStatuses(statuses);
            if (done)
                done();
        },
        // The statuses shown stay; the panel's loop goes on.
        [done](const QString&) {
            if (done)
                done();
        });
}

std::unique_ptr<QObject> StatusMonitor::startPanelRefreshLoop(StatusMonitor& monitor) {
    return std::make_unique<PanelRefreshLoop>(monitor, monitor.m_timers);
}

void StatusMonitor::startStatusRefresh() {
    m_statusRefresh.reset();
    if (m_host.startPanelRefresh)
        m_statusRefresh = m_host.startPanelRefresh();
}

} // namespace tovik
