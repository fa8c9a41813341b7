// Listening processes, their web probes and groups, git status, and the panel's refresh loop.

#include "app/model/AppModel.h"

#include "app/model/BackgroundJob.h"
#include "core/engine/CommandRunner.h"
#include "core/engine/WebProbe.h"

#include <QPointer>

namespace tovik {

namespace {

bool isMoreThan(const QDateTime& since, const QDateTime& now, double seconds) {
    // A time never taken lies in the distant past.
    return !since.isValid() || double(since.msecsTo(now)) / 1000.0 > seconds;
}

// The panel's loop lives in an object of its own: destroying it (the panel hides) drops the
// rest of the pass it is in, while the refresh already under way still finishes for the model.
class PanelRefreshLoop final : public QObject {
public:
    explicit PanelRefreshLoop(AppModel& model)
        : m_model(&model),
          m_rest(model.timers().singleShot(std::chrono::milliseconds(AppModel::panelRefreshMilliseconds),
                                           [this] { pass(); })) {
        pass();
    }

private:
    void pass() {
        if (!m_model)
            return;
        const QPointer<PanelRefreshLoop> self(this);
        m_model->refreshStatus([self] {
            if (!self || !self->m_model)
                return;
            self->m_model->refreshGitStatusesIfDue([self] {
                if (self)
                    self->m_rest->start();
            });
        });
    }

    QPointer<AppModel> m_model;
    std::unique_ptr<ModelTimer> m_rest;
};

} // namespace

QString AppModel::probeKey(qint32 pid, qint64 port) {
    return QString::number(pid) + QLatin1Char(':') + QString::number(port);
}

void AppModel::scanListeners(std::function<void()> done) {
    const auto apply = [this, done = std::move(done)](const QList<ListeningProcess>& processes) {
        setListeningProcesses(processes);
        refreshListeners(processes, done);
    };
    // An unreadable socket table shows as nothing listening, never as the old list; the refresh
    // that waits for the scan goes on either way.
    BackgroundJob::compute<QList<ListeningProcess>>(
        this, [scanner = m_portScanner] { return scanner.listeningProcesses(); }, apply,
        [apply](const QString&) { apply({}); });
}

void AppModel::refreshListeners(const QList<ListeningProcess>& processes, std::function<void()> done) {
    const QDateTime now = this->now();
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
        BackgroundJob::compute<bool>(
            this, [port = port] { return WebProbe::probe(port, probeTimeout); }, record,
            [record](const QString&) { record(false); });
    }
}

QList<ListeningProcess> AppModel::visibleListeners() const {
    if (m_showsAllListeners)
        return m_listeningProcesses;
    QList<ListeningProcess> visible;
    for (const ListeningProcess& process : m_listeningProcesses) {
        if (process.isDevServer())
            visible.append(process);
    }
    return visible;
}

QList<AppModel::ListenerGroup> AppModel::listenerGroups() const {
    QList<ListeningProcess> remaining = visibleListeners();
    QList<ListenerGroup> groups;
    for (const Workspace& workspace : m_workspaces) {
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

void AppModel::refreshGitStatusesIfDue(std::function<void()> done) {
    const QDateTime now = this->now();
    if (!isMoreThan(lastGitRefresh, now, gitRefreshInterval)) {
        if (done)
            done();
        return;
    }
    lastGitRefresh = now;
    BackgroundJob::compute<QHash<QUuid, GitStatus>>(
        this,
        [workspaces = m_workspaces] {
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

std::unique_ptr<QObject> AppModel::startPanelRefreshLoop(AppModel& model) {
    return std::make_unique<PanelRefreshLoop>(model);
}

} // namespace tovik
