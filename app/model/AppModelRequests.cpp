// Requests from other programs (links, calls on the bus): what runs at once, and what the panel
// asks the person first.

#include "app/model/AppModel.h"

#include "app/model/BackgroundJob.h"
#include "app/model/UserDefaults.h"
#include "core/common/Uuid.h"
#include "core/model/WorkspaceQueries.h"

namespace tovik {

const QString AppModel::requestWaitingFailure =
    QStringLiteral("Another program asked for something while Tovik was asking you about an earlier request. "
                   "Answer that one first.");
const QString AppModel::tooManyAddsFailure =
    QStringLiteral("Links asked to add more than %1 workspaces in a minute. Try again in a minute.")
        .arg(AppModel::addsPerMinute);

QVariant AppModel::pendingRequestValue() const {
    if (!m_pendingRequest)
        return {};
    static const char* const kinds[] = {"add", "launch", "switchTo", "close"};
    return QVariantMap{{QStringLiteral("kind"), QLatin1String(kinds[int(m_pendingRequest->kind)])},
                       {QStringLiteral("workspaceId"), uuidText(m_pendingRequest->workspace.id)},
                       {QStringLiteral("name"), m_pendingRequest->workspace.name}};
}

void AppModel::setPendingRequest(const std::optional<OutsideRequest>& request) {
    if (m_pendingRequest == request)
        return;
    m_pendingRequest = request;
    if (request)
        m_requestShown.start();
    Q_EMIT pendingRequestChanged();
}

void AppModel::askAbout(const OutsideRequest& request) {
    setPendingRequest(request);
    setShowsRunning(false);
    setShowsHistory(false);
    setShowsActions(false);
    setIsMenuPresented(true);
}

void AppModel::proposeWorkspace(const FileUrl& folder) {
    // A question on screen is never swapped for another under the person's eyes: the answer
    // they are about to give would go to a request they never read.
    if (m_pendingRequest) {
        setLastFailure(requestWaitingFailure);
        setIsMenuPresented(true);
        return;
    }
    const QDateTime current = now();
    m_recentAdds.removeIf([&current](const QDateTime& at) { return at.msecsTo(current) >= 60'000; });
    if (m_recentAdds.size() >= addsPerMinute) {
        setLastFailure(tooManyAddsFailure);
        setIsMenuPresented(true);
        return;
    }
    m_recentAdds.append(current);
    // The template is found by reading the folder's files, which may be slow or never end.
    BackgroundJob::compute<Workspace>(
        this, [folder] { return WorkspaceTemplate::detect(folder).makeWorkspace(folder); },
        [this, folder](const Workspace& workspace) {
            if (m_pendingRequest) {
                setLastFailure(requestWaitingFailure);
                setIsMenuPresented(true);
                return;
            }
            askAbout({OutsideRequest::Kind::add, workspace, folder.localPath()});
        });
}

bool AppModel::actForOthers(OutsideAction action, const Workspace& workspace) {
    if (isConfirmed(workspace.id)) {
        actFor(action, workspace);
        return true;
    }
    static constexpr OutsideRequest::Kind kinds[] = {
        OutsideRequest::Kind::launch, OutsideRequest::Kind::switchTo, OutsideRequest::Kind::close};
    const OutsideRequest request{kinds[int(action)], workspace, {}};
    if (m_pendingRequest && *m_pendingRequest != request) {
        setLastFailure(requestWaitingFailure);
        setIsMenuPresented(true);
        return false;
    }
    // The workspace is shown selected under the question, as a person would find it.
    setQuery(QString());
    qsizetype row = visibleWorkspaces().indexOf(workspace);
    if (row < 0 && launcherLayout() == LauncherLayout::slim) {
        setShowsAllWorkspaces(true);
        row = visibleWorkspaces().indexOf(workspace);
    }
    if (row >= 0)
        setSelectionIndex(int(row));
    askAbout(request);
    return false;
}

void AppModel::actFor(OutsideAction action, const Workspace& workspace) {
    switch (action) {
    case OutsideAction::launch:
        m_runCoordinator->launchOrAsk(workspace);
        break;
    case OutsideAction::switchTo:
        switchTo(workspace);
        break;
    case OutsideAction::close:
        close(workspace);
        break;
    }
}

void AppModel::answerRequest(bool accepted) {
    if (!m_pendingRequest)
        return;
    const OutsideRequest request = *m_pendingRequest;
    setPendingRequest(std::nullopt);
    if (!accepted)
        return;
    if (request.kind == OutsideRequest::Kind::add) {
        // Added, but not yet confirmed: the person agreed to keep the folder, not to let other
        // programs run its steps.
        markUnconfirmed(request.workspace.id);
        setWorkspaces(m_workspaces + QList<Workspace>{request.workspace});
        setEditingWorkspaceID(request.workspace.id);
        m_runCoordinator->notifier().notifyAdded(request.workspace);
        return;
    }
    // The workspace as it is now: it may have been edited, or deleted, while the question waited.
    const qsizetype index = indexOfWorkspace(request.workspace.id);
    if (index < 0)
        return;
    const Workspace workspace = m_workspaces.at(index);
    confirmWorkspace(workspace.id);
    switch (request.kind) {
    case OutsideRequest::Kind::launch:
        actFor(OutsideAction::launch, workspace);
        break;
    case OutsideRequest::Kind::switchTo:
        actFor(OutsideAction::switchTo, workspace);
        break;
    case OutsideRequest::Kind::close:
        actFor(OutsideAction::close, workspace);
        break;
    case OutsideRequest::Kind::add:
        break;
    }
}

bool AppModel::answerRequestByKey() {
    if (!m_pendingRequest)
        return false;
    if (m_requestShown.isValid() && m_requestShown.elapsed() >= requestKeyDelayMilliseconds)
        answerRequest(true);
    return true;
}

void AppModel::markUnconfirmed(const QUuid& id) {
    if (m_unconfirmed.contains(id))
        return;
    m_unconfirmed.insert(id);
    saveUnconfirmed();
}

void AppModel::confirmWorkspace(const QUuid& id) {
    if (m_unconfirmed.remove(id))
        saveUnconfirmed();
}

void AppModel::forgetMarksOfMissingWorkspaces() {
    QSet<QUuid> kept;
    for (const Workspace& workspace : std::as_const(m_workspaces)) {
        if (m_unconfirmed.contains(workspace.id))
            kept.insert(workspace.id);
    }
    if (kept.size() == m_unconfirmed.size())
        return;
    m_unconfirmed = kept;
    saveUnconfirmed();
}

void AppModel::saveUnconfirmed() {
    UserDefaults::setValue(UserDefaults::unconfirmedWorkspacesKey, UserDefaults::uuidSetValue(m_unconfirmed));
}

} // namespace tovik
