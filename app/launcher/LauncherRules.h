#pragma once

#include <QList>
#include <QString>
#include <Qt>

#include <optional>

// The launcher panel's rules: which screen shows, how large the panel is, the list's headers, the
// actions of a workspace, the action filter and what every key does. The QML files only lay these
// out and forward input.
namespace tovik::launcher {

// ---- Sizes, in logical pixels ----

inline constexpr int fullWidth = 720;
inline constexpr int slimWidth = 560;
// The content's height while a wide screen shows (running, history, full layout, something open).
inline constexpr int wideContentHeight = 461;
inline constexpr int searchRowHeight = 44;
inline constexpr int footerHeight = 38;
inline constexpr int listColumnWidth = 250;
inline constexpr int rowHeight = 34;
inline constexpr int rowSpacing = 1;
inline constexpr int listPadding = 6;
inline constexpr int slimListMaxHeight = 420;

bool hasQuery(const QString& query);
// Spaces and tabs removed at both ends; a line break is part of the text.
QString trimmedQuery(const QString& query);
bool usesFullLayout(bool fullLayoutChosen, int workspaceCount);
bool isWide(bool showsRunning, bool showsHistory, bool fullLayout, int openCount);
bool showsProjectList(bool fullLayout, int openCount, bool showsAllWorkspaces, bool hasQuery,
                      bool showsActions);

int panelWidth(bool fullLayout);
// The slim list's height: every row and the padding, until it scrolls.
int slimListHeight(int rows);
// Room for the banners over the panel's bottom; 0 for none.
int minimumHeight(bool portConflict, bool pendingClose, bool failure);
// The height the panel asks for: the measured column rounded up to a whole pixel, at least the
// minimum, and tall enough that the banners over its bottom (`bannersHeight`, the stack's
// height: its padding alone while none shows), however many stack up, leave the search row above
// them. Before the first measurement (0) the column's own height stands.
int panelHeight(double measuredColumnHeight, int minimum, double bannersHeight = 0);

// ---- Screens ----

struct ScreenState {
    bool showsWelcome = false;
    bool showsRunning = false;
    bool showsHistory = false;
    bool fullLayout = false;
    int openCount = 0;
};
enum class Screen { welcome, running, history, fullLayout, slimList, openWorkspaces };
Screen screen(const ScreenState& state);

// What the slim list page shows under its header.
enum class SlimBody { actionPanel, firstProject, list, nothing };
SlimBody slimBody(bool showsActions, bool hasSelection, int workspaceCount, bool hasQuery,
                  bool showsAllWorkspaces);

// ---- Texts ----

QString searchPlaceholder(bool listening, bool anyOpen);
// The list toggle beside the search field; shown with workspaces and no query.
bool showsListToggle(int workspaceCount, bool hasQuery);
QString listToggleTitle(bool showsAllWorkspaces, int workspaceCount);
QString listToggleSymbol(bool showsAllWorkspaces);
QString listToggleHelp(bool showsAllWorkspaces);
QString noMatchesTitle();
QString noMatchesMessage(const QString& query);

// The fixed texts of the launcher's screens, by name (firstProjectTitle, newFromFolder, ...).
const QList<std::pair<QString, QString>>& viewTexts();

// ---- The full list's headers ----

// Leading open rows of the list; 0 while searching.
int openRowCount(const QList<bool>& rowIsOpen, bool hasQuery);
// "Open" above the first row, "Projects" above the first closed row after the open ones, else
// empty. Upper-cased by the view.
QString sectionHeader(int index, int openRowCount);

// ---- Actions of one workspace ----

enum class ActionKind {
    bringToFront,
    launch,
    switchTo,
    saveLayout,
    clearLayout,
    reveal,
    copyPath,
    edit,
    duplicate,
    exportFile,
    close,
};

struct Action {
    QString title;
    QString symbol;
    std::optional<QString> keys;
    bool isDestructive = false;
    ActionKind kind = ActionKind::launch;
    bool operator==(const Action&) const = default;
};

// The action panel's list, in its order.
QList<Action> workspaceMenu(bool isOpen, bool hasFolder, bool hasWindowLayout);

struct MenuItem {
    QString title;
    ActionKind kind = ActionKind::launch;
    QString help;
    // A divider stands above it.
    bool dividerBefore = false;
    bool operator==(const MenuItem&) const = default;
};

// The context menu of every row and tab.
QList<MenuItem> workspaceContextMenu(bool isOpen);

// Indices of the actions whose titles contain the trimmed, lower-cased filter.
QList<int> filterActions(const QList<Action>& actions, const QString& filter);
// An arrow in the action panel: wraps around both ends; unchanged on an empty list.
int wrapSelection(int selection, int step, int count);
// The action panel's prompt.
QString actionPrompt(const QString& workspaceName);
QString noMatchingAction();

// ---- Keys ----

// What the launcher's state means for the keys.
struct KeyState {
    bool hasSelection = false;
    int visibleCount = 0;
    bool portQuestion = false;
};

enum class KeyCommand {
    notHandled,
    usedUp,
    showActions,
    activateRow, // select `row`, then open the selection
    moveUp,
    moveDown,
    switchToSelected,
    activateSelection,
    answerPortQuestion,
    escape,
    quit,
};

struct KeyRoute {
    KeyCommand command = KeyCommand::notHandled;
    int row = -1;
    bool operator==(const KeyRoute&) const = default;
};

// A key pressed in the search field. Ctrl stands for Command, Alt for Option.
KeyRoute routeSearchKey(int key, Qt::KeyboardModifiers modifiers, const KeyState& state);

enum class ActionKey { notHandled, up, down, perform, escape, quit };
// A key pressed in the action panel's filter field.
ActionKey routeActionKey(int key, Qt::KeyboardModifiers modifiers);

// ---- The footer ----

struct FooterItem {
    QString symbol;
    QString title; // empty: the symbol alone
    QString help;
};
FooterItem workspacesTab();
FooterItem serversTab();
FooterItem historyTab();
FooterItem settingsButton();
FooterItem quitButton();
QString footerTitle();

} // namespace tovik::launcher
