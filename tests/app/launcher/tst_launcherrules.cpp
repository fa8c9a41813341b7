// The launcher's rules as tables: sizes, screens, headers, the actions of a workspace, the action
// filter and what each key does in each state.

#include "app/launcher/LauncherRules.h"
#include "app/launcher/MenuWindow.h"

#include <QTest>

using namespace tovik::launcher;

// Checks the launcher's rules through Qt Test data tables: each `_data` slot lists named rows of
// inputs and expected results, and the matching slot fetches one row, calls a rule and compares.
// The rules cover the panel's width and height, which screen and slim body show, section headers,
// a workspace's actions and context menu, the action filter, selection wrapping, how keys route in
// the search field and in the action panel, fixed texts, and where a popup menu lands. The
// metatype declarations let KeyRoute, KeyState and ActionKey values sit in table columns.
Q_DECLARE_METATYPE(tovik::launcher::KeyRoute)
Q_DECLARE_METATYPE(tovik::launcher::KeyState)
Q_DECLARE_METATYPE(tovik::launcher::ActionKey)

namespace {

// Flattens actions to their titles so a whole menu compares as one QStringList, and a mismatch
// shows the differing titles.
QStringList titles(const QList<Action>& actions) {
    QStringList result;
    for (const Action& action : actions)
        result.append(action.title);
    return result;
}

// Like the overload above, but an item with dividerBefore gets a leading "—", so the tables check
// where dividers fall as well as the order: "—Edit…" is Edit with a divider above it.
QStringList titles(const QList<MenuItem>& items) {
    QStringList result;
    for (const MenuItem& item : items)
        result.append(item.dividerBefore ? QStringLiteral("—") + item.title : item.title);
    return result;
}

} // namespace

class LauncherRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void slimListHeight_data();
    void slimListHeight();
    void panelWidthAndHeight_data();
    void panelWidthAndHeight();
    void screens_data();
    void screens();
    void slimBody_data();
    void slimBody();
    void headers_data();
    void headers();
    void actionList_data();
    void actionList();
    void actionKeysAndDestructiveFlag();
    void contextMenu_data();
    void contextMenu();
    void actionFilter_data();
    void actionFilter();
    void wrapAround_data();
    void wrapAround();
    void searchKeys_data();
    void searchKeys();
    void actionPanelKeys_data();
    void actionPanelKeys();
    void texts();
    void menuPosition_data();
    void menuPosition();
};

// The expected heights grow by 35 per row from 12 for none (one row 47, three 117, eleven 397) and
// stop at 420: twelve rows would come to 432, so from twelve on the list is capped and scrolls.
void LauncherRulesTest::slimListHeight_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("height");
    QTest::newRow("none") << 0 << 12;
    QTest::newRow("one") << 1 << 47;
    QTest::newRow("three") << 3 << 117;
    QTest::newRow("eleven") << 11 << 397;
    QTest::newRow("twelve scrolls") << 12 << 420;
    QTest::newRow("two hundred") << 200 << 420;
}

void LauncherRulesTest::slimListHeight() {
    QFETCH(int, rows);
    QFETCH(int, height);
    QCOMPARE(::slimListHeight(rows), height);
}

