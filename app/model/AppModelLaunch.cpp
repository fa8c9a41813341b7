// Escape and Return in the launcher, and what opening a workspace does: bring it forward when it
// is open, else launch it through the run coordinator.

#include "app/model/AppModel.h"

#include "app/model/BackgroundJob.h"

namespace tovik {

void AppModel::handleEscape() {
    if (m_pendingRequest) {
        answerRequest(false);
    } else if (m_pendingClose) {
        setPendingClose(std::nullopt);
        setIsMenuPresented(false);
    } else if (portConflict()) {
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
    if (portConflict())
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
        m_runCoordinator->launchOrAsk(workspace);
}

void AppModel::bringToFront(const Workspace& workspace) {
    setIsMenuPresented(false);
    // Raising windows waits on the window manager and the process table.
    BackgroundJob::spawn(this, [detector = m_statusDetector, workspace, workspaces = m_workspaces,
                                launched = launchedSet()](const auto&) {
        detector.bringToFront(workspace, workspaces, launched);
    });
}

} // namespace tovik
