// Closing a workspace, and switching from the open workspaces to another one.

#include "app/model/AppModel.h"

#include "app/model/BackgroundJob.h"

namespace tovik {

QSet<QUuid> AppModel::launchedSet() const {
    QSet<QUuid> launched;
    for (auto it = m_launchedThisSession.cbegin(); it != m_launchedThisSession.cend(); ++it)
        launched.insert(it.key());
    return launched;
}

void AppModel::refreshStatusThen(std::function<void()> then) {
    if (m_services.refreshStatus)
        m_services.refreshStatus(*this, std::move(then));
    else
        then();
}

void AppModel::close(const Workspace& workspace) {
    confirmWorkspace(workspace.id);
    clearLastFailure();
    BackgroundJob::compute<QList<StepOutcome>>(
        this,
        [closer = m_closer, workspace, workspaces = m_workspaces, launched = launchedSet()] {
            return closer.close(workspace, workspaces, launched);
        },
        [this, workspace](const QList<StepOutcome>& outcomes) {
            m_launchedThisSession.remove(workspace.id);
            // The notification and the banner come after the refresh, so the list already shows
            // the workspace closed when the person reads them.
            refreshStatusThen([this, workspace, outcomes] {
                notifier().notifyClose(workspace, outcomes);
                reportFailures(outcomes);
            });
        },
        {}, BackgroundJob::Lane::run);
}

void AppModel::switchTo(const Workspace& workspace) {
    confirmWorkspace(workspace.id);
    setIsMenuPresented(false);
    clearLastFailure();
    refreshStatusThen([this, workspace] {
        QList<Workspace> others = openWorkspaces();
        others.removeIf([&workspace](const Workspace& open) { return open.id == workspace.id; });
        closeInTurn(others, {}, [this, workspace](const QList<StepOutcome>& outcomes) {
            // The port check scans only now, so it sees what the closes left running.
            launchOrAsk(workspace);
            reportFailures(outcomes);
        });
    });
}

void AppModel::closeInTurn(QList<Workspace> remaining, QList<StepOutcome> outcomes,
                           std::function<void(QList<StepOutcome>)> then) {
    if (remaining.isEmpty()) {
        then(outcomes);
        return;
    }
    const Workspace workspace = remaining.takeFirst();
    BackgroundJob::compute<QList<StepOutcome>>(
        this,
        [closer = m_closer, workspace, workspaces = m_workspaces, launched = launchedSet()] {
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
        BackgroundJob::Lane::run);
}

void AppModel::reportFailures(const QList<StepOutcome>& outcomes) {
    QStringList lines;
    for (const StepOutcome& outcome : outcomes) {
        if (outcome.status.isFailed())
            lines.append(outcome.summary + QStringLiteral(" \u2014 ") + outcome.status.text());
    }
    if (!lines.isEmpty())
        setLastFailure(lines.join(QLatin1Char('\n')));
}

} // namespace tovik
