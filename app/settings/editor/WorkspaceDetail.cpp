/*
 * Backs one workspace's editing form. Every getter reads the workspace fresh from the
 * WorkspaceEditor, and every setter copies it, changes one field and hands it to write. The
 * editor's workspaceChanged signal drives two things: changed, which the QML properties and the
 * shortcut field follow, and followSteps, which keeps one StepRowModel per step across edits. The
 * add-step menu, the shortcut field and each step row reach the workspace only through callbacks
 * into workspace() and write(), so every edit takes the same path. Layout actions and runNow pass
 * the workspace, or its id, on to AppModel.
 */
#include "app/settings/editor/WorkspaceDetail.h"

#include "app/model/AppModel.h"
#include "app/model/QmlValues.h"
#include "app/model/WorkspaceEditor.h"
#include "app/settings/editor/AddStepMenu.h"
#include "app/settings/editor/IconGrid.h"
#include "app/settings/editor/WorkspaceShortcutField.h"
#include "app/settings/steps/StepRowModel.h"
#include "core/common/Uuid.h"
#include "core/model/WorkspaceQueries.h"
#include "platform/sound/Sound.h"

#include <algorithm>

namespace tovik {

// Negative counts read as no layout, the same as zero.
QString WorkspaceDetail::layoutText(int savedFrames) {
    if (savedFrames <= 0)
        return QStringLiteral("No layout saved");
    if (savedFrames == 1)
        return QStringLiteral("1 window placed on launch");
    // For example, 3 gives "3 windows placed on launch".
    return QStringLiteral("%1 windows placed on launch").arg(savedFrames);
}

// The map is built anew on each call; QML reads it through a CONSTANT property.
QVariantMap WorkspaceDetail::texts() {
    return {
        {QStringLiteral("name"), QStringLiteral("Name")},
        {QStringLiteral("icon"), QStringLiteral("Icon")},
        {QStringLiteral("colour"), QStringLiteral("Colour")},
        {QStringLiteral("shortcut"), QStringLiteral("Shortcut")},
        {QStringLiteral("keepAwake"), QStringLiteral("Keep the computer awake while open")},
        {QStringLiteral("keepAwakeHelp"),
         QStringLiteral(
             "Stops idle sleep from interrupting renders, bakes, builds or servers. The screen can "
             "still turn off.")},
        {QStringLiteral("stepsHeader"), QStringLiteral("Steps")},
        {QStringLiteral("noSteps"), QStringLiteral("No steps yet. Add one below.")},
        {QStringLiteral("stepsFooter"),
         QStringLiteral("Steps run top to bottom; drag to reorder. A failed command stops the run.")},
        {QStringLiteral("layoutHeader"), QStringLiteral("Window Layout")},
        {QStringLiteral("clearLayout"), QStringLiteral("Clear")},
        {QStringLiteral("saveLayout"), QStringLiteral("Save Current Layout")},
        {QStringLiteral("layoutFooter"),
         QStringLiteral(
             "Arrange the workspace's windows, then save. Each launch puts them back, waiting up to a "
             "minute for slow apps. Spots on a disconnected display are skipped.")},
        {QStringLiteral("closingHeader"), QStringLiteral("When Closing")},
        {QStringLiteral("teardownTitle"), QStringLiteral("Teardown command")},
        {QStringLiteral("teardownPrompt"), QStringLiteral("Optional, e.g. docker compose down")},
        {QStringLiteral("teardownFooter"),
         QStringLiteral(
             "Closing runs this command, stops the workspace's dev servers, then closes what each step "
             "opened (set per step with “On close”).")},
        {QStringLiteral("addStep"), QStringLiteral("Add Step")},
        {QStringLiteral("runNow"), QStringLiteral("Run Now")},
        {QStringLiteral("iconHelp"), QStringLiteral("Choose an icon")},
    };
}

// The add-step menu and the shortcut field get lambdas over this form rather than a copy of the
// workspace, so they always read and write the current one.
WorkspaceDetail::WorkspaceDetail(AppModel& model, std::unique_ptr<WorkspaceEditor> editor,
                                 EditorDialogs& dialogs, HotKeySwitch& hotKeys, platform::Beep& beep,
                                 QObject* parent)
    : QObject(parent), m_model(model), m_editor(std::move(editor)), m_iconGrid(new IconGrid(this)),
      m_dialogs(dialogs), m_stepRows(this) {
    m_addStepMenu = new AddStepMenu(
        dialogs, [this] { return workspace(); }, [this](const Workspace& w) { write(w); }, this);
    m_shortcut = new WorkspaceShortcutField(
        hotKeys, beep, [this] { return workspace().hotKey; },
        [this](const std::optional<KeyCombo>& combo) {
            Workspace w = workspace();
            w.hotKey = combo;
            write(w);
        },
        [this] { return m_model.shortcuts().workspaceHotKeyProblems().value(m_editor->workspaceId()); },
        this);
    // Any edit, or a change in which workspaces are open (which canSaveLayout depends on),
    // re-announces every NOTIFY changed property.
    connect(m_editor.get(), &WorkspaceEditor::workspaceChanged, this, &WorkspaceDetail::changed);
    connect(model.statusMonitor(), &StatusMonitor::openStatusChanged, this, &WorkspaceDetail::changed);
    // The shortcut field's label follows both this form's edits and shortcut problems found
    // elsewhere.
    connect(this, &WorkspaceDetail::changed, m_shortcut, &WorkspaceShortcutField::changed);
    connect(&model.shortcuts(), &ShortcutManager::workspaceHotKeyProblemsChanged, m_shortcut,
            &WorkspaceShortcutField::changed);
    // followSteps runs on every workspace change, not only step changes; when no step was added or
    // removed, every row is kept.
    connect(m_editor.get(), &WorkspaceEditor::workspaceChanged, this, &WorkspaceDetail::followSteps);
    // Builds rows for the steps already there, since no signal fires for them.
    followSteps();
}

WorkspaceDetail::~WorkspaceDetail() {
    // A recording that outlives its form would keep every global shortcut off.
    m_shortcut->stopRecording();
}

Workspace WorkspaceDetail::workspace() const {
    return m_editor->workspace();
}

QString WorkspaceDetail::workspaceId() const {
    return m_editor->workspaceIdText();
}

void WorkspaceDetail::write(const Workspace& workspace) {
    // Comparing first means that setting a field to its current value makes no setWorkspace call
    // at all.
    if (workspace != m_editor->workspace())
        m_editor->setWorkspace(workspace);
}

QString WorkspaceDetail::name() const {
    return workspace().name;
}

void WorkspaceDetail::setName(const QString& name) {
    Workspace w = workspace();
    w.name = name;
    write(w);
}

QVariant WorkspaceDetail::symbol() const {
    return qml::textOrNull(workspace().symbol);
}

void WorkspaceDetail::setSymbol(const QVariant& symbol) {
    Workspace w = workspace();
    w.symbol = qml::optionalText(symbol);
    write(w);
}

QVariant WorkspaceDetail::color() const {
    return qml::textOrNull(workspace().color);
}

void WorkspaceDetail::setColor(const QVariant& color) {
    Workspace w = workspace();
    w.color = qml::optionalText(color);
    write(w);
}

bool WorkspaceDetail::keepAwake() const {
    return workspace().keepAwake.value_or(false);
}

void WorkspaceDetail::setKeepAwake(bool keepAwake) {
    Workspace w = workspace();
    w.keepAwake = keepAwake ? std::optional(true) : std::nullopt;
    write(w);
}

QString WorkspaceDetail::closeCommand() const {
    return workspace().closeCommand.value_or(QString());
}

void WorkspaceDetail::setCloseCommand(const QString& command) {
    Workspace w = workspace();
    w.closeCommand = command.isEmpty() ? std::nullopt : std::optional(command);
    write(w);
}

// Built afresh on each read, so it always reflects the current steps; summary and kind come from
// each step's kind.
QVariantList WorkspaceDetail::steps() const {
    QVariantList list;
    for (const Step& step : workspace().steps) {
        list.append(QVariantMap{{QStringLiteral("stepId"), uuidText(step.id)},
                                {QStringLiteral("summary"), summary(step.kind)},
                                {QStringLiteral("enabled"), step.enabled},
                                {QStringLiteral("kind"), kindTag(step.kind)}});
    }
    return list;
}

// Rows are matched to steps by id. A row whose step still exists is reused in the new order and
// taken out of `old`, so after the loop `old` holds only rows of removed steps. For example, rows
// A,B,C and steps C,A,D give rows C,A and a new D, with B left in `old`.
void WorkspaceDetail::followSteps() {
    const QList<Step> steps = workspace().steps;
    QList<StepRowModel*> rows;
    QList<StepRowModel*> old = m_rows;
    for (const Step& step : steps) {
        // find_if takes the first row with this id and erases it from `old`, so a second step with
        // the same id gets a new row of its own.
        const auto kept =
            std::find_if(old.begin(), old.end(), [&](StepRowModel* row) { return row->id() == step.id; });
        if (kept != old.end()) {
            rows.append(*kept);
            old.erase(kept);
            continue;
        }
        StepFieldServices services;
        services.dialogs = &m_dialogs;
        services.soundDevices = [] { return platform::Sound::shared()->devices(); };
        services.listShortcuts = ShortcutFieldModel::programLister();
        // The id is captured, not the step, so each callback looks up the step as it is at call
        // time.
        const QUuid id = step.id;
        StepRowModel::Binding binding{
            [this, id]() -> std::optional<Step> {
                for (const Step& s : workspace().steps)
                    if (s.id == id)
                        return s;
                return std::nullopt;
            },
            [this](const Step& changed) {
                Workspace w = workspace();
                for (Step& s : w.steps)
                    if (s.id == changed.id)
                        s = changed;
                write(w);
            },
            [this, id] { deleteStep(uuidText(id)); },
            [this] { return folder(workspace()); },
        };
        // Rows are children of this form, so any row still here is deleted along with the form.
        rows.append(new StepRowModel(step, std::move(binding), services, this));
    }
    m_rows = rows;
    QList<StepRowItem> items;
    items.reserve(m_rows.size());
    for (StepRowModel* row : std::as_const(m_rows))
        items.append({row->id(), row});
    // Kept rows keep their step ids as keys, so views keep their delegates and only added or
    // removed rows change.
    m_stepRows.setRows(items);
    // Kept rows are refreshed too, so they pick up edits made to their step.
    for (StepRowModel* row : std::as_const(m_rows))
        row->refresh();
    // Removed rows go once their views have let go of them.
    for (StepRowModel* row : std::as_const(old))
        row->deleteLater();
}

bool WorkspaceDetail::hasSteps() const {
    return !workspace().steps.isEmpty();
}

// Counts the steps that have a saved window frame; for example, 2 of 3 steps with frames gives "2
// windows placed on launch".
int WorkspaceDetail::savedFrames() const {
    const QList<Step> steps = workspace().steps;
    return int(
        std::count_if(steps.begin(), steps.end(), [](const Step& s) { return s.windowFrame.has_value(); }));
}

QString WorkspaceDetail::layoutText() const {
    return layoutText(savedFrames());
}

bool WorkspaceDetail::hasLayout() const {
    return savedFrames() > 0;
}

// True only while this workspace's id is in the status monitor's open set.
bool WorkspaceDetail::canSaveLayout() const {
    return m_model.statusMonitor()->openStatus().contains(m_editor->workspaceId());
}

QString WorkspaceDetail::saveLayoutHelp() const {
    return canSaveLayout() ? QStringLiteral("Remember where this workspace's windows are now")
                           : QStringLiteral("Launch the workspace and arrange its windows first");
}

QObject* WorkspaceDetail::addStepMenuObject() const {
    return m_addStepMenu;
}

QObject* WorkspaceDetail::shortcutObject() const {
    return m_shortcut;
}

QObject* WorkspaceDetail::iconGridObject() const {
    return m_iconGrid;
}

void WorkspaceDetail::moveStep(int from, int to) {
    Workspace w = workspace();
    // Out-of-range or equal indices leave the list as it is, and write then does nothing.
    w.steps = moved(w.steps, from, to);
    write(w);
}

void WorkspaceDetail::deleteStep(const QString& stepId) {
    const QUuid id = QUuid::fromString(stepId);
    Workspace w = workspace();
    // Matches by id, so every step with that id goes, and none if no step has it; in that case
    // write skips the unchanged workspace.
    w.steps.removeIf([&](const Step& step) { return step.id == id; });
    write(w);
}

void WorkspaceDetail::clearLayout() {
    m_model.clearLayout(m_editor->workspaceId());
}

void WorkspaceDetail::saveLayout() {
    m_model.saveLayout(m_editor->workspaceId());
}

void WorkspaceDetail::runNow() {
    const Workspace w = workspace();
    // With no steps, nothing is launched and nothing is reported.
    if (w.steps.isEmpty())
        return;
    m_model.runs()->launchOrAsk(w);
}

} // namespace tovik
