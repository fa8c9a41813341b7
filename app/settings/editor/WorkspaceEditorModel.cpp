/*
 * Drives the Workspaces tab over AppModel. The list and the selection (the view state's
 * editingWorkspaceID) stay in the model, and this object turns their changes into its own signals.
 * followSelection keeps a single WorkspaceDetail for a selected workspace that exists. It replaces
 * that form when the selection moves to another workspace, and drops it when the selection is
 * cleared or its workspace is gone. Menu actions open dialogs through EditorDialogs and call
 * AppModel to add, import, duplicate, export, reorder or delete. Deletion takes two steps:
 * askDeletion keeps a copy of the workspace, and confirmDeletion deletes by that copy's id.
 */
#include "app/settings/editor/WorkspaceEditorModel.h"

#include "app/launcher/FolderChooser.h"
#include "app/model/AppModel.h"
#include "app/model/WorkspaceEditor.h"
#include "app/settings/editor/EditorDialogs.h"
#include "app/settings/editor/WorkspaceDetail.h"
#include "app/settings/editor/WorkspaceShortcutField.h"
#include "core/common/Uuid.h"
#include "core/model/WorkspaceTemplate.h"

#include <QVariantMap>

namespace tovik {

namespace {

// help defaults to empty, so every item map has the same three keys.
QVariantMap menuItem(const char* kind, const QString& title, const QString& help = {}) {
    return {{QStringLiteral("kind"), QString::fromLatin1(kind)},
            {QStringLiteral("title"), title},
            {QStringLiteral("help"), help}};
}

} // namespace

QString WorkspaceEditorModel::deletionTitle(const QString& name) {
    return QStringLiteral("Delete “") + name + QStringLiteral("”?");
}

// An out-of-range index gives an empty text; a template titled "X" gives "X…".
QString WorkspaceEditorModel::templateLabel(int templateIndex) {
    const QList<WorkspaceTemplate>& all = WorkspaceTemplate::allCases();
    if (templateIndex < 0 || templateIndex >= all.size())
        return QString();
    return all.at(templateIndex).title() + QStringLiteral("…");
}

WorkspaceEditorModel::WorkspaceEditorModel(AppModel& model, EditorDialogs& dialogs, HotKeySwitch& hotKeys,
                                           platform::Beep& beep, QObject* parent)
    : QObject(parent), m_model(model), m_dialogs(dialogs), m_hotKeys(hotKeys), m_beep(beep) {
    // Either a change of selection or a change of the list can leave the form stale, so both rerun
    // followSelection.
    connect(model.viewState(), &LauncherViewState::editingWorkspaceIDChanged, this, [this] {
        Q_EMIT selectionChanged();
        followSelection();
    });
    connect(&model, &AppModel::workspacesChanged, this, [this] {
        Q_EMIT listChanged();
        // A reload can take the selected workspace away, or bring it back.
        followSelection();
    });
    // Runs once at construction, so a selection made before this object existed gets its form.
    followSelection();
}

WorkspaceEditorModel::~WorkspaceEditorModel() {
    // The form is also a child of this object; deleting it here removes it from the child list, so
    // QObject cleanup does not delete it a second time.
    delete m_detail;
}

QObject* WorkspaceEditorModel::list() const {
    return m_model.workspaceList();
}

QString WorkspaceEditorModel::selectedId() const {
    return m_model.viewState()->editingWorkspaceIDText();
}

QObject* WorkspaceEditorModel::detailObject() const {
    return m_detail;
}

// Three cases. If the form already shows the selected workspace and it exists, the form is kept.
// If there is no form and nothing valid is selected, nothing happens. Otherwise the form is
// replaced; for example, a reload that removes selected workspace A leaves detail null.
void WorkspaceEditorModel::followSelection() {
    const std::optional<QUuid>& id = m_model.viewState()->editingWorkspaceID();
    // A selected id whose workspace is no longer in the list counts as nothing selected.
    const bool exists = id && m_model.indexOfWorkspace(*id) >= 0;
    if (m_detail && exists && m_detail->workspaceId() == uuidText(*id))
        return;
    if (!m_detail && !exists)
        return;
    // Another workspace gets a form of its own: nothing transient (a recording) carries over.
    WorkspaceDetail* old = m_detail;
    m_detail = nullptr;
    if (exists)
        m_detail = new WorkspaceDetail(m_model, m_model.binding(*id), m_dialogs, m_hotKeys, m_beep, this);
    // Emitted once the new form is in place but before the old one is scheduled for deletion, so
    // views switch while the old object is still valid.
    Q_EMIT detailChanged();
    if (old) {
        // The view lets go of the old form on the next turn of the event loop; its recording
        // must not keep the global shortcuts off until then.
        old->shortcut().stopRecording();
        old->deleteLater();
    }
}

QString WorkspaceEditorModel::emptyDetailText() const {
    // Distinguishes an empty list from a list with nothing selected.
    return m_model.workspaces().isEmpty() ? QStringLiteral("Add a workspace with +")
                                          : QStringLiteral("Select a workspace");
}

bool WorkspaceEditorModel::canDelete() const {
    // Checks only that an id is selected, not that its workspace is still in the list.
    return m_model.viewState()->editingWorkspaceID().has_value();
}

QVariantList WorkspaceEditorModel::addMenuItems() const {
    QVariantList items = {
        menuItem("folder", QStringLiteral("New from Folder…"),
                 QStringLiteral("Picks a template from what's in the folder")),
        menuItem("templates", QStringLiteral("New from Template")),
        menuItem("blank", QStringLiteral("Blank Workspace")),
        menuItem("import", QStringLiteral("Import…")),
    };
    // Duplicate needs a selection, so it and its divider appear only when something is selected.
    if (m_model.viewState()->editingWorkspaceID()) {
        items.append(menuItem("divider", QString()));
        items.append(menuItem("duplicate", QStringLiteral("Duplicate Selected")));
    }
    return items;
}

QVariantList WorkspaceEditorModel::templateItems() const {
    QVariantList items;
    const QList<WorkspaceTemplate>& all = WorkspaceTemplate::allCases();
    // The index is the template's position in allCases, which newFromTemplate takes back.
    for (int i = 0; i < all.size(); ++i)
        items.append(QVariantMap{{QStringLiteral("index"), i},
                                 {QStringLiteral("title"), templateLabel(i)},
                                 {QStringLiteral("symbol"), all.at(i).symbol()}});
    return items;
}

QString WorkspaceEditorModel::deletionTitle() const {
    // With no question pending, the name is empty, which gives "Delete “”?".
    return deletionTitle(m_pendingDeletion ? m_pendingDeletion->name : QString());
}

QString WorkspaceEditorModel::deletionMessage() const {
    return QStringLiteral(
        "This removes the workspace from Tovik Launcher 2. Your project files aren't touched.");
}

QString WorkspaceEditorModel::missingPathsHelp() const {
    return QStringLiteral("Some folders are missing on this computer");
}

void WorkspaceEditorModel::appear() {
    // An existing selection is left alone, and an empty list selects nothing.
    if (!m_model.viewState()->editingWorkspaceID() && !m_model.workspaces().isEmpty())
        m_model.viewState()->setEditingWorkspaceID(m_model.workspaces().first().id);
}

void WorkspaceEditorModel::select(const QString& workspaceId) {
    // Text that does not parse as a UUID, including empty text, gives a null id, which clears the
    // selection.
    const QUuid id = QUuid::fromString(workspaceId);
    m_model.viewState()->setEditingWorkspaceID(id.isNull() ? std::nullopt : std::optional(id));
}

void WorkspaceEditorModel::newFromFolder() {
    // A cancelled folder dialog gives none, and nothing is added.
    if (const std::optional<FileUrl> folder = chooseFolder(m_dialogs, std::nullopt))
        m_model.addWorkspaceFromFolder(*folder);
}

void WorkspaceEditorModel::newFromTemplate(int templateIndex) {
    const QList<WorkspaceTemplate>& all = WorkspaceTemplate::allCases();
    // The index is checked before the dialog, so a bad index never opens the folder picker.
    if (templateIndex < 0 || templateIndex >= all.size())
        return;
    if (const std::optional<FileUrl> folder = chooseFolder(m_dialogs, std::nullopt))
        m_model.addWorkspaceFromFolder(*folder, {}, all.at(templateIndex));
}

void WorkspaceEditorModel::addBlank() {
    m_model.addWorkspace(std::nullopt, std::nullopt);
}

void WorkspaceEditorModel::importFile() {
    // Both a cancelled dialog and an empty path are ignored.
    if (const std::optional<QString> path = m_dialogs.chooseWorkspaceFile(); path && !path->isEmpty())
        m_model.importWorkspace(*path);
}

void WorkspaceEditorModel::duplicateSelected() {
    if (const std::optional<QUuid>& id = m_model.viewState()->editingWorkspaceID())
        m_model.duplicate(*id);
}

void WorkspaceEditorModel::duplicate(const QString& workspaceId) {
    m_model.duplicate(QUuid::fromString(workspaceId));
}

void WorkspaceEditorModel::exportWorkspace(const QString& workspaceId) {
    m_model.exportWorkspace(QUuid::fromString(workspaceId));
}

void WorkspaceEditorModel::askDeletion(const QString& workspaceId) {
    // An unknown id leaves no question pending.
    const qsizetype index = m_model.indexOfWorkspace(QUuid::fromString(workspaceId));
    if (index >= 0)
        setPendingDeletion(m_model.workspaces().at(index));
}

void WorkspaceEditorModel::askDeletionOfSelected() {
    if (const std::optional<QUuid>& id = m_model.viewState()->editingWorkspaceID())
        askDeletion(uuidText(*id));
}

void WorkspaceEditorModel::confirmDeletion() {
    // The copy taken when the question was asked decides, whatever is selected now.
    if (const std::optional<Workspace> asked = m_pendingDeletion) {
        // The question is closed before the workspace is deleted.
        setPendingDeletion(std::nullopt);
        m_model.deleteWorkspace(asked->id);
    }
}

void WorkspaceEditorModel::cancelDeletion() {
    setPendingDeletion(std::nullopt);
}

void WorkspaceEditorModel::moveWorkspace(int from, int to) {
    const QList<Workspace> reordered = WorkspaceDetail::moved(m_model.workspaces(), from, to);
    // When the indices leave the order unchanged, setWorkspaces is not called.
    if (reordered != m_model.workspaces())
        m_model.setWorkspaces(reordered);
}

void WorkspaceEditorModel::setPendingDeletion(const std::optional<Workspace>& workspace) {
    // Emits even when the value did not change.
    m_pendingDeletion = workspace;
    Q_EMIT pendingDeletionChanged();
}

} // namespace tovik
