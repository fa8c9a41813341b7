/*
 * Adapts AppModel to the ShellModel interface used by the shell. Most methods forward to the
 * model, its view state or its shortcut manager. The constructor relays the view state's menu and
 * panel-size signals and the shortcut manager's combo signal as ShellModel's own. It also reduces
 * run progress to a single in-progress flag that signals only when it flips. Launch, switch and
 * close all go through actForOthers with the matching OutsideAction.
 */
#include "app/shell/AppModelShell.h"

#include "app/model/AppModel.h"
#include "core/common/FileUrl.h"

#include <cmath>

namespace tovik {

namespace {

// A run counts as in progress only while there is progress and it is not finished. No progress at
// all counts as idle.
bool runInProgress(const RunCoordinator& runs) {
    return runs.runProgress() && !runs.runProgress()->isFinished;
}

} // namespace

AppModelShell::AppModelShell(AppModel& model, ComboText comboText, QObject* parent)
    : ShellModel(parent), m_model(model), m_comboText(std::move(comboText)),
      m_runInProgress(runInProgress(*model.runs())) {
    connect(m_model.viewState(), &LauncherViewState::isMenuPresentedChanged, this,
            &ShellModel::menuPresentedChanged);
    connect(m_model.viewState(), &LauncherViewState::panelSizeChanged, this, &ShellModel::panelSizeChanged);
    connect(&m_model.shortcuts(), &ShortcutManager::hotKeyComboChanged, this, &ShellModel::hotKeyTextChanged);
    // Only the moment a run starts or finishes matters to the tray, not every step's progress.
    connect(m_model.runs(), &RunCoordinator::runProgressChanged, this, [this] {
        const bool inProgress = runInProgress(*m_model.runs());
        if (inProgress == m_runInProgress)
            return;
        m_runInProgress = inProgress;
        Q_EMIT runInProgressChanged();
    });
}

bool AppModelShell::isMenuPresented() const {
    return m_model.viewState()->isMenuPresented();
}

void AppModelShell::setMenuPresented(bool presented) {
    m_model.viewState()->setIsMenuPresented(presented);
}

bool AppModelShell::openedFromHotKey() const {
    return m_model.openedFromHotKey();
}

void AppModelShell::setOpenedFromHotKey(bool fromHotKey) {
    m_model.setOpenedFromHotKey(fromHotKey);
}

bool AppModelShell::centersOnShortcut() const {
    return m_model.viewState()->centersOnShortcut();
}

bool AppModelShell::showsWelcome() const {
    return m_model.showsWelcome();
}

QSize AppModelShell::panelSize() const {
    const QSizeF size = m_model.viewState()->panelSize();
    // Rounds each side up, so a fractional size is never cut short: 320.2 by 480.0 becomes 321 by
    // 480.
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

void AppModelShell::requestFocus() {
    LauncherViewState& view = *m_model.viewState();
    // Each call raises the counter by one, so every request is a new value even when nothing else
    // changed.
    view.setFocusRequest(view.focusRequest() + 1);
}

bool AppModelShell::hasPendingClose() const {
    return m_model.pendingClose().has_value();
}

void AppModelShell::confirmPendingClose() {
    m_model.confirmPendingClose();
}

void AppModelShell::handleEscape() {
    m_model.handleEscape();
}

bool AppModelShell::isRunInProgress() const {
    return m_runInProgress;
}

QString AppModelShell::hotKeyText() const {
    // Without a formatter there is no shortcut text, and an empty string is returned.
    return m_comboText ? m_comboText(m_model.shortcuts().hotKeyCombo()) : QString();
}

QList<Workspace> AppModelShell::workspaces() const {
    return m_model.workspaces();
}

void AppModelShell::setLastFailure(const QString& failure) {
    m_model.setLastFailure(failure);
}

void AppModelShell::launch(const Workspace& workspace) {
    m_model.actForOthers(AppModel::OutsideAction::launch, workspace);
}

void AppModelShell::switchTo(const Workspace& workspace) {
    m_model.actForOthers(AppModel::OutsideAction::switchTo, workspace);
}

void AppModelShell::close(const Workspace& workspace) {
    m_model.actForOthers(AppModel::OutsideAction::close, workspace);
}

void AppModelShell::proposeWorkspace(const QString& folder) {
    m_model.proposeWorkspace(FileUrl::fromLocalPath(folder, true));
}

void AppModelShell::importWorkspace(const QString& filePath) {
    m_model.importWorkspace(filePath);
}

void AppModelShell::startServices() {
    // Empty in a shell without the desktop's buses, where starting services does nothing.
    if (backgroundServices)
        backgroundServices();
}

} // namespace tovik