// Width depends only on usesFullLayout: 720 for the full layout, 560 for slim, and a full layout
// chosen with no workspaces falls back to 560. The height rows fit the largest of the measured
// height rounded up, the minimum from minimumHeight, and 44 + 1 + the banner stack rounded up. For
// example, banners of 54.5 give 99.5, rounded to 100, above the measured 83; banners of 80 under a
// failure give 125, below the minimum 140.
void LauncherRulesTest::panelWidthAndHeight_data() {
    QTest::addColumn<bool>("fullChosen");
    QTest::addColumn<int>("workspaces");
    QTest::addColumn<bool>("portConflict");
    QTest::addColumn<bool>("pendingClose");
    QTest::addColumn<bool>("failure");
    QTest::addColumn<double>("measured");
    QTest::addColumn<double>("banners"); // the banner stack's height, its padding alone for none
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("full layout") << true << 3 << false << false << false << 500.0 << 20.0 << 720 << 500;
    QTest::newRow("full chosen, no workspaces: slim")
        << true << 0 << false << false << false << 300.0 << 20.0 << 560 << 300;
    QTest::newRow("slim") << false << 3 << false << false << false << 83.0 << 20.0 << 560 << 83;
    QTest::newRow("fraction rounds up") << false << 3 << false << false << false << 83.2 << 20.0 << 560 << 84;
    // A port question or a pending close asks for at least 200 and a failure for 140; with both a
    // question and a failure the larger, 200, holds.
    QTest::newRow("port question: at least 200")
        << false << 3 << true << false << false << 83.0 << 20.0 << 560 << 200;
    QTest::newRow("pending close: at least 200")
        << false << 3 << false << true << false << 83.0 << 20.0 << 560 << 200;
    QTest::newRow("failure: at least 140")
        << false << 3 << false << false << true << 83.0 << 20.0 << 560 << 140;
    QTest::newRow("question and failure: 200")
        << false << 3 << true << false << true << 83.0 << 20.0 << 560 << 200;
    QTest::newRow("taller than the minimum")
        << false << 3 << true << false << false << 500.0 << 20.0 << 560 << 500;
    // However many banners stack up, the search row stays above them.
    QTest::newRow("three banners under a question")
        << false << 3 << true << false << true << 83.0 << 260.0 << 560 << 44 + 1 + 260;
    QTest::newRow("a failure's card fits the minimum")
        << false << 3 << false << false << true << 83.0 << 80.0 << 560 << 140;
    QTest::newRow("run progress alone on the short panel")
        << false << 3 << false << false << false << 83.0 << 54.0 << 560 << 44 + 1 + 54;
    QTest::newRow("banners fractional")
        << false << 3 << false << false << false << 83.0 << 54.5 << 560 << 100;
    QTest::newRow("banners on a tall panel")
        << false << 3 << true << false << true << 500.0 << 260.0 << 560 << 500;
}

// Width and height are checked through the composed rules rather than each alone: usesFullLayout
// feeds panelWidth, and minimumHeight's three flags feed panelHeight along with the measured and
// banner heights.
void LauncherRulesTest::panelWidthAndHeight() {
    QFETCH(bool, fullChosen);
    QFETCH(int, workspaces);
    QFETCH(bool, portConflict);
    QFETCH(bool, pendingClose);
    QFETCH(bool, failure);
    QFETCH(double, measured);
    QFETCH(double, banners);
    QFETCH(int, width);
    QFETCH(int, height);
    QCOMPARE(panelWidth(usesFullLayout(fullChosen, workspaces)), width);
    QCOMPARE(panelHeight(measured, minimumHeight(portConflict, pendingClose, failure), banners), height);
}

// The rows fix a precedence: running beats welcome, and welcome wins even with the full layout
// chosen and workspaces open; then history and the full layout; in slim, no open workspace gives
// the slim list and any open one gives the open-workspaces screen. In these rows only the slim
// list is narrow.
void LauncherRulesTest::screens_data() {
    QTest::addColumn<bool>("welcome");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("history");
    QTest::addColumn<bool>("full");
    QTest::addColumn<int>("open");
    QTest::addColumn<int>("screen");
    QTest::addColumn<bool>("wide");
    QTest::newRow("welcome") << true << false << false << true << 2 << int(Screen::welcome) << true;
    QTest::newRow("running over welcome")
        << true << true << false << false << 0 << int(Screen::running) << true;
    QTest::newRow("history") << false << false << true << false << 0 << int(Screen::history) << true;
    QTest::newRow("full") << false << false << false << true << 0 << int(Screen::fullLayout) << true;
    QTest::newRow("slim, nothing open")
        << false << false << false << false << 0 << int(Screen::slimList) << false;
    QTest::newRow("slim, one open") << false << false << false << false << 1 << int(Screen::openWorkspaces)
                                    << true;
}

// screen takes all five inputs as one brace-initialised value, while isWide gets no welcome flag,
// so the welcome row's expected width rests on its other flags.
void LauncherRulesTest::screens() {
    QFETCH(bool, welcome);
    QFETCH(bool, running);
    QFETCH(bool, history);
    QFETCH(bool, full);
    QFETCH(int, open);
    QFETCH(int, screen);
    QFETCH(bool, wide);
    QCOMPARE(int(::screen({welcome, running, history, full, open})), screen);
    QCOMPARE(isWide(running, history, full, open), wide);
}

