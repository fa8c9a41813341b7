#include "app/shell/AppModelShell.h"

#include "app/model/AppModel.h"
#include "core/common/FileUrl.h"
#include "core/model/WorkspaceExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace tovik {

namespace {

template <typename Operation, typename... Arguments>
void call(const Operation& operation, const Arguments&... arguments) {
    if (operation)
        operation(arguments...);
}

bool runInProgress(const AppModel& model) {
    return model.runProgress() && !model.runProgress()->isFinished;
}

} // namespace

AppModelShell::AppModelShell(AppModel& model, ComboText comboText, QObject* parent)
    : ShellModel(parent), m_model(model), m_comboText(std::move(comboText)),
      m_runInProgress(runInProgress(model)) {
    connect(&m_model, &AppModel::isMenuPresentedChanged, this, &ShellModel::menuPresentedChanged);
    connect(&m_model, &AppModel::panelSizeChanged, this, &ShellModel::panelSizeChanged);
    connect(&m_model, &AppModel::hotKeyComboChanged, this, &ShellModel::hotKeyTextChanged);
    // Only the moment a run starts or finishes matters to the tray, not every step's progress.
    connect(&m_model, &AppModel::runProgressChanged, this, [this] {
        const bool inProgress = runInProgress(m_model);
        if (inProgress == m_runInProgress)
            return;
        m_runInProgress = inProgress;
        Q_EMIT runInProgressChanged();
    });
}

bool AppModelShell::isMenuPresented() const {
    return m_model.isMenuPresented();
}

void AppModelShell::setMenuPresented(bool presented) {
    m_model.setIsMenuPresented(presented);
}

bool AppModelShell::openedFromHotKey() const {
    return m_model.openedFromHotKey();
}

void AppModelShell::setOpenedFromHotKey(bool fromHotKey) {
    m_model.setOpenedFromHotKey(fromHotKey);
}

bool AppModelShell::centersOnShortcut() const {
    return m_model.centersOnShortcut();
}

bool AppModelShell::showsWelcome() const {
    return m_model.showsWelcome();
}

QSize AppModelShell::panelSize() const {
    const QSizeF size = m_model.panelSize();
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

void AppModelShell::requestFocus() {
    m_model.setFocusRequest(m_model.focusRequest() + 1);
}

bool AppModelShell::hasPendingClose() const {
    return m_model.pendingClose().has_value();
}

void AppModelShell::confirmPendingClose() {
    const std::optional<Workspace> pending = m_model.pendingClose();
    if (!pending)
        return;
    m_model.setPendingClose(std::nullopt);
    m_model.setIsMenuPresented(false);
    close(*pending);
}

// One layer of the launcher's state per press, the innermost first.
void AppModelShell::handleEscape() {
    if (m_model.pendingClose()) {
        m_model.setPendingClose(std::nullopt);
        m_model.setIsMenuPresented(false);
    } else if (m_model.portConflict()) {
        m_model.setPortConflict(std::nullopt);
    } else if (m_model.showsWelcome()) {
        m_model.dismissWelcome();
    } else if (m_model.showsActions()) {
        m_model.setShowsActions(false);
    } else if (m_model.showsRunning() || m_model.showsHistory()) {
        m_model.setShowsRunning(false);
        m_model.setShowsHistory(false);
    } else if (!m_model.query().isEmpty() || m_model.showsAllWorkspaces()) {
        m_model.setQuery(QString());
        m_model.setShowsAllWorkspaces(false);
        m_model.setSelectionIndex(0);
    } else {
        m_model.setIsMenuPresented(false);
    }
}

bool AppModelShell::isRunInProgress() const {
    return m_runInProgress;
}

QString AppModelShell::hotKeyText() const {
    return m_comboText ? m_comboText(m_model.hotKeyCombo()) : QString();
}

QList<Workspace> AppModelShell::workspaces() const {
    return m_model.workspaces();
}

void AppModelShell::setLastFailure(const QString& failure) {
    m_model.setLastFailure(failure);
}

void AppModelShell::launch(const Workspace& workspace) {
    call(operations.launch, workspace);
}

void AppModelShell::launchCheckingPorts(const Workspace& workspace) {
    call(operations.launchCheckingPorts, workspace);
}

void AppModelShell::switchTo(const Workspace& workspace) {
    call(operations.switchTo, workspace);
}

void AppModelShell::close(const Workspace& workspace) {
    call(operations.close, workspace);
}

void AppModelShell::addWorkspace(const QString& folder) {
    m_model.addWorkspace(FileUrl::fromLocalPath(folder, true));
}

void AppModelShell::notifyAdded(const Workspace& workspace) {
    call(operations.notifyAdded, workspace);
}

void AppModelShell::importWorkspace(const QString& filePath) {
    QStringList names;
    for (const Workspace& workspace : m_model.workspaces())
        names.append(workspace.name);
    QString reason;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
    } else {
        try {
            const Workspace imported =
                WorkspaceExport::importWorkspace(file.readAll(), names, QDir::homePath());
            QList<Workspace> workspaces = m_model.workspaces();
            workspaces.append(imported);
            m_model.setWorkspaces(workspaces);
            m_model.setEditingWorkspaceID(imported.id);
            notifyAdded(imported);
            return;
        } catch (const WorkspaceExport::ImportError& error) {
            reason = error.message();
        } catch (const std::exception& error) {
            reason = QString::fromUtf8(error.what());
        }
    }
    m_model.setLastFailure(QStringLiteral("Couldn't import ") + QFileInfo(filePath).fileName() +
                           QStringLiteral(": ") + reason);
    m_model.setIsMenuPresented(true);
}

void AppModelShell::startServices() {
    call(operations.startServices);
}

} // namespace tovik
