/*
 * Pure functions that turn the launcher's current state into the panel's decisions: which screen
 * and slim body show, the panel's width and heights, the list's section headers, a workspace's
 * actions and context menu, the action filter and the meaning of each key. Each takes plain values
 * and returns a result, with no shared state, so a caller passes the current state again on every
 * change. viewTexts alone builds its table once and keeps it for later calls. Texts used in more
 * than one place, such as the no-match title and footer title, come from a single function so the
 * table and the view agree.
 */
#include "app/launcher/LauncherRules.h"

#include "core/common/Text.h"

#include <QtMath>

namespace tovik::launcher {

QString trimmedQuery(const QString& query) {
    return text::trimmed(query);
}

bool hasQuery(const QString& query) {
    return !trimmedQuery(query).isEmpty();
}

// A chosen full layout still falls back to the slim one while there are no workspaces.
bool usesFullLayout(bool fullLayoutChosen, int workspaceCount) {
    return fullLayoutChosen && workspaceCount > 0;
}

bool isWide(bool showsRunning, bool showsHistory, bool fullLayout, int openCount) {
    return showsRunning || showsHistory || fullLayout || openCount > 0;
}

bool showsProjectList(bool fullLayout, int openCount, bool showsAllWorkspaces, bool hasQuery,
                      bool showsActions) {
    // The slim page lists projects under the open ones only while something is open, the list is
    // asked for by the toggle or a query, and the action panel is not covering it.
    return !fullLayout && openCount > 0 && (showsAllWorkspaces || hasQuery) && !showsActions;
}

int panelWidth(bool fullLayout) {
    return fullLayout ? fullWidth : slimWidth;
}

int slimListHeight(int rows) {
    // Each row takes its height plus one spacing, and the padding is counted once above and once
    // below. For 3 rows, 3 × 35 + 12 = 117; for 20 rows, 712 is capped at 420 so the list scrolls.
    // A negative count is treated as 0, giving 12.
    return qMin(qMax(rows, 0) * (rowHeight + rowSpacing) + 2 * listPadding, slimListMaxHeight);
}

int minimumHeight(bool portConflict, bool pendingClose, bool failure) {
    // A port conflict or a pending close needs the taller 200 and wins over a failure's 140 when
    // both are present.
    if (portConflict || pendingClose)
        return 200;
    return failure ? 140 : 0;
}

int panelHeight(double measuredColumnHeight, int minimum) {
    // The measured height is rounded up before the minimum is compared: 300.2 with a minimum of
    // 200 gives 301, and 0 with 200 gives 200.
    return qMax(int(qCeil(measuredColumnHeight)), minimum);
}

// The order of the checks decides ties. Welcome shows only while neither running nor history is
// asked for, running beats history, and both beat the full layout. For example, welcome, running
// and history all set gives running.
Screen screen(const ScreenState& state) {
    if (state.showsWelcome && !state.showsRunning && !state.showsHistory)
        return Screen::welcome;
    if (state.showsRunning)
        return Screen::running;
    if (state.showsHistory)
        return Screen::history;
    if (state.fullLayout)
        return Screen::fullLayout;
    return state.openCount == 0 ? Screen::slimList : Screen::openWorkspaces;
}

SlimBody slimBody(bool showsActions, bool hasSelection, int workspaceCount, bool hasQuery,
                  bool showsAllWorkspaces) {
    // Actions requested without a selected workspace fall through to the other cases instead of
    // showing an empty panel.
    if (showsActions && hasSelection)
        return SlimBody::actionPanel;
    // With no workspaces the first-project body shows even when a query is typed.
    if (workspaceCount == 0)
        return SlimBody::firstProject;
    if (hasQuery || showsAllWorkspaces)
        return SlimBody::list;
    return SlimBody::nothing;
}

QString searchPlaceholder(bool listening, bool anyOpen) {
    if (listening)
        return QStringLiteral("Listening…");
    return anyOpen ? QStringLiteral("Search projects") : QStringLiteral("Search workspaces");
}

bool showsListToggle(int workspaceCount, bool hasQuery) {
    return workspaceCount > 0 && !hasQuery;
}

QString listToggleTitle(bool showsAllWorkspaces, int workspaceCount) {
    // The count shows how many rows the toggle would reveal, e.g. "View All (7)".
    return showsAllWorkspaces ? QStringLiteral("Hide") : QStringLiteral("View All (%1)").arg(workspaceCount);
}

QString listToggleSymbol(bool showsAllWorkspaces) {
    return showsAllWorkspaces ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down");
}

QString listToggleHelp(bool showsAllWorkspaces) {
    return showsAllWorkspaces ? QStringLiteral("Hide the projects (Esc)")
                              : QStringLiteral("Show every project (↓)");
}

QString noMatchesTitle() {
    return QStringLiteral("No matches");
}

QString noMatchesMessage(const QString& query) {
    return QStringLiteral("Nothing called “") + trimmedQuery(query) + QStringLiteral("”.");
}

const QList<std::pair<QString, QString>>& viewTexts() {
    // Built on the first call and returned by reference afterwards; the view looks the texts up by
    // their keys.
    static const QList<std::pair<QString, QString>> texts{
        {QStringLiteral("firstProjectTitle"), QStringLiteral("Set up your first project")},
        {QStringLiteral("firstProjectMessage"),
         QStringLiteral("A project opens everything one piece of work needs: apps, folders, commands, dev "
                        "servers, even your sound setup. Pick its folder and Tovik suggests the steps.")},
        {QStringLiteral("newFromFolder"), QStringLiteral("New from Folder…")},
        {QStringLiteral("newFromFolderHelp"),
         QStringLiteral("Choose a project folder; Tovik picks a template from what's in it")},
        {QStringLiteral("startBlank"), QStringLiteral("Start blank")},
        {QStringLiteral("agentHint"),
         QStringLiteral(
             "Or ask your AI agent to set one up: it can start with <code>tovik agent-guide</code>.")},
        {QStringLiteral("noMatches"), noMatchesTitle()},
        {QStringLiteral("noMatchingAction"), noMatchingAction()},
        {QStringLiteral("accessibilityHint"),
         QStringLiteral("Without window access, only running dev servers count as open.")},
        {QStringLiteral("footerTitle"), footerTitle()},
        {QStringLiteral("launchHint"), QStringLiteral("Launch")},
        {QStringLiteral("bringToFrontHint"), QStringLiteral("Bring to Front")},
        {QStringLiteral("actionsHint"), QStringLiteral("Actions")},
    };
    return texts;
}

int openRowCount(const QList<bool>& rowIsOpen, bool hasQuery) {
    // While searching, results are not grouped, so neither header shows.
    if (hasQuery)
        return 0;
    int count = 0;
    // Only the leading run counts: [open, open, closed, open] gives 2, because the list puts open
    // rows first and stops counting at the first closed row.
    while (count < rowIsOpen.size() && rowIsOpen.at(count))
        ++count;
    return count;
}

// With openRowCount 2, index 0 gets "Open" and index 2 gets "Projects". When every row is open, no
// row index equals the count, so "Projects" never shows.
QString sectionHeader(int index, int openRowCount) {
    if (openRowCount < 1)
        return {};
    if (index == 0)
        return QStringLiteral("Open");
    if (index == openRowCount)
        return QStringLiteral("Projects");
    return {};
}

QList<Action> workspaceMenu(bool isOpen, bool hasFolder, bool hasWindowLayout) {
    const QString enter = QStringLiteral("↵");
    QList<Action> actions;
    // Bring to Front comes first for an open workspace and takes Return, so Launch below shows
    // Return only when the workspace is not open.
    if (isOpen)
        actions.append({QStringLiteral("Bring to Front"), QStringLiteral("macwindow.on.rectangle"), enter,
                        false, ActionKind::bringToFront});
    actions.append({isOpen ? QStringLiteral("Launch Again") : QStringLiteral("Launch"),
                    QStringLiteral("play.fill"), isOpen ? std::nullopt : std::optional<QString>(enter), false,
                    ActionKind::launch});
    actions.append({QStringLiteral("Switch To"), QStringLiteral("arrow.left.arrow.right"),
                    QStringLiteral("Alt+↵"), false, ActionKind::switchTo});
    if (isOpen)
        actions.append({QStringLiteral("Save Window Layout"), QStringLiteral("rectangle.split.2x1"),
                        std::nullopt, false, ActionKind::saveLayout});
    if (hasWindowLayout)
        actions.append({QStringLiteral("Clear Window Layout"), QStringLiteral("rectangle.dashed"),
                        std::nullopt, false, ActionKind::clearLayout});
    if (hasFolder) {
        actions.append({QStringLiteral("Reveal in File Manager"), QStringLiteral("folder"), std::nullopt,
                        false, ActionKind::reveal});
        actions.append({QStringLiteral("Copy Path"), QStringLiteral("doc.on.doc"), std::nullopt, false,
                        ActionKind::copyPath});
    }
    actions.append({QStringLiteral("Edit…"), QStringLiteral("square.and.pencil"), std::nullopt, false,
                    ActionKind::edit});
    actions.append({QStringLiteral("Duplicate"), QStringLiteral("plus.square.on.square"), std::nullopt, false,
                    ActionKind::duplicate});
    actions.append({QStringLiteral("Export…"), QStringLiteral("square.and.arrow.up"), std::nullopt, false,
                    ActionKind::exportFile});
    // Close is offered only for an open workspace and is the only destructive entry, kept last.
    if (isOpen)
        actions.append(
            {QStringLiteral("Close"), QStringLiteral("xmark.circle"), std::nullopt, true, ActionKind::close});
    return actions;
}

QList<MenuItem> workspaceContextMenu(bool isOpen) {
    QList<MenuItem> items;
    if (isOpen) {
        items.append({QStringLiteral("Bring to Front"), ActionKind::bringToFront, {}, false});
        items.append({QStringLiteral("Save Window Layout"), ActionKind::saveLayout, {}, false});
    }
    items.append({QStringLiteral("Launch"), ActionKind::launch, {}, false});
    items.append({QStringLiteral("Switch to (Alt+↩)"), ActionKind::switchTo,
                  QStringLiteral("Close the other open workspaces, then launch this one"), false});
    // Offered for a workspace not seen open too: its windows may be open where they cannot be seen.
    items.append({QStringLiteral("Close"), ActionKind::close, {}, false});
    // Edit is the only item with a divider above it, setting it apart from the workspace actions.
    items.append({QStringLiteral("Edit…"), ActionKind::edit, {}, true});
    return items;
}

QList<int> filterActions(const QList<Action>& actions, const QString& filter) {
    // Both the filter and each title are lower-cased, so the match ignores case. An empty or blank
    // filter keeps every action.
    const QString needle = text::lowercased(trimmedQuery(filter));
    QList<int> shown;
    // Indices into `actions` are returned, not the actions themselves, so a selection in the
    // filtered list maps back to the full list through this result.
    for (int i = 0; i < actions.size(); ++i)
        if (needle.isEmpty() || text::lowercased(actions.at(i).title).contains(needle))
            shown.append(i);
    return shown;
}

// For example, selection 0 stepping −1 over 5 gives (−1 % 5 + 5) % 5 = 4; selection 7 stepping +1
// over 3 gives 8 % 3 = 2.
int wrapSelection(int selection, int step, int count) {
    if (count <= 0)
        return selection;
    // Positive remainder also for a selection left past either end by a shrunken list.
    return ((selection + step) % count + count) % count;
}

QString actionPrompt(const QString& workspaceName) {
    return QStringLiteral("Actions for ") + workspaceName + QStringLiteral("…");
}

QString noMatchingAction() {
    return QStringLiteral("No matching action");
}

namespace {

bool isReturn(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isCommand(Qt::KeyboardModifiers modifiers) {
    // Ctrl together with Alt is not a command, so Ctrl+Alt+Q does not quit.
    return modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::AltModifier);
}

} // namespace

KeyRoute routeSearchKey(int key, Qt::KeyboardModifiers modifiers, const KeyState& state) {
    // The keypad flag says where a key is, not what it means.
    modifiers &= ~Qt::KeypadModifier;
    // Escape is checked before the modifiers, so it escapes with any modifiers held.
    if (key == Qt::Key_Escape)
        return {KeyCommand::escape};
    if (isCommand(modifiers)) {
        if (key == Qt::Key_Q)
            return {KeyCommand::quit};
        // Ctrl+K without a selection is not a command here and falls through to the later checks,
        // which leave it not handled.
        if (key == Qt::Key_K && state.hasSelection)
            return {KeyCommand::showActions};
        if (key >= Qt::Key_1 && key <= Qt::Key_9) {
            // Key codes for 1 to 9 are consecutive after Key_0, so n is the digit. Ctrl+3 with 5
            // visible rows activates row 2; with 2 visible rows it is used up.
            const int n = key - Qt::Key_0;
            // A digit beyond the list is used up, so it never types into the field.
            return n <= state.visibleCount ? KeyRoute{KeyCommand::activateRow, n - 1}
                                           : KeyRoute{KeyCommand::usedUp};
        }
    }
    // The arrows move the selection with or without Ctrl, since a non-digit command key falls
    // through to here.
    if (key == Qt::Key_Up)
        return {KeyCommand::moveUp};
    if (key == Qt::Key_Down)
        return {KeyCommand::moveDown};
    if (isReturn(key)) {
        const bool option = modifiers.testFlag(Qt::AltModifier);
        // The question on screen owns Return: one press never also opens the selection.
        if (state.portQuestion)
            return {option ? KeyCommand::usedUp : KeyCommand::answerPortQuestion};
        // Alt+Return switches to the selection; without one it is still used up, so it never
        // reaches the field.
        if (option)
            return {state.hasSelection ? KeyCommand::switchToSelected : KeyCommand::usedUp};
        return {KeyCommand::activateSelection};
    }
    // Any other key is not handled, with row −1, and goes on to the field as typing.
    return {};
}

ActionKey routeActionKey(int key, Qt::KeyboardModifiers modifiers) {
    modifiers &= ~Qt::KeypadModifier;
    if (key == Qt::Key_Escape)
        return ActionKey::escape;
    if (key == Qt::Key_Q && isCommand(modifiers))
        return ActionKey::quit;
    if (key == Qt::Key_Up)
        return ActionKey::up;
    if (key == Qt::Key_Down)
        return ActionKey::down;
    // Return performs the action whatever modifiers are held; only the search field treats
    // Alt+Return differently.
    if (isReturn(key))
        return ActionKey::perform;
    return ActionKey::notHandled;
}

FooterItem workspacesTab() {
    return {QStringLiteral("square.and.pencil"), QStringLiteral("Workspaces"),
            QStringLiteral("Add, edit or remove workspaces")};
}

FooterItem serversTab() {
    return {QStringLiteral("server.rack"), QStringLiteral("Servers"),
            QStringLiteral("Running dev servers and ports")};
}

FooterItem historyTab() {
    return {QStringLiteral("clock"), QStringLiteral("History"), QStringLiteral("Time spent per workspace")};
}

FooterItem settingsButton() {
    // The empty title makes the view show the symbol alone, with the help text as its tooltip.
    return {QStringLiteral("gearshape"), {}, QStringLiteral("Settings")};
}

FooterItem quitButton() {
    return {QStringLiteral("power"), {}, QStringLiteral("Quit Tovik Launcher 2 (Ctrl+Q)")};
}

QString footerTitle() {
    return QStringLiteral("Tovik Launcher 2");
}

} // namespace tovik::launcher
