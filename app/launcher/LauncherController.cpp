/*
 * Connects the launcher's QML views to the application model. It reads the model's query,
 * selection, visible list and view state, derives layout, texts and menus from the launcher's free
 * functions, and turns keys, menu picks and button presses into model calls. setModel routes each
 * model, view-state, status, run and shortcut signal it follows into one changed signal, so views
 * re-read every derived property on any change. The selected workspace comes from the model's last
 * ranked visible rows. Opening settings, quitting and the folder dialog go through one
 * process-wide Environment that setEnvironment replaces.
 */
#include "app/launcher/LauncherController.h"

#include "app/launcher/EngineModel.h"
#include "app/launcher/FolderChooser.h"
#include "app/model/AppModel.h"
#include "app/model/DesktopRequest.h"
#include "core/common/Uuid.h"
#include "core/model/WorkspaceQueries.h"
#include "platform/applications/Applications.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QtMath>

namespace tovik {

using namespace launcher;

namespace {

// Every controller shares this one Environment; as a function-local static it is built on first
// use.
LauncherController::Environment& environment() {
    static LauncherController::Environment shared;
    return shared;
}

// True when any step has a saved window frame; a workspace with no steps gives false.
bool hasWindowLayout(const Workspace& workspace) {
    for (const Step& step : workspace.steps)
        if (step.windowFrame)
            return true;
    return false;
}

// None when the workspace has no folder or its folder URL is not a file URL.
std::optional<QString> folderPath(const Workspace& workspace) {
    const std::optional<FileUrl> url = folder(workspace);
    if (!url || !url->isFileUrl())
        return std::nullopt;
    return url->localPath();
}

} // namespace

// Every controller, including ones already made, sees the new environment, since each reads it
// only at the moment of use.
void LauncherController::setEnvironment(Environment value) {
    environment() = std::move(value);
}

LauncherController::LauncherController(QObject* parent) : QObject(parent) {}

// Takes the model of the engine that created this controller unless a model is already set; a
// model bound later in QML still replaces it through setModel.
void LauncherController::classBegin() {
    if (!m_model)
        setModel(EngineModel::of(this));
}

void LauncherController::setModel(AppModel* model) {
    if (m_model == model)
        return;
    // Every connection made for the old model is cut, so its signals no longer reach this
    // controller.
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_model = model;
    if (model) {
        // Each listed signal only re-emits changed: views re-read every derived property rather
        // than tracking which one moved.
        const auto told = [this] { Q_EMIT changed(); };
        for (auto signal :
             {&AppModel::workspacesChanged, &AppModel::queryChanged, &AppModel::selectionIndexChanged,
              &AppModel::showsWelcomeChanged, &AppModel::pendingCloseChanged,
              &AppModel::pendingRequestChanged, &AppModel::lastFailureChanged})
            m_connections.append(connect(model, signal, this, told));
        LauncherViewState* state = model->viewState();
        for (auto signal :
             {&LauncherViewState::launcherLayoutChanged, &LauncherViewState::showsAllWorkspacesChanged,
              &LauncherViewState::showsRunningChanged, &LauncherViewState::showsHistoryChanged})
            m_connections.append(connect(state, signal, this, told));
        for (auto signal : {&StatusMonitor::openStatusChanged, &StatusMonitor::canSeeWindowsChanged})
            m_connections.append(connect(model->statusMonitor(), signal, this, told));
        m_connections.append(connect(model->runs(), &RunCoordinator::portConflictChanged, this, told));
        m_connections.append(
            connect(&model->shortcuts(), &ShortcutManager::voiceTranscriptChanged, this, told));
        // Besides the general change, closing the action panel sends focus back to the search
        // field.
        m_connections.append(connect(state, &LauncherViewState::showsActionsChanged, this, [this] {
            Q_EMIT changed();
            if (!view()->showsActions())
                Q_EMIT focusSearch();
        }));
        m_connections.append(
            connect(state, &LauncherViewState::focusRequestChanged, this, &LauncherController::focusSearch));
        // Focus returns to search only when a menu becomes presented, not when it is dismissed.
        m_connections.append(connect(state, &LauncherViewState::isMenuPresentedChanged, this, [this] {
            if (view()->isMenuPresented())
                Q_EMIT focusSearch();
        }));
    }
    // Both signals fire even for a null model, so views drop what they showed.
    Q_EMIT modelChanged();
    Q_EMIT changed();
}

QObject* LauncherController::modelObject() const {
    return m_model;
}

void LauncherController::setModelObject(QObject* model) {
    setModel(qobject_cast<AppModel*>(model));
}

// With no model this gives null; the getters below likewise fall back to empty, zero or false.
QObject* LauncherController::rows() const {
    return m_model ? m_model->visibleList() : nullptr;
}

QString LauncherController::query() const {
    return m_model ? m_model->query() : QString();
}

void LauncherController::setQuery(const QString& query) {
    if (m_model)
        m_model->setQuery(query);
}

int LauncherController::selectionIndex() const {
    return m_model ? m_model->selectionIndex() : 0;
}

void LauncherController::setSelectionIndex(int index) {
    if (m_model)
        m_model->setSelectionIndex(index);
}

bool LauncherController::showsActions() const {
    return m_model && view()->showsActions();
}

bool LauncherController::showsAllWorkspaces() const {
    return m_model && view()->showsAllWorkspaces();
}

bool LauncherController::showsRunning() const {
    return m_model && view()->showsRunning();
}

bool LauncherController::showsHistory() const {
    return m_model && view()->showsHistory();
}

bool LauncherController::showsAccessibilityHint() const {
    return m_model && !m_model->statusMonitor()->canSeeWindows() && !m_model->showsWelcome();
}

int LauncherController::workspaceCount() const {
    return m_model ? int(m_model->workspaces().size()) : 0;
}

int LauncherController::openCount() const {
    return m_model ? m_model->openList()->rowCount() : 0;
}

int LauncherController::visibleCount() const {
    return m_model ? m_model->visibleList()->rowCount() : 0;
}

// Passes whether the view asks for the full layout, together with the workspace count, and
// launcher::usesFullLayout decides.
bool LauncherController::usesFullLayout() const {
    return m_model &&
           launcher::usesFullLayout(view()->launcherLayout() == LauncherViewState::LauncherLayout::full,
                                    workspaceCount());
}

bool LauncherController::hasQuery() const {
    return launcher::hasQuery(query());
}

bool LauncherController::isWide() const {
    return launcher::isWide(showsRunning(), showsHistory(), usesFullLayout(), openCount());
}

bool LauncherController::showsProjectList() const {
    return launcher::showsProjectList(usesFullLayout(), openCount(), showsAllWorkspaces(), hasQuery(),
                                      showsActions());
}

// Gathers the state launcher::screen chooses from and hands the chosen screen to QML as an int.
int LauncherController::screen() const {
    ScreenState state;
    // Until the welcome strip is part of the launcher, the first run shows the launcher itself.
    state.showsWelcome = m_model && m_model->showsWelcome() && !welcomeView().isEmpty();
    state.showsRunning = showsRunning();
    state.showsHistory = showsHistory();
    state.fullLayout = usesFullLayout();
    state.openCount = openCount();
    return int(launcher::screen(state));
}

int LauncherController::slimBody() const {
    return int(launcher::slimBody(showsActions(), selectedRow().has_value(), workspaceCount(), hasQuery(),
                                  showsAllWorkspaces()));
}

int LauncherController::panelWidth() const {
    return launcher::panelWidth(usesFullLayout());
}

// The three flags say whether a port question, a pending close or request, and a last failure are
// showing.
int LauncherController::minimumHeight() const {
    if (!m_model)
        return 0;
    return launcher::minimumHeight(m_model->runs()->portConflict().has_value(),
                                   m_model->pendingClose().has_value() ||
                                       m_model->pendingRequest().has_value(),
                                   m_model->hasLastFailure());
}

// Zero or negative sizes are ignored and fractions round up, so 320.2 by 479.6 is stored as 321 by
// 480.
void LauncherController::reportSize(double width, double height) {
    if (m_model && width > 0 && height > 0)
        view()->setPanelSize(QSizeF(qCeil(width), qCeil(height)));
}

// Collects the open flag of each visible row up to and including the first closed one: for rows
// open, open, closed, open the list is true, true, false.
int LauncherController::openRowCount() const {
    if (!m_model)
        return 0;
    QList<bool> open;
    const auto& entries = m_model->visibleList()->entries();
    open.reserve(entries.size());
    for (const auto& entry : entries) {
        open.append(entry.open.has_value());
        if (!entry.open)
            break; // only the leading open rows count
    }
    return launcher::openRowCount(open, hasQuery());
}

QString LauncherController::sectionHeader(int index, int openRowCount) const {
    // Only the full layout's list has headers.
    return usesFullLayout() ? launcher::sectionHeader(index, openRowCount) : QString();
}

// A null transcript means no voice capture; an empty but non-null one still counts as listening.
bool LauncherController::isListening() const {
    return m_model && !m_model->shortcuts().voiceTranscript().isNull();
}

QString LauncherController::placeholder() const {
    return searchPlaceholder(isListening(), openCount() > 0);
}

bool LauncherController::showsListToggle() const {
    return launcher::showsListToggle(workspaceCount(), hasQuery());
}

QString LauncherController::listToggleTitle() const {
    return launcher::listToggleTitle(showsAllWorkspaces(), workspaceCount());
}

QString LauncherController::listToggleSymbol() const {
    return launcher::listToggleSymbol(showsAllWorkspaces());
}

QString LauncherController::listToggleHelp() const {
    return launcher::listToggleHelp(showsAllWorkspaces());
}

QString LauncherController::noMatchesMessage() const {
    return launcher::noMatchesMessage(query());
}

// Absent symbol or color becomes an invalid variant, and no selection gives an invalid variant for
// the whole value.
QVariant LauncherController::selected() const {
    const std::optional<Workspace> workspace = selectedRow();
    if (!workspace)
        return {};
    return QVariantMap{
        {QStringLiteral("workspaceId"), uuidText(workspace->id)},
        {QStringLiteral("name"), workspace->name},
        {QStringLiteral("symbol"), workspace->symbol ? QVariant(*workspace->symbol) : QVariant()},
        {QStringLiteral("color"), workspace->color ? QVariant(*workspace->color) : QVariant()},
        {QStringLiteral("isOpen"), isOpen(*workspace)},
        {QStringLiteral("stepCount"), int(workspace->steps.size())}};
}

QVariant LauncherController::texts() const {
    QVariantMap map;
    for (const auto& [name, text] : viewTexts())
        map.insert(name, text);
    return map;
}

// Always five entries, in this order: workspaces, servers, history, settings, quit.
QVariantList LauncherController::footerItems() const {
    QVariantList items;
    for (const FooterItem& item :
         {workspacesTab(), serversTab(), historyTab(), settingsButton(), quitButton()})
        items.append(QVariantMap{{QStringLiteral("symbol"), item.symbol},
                                 {QStringLiteral("title"), item.title},
                                 {QStringLiteral("help"), item.help}});
    return items;
}

// Builds the full menu for the selected workspace from whether it is open, has a local folder and
// has a window layout, then keeps the entries whose indices filterActions returns, in that order.
QList<Action> LauncherController::shownActions(const QString& filter) const {
    const std::optional<Workspace> workspace = selectedRow();
    if (!workspace)
        return {};
    const QList<Action> all =
        workspaceMenu(isOpen(*workspace), folderPath(*workspace).has_value(), hasWindowLayout(*workspace));
    QList<Action> shown;
    for (int index : filterActions(all, filter))
        shown.append(all.at(index));
    return shown;
}

std::optional<Workspace> LauncherController::selectedRow() const {
    // The rows the list shows, as the model last ranked them: ranking again for every property
    // that follows the selection would cost a frame on each keystroke with many workspaces.
    if (!m_model)
        return std::nullopt;
    const auto& rows = m_model->visibleList()->entries();
    if (rows.isEmpty())
        return std::nullopt;
    const int index = m_model->selectionIndex();
    // A selection out of range, such as 5 with three rows, falls back to the first row rather than
    // to none.
    return index >= 0 && index < rows.size() ? rows.at(index).workspace : rows.first().workspace;
}

// Open means the status monitor's open set holds the workspace's id.
bool LauncherController::isOpen(const Workspace& workspace) const {
    return m_model && m_model->statusMonitor()->openStatus().contains(workspace.id);
}

// Text that is not a UUID, or an id no longer among the workspaces, gives none.
std::optional<Workspace> LauncherController::workspaceWithId(const QString& workspaceId) const {
    const std::optional<QUuid> id = parseUuid(workspaceId);
    if (!m_model || !id)
        return std::nullopt;
    const qsizetype index = m_model->indexOfWorkspace(*id);
    if (index < 0)
        return std::nullopt;
    return m_model->workspaces().at(index);
}

KeyState LauncherController::keyState() const {
    KeyState state;
    state.hasSelection = selectedRow().has_value();
    state.visibleCount = visibleCount();
    state.portQuestion = m_model && m_model->runs()->portConflict().has_value();
    return state;
}

// Returns false only with no model or for keys the route leaves unhandled, so QML can let those
// through; every other key is consumed.
bool LauncherController::searchKey(int key, int modifiers) {
    if (!m_model)
        return false;
    // Modifiers arrive from QML as an int and are turned back into Qt flags.
    const KeyRoute route = routeSearchKey(key, Qt::KeyboardModifiers(modifiers), keyState());
    switch (route.command) {
    case KeyCommand::notHandled:
        return false;
    case KeyCommand::usedUp:
        break;
    case KeyCommand::showActions:
        view()->setShowsActions(true);
        break;
    case KeyCommand::activateRow:
        // The route names the row itself, so the selection moves there before it is activated.
        m_model->setSelectionIndex(route.row);
        m_model->activateSelection();
        break;
    case KeyCommand::moveUp:
        m_model->moveSelection(-1);
        break;
    case KeyCommand::moveDown:
        m_model->moveSelection(1);
        break;
    case KeyCommand::switchToSelected:
        // Under another program's question the selection is what it asked about.
        if (m_model->pendingRequest())
            break;
        // Uses the model's own selected workspace here, not the ranked row read by selectedRow.
        if (const std::optional<Workspace> workspace = m_model->selectedWorkspace())
            m_model->runs()->switchTo(*workspace);
        break;
    case KeyCommand::activateSelection:
        // A pending request that takes the key comes first; only when none does is the selection
        // activated.
        if (!m_model->answerRequestByKey())
            m_model->activateSelection();
        break;
    case KeyCommand::answerPortQuestion:
        m_model->runs()->resolvePortConflict(true);
        break;
    case KeyCommand::escape:
        m_model->handleEscape();
        break;
    case KeyCommand::quit:
        quit();
        break;
    }
    return true;
}

// Returns the new panel selection for up and down, -1 for keys the panel leaves alone, and the
// unchanged selection for keys it handles otherwise.
int LauncherController::actionKey(int key, int modifiers, const QString& filter, int selection) {
    if (!m_model)
        return -1;
    const ActionKey route = routeActionKey(key, Qt::KeyboardModifiers(modifiers));
    switch (route) {
    case ActionKey::notHandled:
        return -1;
    case ActionKey::up:
    case ActionKey::down:
        // The count comes from the list the filter shows now, so movement follows what is on
        // screen.
        return wrapSelection(selection, route == ActionKey::up ? -1 : 1, int(shownActions(filter).size()));
    case ActionKey::perform:
        performShown(filter, selection);
        break;
    case ActionKey::escape:
        m_model->handleEscape();
        break;
    case ActionKey::quit:
        quit();
        break;
    }
    return selection;
}

void LauncherController::performShown(const QString& filter, int index) {
    const QList<Action> shown = shownActions(filter);
    // A selection left past the end by a shrunken list does nothing.
    if (index < 0 || index >= shown.size())
        return;
    // Performs by title, so the action is looked up again in the unfiltered menu.
    performAction(shown.at(index).title);
}

void LauncherController::dismissActions() {
    if (!m_model)
        return;
    view()->setShowsActions(false);
    Q_EMIT focusSearch();
}

// Matches by title in the full menu for the selected workspace; no selection or an unknown title
// does nothing, and the first action with that title wins.
void LauncherController::performAction(const QString& title) {
    const std::optional<Workspace> workspace = selectedRow();
    if (!workspace)
        return;
    const QList<Action> list =
        workspaceMenu(isOpen(*workspace), folderPath(*workspace).has_value(), hasWindowLayout(*workspace));
    for (const Action& action : list) {
        if (action.title == title) {
            // Closed first: the action sees the launcher without its panel.
            dismissActions();
            perform(action.kind, *workspace);
            return;
        }
    }
}

// An unknown id gives an empty list; each item carries its kind as an int, which performMenuItem
// takes back.
QVariantList LauncherController::contextMenu(const QString& workspaceId) const {
    const std::optional<Workspace> workspace = workspaceWithId(workspaceId);
    QVariantList items;
    if (!workspace)
        return items;
    const QList<MenuItem> menu = workspaceContextMenu(isOpen(*workspace));
    for (const MenuItem& item : menu)
        items.append(QVariantMap{{QStringLiteral("title"), item.title},
                                 {QStringLiteral("kind"), int(item.kind)},
                                 {QStringLiteral("help"), item.help},
                                 {QStringLiteral("dividerBefore"), item.dividerBefore}});
    return items;
}

// The id is looked up again, so a workspace removed since the menu opened does nothing.
void LauncherController::performMenuItem(const QString& workspaceId, int kind) {
    if (const std::optional<Workspace> workspace = workspaceWithId(workspaceId))
        perform(ActionKind(kind), *workspace);
}

// Runs one action kind on a given workspace for both the action panel and the context menu; with
// no model nothing happens.
void LauncherController::perform(ActionKind kind, const Workspace& workspace) {
    if (!m_model)
        return;
    switch (kind) {
    case ActionKind::bringToFront:
        m_model->bringToFront(workspace);
        break;
    case ActionKind::launch:
        m_model->runs()->launchOrAsk(workspace);
        break;
    case ActionKind::switchTo:
        m_model->runs()->switchTo(workspace);
        break;
    case ActionKind::saveLayout:
        m_model->saveLayout(workspace.id);
        break;
    case ActionKind::clearLayout:
        m_model->clearLayout(workspace.id);
        break;
    case ActionKind::reveal:
        reveal(workspace);
        break;
    case ActionKind::copyPath:
        copyPath(workspace);
        break;
    case ActionKind::edit:
        openEditor(uuidText(workspace.id));
        break;
    case ActionKind::duplicate:
        m_model->duplicate(workspace.id);
        // The editor opens on whichever workspace the view state names as editing once duplicate
        // returns.
        openEditor(view()->editingWorkspaceIDText());
        break;
    case ActionKind::exportFile:
        // The menu closes before the export starts.
        view()->setIsMenuPresented(false);
        m_model->exportWorkspace(workspace.id);
        break;
    case ActionKind::close:
        m_model->runs()->close(workspace);
        break;
    }
}

// A workspace with no local folder does nothing; otherwise the menu closes and the desktop is
// asked to reveal the folder, the path captured by value in the request.
void LauncherController::reveal(const Workspace& workspace) {
    const std::optional<QString> path = folderPath(workspace);
    if (!path)
        return;
    view()->setIsMenuPresented(false);
    requestFromDesktop(m_model, m_model,
                       [path = *path] { return platform::Applications::shared()->reveal(path); });
}

void LauncherController::copyPath(const Workspace& workspace) {
    const std::optional<QString> path = folderPath(workspace);
    if (!path)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Clearing first drops every format the clipboard held before the plain text goes in.
    clipboard->clear();
    clipboard->setText(*path);
}

// Selects without activating, and keeps typing in the search field.
void LauncherController::selectRow(int index) {
    if (!m_model)
        return;
    m_model->setSelectionIndex(index);
    Q_EMIT focusSearch();
}

void LauncherController::openRow(int index) {
    if (!m_model)
        return;
    m_model->setSelectionIndex(index);
    m_model->activateSelection();
}

// The selection is reset last, after clearing the query and narrowing the list have changed the
// visible rows.
void LauncherController::resetList() {
    if (!m_model)
        return;
    m_model->setQuery(QString());
    view()->setShowsAllWorkspaces(false);
    m_model->setSelectionIndex(0);
}

// Turning the full list off is a full reset, query included; turning it on keeps the query and
// selects the first row.
void LauncherController::toggleAllWorkspaces() {
    if (!m_model)
        return;
    if (view()->showsAllWorkspaces()) {
        resetList();
    } else {
        view()->setShowsAllWorkspaces(true);
        m_model->setSelectionIndex(0);
    }
    Q_EMIT focusSearch();
}

void LauncherController::openEditor(const QString& workspaceId) {
    if (!m_model)
        return;
    // An id that does not parse leaves the editing workspace as it was, yet settings still open on
    // the workspaces tab.
    if (const std::optional<QUuid> id = parseUuid(workspaceId))
        view()->setEditingWorkspaceID(*id);
    view()->setSettingsTab(LauncherViewState::SettingsTab::workspaces);
    view()->setIsMenuPresented(false);
    // Without an openSettings hook the view state still changes but no settings window opens.
    if (environment().openSettings)
        environment().openSettings();
}

void LauncherController::editSelected() {
    const std::optional<Workspace> workspace = selectedRow();
    openEditor(workspace ? uuidText(workspace->id) : QString());
}

void LauncherController::openSettings() {
    if (!m_model)
        return;
    view()->setSettingsTab(LauncherViewState::SettingsTab::general);
    view()->setIsMenuPresented(false);
    if (environment().openSettings)
        environment().openSettings();
}

void LauncherController::toggleServers() {
    if (m_model)
        view()->setShowsRunning(!view()->showsRunning());
}

void LauncherController::toggleHistory() {
    if (m_model)
        view()->setShowsHistory(!view()->showsHistory());
}

// A quit hook in the environment takes the place of quitting the application.
void LauncherController::quit() {
    if (environment().quit)
        environment().quit();
    else
        QCoreApplication::quit();
}

void LauncherController::newFromFolder() {
    // Needs both a model and a folder dialog in the environment; a cancelled dialog does nothing.
    if (!m_model || !environment().folderDialog)
        return;
    const std::optional<FileUrl> chosen = chooseFolder(*environment().folderDialog, std::nullopt);
    if (!chosen)
        return;
    // The editor opens on the workspace once it is made, which reads the folder's files.
    m_model->addWorkspaceFromFolder(*chosen, [controller = QPointer(this)](const Workspace& workspace) {
        // The controller may be destroyed before the workspace is made; the guarded pointer then
        // skips the editor.
        if (controller)
            controller->openEditor(uuidText(workspace.id));
    });
}

void LauncherController::startBlank() {
    if (!m_model)
        return;
    m_model->addWorkspace();
    // The editor opens on whichever workspace the view state names as editing once addWorkspace
    // returns.
    openEditor(view()->editingWorkspaceIDText());
}

QUrl LauncherController::supplied(const QString& name) const {
    // A bundled QML file under :/Tovik/, so "Welcome" becomes qrc:/Tovik/Welcome.qml; a file that
    // is not there gives an empty URL.
    const QString path = QStringLiteral(":/Tovik/") + name + QStringLiteral(".qml");
    return QFile::exists(path) ? QUrl(QStringLiteral("qrc") + path) : QUrl();
}

} // namespace tovik
