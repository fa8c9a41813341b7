/*
 * Stores the launcher panel's and Settings window's view choices and emits each change signal only
 * when assign reports a new value. Where other state depends on a choice, it calls the Host's
 * hooks. The layout and the centring are written to the user defaults on every set, even an
 * unchanged one. The running and history panes switch each other off.
 */
#include "app/model/LauncherViewState.h"

#include "app/model/AssignChanged.h"
#include "app/model/UserDefaults.h"
#include "core/common/Uuid.h"

namespace tovik {

// Any layout other than slim writes "full"; launcherLayoutFromRaw reads these two texts back and
// gives nullopt for anything else.
QString LauncherViewState::rawValue(LauncherLayout layout) {
    return layout == LauncherLayout::slim ? QStringLiteral("slim") : QStringLiteral("full");
}

std::optional<LauncherViewState::LauncherLayout>
LauncherViewState::launcherLayoutFromRaw(const QString& raw) {
    if (raw == QLatin1String("slim"))
        return LauncherLayout::slim;
    if (raw == QLatin1String("full"))
        return LauncherLayout::full;
    return std::nullopt;
}

LauncherViewState::LauncherViewState(Host host, QObject* parent) : QObject(parent), m_host(std::move(host)) {
    // The constructor only reads the defaults; the layout is slim only when readsAsSlimLayout says
    // so, otherwise full.
    m_centersOnShortcut = UserDefaults::readBool(UserDefaults::value(UserDefaults::centersOnShortcutKey));
    m_launcherLayout = UserDefaults::readsAsSlimLayout(UserDefaults::value(UserDefaults::launcherLayoutKey))
                           ? LauncherLayout::slim
                           : LauncherLayout::full;
}

LauncherViewState::~LauncherViewState() = default;

void LauncherViewState::setIsMenuPresented(bool presented) {
    const bool changed = assign(m_isMenuPresented, presented);
    if (m_host.menuPresented)
        m_host.menuPresented(presented);
    // Told last, so whoever follows the panel sees its reset state.
    if (changed)
        Q_EMIT isMenuPresentedChanged();
}

void LauncherViewState::setShowsRunning(bool shows) {
    const bool changed = assign(m_showsRunning, shows);
    // setShowsHistory(false) calls back into this setter only when given true, so the pair never
    // recurses; the history pane's signal fires before this one.
    if (shows)
        setShowsHistory(false);
    if (changed)
        Q_EMIT showsRunningChanged();
}

void LauncherViewState::setShowsActions(bool shows) {
    if (assign(m_showsActions, shows))
        Q_EMIT showsActionsChanged();
}

void LauncherViewState::setCentersOnShortcut(bool centers) {
    const bool changed = assign(m_centersOnShortcut, centers);
    // Written before the signal, so a listener that reads the defaults sees the new choice.
    UserDefaults::setValue(UserDefaults::centersOnShortcutKey, centers);
    if (changed)
        Q_EMIT centersOnShortcutChanged();
}

void LauncherViewState::setShowsHistory(bool shows) {
    const bool changed = assign(m_showsHistory, shows);
    if (shows)
        setShowsRunning(false);
    if (changed)
        Q_EMIT showsHistoryChanged();
}

void LauncherViewState::setShowsAllListeners(bool shows) {
    if (assign(m_showsAllListeners, shows))
        Q_EMIT showsAllListenersChanged();
}

void LauncherViewState::setLauncherLayout(LauncherLayout layout) {
    const bool changed = assign(m_launcherLayout, layout);
    UserDefaults::setValue(UserDefaults::launcherLayoutKey, rawValue(layout));
    // Every layout write, even of the same layout, leaves the all-workspaces list and resets the
    // selection; rowsChanged then runs only for a new layout, after setShowsAllWorkspaces may
    // already have called it once.
    setShowsAllWorkspaces(false);
    if (m_host.selectionReset)
        m_host.selectionReset();
    if (changed) {
        if (m_host.rowsChanged)
            m_host.rowsChanged();
        Q_EMIT launcherLayoutChanged();
    }
}

void LauncherViewState::setShowsAllWorkspaces(bool shows) {
    if (!assign(m_showsAllWorkspaces, shows))
        return;
    if (m_host.rowsChanged)
        m_host.rowsChanged();
    Q_EMIT showsAllWorkspacesChanged();
}

void LauncherViewState::setPanelSize(const QSizeF& size) {
    if (assign(m_panelSize, size))
        Q_EMIT panelSizeChanged();
}

void LauncherViewState::setFocusRequest(int request) {
    if (assign(m_focusRequest, request))
        Q_EMIT focusRequestChanged();
}

void LauncherViewState::setEditingWorkspaceID(const std::optional<QUuid>& id) {
    if (assign(m_editingWorkspaceID, id))
        Q_EMIT editingWorkspaceIDChanged();
}

QString LauncherViewState::editingWorkspaceIDText() const {
    return m_editingWorkspaceID ? uuidText(*m_editingWorkspaceID) : QString();
}

void LauncherViewState::setEditingWorkspaceIDText(const QString& text) {
    setEditingWorkspaceID(parseUuid(text));
}

void LauncherViewState::setSettingsTab(SettingsTab tab) {
    if (assign(m_settingsTab, tab))
        Q_EMIT settingsTabChanged();
}

} // namespace tovik