// The rows give the order of cases: the action panel needs both the panel asked for and a selected
// row; then no workspaces shows the first-project prompt; then a query or the show-all flag shows
// the list; otherwise nothing shows below the header. In these rows the list toggle shows just
// when there are workspaces and no query.
void LauncherRulesTest::slimBody_data() {
    QTest::addColumn<bool>("showsActions");
    QTest::addColumn<bool>("hasSelection");
    QTest::addColumn<int>("workspaces");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("showsAll");
    QTest::addColumn<int>("body");
    QTest::addColumn<bool>("toggle");
    QTest::newRow("actions") << true << true << 3 << "" << true << int(SlimBody::actionPanel) << true;
    QTest::newRow("actions without selection")
        << true << false << 3 << "x" << false << int(SlimBody::list) << false;
    QTest::newRow("no workspaces") << false << false << 0 << "" << false << int(SlimBody::firstProject)
                                   << false;
    QTest::newRow("query") << false << true << 3 << "we" << false << int(SlimBody::list) << false;
    // hasQuery ignores spaces and tabs, so " \t " is no query and leaves the header alone with its
    // toggle.
    QTest::newRow("spaces are no query")
        << false << true << 3 << " \t " << false << int(SlimBody::nothing) << true;
    QTest::newRow("spaces, all shown") << false << true << 3 << "  " << true << int(SlimBody::list) << true;
    // Unlike spaces and tabs, a lone line break makes hasQuery true, so the list shows and the
    // toggle hides.
    QTest::newRow("a line break is a query") << false << true << 3 << "\n"
                                             << false << int(SlimBody::list) << false;
    QTest::newRow("header alone") << false << true << 3 << "" << false << int(SlimBody::nothing) << true;
}

// Both checks pass the raw string through hasQuery, so the whitespace rows test hasQuery and the
// body rules together.
void LauncherRulesTest::slimBody() {
    QFETCH(bool, showsActions);
    QFETCH(bool, hasSelection);
    QFETCH(int, workspaces);
    QFETCH(QString, query);
    QFETCH(bool, showsAll);
    QFETCH(int, body);
    QFETCH(bool, toggle);
    QCOMPARE(int(::slimBody(showsActions, hasSelection, workspaces, hasQuery(query), showsAll)), body);
    QCOMPARE(showsListToggle(workspaces, hasQuery(query)), toggle);
}

// openRowCount counts only the run of open rows at the start and is zero while searching;
// sectionHeader puts "Open" on row 0 and "Projects" on the first row after that run, and nothing
// at all when the count is zero. With {true, false, true} the count is 1, so row 1 gets "Projects"
// and the later open row gets no header.
void LauncherRulesTest::headers_data() {
    QTest::addColumn<QList<bool>>("open");
    QTest::addColumn<bool>("query");
    QTest::addColumn<QStringList>("headers");
    QTest::newRow("two open of five") << QList<bool>{true, true, false, false, false} << false
                                      << QStringList{"Open", "", "Projects", "", ""};
    QTest::newRow("two open of five, searching")
        << QList<bool>{true, true, false, false, false} << true << QStringList{"", "", "", "", ""};
    QTest::newRow("all open") << QList<bool>{true, true, true} << false << QStringList{"Open", "", ""};
    QTest::newRow("none open") << QList<bool>{false, false} << false << QStringList{"", ""};
    QTest::newRow("only leading rows count")
        << QList<bool>{true, false, true} << false << QStringList{"Open", "Projects", ""};
    QTest::newRow("empty") << QList<bool>{} << false << QStringList{};
}

// The count is computed once for the whole list; each row's header then depends only on its index
// and that count.
void LauncherRulesTest::headers() {
    QFETCH(QList<bool>, open);
    QFETCH(bool, query);
    QFETCH(QStringList, headers);
    const int count = openRowCount(open, query);
    QStringList shown;
    for (int i = 0; i < open.size(); ++i)
        shown.append(sectionHeader(i, count));
    QCOMPARE(shown, headers);
}

