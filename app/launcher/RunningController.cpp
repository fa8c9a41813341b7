/*
 * Drives the servers page. It lists the listening processes in the background, hands them to the
 * status monitor, and rebuilds the page's groups each time changed is emitted. Scans run only
 * while the page is active and at most one at a time; after each scan, a single-shot rest timer
 * from the model's timers starts the next one. Each group's rows live in a list model kept under
 * the group's key across rebuilds, so a group that stays keeps its model. Stopping marks pids as
 * stopping until the runs service calls back, and the rows show the marks.
 */
#include "app/launcher/RunningController.h"

#include "app/launcher/PaneRules.h"
#include "app/model/BackgroundJob.h"
#include "app/model/DesktopRequest.h"
#include "core/common/Text.h"
#include "core/common/Uuid.h"
#include "platform/applications/Applications.h"

#include <QDir>
#include <QUrl>

namespace tovik {

// Put before the scanner's reason in the failure banner.
const QString RunningController::scanFailurePrefix = QStringLiteral("Couldn't list the servers: ");

// changed drives updateGroups, so every change of state rebuilds the rows; the first call gives
// the page rows even before a model is attached.
RunningController::RunningController(QObject* parent) : PaneController(parent), m_groups(this) {
    connect(this, &PaneController::changed, this, &RunningController::updateGroups);
    updateGroups();
}

void RunningController::modelAttached() {
    // A page between two scans goes on scanning on the new model's clock.
    const bool resting = m_rest && m_rest->isActive();
    // The timer comes from the new model's timers, or there is none without a model; the old
    // timer's state is read first so that a running rest carries over.
    m_rest = model() ? model()->timers().singleShot(std::chrono::milliseconds(scanIntervalMilliseconds),
                                                    [this] { scan(); })
                     : nullptr;
    if (resting && m_rest)
        m_rest->start();
}

void RunningController::setActive(bool active) {
    if (active == m_active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    // Going inactive stops the wait before the next scan; a scan already under way still finishes
    // but does not start the timer again.
    if (!active) {
        if (m_rest)
            m_rest->stop();
        return;
    }
    // Becoming active scans at once unless a scan is running, whose end starts the rest timer.
    if (!m_scanning)
        scan();
}

void RunningController::scan() {
    if (!m_active || !model() || m_scanning)
        return;
    // Marked and signalled before the work starts, so the page can show a scan in progress;
    // m_scansStarted counts every scan begun.
    m_scanning = true;
    ++m_scansStarted;
    Q_EMIT changed();
    const auto apply = [this](const QList<ListeningProcess>& processes) {
        // If the model is gone when the result arrives, only the flag is cleared; no timer is
        // started, so scanning waits for a later call.
        if (!model()) {
            m_scanning = false;
            return;
        }
        // The processes are stored before the listeners are refreshed; the scan counts as over
        // only when that refresh calls back, and only then is the next one timed.
        model()->statusMonitor()->setListeningProcesses(processes);
        model()->statusMonitor()->refreshListeners(processes, [self = QPointer<RunningController>(this)] {
            if (!self)
                return;
            self->m_scanning = false;
            Q_EMIT self->scanFinished();
            if (self->m_active && self->m_rest)
                self->m_rest->start();
        });
    };
    // Bound to this controller: a scan that ends after the page is gone is dropped. One that
    // fails lists nothing, says why in the banner, and the page goes on scanning.
    BackgroundJob::compute<QList<ListeningProcess>>(
        this, [scanner = model()->portScanner()] { return scanner.listeningProcesses(); }, apply,
        [this, apply](const QString& reason) {
            if (model())
                model()->setLastFailure(scanFailurePrefix + reason);
            apply({});
        });
}

bool RunningController::showsAll() const {
    return model() && model()->viewState()->showsAllListeners();
}

void RunningController::setShowsAll(bool shows) {
    if (model())
        model()->viewState()->setShowsAllListeners(shows);
}

QList<StatusMonitor::ListenerGroup> RunningController::listenerGroups() const {
    if (!model())
        return {};
    return model()->statusMonitor()->listenerGroups(model()->viewState()->showsAllListeners());
}

// Looks up by the group's key; a key missing from the last rebuild gives null.
const RowListModel<ProcessRow>* RunningController::processes(const ProcessGroupRow& group) const {
    return m_processes.value(group.keyText);
}

void RunningController::updateGroups() {
    QList<ProcessGroupRow> groups;
    QHash<QString, RowListModel<ProcessRow>*> kept;
    const QString home = QDir::homePath();
    for (const StatusMonitor::ListenerGroup& group : listenerGroups()) {
        QList<ProcessRow> rows;
        for (const ListeningProcess& p : group.processes) {
            QStringList ports;
            for (qint64 port : p.ports)
                ports.append(QLatin1Char(':') + QString::number(port));
            const QString folder = p.workingDirectory ? p.workingDirectory->localPath() : QString();
            const std::optional<qint64> web = panes::webPort(p, model()->statusMonitor()->webPorts());
            ProcessRow row;
            row.pid = p.pid;
            row.ports = ports.join(QLatin1Char(' '));
            row.command = p.command;
            // The folder column shows only for dev servers with a working directory, with the home
            // folder as "~"; the tooltip carries the full path, which is empty when the directory
            // is unknown.
            row.folder = p.workingDirectory && p.isDevServer() ? text::withTilde(folder, home) : QString();
            row.help = QStringLiteral("PID ") + QString::number(p.pid) + QLatin1Char('\n') + folder;
            row.uptime = p.uptime ? panes::uptimeText(*p.uptime) : QString();
            row.webPort = web ? int(*web) : 0;
            row.webHelp = web ? QStringLiteral("Open http://localhost:") + QString::number(*web) : QString();
            row.stopping = m_stopping.contains(p.pid);
            row.stopHelp = QStringLiteral("Stop ") + p.command + QStringLiteral(" (PID ") +
                           QString::number(p.pid) + QLatin1Char(')');
            rows.append(row);
        }
        const bool hasWorkspace = group.workspace.has_value();
        // Processes of no workspace share the empty key and the "Other" title.
        const QString key = hasWorkspace ? uuidText(group.workspace->id) : QString();
        // Taking the model out of m_processes reuses it for a group that stays and leaves in the
        // hash only the models of groups that vanished.
        RowListModel<ProcessRow>* processes = m_processes.take(key);
        if (!processes)
            processes = new RowListModel<ProcessRow>(this);
        processes->setRows(rows);
        kept.insert(key, processes);
        // Stop all is offered only for two or more processes. A workspace without its own symbol
        // gets "square.stack", and the group of no workspace gets "questionmark.folder".
        groups.append({key, hasWorkspace ? group.workspace->name : QStringLiteral("Other"),
                       hasWorkspace && group.workspace->symbol ? *group.workspace->symbol
                       : hasWorkspace                          ? QStringLiteral("square.stack")
                                                               : QStringLiteral("questionmark.folder"),
                       group.processes.size() >= 2, processes});
    }
    const QList<RowListModel<ProcessRow>*> gone = m_processes.values();
    m_processes = kept;
    m_groups.setRows(groups);
    // A group's rows go once its delegate has let go of them.
    for (RowListModel<ProcessRow>* processes : gone)
        processes->deleteLater();
}

// Looks the pid up in the last scan's processes; a pid not listed there does nothing.
void RunningController::stop(int pid) {
    if (!model())
        return;
    for (const ListeningProcess& p : model()->statusMonitor()->listeningProcesses()) {
        if (p.pid == pid) {
            stopList({p});
            return;
        }
    }
}

// The index counts groups as listenerGroups gives them now, with the current show-all choice; an
// index outside them does nothing.
void RunningController::stopGroup(int groupIndex) {
    if (!model())
        return;
    const QList<StatusMonitor::ListenerGroup> groups = listenerGroups();
    if (groupIndex >= 0 && groupIndex < groups.size())
        stopList(groups.at(groupIndex).processes);
}

// Callers check model() first. Pids already stopping are dropped, so a second click during a stop
// sends nothing, and an empty remainder returns before any signal.
void RunningController::stopList(const QList<ListeningProcess>& processes) {
    QList<ListeningProcess> list;
    for (const ListeningProcess& p : processes) {
        if (!m_stopping.contains(p.pid))
            list.append(p);
    }
    if (list.isEmpty())
        return;
    for (const ListeningProcess& p : list)
        m_stopping.insert(p.pid);
    // Emitted after marking, so the rebuilt rows show the processes as stopping.
    Q_EMIT changed();
    // A stop that returns after the page is gone has no rows left to update.
    model()->runs()->stopProcesses(list, [self = QPointer<RunningController>(this), list] {
        if (!self)
            return;
        for (const ListeningProcess& p : list)
            self->m_stopping.remove(p.pid);
        Q_EMIT self->changed();
        Q_EMIT self->stopFinished();
    });
}

void RunningController::openServer(int port) {
    const QUrl url(QStringLiteral("http://localhost:") + QString::number(port));
    requestFromDesktop(this, model(),
                       [url] { return platform::Applications::shared()->openWithDefault(url); });
}

// Leaves the servers page by clearing showsRunning in the model's view state; without a model
// nothing happens.
void RunningController::back() {
    if (model())
        model()->viewState()->setShowsRunning(false);
}

} // namespace tovik
