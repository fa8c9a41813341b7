#include "app/launcher/RunningController.h"

#include "app/launcher/PaneRules.h"
#include "app/model/BackgroundJob.h"
#include "app/model/DesktopRequest.h"
#include "core/common/Text.h"
#include "platform/applications/Applications.h"

#include <QDir>
#include <QUrl>

namespace tovik {

const QString RunningController::scanFailurePrefix = QStringLiteral("Couldn't list the servers: ");

RunningController::RunningController(QObject* parent) : PaneController(parent) {
    m_rest.setSingleShot(true);
    m_rest.setInterval(scanIntervalMilliseconds);
    connect(&m_rest, &QTimer::timeout, this, &RunningController::scan);
}

void RunningController::setActive(bool active) {
    if (active == m_active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    if (!active) {
        m_rest.stop();
        return;
    }
    if (!m_scanning)
        scan();
}

void RunningController::scan() {
    if (!m_active || !model() || m_scanning)
        return;
    m_scanning = true;
    ++m_scansStarted;
    Q_EMIT changed();
    const auto apply = [this](const QList<ListeningProcess>& processes) {
        if (!model()) {
            m_scanning = false;
            return;
        }
        model()->setListeningProcesses(processes);
        model()->refreshListeners(processes, [self = QPointer<RunningController>(this)] {
            if (!self)
                return;
            self->m_scanning = false;
            Q_EMIT self->scanFinished();
            if (self->m_active)
                self->m_rest.start();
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
    return model() && model()->showsAllListeners();
}

void RunningController::setShowsAll(bool shows) {
    if (model())
        model()->setShowsAllListeners(shows);
}

QVariantList RunningController::groups() const {
    QVariantList result;
    if (!model())
        return result;
    const QString home = QDir::homePath();
    for (const AppModel::ListenerGroup& group : model()->listenerGroups()) {
        QVariantList rows;
        for (const ListeningProcess& p : group.processes) {
            QStringList ports;
            for (qint64 port : p.ports)
                ports.append(QLatin1Char(':') + QString::number(port));
            const QString folder = p.workingDirectory ? p.workingDirectory->localPath() : QString();
            const std::optional<qint64> web = panes::webPort(p, model()->webPorts());
            rows.append(QVariantMap{
                {QStringLiteral("pid"), p.pid},
                {QStringLiteral("ports"), ports.join(QLatin1Char(' '))},
                {QStringLiteral("command"), p.command},
                {QStringLiteral("folder"),
                 p.workingDirectory && p.isDevServer() ? text::withTilde(folder, home) : QString()},
                {QStringLiteral("help"),
                 QStringLiteral("PID ") + QString::number(p.pid) + QLatin1Char('\n') + folder},
                {QStringLiteral("uptime"), p.uptime ? panes::uptimeText(*p.uptime) : QString()},
                {QStringLiteral("webPort"), web ? QVariant(qlonglong(*web)) : QVariant()},
                {QStringLiteral("webHelp"),
                 web ? QStringLiteral("Open http://localhost:") + QString::number(*web) : QString()},
                {QStringLiteral("stopping"), m_stopping.contains(p.pid)},
                {QStringLiteral("stopHelp"), QStringLiteral("Stop ") + p.command + QStringLiteral(" (PID ") +
                                                 QString::number(p.pid) + QLatin1Char(')')}});
        }
        const bool hasWorkspace = group.workspace.has_value();
        result.append(QVariantMap{
            {QStringLiteral("title"), hasWorkspace ? group.workspace->name : QStringLiteral("Other")},
            {QStringLiteral("symbol"), hasWorkspace && group.workspace->symbol ? *group.workspace->symbol
                                       : hasWorkspace ? QStringLiteral("square.stack")
                                                      : QStringLiteral("questionmark.folder")},
            {QStringLiteral("canStopAll"), group.processes.size() >= 2},
            {QStringLiteral("rows"), rows}});
    }
    return result;
}

void RunningController::stop(int pid) {
    if (!model())
        return;
    for (const ListeningProcess& p : model()->listeningProcesses()) {
        if (p.pid == pid) {
            stopList({p});
            return;
        }
    }
}

void RunningController::stopGroup(int groupIndex) {
    if (!model())
        return;
    const QList<AppModel::ListenerGroup> groups = model()->listenerGroups();
    if (groupIndex >= 0 && groupIndex < groups.size())
        stopList(groups.at(groupIndex).processes);
}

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
    Q_EMIT changed();
    // A stop that returns after the page is gone has no rows left to update.
    model()->stopProcesses(list, [self = QPointer<RunningController>(this), list] {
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

void RunningController::back() {
    if (model())
        model()->setShowsRunning(false);
}

} // namespace tovik