// The flags add entries into a fixed order: an open workspace trades Launch for Bring to Front and
// Launch Again and adds Save Window Layout and Close; a saved layout adds Clear Window Layout; a
// folder adds Reveal in File Manager and Copy Path. Edit…, Duplicate and Export… appear in all
// five rows.
void LauncherRulesTest::actionList_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("layout");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("closed, bare") << false << false << false
                                  << QStringList{"Launch", "Switch To", "Edit…", "Duplicate", "Export…"};
    QTest::newRow("closed with a layout")
        << false << false << true
        << QStringList{"Launch", "Switch To", "Clear Window Layout", "Edit…", "Duplicate", "Export…"};
    QTest::newRow("closed with a folder")
        << false << true << false
        << QStringList{"Launch",    "Switch To", "Reveal in File Manager", "Copy Path", "Edit…",
                       "Duplicate", "Export…"};
    QTest::newRow("open, bare") << true << false << false
                                << QStringList{
                                       "Bring to Front", "Launch Again", "Switch To", "Save Window Layout",
                                       "Edit…",          "Duplicate",    "Export…",   "Close"};
    QTest::newRow("open with everything") << true << true << true
                                          << QStringList{"Bring to Front",
                                                         "Launch Again",
                                                         "Switch To",
                                                         "Save Window Layout",
                                                         "Clear Window Layout",
                                                         "Reveal in File Manager",
                                                         "Copy Path",
                                                         "Edit…",
                                                         "Duplicate",
                                                         "Export…",
                                                         "Close"};
}

// The columns open, folder, layout follow workspaceMenu's argument order.
void LauncherRulesTest::actionList() {
    QFETCH(bool, open);
    QFETCH(bool, folder);
    QFETCH(bool, layout);
    QFETCH(QStringList, titles);
    QCOMPARE(::titles(workspaceMenu(open, folder, layout)), titles);
}

// Compares whole Action values, not just titles: each brace list gives the title, a symbol string,
// an optional key hint, the destructive flag and the kind. Return (↵) belongs to Bring to Front
// when open and to Launch when closed, Launch Again then has no hint, Switch To carries Alt+↵, and
// Close is destructive.
void LauncherRulesTest::actionKeysAndDestructiveFlag() {
    const QList<Action> open = workspaceMenu(true, true, true);
    QCOMPARE(open.at(0), (Action{"Bring to Front", "macwindow.on.rectangle", QStringLiteral("↵"), false,
                                 ActionKind::bringToFront}));
    QCOMPARE(open.at(1), (Action{"Launch Again", "play.fill", std::nullopt, false, ActionKind::launch}));
    QCOMPARE(open.at(2), (Action{"Switch To", "arrow.left.arrow.right", QStringLiteral("Alt+↵"), false,
                                 ActionKind::switchTo}));
    QCOMPARE(open.last(), (Action{"Close", "xmark.circle", std::nullopt, true, ActionKind::close}));
    // Every entry but the last is checked, so a destructive action placed anywhere before the end
    // fails here, named by its title.
    for (int i = 0; i + 1 < open.size(); ++i)
        QVERIFY2(!open.at(i).isDestructive, qPrintable(open.at(i).title));
    const QList<Action> closed = workspaceMenu(false, false, false);
    QCOMPARE(closed.first(), (Action{"Launch", "play.fill", QStringLiteral("↵"), false, ActionKind::launch}));
}

// Shorter than the action panel's list: an open workspace gets Bring to Front and Save Window
// Layout first; both states have Launch, Switch to with its shortcut in the title, Close, and
// Edit… behind a divider.
void LauncherRulesTest::contextMenu_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("open") << true << QStringList{"Bring to Front", "Save Window Layout",
                                                 "Launch",         "Switch to (Alt+↩)",
                                                 "Close",          "—Edit…"};
    QTest::newRow("closed") << false << QStringList{"Launch", "Switch to (Alt+↩)", "Close", "—Edit…"};
}

void LauncherRulesTest::contextMenu() {
    QFETCH(bool, open);
    QFETCH(QStringList, titles);
    const QList<MenuItem> menu = workspaceContextMenu(open);
    QCOMPARE(::titles(menu), titles);
    // Only the Switch to entry carries help text; every other item's help must be empty.
    for (const MenuItem& item : menu)
        QCOMPARE(item.help.isEmpty(), item.kind != ActionKind::switchTo);
}

