// What the global shortcuts do: the launcher's shows or hides the panel, a workspace's launches
// it, brings it forward, or asks to close it.

#include "app/model/AppModel.h"

namespace tovik {

std::optional<bool> AppModel::launcherPressed() {
    if (m_showsWelcome && isMenuPresented())
        return std::nullopt;
    const bool wasShown = isMenuPresented();
    setOpenedFromHotKey(!wasShown);
    setIsMenuPresented(!wasShown);
    return !wasShown;
}

void AppModel::workspaceHotKeyPressed(const QUuid& id) {
    const qsizetype index = indexOfWorkspace(id);
    if (index < 0)
        return;
    const Workspace workspace = m_workspaces.at(index);
    if (m_pendingClose && m_pendingClose->id == id) {
        confirmPendingClose();
        return;
    }
    if (!openStatus().contains(id)) {
        m_runCoordinator->launchOrAsk(workspace);
        return;
    }
    if (!m_statusDetector.isFrontmost(workspace, m_workspaces, launchedSet())) {
        bringToFront(workspace);
        return;
    }
    setPendingClose(workspace);
    setOpenedFromHotKey(true);
    setIsMenuPresented(true);
}

void AppModel::confirmPendingClose() {
    if (!m_pendingClose)
        return;
    const Workspace workspace = *m_pendingClose;
    setPendingClose(std::nullopt);
    setIsMenuPresented(false);
    close(workspace);
}

} // namespace tovik