// Runs against the fullest list, an open workspace with folder and layout. The filter is trimmed
// of spaces and tabs, lower-cased and matched anywhere inside a title, and matches keep the list's
// order: "la" finds Launch Again, Save Window Layout and Clear Window Layout, but not Close.
void LauncherRulesTest::actionFilter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    const QStringList all{"Bring to Front",
                          "Launch Again",
                          "Switch To",
                          "Save Window Layout",
                          "Clear Window Layout",
                          "Reveal in File Manager",
                          "Copy Path",
                          "Edit…",
                          "Duplicate",
                          "Export…",
                          "Close"};
    QTest::newRow("empty keeps all") << "" << all;
    QTest::newRow("spaces keep all") << "  \t" << all;
    QTest::newRow("trimmed and lower-cased") << "  FILE " << QStringList{"Reveal in File Manager"};
    // Plain containment on the title: the old word for the file manager finds nothing.
    QTest::newRow("no hidden aliases") << "  FIND " << QStringList{};
    QTest::newRow("inside a word") << "out" << QStringList{"Save Window Layout", "Clear Window Layout"};
    QTest::newRow("order kept") << "la"
                                << QStringList{"Launch Again", "Save Window Layout", "Clear Window Layout"};
    QTest::newRow("nothing") << "zzz" << QStringList{};
    // The trimming stops at spaces and tabs: "close\n" keeps its line break and so matches no
    // title.
    QTest::newRow("a line break is not trimmed") << "close\n" << QStringList{};
}

// filterActions returns indices into the list it was given, so the titles are looked up in that
// same list.
void LauncherRulesTest::actionFilter() {
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    const QList<Action> actions = workspaceMenu(true, true, true);
    QStringList result;
    for (int index : filterActions(actions, filter))
        result.append(actions.at(index).title);
    QCOMPARE(result, shown);
}

// Steps wrap at both ends: up from 0 in three rows lands on 2, down from 2 lands on 0. An empty
// list returns the selection as it was, and a selection of 7 left from a longer list, stepped down
// in three rows, lands on 2, the last row.
void LauncherRulesTest::wrapAround_data() {
    QTest::addColumn<int>("selection");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("result");
    QTest::newRow("up from the first") << 0 << -1 << 3 << 2;
    QTest::newRow("down from the last") << 2 << 1 << 3 << 0;
    QTest::newRow("down") << 0 << 1 << 3 << 1;
    QTest::newRow("empty list unchanged") << 0 << 1 << 0 << 0;
    QTest::newRow("past the end after shrinking") << 7 << 1 << 3 << 2;
}

void LauncherRulesTest::wrapAround() {
    QFETCH(int, selection);
    QFETCH(int, step);
    QFETCH(int, count);
    QFETCH(int, result);
    QCOMPARE(wrapSelection(selection, step, count), result);
}

// KeyRoute{} is the default route: the key goes on to the search field and may type. Going by the
// row names, KeyState's three values are whether there is a row to act on, how many rows there
// are, and whether the port question is asked.
void LauncherRulesTest::searchKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<KeyState>("state");
    QTest::addColumn<KeyRoute>("route");
    const KeyState three{true, 3, false};
    const KeyState empty{false, 0, false};
    const KeyState asking{true, 3, true};
    // Modifiers are kept as ints so one column can hold their combinations.
    const int ctrl = Qt::ControlModifier;
    const int alt = Qt::AltModifier;
    const int shift = Qt::ShiftModifier;
    const int meta = Qt::MetaModifier;
    // Ctrl+K opens the actions with Shift or Meta held as well, but Ctrl+Alt+K, and Ctrl+K with no
    // row, go on to the field.
    QTest::newRow("Ctrl+K with a row")
        << int(Qt::Key_K) << ctrl << three << KeyRoute{KeyCommand::showActions};
    QTest::newRow("Ctrl+Shift+K") << int(Qt::Key_K) << (ctrl | shift) << three
                                  << KeyRoute{KeyCommand::showActions};
    QTest::newRow("Ctrl+Meta+K") << int(Qt::Key_K) << (ctrl | meta) << three
                                 << KeyRoute{KeyCommand::showActions};
    QTest::newRow("Ctrl+Alt+K goes on") << int(Qt::Key_K) << (ctrl | alt) << three << KeyRoute{};
    QTest::newRow("Ctrl+K without a row goes on") << int(Qt::Key_K) << ctrl << empty << KeyRoute{};
    QTest::newRow("K alone types") << int(Qt::Key_K) << 0 << three << KeyRoute{};
    // Ctrl+digit n picks row n − 1, so Ctrl+2 gives row 1. A digit past the row count is used up,
    // neither opening a row nor typing; Ctrl+0 is no row key and goes on. The keypad modifier does
    // not change the route.
    QTest::newRow("Ctrl+2") << int(Qt::Key_2) << ctrl << three << KeyRoute{KeyCommand::activateRow, 1};
    QTest::newRow("Ctrl+3 of three") << int(Qt::Key_3) << ctrl << three
                                     << KeyRoute{KeyCommand::activateRow, 2};
    QTest::newRow("Ctrl+5 of three is used up")
        << int(Qt::Key_5) << ctrl << three << KeyRoute{KeyCommand::usedUp};
    QTest::newRow("Ctrl+keypad 1") << int(Qt::Key_1) << (ctrl | int(Qt::KeypadModifier)) << three
                                   << KeyRoute{KeyCommand::activateRow, 0};
    QTest::newRow("Ctrl+0 goes on") << int(Qt::Key_0) << ctrl << three << KeyRoute{};
    QTest::newRow("Ctrl+Alt+1 goes on") << int(Qt::Key_1) << (ctrl | alt) << three << KeyRoute{};
    QTest::newRow("digit alone types") << int(Qt::Key_1) << 0 << three << KeyRoute{};
    QTest::newRow("Up") << int(Qt::Key_Up) << 0 << empty << KeyRoute{KeyCommand::moveUp};
    QTest::newRow("Down") << int(Qt::Key_Down) << 0 << empty << KeyRoute{KeyCommand::moveDown};
    // Return routes to activateSelection even with an empty list; Alt+Return switches to the
    // selection but is used up when there is no row.
    QTest::newRow("Return") << int(Qt::Key_Return) << 0 << three << KeyRoute{KeyCommand::activateSelection};
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << three
                                  << KeyRoute{KeyCommand::activateSelection};
    QTest::newRow("Return, empty list")
        << int(Qt::Key_Return) << 0 << empty << KeyRoute{KeyCommand::activateSelection};
    QTest::newRow("Alt+Return") << int(Qt::Key_Return) << alt << three
                                << KeyRoute{KeyCommand::switchToSelected};
    QTest::newRow("Alt+Return, no row: used up")
        << int(Qt::Key_Return) << alt << empty << KeyRoute{KeyCommand::usedUp};
    // While the port question is asked, Return and keypad Enter answer it and do nothing else,
    // Alt+Return is used up, and the arrows still move.
    QTest::newRow("Return answers the port question only")
        << int(Qt::Key_Return) << 0 << asking << KeyRoute{KeyCommand::answerPortQuestion};
    QTest::newRow("keypad Enter answers the port question only")
        << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << asking
        << KeyRoute{KeyCommand::answerPortQuestion};
    QTest::newRow("Alt+Return under the port question: used up")
        << int(Qt::Key_Return) << alt << asking << KeyRoute{KeyCommand::usedUp};
    QTest::newRow("Up under the port question")
        << int(Qt::Key_Up) << 0 << asking << KeyRoute{KeyCommand::moveUp};
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << three << KeyRoute{KeyCommand::escape};
    // Ctrl+Q quits; Q without Ctrl goes on and types.
    QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << ctrl << empty << KeyRoute{KeyCommand::quit};
    QTest::newRow("Q alone types") << int(Qt::Key_Q) << 0 << empty << KeyRoute{};
}

// Only the command and the row are compared, the command as an int.
void LauncherRulesTest::searchKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(KeyState, state);
    QFETCH(KeyRoute, route);
    const KeyRoute routed = routeSearchKey(key, Qt::KeyboardModifiers(modifiers), state);
    QCOMPARE(int(routed.command), int(route.command));
    QCOMPARE(routed.row, route.row);
}

// The action panel has its own smaller table: arrows, Return or keypad Enter, Escape and Ctrl+Q
// are handled, and a letter comes back notHandled so it is left for typing.
void LauncherRulesTest::actionPanelKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<ActionKey>("route");
    QTest::newRow("Up") << int(Qt::Key_Up) << 0 << ActionKey::up;
    QTest::newRow("Down") << int(Qt::Key_Down) << 0 << ActionKey::down;
    QTest::newRow("Return") << int(Qt::Key_Return) << 0 << ActionKey::perform;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << ActionKey::perform;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << ActionKey::escape;
    QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << ActionKey::quit;
    QTest::newRow("letters type") << int(Qt::Key_A) << 0 << ActionKey::notHandled;
}

void LauncherRulesTest::actionPanelKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(ActionKey, route);
    QCOMPARE(routeActionKey(key, Qt::KeyboardModifiers(modifiers)), route);
}

// With both arguments set, searchPlaceholder reads Listening…; with the first cleared, the second
// picks projects or workspaces. listToggleTitle shows the count only when collapsed,
// noMatchesMessage trims the query before quoting it, and the settings button has no title.
void LauncherRulesTest::texts() {
    QCOMPARE(searchPlaceholder(true, true), QStringLiteral("Listening…"));
    QCOMPARE(searchPlaceholder(false, true), QStringLiteral("Search projects"));
    QCOMPARE(searchPlaceholder(false, false), QStringLiteral("Search workspaces"));
    QCOMPARE(listToggleTitle(false, 12), QStringLiteral("View All (12)"));
    QCOMPARE(listToggleTitle(true, 12), QStringLiteral("Hide"));
    QCOMPARE(listToggleSymbol(false), QStringLiteral("chevron.down"));
    QCOMPARE(listToggleSymbol(true), QStringLiteral("chevron.up"));
    QCOMPARE(noMatchesMessage(QStringLiteral("  web \t")), QStringLiteral("Nothing called “web”."));
    QCOMPARE(actionPrompt(QStringLiteral("Site")), QStringLiteral("Actions for Site…"));
    QCOMPARE(quitButton().help, QStringLiteral("Quit Tovik Launcher 2 (Ctrl+Q)"));
    QCOMPARE(settingsButton().title, QString());
}

// The rows show the placement rule: the menu opens down and to the right of the anchor, flips left
// by its width or up by its height when it would pass the available area's right or bottom edge,
// and ends inside the area. Near the right edge 1200 + 228 passes 1280, so x becomes 1200 − 228 =
// 972; near the bottom 750 + 113 passes 24 + 776 = 800, so y becomes 637.
void LauncherRulesTest::menuPosition_data() {
    QTest::addColumn<QPoint>("anchor");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("expected");

    const QRect screen(0, 24, 1280, 776);
    const QSize menu(228, 113);
    QTest::newRow("room below and to the right") << QPoint(900, 130) << menu << screen << QPoint(900, 130);
    QTest::newRow("near the right edge opens to the left")
        << QPoint(1200, 130) << menu << screen << QPoint(972, 130);
    QTest::newRow("near the bottom opens upward") << QPoint(900, 750) << menu << screen << QPoint(900, 637);
    QTest::newRow("in the bottom right corner") << QPoint(1270, 790) << menu << screen << QPoint(1042, 677);
    // 1052 + 228 = 1280 and 687 + 113 = 800 reach exactly the area's outer edges, which still
    // count as fitting, so nothing flips.
    QTest::newRow("exactly fits") << QPoint(1052, 687) << menu << screen << QPoint(1052, 687);
    // An anchor above the area is pushed down to the area's top, 24.
    QTest::newRow("above the area moves into it") << QPoint(900, 5) << menu << screen << QPoint(900, 24);
    // In an area 250 wide, 100 + 228 overflows, and flipping to −128 would leave the area, so x
    // ends at 250 − 228 = 22, flush with the right edge.
    QTest::newRow("flipping would leave the area")
        << QPoint(100, 130) << QSize(228, 113) << QRect(0, 0, 250, 800) << QPoint(22, 130);
    // A menu wider and taller than the area cannot fit; its top-left corner is kept at the area's
    // corner, 0,0.
    QTest::newRow("larger than the area keeps its corner inside")
        << QPoint(40, 40) << QSize(400, 1000) << QRect(0, 0, 300, 800) << QPoint(0, 0);
    // The area's origin need not be zero: 3100 + 228 passes 1280 + 1920 = 3200, giving 2872, and
    // 1000 + 113 passes 1080, giving 887.
    QTest::newRow("second screen") << QPoint(3100, 1000) << menu << QRect(1280, 0, 1920, 1080)
                                   << QPoint(2872, 887);
}

void LauncherRulesTest::menuPosition() {
    QFETCH(QPoint, anchor);
    QFETCH(QSize, size);
    QFETCH(QRect, available);
    QFETCH(QPoint, expected);
    QCOMPARE(tovik::menuPosition(anchor, size, available), expected);
}

// QTEST_APPLESS_MAIN builds no application object; every test here calls functions on values and
// compares the results.
QTEST_APPLESS_MAIN(LauncherRulesTest)
#include "tst_launcherrules.moc"
