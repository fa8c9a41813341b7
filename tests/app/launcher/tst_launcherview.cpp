// The launcher view wired to a real application model, offscreen: keys reach the model, rows
// answer clicks, the action panel and the context menu perform their actions, the panel asks for
// the sizes of its rules, and screenshots of its layouts are saved and checked.

#include "app/launcher/Look.h"
#include "app/launcher/MenuWindow.h"
#include "platform/applications/ApplicationsFake.h"
#include "tests/app/launcher/launcher_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPalette>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QStyleHints>
#include <QTest>

using namespace tovik;
using namespace tovik::test;

namespace {

// Drives the QML LauncherView through LauncherFixture, which joins an AppModel and a
// LauncherController to an offscreen window: each test sets the model's workspaces and layout
// before load(), then sends keys, clicks and hovers and reads back model state, item properties,
// marker files written by launched steps, or pixels of grabbed images. Items are found by object
// name, with item() for the launcher and anywhere() for things such as context-menu entries and
// tooltips. Several expectations repeat the rules tests' numbers, such as the 560 and 720 widths
// and the 140 and 200 minimum heights. Screenshots are saved through ViewShot::save and checked
// against colours from Look.
bool shown(QQuickItem* item) {
    return item && item->isVisible() && item->height() > 0;
}

// Names the first twelve workspaces from a fixed list and the rest "Workspace N" counting from 1,
// so the thirteenth is "Workspace 13". Tests rely on these names: among the first five, only
// Website contains "web".
QList<Workspace> named(LauncherFixture& fixture, int count) {
    static const QStringList names{"Website",       "Backend API", "Mobile App", "Design System",
                                   "Docs",          "Research",    "Invoices",   "Blog",
                                   "Data Pipeline", "Infra",       "Podcast",    "Side Project"};
    QList<Workspace> list;
    for (int i = 0; i < count; ++i)
        list.append(
            fixture.workspace(i < names.size() ? names.at(i) : QStringLiteral("Workspace %1").arg(i + 1)));
    return list;
}

// The row's background in the window: the accent when it is the selected row.
bool carriesAccent(LauncherFixture& fixture, const QImage& image, const QString& rowName) {
    QQuickItem* row = fixture.item(rowName);
    // A row that is not found gives false; otherwise containsNear looks for the accent, within a
    // tolerance of 12, inside the row's rectangle in window coordinates.
    return row && containsNear(image, windowRect(row), Look().accent(), 12);
}

} // namespace

class LauncherViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The entries' size may be laid out only once the menu showed: the menu then moves so that it
    // is still whole on screen, here beside the screen's right edge.
    void menuLaidOutAfterShowingStaysOnScreen() {
        QQuickWindow owner;
        QQuickItem item(owner.contentItem());
        const QRect area = owner.screen()->availableGeometry();
        // Puts the 100-wide owner flush against the available area's right edge (right() − 99 plus
        // 100 columns ends at right()), so an entry anchored at x 90 has little room to its right.
        owner.setGeometry(QRect(area.right() - 99, area.top() + 40, 100, 100));
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        item.setSize(QSizeF(100, 100));
        MenuWindow menu;
        // The 1×1 size stands for a menu shown before its entries were laid out.
        menu.resize(1, 1);
        menu.popup(&item, 90, 10);
        QVERIFY(menu.isVisible());
        // Growing to 228×113 after showing would cross the right edge; QTRY_VERIFY2 waits for the
        // menu to move back inside the area.
        menu.resize(228, 113);
        QTRY_VERIFY2(area.contains(menu.geometry()),
                     qPrintable(QStringLiteral("menu at %1,%2").arg(menu.x()).arg(menu.y())));
    }

    void eachEngineShowsTheModelItWasGiven();
    void typingFiltersTheList();
    void arrowsMoveTheSelectionAndTheListFollows();
    void returnLaunchesAClosedWorkspace();
    void returnUnderThePortQuestionAnswersItOnly();
    void ctrlKOpensTheActionPanelAndEscapeClosesIt();
    void ctrlDigitOpensThatRow();
    void actionPanelFiltersWrapsAndClosesBeforePerforming();
    void actionRowsKeepTheirDelegates();
    void copyPathAndRevealUseThePlainPath();
    void rowClicks();
    void rowsWarnOfMissingFolders();
    void contextMenuOfOpenAndClosedRows();
    void panelSizes_data();
    void panelSizes();
    void toggleAndHeaders();
    void footer();
    void escapeIsWrittenAsAWord_data();
    void escapeIsWrittenAsAWord();
    void toolTipsAreDrawnInThePanelColours_data();
    void toolTipsAreDrawnInThePanelColours();
    void emptyStatesSitInTheMiddleOfTheirArea_data();
    void emptyStatesSitInTheMiddleOfTheirArea();
    void screenshots_data();
    void screenshots();
    void screenshotActionPanelAndMenu();
};

// Two engines side by side (a test's next to the application's, or two tests') never show each
// other's model, and an engine given none shows an empty launcher.
void LauncherViewTest::eachEngineShowsTheModelItWasGiven() {
    LauncherFixture first;
    LauncherFixture second;
    first.model->setWorkspaces(named(first, 3));
    second.model->setWorkspaces(named(second, 1));
    QVERIFY(first.load());
    QVERIFY(second.load());
    QCOMPARE(first.controller->model(), first.model.get());
    QCOMPARE(second.controller->model(), second.model.get());
    QCOMPARE(first.controller->workspaceCount(), 3);
    QCOMPARE(second.controller->workspaceCount(), 1);

    ViewShot alone;
    // A bare LauncherView, given no model by a fixture, must come up with a controller whose model
    // is null and whose count is 0.
    QQuickItem* view = alone.load("import QtQuick\nimport Tovik\nLauncherView {}\n");
    QVERIFY2(view, qPrintable(alone.errors()));
    auto* controller = view->property("controller").value<LauncherController*>();
    QVERIFY(controller);
    QCOMPARE(controller->model(), nullptr);
    QCOMPARE(controller->workspaceCount(), 0);
}

void LauncherViewTest::typingFiltersTheList() {
    LauncherFixture f;
    f.model->setLauncherLayout(AppModel::LauncherLayout::slim);
    f.model->setWorkspaces(named(f, 5));
    QVERIFY(f.load());
    QVERIFY2(f.focused() && f.focused()->objectName() == QLatin1String("searchField"),
             "the search field has the keyboard from the start");
    // With no query and the list collapsed, the slim panel shows no rows.
    QVERIFY(!shown(f.item(QStringLiteral("slimRows"))));

    // Of the five names only Website contains "web", so one row shows and it becomes the
    // selection.
    f.type(QStringLiteral("web"));
    QCOMPARE(f.model->query(), QStringLiteral("web"));
    QVERIFY(shown(f.item(QStringLiteral("slimRows"))));
    QCOMPARE(f.controller->visibleCount(), 1);
    QCOMPARE(f.model->selectedWorkspace()->name, QStringLiteral("Website"));

    // The query becomes "webzz", which matches nothing.
    f.type(QStringLiteral("zz"));
    QVERIFY(shown(f.item(QStringLiteral("noMatches"))));
    QVERIFY(!shown(f.item(QStringLiteral("slimRows"))));

    // Hold-to-talk: the field says it listens, and the text it hears is the query.
    for (int i = 0; i < 5; ++i)
        f.key(Qt::Key_Backspace);
    // Five backspaces erased "webzz", so the plain placeholder shows again.
    QCOMPARE(f.item(QStringLiteral("placeholder"))->property("text").toString(),
             QStringLiteral("Search workspaces"));
    // An empty transcript is enough to switch the placeholder to listening and turn the search
    // symbol red.
    f.model->setVoiceTranscript(QStringLiteral(""));
    QCOMPARE(f.item(QStringLiteral("placeholder"))->property("text").toString(),
             QStringLiteral("Listening…"));
    QCOMPARE(f.item(QStringLiteral("searchSymbol"))->property("color").value<QColor>(), Look().red());
    // Setting the query on the model writes it into the field, the reverse of typing.
    f.model->setQuery(QStringLiteral("docs"));
    QCOMPARE(f.item(QStringLiteral("searchField"))->property("text").toString(), QStringLiteral("docs"));
}

void LauncherViewTest::arrowsMoveTheSelectionAndTheListFollows() {
    LauncherFixture f;
    f.model->setLauncherLayout(AppModel::LauncherLayout::full);
    // Forty rows are more than the list shows at once, so moving the selection to the end has to
    // scroll.
    f.model->setWorkspaces(named(f, 40));
    QVERIFY(f.load());
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Down);
    QCOMPARE(f.model->selectionIndex(), 2);
    f.key(Qt::Key_Up);
    QCOMPARE(f.model->selectionIndex(), 1);
    // From row 1, two presses of Up reach 0 and then wrap to the last row, 39.
    f.key(Qt::Key_Up);
    f.key(Qt::Key_Up);
    QCOMPARE(f.model->selectionIndex(), 39);

    // The list scrolled just enough: the selected row's bottom edge is at the list's bottom.
    QQuickItem* list = f.item(QStringLiteral("fullRows"));
    QVERIFY(list);
    // The delegate for row39 may not exist until the list has scrolled to it, so the test waits
    // for it.
    QVERIFY(QTest::qWaitFor([&] { return f.item(QStringLiteral("row39")) != nullptr; }));
    const QRectF row = f.item(QStringLiteral("row39"))->mapRectToItem(list, QRectF(0, 0, 1, 34));
    QVERIFY2(row.top() >= 0 && row.bottom() <= list->height(), "the selected row is in view");
    // contentY is read before Up moves the selection to row 38.
    const double before = list->property("contentY").toDouble();
    f.key(Qt::Key_Up);
    QCOMPARE(list->property("contentY").toDouble(), before); // row 38 is in view already: no movement
}

void LauncherViewTest::returnLaunchesAClosedWorkspace() {
    LauncherFixture f;
    f.model->setLauncherLayout(AppModel::LauncherLayout::slim);
    // Each workspace's step writes its own marker file when it runs, which tells which workspace
    // launched.
    f.model->setWorkspaces({f.workspace(QStringLiteral("Website"), QStringLiteral("website-ran")),
                            f.workspace(QStringLiteral("Backend"), QStringLiteral("backend-ran"))});
    QVERIFY(f.load());
    // "back" matches only Backend, which becomes the selection that Return launches.
    f.type(QStringLiteral("back"));
    f.key(Qt::Key_Return);
    QVERIFY2(f.markerWritten(QStringLiteral("backend-ran")), "the selected workspace's step ran");
    QVERIFY(!QFile::exists(f.path(QStringLiteral("website-ran"))));
}

void LauncherViewTest::returnUnderThePortQuestionAnswersItOnly() {
    LauncherFixture f;
    f.model->setLauncherLayout(AppModel::LauncherLayout::full);
    const Workspace asked = f.workspace(QStringLiteral("Asked"), QStringLiteral("asked-ran"));
    const Workspace selected = f.workspace(QStringLiteral("Selected"), QStringLiteral("selected-ran"));
    // Selected comes first and is the selection, while the port question concerns the other
    // workspace, Asked.
    f.model->setWorkspaces({selected, asked});
    QVERIFY(f.load());
    QCOMPARE(f.model->selectedWorkspace()->name, QStringLiteral("Selected"));
    f.model->setPortConflict(PortConflict{asked, {}});
    // After fit, the view's implicit height must reach the 200 minimum a port question asks for.
    f.fit();
    QVERIFY(f.view->implicitHeight() >= 200);

    f.key(Qt::Key_Return);
    // Answering runs Asked's step and clears the question.
    QVERIFY2(f.markerWritten(QStringLiteral("asked-ran")), "Return answered the question");
    QVERIFY(!f.model->portConflict());
    // The wait gives a wrongly routed launch of the selection time to write its marker before its
    // absence is checked.
    QTest::qWait(300);
    QVERIFY2(!QFile::exists(f.path(QStringLiteral("selected-ran"))), "the selection was not opened as well");

    // Alt+Return under the question neither answers it nor switches.
    f.model->setPortConflict(PortConflict{asked, {}});
    // Alt+Return is used up under the question, so the question stays.
    f.key(Qt::Key_Return, Qt::AltModifier);
    QVERIFY(f.model->portConflict());
    QTest::qWait(300);
    QVERIFY(!QFile::exists(f.path(QStringLiteral("selected-ran"))));
}

void LauncherViewTest::ctrlKOpensTheActionPanelAndEscapeClosesIt() {
    LauncherFixture f;
    f.model->setLauncherLayout(AppModel::LauncherLayout::slim);
    f.model->setWorkspaces(named(f, 3));
    QVERIFY(f.load());
    f.key(Qt::Key_Down); // past the (no) open workspaces: the list of all
    QVERIFY(f.model->showsAllWorkspaces());

    // Ctrl+K hands the keyboard to the action filter and hides the rows beneath.
    f.key(Qt::Key_K, Qt::ControlModifier);
    QVERIFY(f.model->showsActions());
    QVERIFY(shown(f.item(QStringLiteral("actionPanel"))));
    QVERIFY(f.focused() && f.focused()->objectName() == QLatin1String("actionFilter"));
    QVERIFY(!shown(f.item(QStringLiteral("slimRows"))));

    f.key(Qt::Key_Escape);
    QVERIFY(!f.model->showsActions());
    // Escape removes the panel rather than hiding it: item() no longer finds it.
    QVERIFY(!f.item(QStringLiteral("actionPanel")));
    QVERIFY2(f.focused() && f.focused()->objectName() == QLatin1String("searchField"),
             "closing the panel gives the search field the keyboard back");

    // Nothing selected: Ctrl+K goes on and types nothing.
    f.model->setWorkspaces({});
    // With no workspaces there is no row, so Ctrl+K goes on to the field; the empty query shows
    // the K was not typed either.
    f.key(Qt::Key_K, Qt::ControlModifier);
    QVERIFY(!f.model->showsActions());
    QCOMPARE(f.model->query(), QString());
}

void LauncherViewTest::ctrlDigitOpensThatRow() {
    LauncherFixture f;
    f.model->setLauncherLayout(AppModel::LauncherLayout::full);
    f.model->setWorkspaces({f.workspace(QStringLiteral("One"), QStringLiteral("one-ran")),
                            f.workspace(QStringLiteral("Two"), QStringLiteral("two-ran")),
                            f.workspace(QStringLiteral("Three"), QStringLiteral("three-ran"))});
    QVERIFY(f.load());
    f.key(Qt::Key_5, Qt::ControlModifier);
    QCOMPARE(f.model->query(), QString()); // used up, not typed
    QCOMPARE(f.model->selectionIndex(), 0);

    // Ctrl+2 launches the second row, Two, and only it.
    f.key(Qt::Key_2, Qt::ControlModifier);
    QVERIFY2(f.markerWritten(QStringLiteral("two-ran")), "the second row was launched");
    QVERIFY(!QFile::exists(f.path(QStringLiteral("one-ran"))));
}

void LauncherViewTest::actionPanelFiltersWrapsAndClosesBeforePerforming() {
    LauncherFixture f;
    f.model->setLauncherLayout(AppModel::LauncherLayout::full);
    // An open workspace with a folder and no saved layout has ten actions, from Bring to Front at
    // 0 to Close at 9.
    const Workspace open = f.workspaceIn(QStringLiteral("Site"), QStringLiteral("site"));
    f.model->setWorkspaces({open});
    f.markOpen({open});
    QVERIFY(f.load());
    f.key(Qt::Key_K, Qt::ControlModifier);
    auto* panel = f.item(QStringLiteral("actionPanel"));
    QVERIFY(shown(panel));
    QCOMPARE(panel->property("selection").toInt(), 0);

    f.key(Qt::Key_Up);
    QCOMPARE(panel->property("selection").toInt(), 9); // wrapped to "Close", the last
    // The selected action row is drawn in the accent colour; after wrapping, that is Close.
    QQuickItem* close = f.item(QStringLiteral("action_Close"));
    QVERIFY(close);
    QCOMPARE(close->property("color").value<QColor>(), Look().accent());
    // Down from the last row wraps back to 0.
    f.key(Qt::Key_Down);
    QCOMPARE(panel->property("selection").toInt(), 0);

    f.type(QStringLiteral("layout"));
    QCOMPARE(f.item(QStringLiteral("actionList"))->property("count").toInt(), 1); // "Save Window Layout"
    // With one match, Down wraps onto that same row, 0.
    f.key(Qt::Key_Down);
    QCOMPARE(panel->property("selection").toInt(), 0);
    // The filter becomes "layoutzz", matching nothing.
    f.type(QStringLiteral("zz"));
    QVERIFY(shown(f.item(QStringLiteral("noMatchingAction"))));
    f.key(Qt::Key_Return); // nothing to perform
    QVERIFY(f.model->showsActions());

    // Return closes the panel first: the action already sees the launcher without it.
    for (int i = 0; i < 8; ++i)
        f.key(Qt::Key_Backspace);
    // Eight backspaces cleared "layoutzz"; "dup" leaves Duplicate as the only match.
    f.type(QStringLiteral("dup"));
    std::optional<bool> actionsShownWhenDuplicated;
    // Records whether the panel still showed at the moment the duplicate reached the model's
    // workspaces.
    QObject::connect(f.model.get(), &AppModel::workspacesChanged, f.model.get(),
                     [&] { actionsShownWhenDuplicated = f.model->showsActions(); });
    f.key(Qt::Key_Return);
    QCOMPARE(f.model->workspaces().size(), 2);
    QCOMPARE(actionsShownWhenDuplicated, std::optional<bool>(false));
    // The copy is appended second and opened for editing.
    QCOMPARE(f.model->editingWorkspaceID(), std::optional<QUuid>(f.model->workspaces().at(1).id));
}

// The rows follow the filter and the workspace's state without being made again, so the row
// under the pointer keeps its hover as the list narrows or the model refreshes.
void LauncherViewTest::actionRowsKeepTheirDelegates() {
    LauncherFixture f;
    f.model->setLauncherLayout(AppModel::LauncherLayout::full);
    Workspace site = f.workspaceIn(QStringLiteral("Site"), QStringLiteral("site"));
    f.model->setWorkspaces({site});
    f.markOpen({site});
    QVERIFY(f.load());
    f.key(Qt::Key_K, Qt::ControlModifier);
    QQuickItem* list = f.item(QStringLiteral("actionList"));
    QVERIFY(list);
    // Collects the current delegate of each list row through the list's itemAt method. Delivering
    // deferred deletes first means a delegate the list discarded is destroyed and its QPointer
    // reads null, so a remade row cannot pass for the old one.
    const auto rows = [list] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QPointer<QQuickItem>> found;
        for (int i = 0; i < list->property("count").toInt(); ++i) {
            QQuickItem* row = nullptr;
            QMetaObject::invokeMethod(list, "itemAt", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, i));
            found.append(row);
        }
        return found;
    };
    const QList<QPointer<QQuickItem>> before = rows();
    // Ten actions, as for an open workspace with a folder.
    QCOMPARE(before.size(), 10);

    // The open windows refresh twice: the same actions.
    f.model->setOpenStatus({{site.id, {QStringLiteral("window"), QStringLiteral("Terminal")}}});
    f.model->setOpenStatus({{site.id, {QStringLiteral("window")}}});
    // Comparing QPointers checks identity: each row must be the very item it was before the
    // refreshes.
    QCOMPARE(rows(), before);

    f.type(QStringLiteral("layout"));
    // Filtering to "layout" leaves only Save Window Layout, index 3, still in its first delegate.
    QCOMPARE(rows(), QList<QPointer<QQuickItem>>{before.at(3)});

    // A saved layout brings its one row.
    site.steps.first().windowFrame = WindowFrame{0, 0, 100, 100};
    // Setting the workspace again with a window frame on its first step adds Clear Window Layout,
    // which "layout" also matches.
    f.model->setWorkspaces({site});
    const QList<QPointer<QQuickItem>> after = rows();
    QCOMPARE(after.size(), 2);
    // The surviving row keeps its delegate and the new row comes after it.
    QCOMPARE(after.first(), before.at(3));
    QCOMPARE(after.last()->objectName(), QStringLiteral("action_Clear Window Layout"));
}

void LauncherViewTest::copyPathAndRevealUseThePlainPath() {
    LauncherFixture f;
    // A fake Applications is installed as the shared one so reveals are recorded by it; it is
    // unset at the end.
    auto applications = std::make_shared<platform::FakeApplications>();
    platform::Applications::setShared(applications);
    f.model->setLauncherLayout(AppModel::LauncherLayout::full);
    // The folder name holds a space, so the test shows the path is copied and revealed as is, with
    // no quoting.
    const Workspace spaced = f.workspaceIn(QStringLiteral("Spaced"), QStringLiteral("my project"));
    f.model->setWorkspaces({spaced});
    QVERIFY(f.load());
    // The panel counts as presented so the test can see which actions dismiss it.
    f.model->setIsMenuPresented(true);

    f.key(Qt::Key_K, Qt::ControlModifier);
    f.type(QStringLiteral("copy"));
    f.key(Qt::Key_Return);
    QCOMPARE(QGuiApplication::clipboard()->text(), f.path(QStringLiteral("my project")));
    QVERIFY2(f.model->isMenuPresented(), "copying keeps the panel open");

    f.key(Qt::Key_K, Qt::ControlModifier);
    f.type(QStringLiteral("reveal"));
    f.key(Qt::Key_Return);
    QVERIFY(!f.model->isMenuPresented());
    // The reveal is recorded some time after Return, so the test waits up to five seconds.
    QVERIFY(QTest::qWaitFor([&] { return !applications->reveals().isEmpty(); }, 5000));
    QCOMPARE(applications->reveals(), QStringList{f.path(QStringLiteral("my project"))});
    platform::Applications::setShared(nullptr);
}

void LauncherViewTest::rowClicks() {
    LauncherFixture f;
    f.model->setLauncherLayout(AppModel::LauncherLayout::full);
    f.model->setWorkspaces({f.workspace(QStringLiteral("One"), QStringLiteral("one-ran")),
                            f.workspace(QStringLiteral("Two"), QStringLiteral("two-ran"))});
    QVERIFY(f.load());
    QQuickItem* second = f.item(QStringLiteral("row1"));
    QVERIFY(second);
    // A single click selects the row yet leaves the keyboard in the search field.
    QTest::mouseClick(f.shot.window(), Qt::LeftButton, {}, windowCentre(second));
    QCOMPARE(f.model->selectionIndex(), 1);
    QVERIFY2(f.focused() && f.focused()->objectName() == QLatin1String("searchField"),
             "typing goes on in the search field after a click");
    // A single click must not launch; the wait gives a stray launch time to write its marker.
    QTest::qWait(300);
    QVERIFY(!QFile::exists(f.path(QStringLiteral("two-ran"))));

    QTest::mouseDClick(f.shot.window(), Qt::LeftButton, {}, windowCentre(second));
    QVERIFY2(f.markerWritten(QStringLiteral("two-ran")), "a double click opens the row");
}

void LauncherViewTest::rowsWarnOfMissingFolders() {
    LauncherFixture f;
    f.model->setLauncherLayout(AppModel::LauncherLayout::full);
    const Workspace gone = f.workspaceIn(QStringLiteral("Gone"), QStringLiteral("gone"));
    // workspaceIn made the folder; deleting it leaves the first workspace pointing at a missing
    // folder.
    QVERIFY(QDir(f.path(QStringLiteral("gone"))).removeRecursively());
    f.model->setWorkspaces({gone, f.workspaceIn(QStringLiteral("Here"), QStringLiteral("here"))});
    QVERIFY(f.load());
    const auto warns = [&](const QString& row) {
        QQuickItem* item = f.item(row);
        // The warning is a child named missingWarning inside the row's delegate.
        auto* warning = item ? item->findChild<QQuickItem*>(QStringLiteral("missingWarning")) : nullptr;
        return warning && warning->isVisible();
    };
    // The disk is looked at beside the GUI thread; the row warns once that look is over.
    QTRY_VERIFY2(warns(QStringLiteral("row0")), "the row of a workspace whose folder is gone warns");
    QVERIFY(!warns(QStringLiteral("row1")));
}

void LauncherViewTest::contextMenuOfOpenAndClosedRows() {
    LauncherFixture f;
    bool settingsOpened = false;
    // The first environment callback stands for opening settings; here it only records the call.
    LauncherController::setEnvironment({[&] { settingsOpened = true; }, {}, {}});
    f.model->setLauncherLayout(AppModel::LauncherLayout::full);
    const Workspace open = f.workspace(QStringLiteral("Open One"));
    const Workspace closed = f.workspace(QStringLiteral("Closed One"));
    f.model->setWorkspaces({open, closed});
    f.markOpen({open});
    QVERIFY(f.load());

    // Reads entry titles from object names of the form menu_<title>, dropping the five-character
    // prefix; with no menu the list is empty.
    const auto menuTitles = [&] {
        QStringList titles;
        QQuickItem* items = f.anywhere(QStringLiteral("menuItems"));
        if (!items)
            return titles;
        for (QQuickItem* child : items->childItems())
            if (child->objectName().startsWith(QLatin1String("menu_")))
                titles.append(child->objectName().mid(5));
        return titles;
    };

    // The size a menu window has when it shows: on a busy machine a menu that showed before its
    // entries were laid out stays a speck long enough for a click meant for an entry to miss it.
    QList<QSize> sizesWhenShown;
    // Connects to each MenuWindow among the top-level windows before the right click, recording
    // its size every time it becomes visible.
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (auto* menuWindow = qobject_cast<MenuWindow*>(window)) {
            QObject::connect(menuWindow, &QWindow::visibleChanged, menuWindow,
                             [&sizesWhenShown, menuWindow](bool shown) {
                                 if (shown)
                                     sizesWhenShown.append(menuWindow->size());
                             });
        }
    }

    // A right click on the open row opens its menu, whose titles match the rules' open context
    // menu.
    QTest::mouseClick(f.shot.window(), Qt::RightButton, {}, windowCentre(f.item(QStringLiteral("row0"))));
    QVERIFY(QTest::qWaitFor([&] { return !menuTitles().isEmpty(); }));
    QCOMPARE(menuTitles(), (QStringList{"Bring to Front", "Save Window Layout", "Launch", "Switch to (Alt+↩)",
                                        "Close", "Edit…"}));
    // The menu has a window of its own, which takes the keys while it shows.
    QQuickWindow* menu = f.anywhere(QStringLiteral("menuItems"))->window();
    QVERIFY(menu != f.shot.window());
    // Exactly one show, at the size the menu has now: it was already laid out when it appeared.
    QCOMPARE(sizesWhenShown, QList<QSize>{menu->size()});
    QVERIFY2(menu->height() > 100, qPrintable(QStringLiteral("the menu is %1 high").arg(menu->height())));
    // A query is set first so the check below can tell whether Escape also reached the launcher.
    f.model->setQuery(QStringLiteral("one"));
    QTest::keyClick(menu, Qt::Key_Escape);
    QVERIFY(!menu->isVisible());
    // Escape closed the menu only; the launcher did not back out a layer.
    QCOMPARE(f.model->query(), QStringLiteral("one"));
    f.model->setQuery(QString());

    QTest::mouseClick(f.shot.window(), Qt::RightButton, {}, windowCentre(f.item(QStringLiteral("row1"))));
    // The closed row's menu has four entries.
    QVERIFY(QTest::qWaitFor([&] { return menuTitles().size() == 4; }));
    QCOMPARE(menuTitles(), (QStringList{"Launch", "Switch to (Alt+↩)", "Close", "Edit…"}));
    // The same window again, with fewer entries: it shows at their size, not the last menu's.
    QCOMPARE(sizesWhenShown.size(), 2);
    QCOMPARE(sizesWhenShown.last(), f.anywhere(QStringLiteral("menuItems"))->window()->size());

    QQuickItem* edit = f.anywhere(QStringLiteral("menu_Edit…"));
    QTest::mouseClick(edit->window(), Qt::LeftButton, {}, windowCentre(edit) + QPoint(0, 4));
    QVERIFY(QTest::qWaitFor([&] { return settingsOpened; }));
    // Edit… on the closed row edits that workspace, opens settings at the workspaces tab and
    // dismisses the panel.
    QCOMPARE(f.model->editingWorkspaceID(), std::optional<QUuid>(closed.id));
    QCOMPARE(f.model->settingsTab(), AppModel::SettingsTab::workspaces);
    QVERIFY(!f.model->isMenuPresented());
}

void LauncherViewTest::panelSizes_data() {
    QTest::addColumn<bool>("full");
    QTest::addColumn<int>("workspaces");
    QTest::addColumn<int>("open");
    QTest::addColumn<bool>("showsAll");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("failureAfterShowing");
    QTest::addColumn<QSize>("size");
    // Slim: a 44 header, lines of 1, the list, a 38 footer.
    QTest::newRow("slim, header alone")
        << false << 3 << 0 << false << QString() << false << QSize(560, 44 + 1 + 38);
    // Three rows add 117 and a second line: 44 + 1 + 117 + 1 + 38 = 201. Twelve rows are capped at
    // 420, giving 504.
    QTest::newRow("slim, three rows")
        << false << 3 << 0 << true << QString() << false << QSize(560, 44 + 1 + 117 + 1 + 38);
    QTest::newRow("slim, twelve rows scroll")
        << false << 12 << 0 << true << QString() << false << QSize(560, 44 + 1 + 420 + 1 + 38);
    // With one open workspace, and in the full layout, the body is 461 high, making 500; the full
    // layout is 720 wide.
    QTest::newRow("slim, one open") << false << 3 << 1 << false << QString() << false
                                    << QSize(560, 461 + 1 + 38);
    QTest::newRow("full") << true << 3 << 0 << false << QString() << false << QSize(720, 461 + 1 + 38);
    // A failure raises the 83 of the header alone to the 140 minimum.
    QTest::newRow("failure: at least 140")
        << false << 3 << 0 << false << QStringLiteral("Couldn't save: x") << false << QSize(560, 140);
    // The panel grows when a failure arrives while it shows, and shrinks when it goes.
    QTest::newRow("failure arriving later: at least 140")
        << false << 3 << 0 << false << QStringLiteral("Couldn't save: x") << true << QSize(560, 140);
}

void LauncherViewTest::panelSizes() {
    QFETCH(bool, full);
    QFETCH(int, workspaces);
    QFETCH(int, open);
    QFETCH(bool, showsAll);
    QFETCH(QString, failure);
    QFETCH(bool, failureAfterShowing);
    QFETCH(QSize, size);
    LauncherFixture f;
    f.model->setLauncherLayout(full ? AppModel::LauncherLayout::full : AppModel::LauncherLayout::slim);
    const QList<Workspace> list = named(f, workspaces);
    f.model->setWorkspaces(list);
    f.markOpen(list.mid(0, open));
    f.model->setShowsAllWorkspaces(showsAll);
    if (!failureAfterShowing)
        f.model->setLastFailure(failure);
    QVERIFY(f.load());
    // The failure arrives only after load; the panel must grow to 140, then return to its earlier
    // size once the failure is cleared.
    if (failureAfterShowing) {
        const QSize before = f.model->panelSize().toSize();
        f.model->setLastFailure(failure);
        QCOMPARE(f.model->panelSize().toSize(), size);
        f.model->setLastFailure(QString());
        QCOMPARE(f.model->panelSize().toSize(), before);
        return;
    }
    QCOMPARE(f.model->panelSize().toSize(), size);
}

void LauncherViewTest::toggleAndHeaders() {
    LauncherFixture f;
    f.model->setLauncherLayout(AppModel::LauncherLayout::slim);
    f.model->setWorkspaces(named(f, 4));
    QVERIFY(f.load());
    QQuickItem* toggle = f.item(QStringLiteral("listToggle"));
    // Four workspaces and no query: the toggle shows.
    QVERIFY(shown(toggle));
    QTest::mouseClick(f.shot.window(), Qt::LeftButton, {}, windowCentre(toggle));
    QVERIFY(f.model->showsAllWorkspaces());
    QCOMPARE(f.controller->listToggleTitle(), QStringLiteral("Hide"));
    QVERIFY(f.focused() && f.focused()->objectName() == QLatin1String("searchField"));
    f.fit();
    // Not a double click.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    QTest::mouseClick(f.shot.window(), Qt::LeftButton, {}, windowCentre(toggle));
    QVERIFY(!f.model->showsAllWorkspaces());
    // Two spaces are no query, so the toggle stays; adding "d" makes a query and hides it.
    f.type(QStringLiteral("  "));
    QVERIFY2(shown(toggle), "spaces are no query");
    f.type(QStringLiteral("d"));
    QVERIFY(!toggle->isVisible());

    // The full list: "OPEN" over the open rows, "PROJECTS" over the rest, none while searching.
    LauncherFixture g;
    g.model->setLauncherLayout(AppModel::LauncherLayout::full);
    const QList<Workspace> list = named(g, 5);
    g.model->setWorkspaces(list);
    // Marking the last two open brings them to the top of the full list, under OPEN; the view
    // writes the rules' headers in capitals.
    g.markOpen({list.at(3), list.at(4)});
    QVERIFY(g.load());
    const auto header = [&](int row) {
        // The header is a child named header inside each row; a hidden or missing header reads as
        // empty.
        QQuickItem* item = g.shot.item(g.item(QStringLiteral("row%1").arg(row)), QStringLiteral("header"));
        return item && item->isVisible() ? item->property("text").toString() : QString();
    };
    QCOMPARE(header(0), QStringLiteral("OPEN"));
    QCOMPARE(header(1), QString());
    QCOMPARE(header(2), QStringLiteral("PROJECTS"));
    // Any query hides all headers, as openRowCount is zero while searching.
    g.type(QStringLiteral("i"));
    QCOMPARE(header(0), QString());
}

void LauncherViewTest::footer() {
    LauncherFixture f;
    bool settingsOpened = false;
    int quits = 0;
    // The second environment callback is counted as a quit.
    LauncherController::setEnvironment({[&] { settingsOpened = true; }, [&] { ++quits; }, {}});
    f.model->setWorkspaces(named(f, 2));
    QVERIFY(f.load());
    f.model->setIsMenuPresented(true);
    const auto click = [&](const char* name) {
        QTest::mouseClick(f.shot.window(), Qt::LeftButton, {},
                          windowCentre(f.item(QString::fromLatin1(name))));
    };
    // The servers and history tabs exclude each other, and clicking history again turns it off.
    click("serversTab");
    QVERIFY(f.model->showsRunning());
    click("historyTab");
    QVERIFY(f.model->showsHistory());
    QVERIFY(!f.model->showsRunning());
    click("historyTab");
    QVERIFY(!f.model->showsHistory());

    // The quit button and Ctrl+Q reach the same callback, once each.
    click("quitButton");
    QCOMPARE(quits, 1);
    f.key(Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(quits, 2);

    // Settings opens at the general tab and dismisses the panel.
    click("settingsButton");
    QVERIFY(settingsOpened);
    QCOMPARE(f.model->settingsTab(), AppModel::SettingsTab::general);
    QVERIFY(!f.model->isMenuPresented());
}

// The ⎋ glyph is a smudge at hint sizes in the fonts Debian ships: hints and tooltips write "Esc".
void LauncherViewTest::escapeIsWrittenAsAWord_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("expected");
    QTest::newRow("list toggle's tooltip") << "listToggle"
                                           << "Hide the projects (Esc)";
    QTest::newRow("action panel's hint") << "escapeHint"
                                         << "Esc";
    QTest::newRow("close question's Cancel") << "cancelClose"
                                             << "Esc";
}

// Each row first puts the launcher where its item exists: the list shown for the toggle, a pending
// close for Cancel, the action panel for the hint.
void LauncherViewTest::escapeIsWrittenAsAWord() {
    QFETCH(QString, where);
    QFETCH(QString, expected);
    LauncherFixture f;
    f.model->setLauncherLayout(AppModel::LauncherLayout::slim);
    const QList<Workspace> list = named(f, 3);
    f.model->setWorkspaces(list);
    if (where == QLatin1String("listToggle"))
        f.model->setShowsAllWorkspaces(true);
    if (where == QLatin1String("cancelClose"))
        f.model->setPendingClose(list.first());
    QVERIFY(f.load());
    // Typing "web" first leaves a row to act on, so Ctrl+K opens the panel.
    if (where == QLatin1String("escapeHint")) {
        f.type(QStringLiteral("web"));
        f.key(Qt::Key_K, Qt::ControlModifier);
    }
    QQuickItem* item = nullptr;
    QTRY_VERIFY((item = f.item(where)) != nullptr);
    // The hint carries its text in a keys property; the toggle and Cancel carry theirs in help.
    const char* property = where == QLatin1String("escapeHint") ? "keys" : "help";
    QCOMPARE(item->property(property).toString(), expected);
}

void LauncherViewTest::toolTipsAreDrawnInThePanelColours_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("text");
    QTest::newRow("footer button") << "settingsButton"
                                   << "Settings";
    QTest::newRow("pill") << "listToggle"
                          << "Show every project (↓)";
    QTest::newRow("tile") << "detailClose"
                          << "Close Website: its windows and servers";
}

void LauncherViewTest::toolTipsAreDrawnInThePanelColours() {
    QFETCH(QString, target);
    QFETCH(QString, text);
    LauncherFixture f;
    // The tile's close button is looked for in the full layout with the first workspace, Website,
    // marked open.
    const bool full = target == QLatin1String("detailClose");
    f.model->setLauncherLayout(full ? AppModel::LauncherLayout::full : AppModel::LauncherLayout::slim);
    const QList<Workspace> list = named(f, 3);
    f.model->setWorkspaces(list);
    if (full)
        f.markOpen({list.first()});
    QVERIFY(f.load());
    QQuickItem* item = f.item(target);
    QVERIFY(item && item->isVisible());
    // Hovering the target's centre starts the tooltip; the card gets up to three seconds to
    // appear.
    QTest::mouseMove(f.shot.window(), windowCentre(item));
    QQuickItem* card = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((card = f.anywhere(QStringLiteral("toolTipCard"))) && card->isVisible(), 3000);
    // The short wait lets the card be drawn before the grab.
    QTest::qWait(50);
    const QImage image = f.grab();
    // The grab is saved under the data tag, with spaces turned into dashes.
    QVERIFY(!ViewShot::save(
                 image,
                 QStringLiteral("tooltip-") +
                     QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')))
                 .isEmpty());
    QCOMPARE(f.anywhere(QStringLiteral("toolTipText"))->property("text").toString(), text);
    // Two pixels are trimmed from each side so the card's edges do not count; more than a third of
    // the inner area must match the card background within 4.
    const QRect area = windowRect(card).adjusted(2, 2, -2, -2);
    QVERIFY2(countNear(image, area, Look().cardBackground(), 4) > area.width() * area.height() / 3,
             "the tooltip is a card in the panel's colour");
    // Nowhere the style's pale tooltip colour.
    QCOMPARE(countNear(image, image.rect(), QGuiApplication::palette().color(QPalette::ToolTipBase), 6), 0);
}

void LauncherViewTest::emptyStatesSitInTheMiddleOfTheirArea_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("content");
    QTest::newRow("History") << "history"
                             << "historyEmpty"
                             << "emptyContent";
    QTest::newRow("No matches") << "full"
                                << "noMatchesPane"
                                << "emptyContent";
    QTest::newRow("Everything's open") << "open"
                                       << "projectPanel"
                                       << "overlayEmpty";
}

void LauncherViewTest::emptyStatesSitInTheMiddleOfTheirArea() {
    QFETCH(QString, screen);
    QFETCH(QString, area);
    QFETCH(QString, content);
    LauncherFixture f;
    const QList<Workspace> list = named(f, 2);
    f.model->setWorkspaces(list);
    // Each row builds the state for its empty area: history shown with none recorded, a query that
    // matches nothing, or every workspace open with all shown, so the project list has nothing
    // left.
    f.model->setLauncherLayout(screen == QLatin1String("full") ? AppModel::LauncherLayout::full
                                                               : AppModel::LauncherLayout::slim);
    if (screen == QLatin1String("history"))
        f.model->setShowsHistory(true);
    if (screen == QLatin1String("open")) {
        f.markOpen(list);
        f.model->setShowsAllWorkspaces(true);
    }
    QVERIFY(f.load());
    if (screen == QLatin1String("full"))
        f.type(QStringLiteral("zzz"));
    QQuickItem* space = f.item(area);
    QVERIFY(space && space->isVisible());
    QQuickItem* inner = f.shot.item(space, content);
    QVERIFY(inner && inner->isVisible());
    QRect room = windowRect(space);
    // The project list's header is not part of the space its text sits in.
    if (screen == QLatin1String("open"))
        room.setTop(room.top() + 45);
    const QRect shown = windowRect(inner);
    // The content's centre must lie within 2 pixels of its area's vertical centre.
    QVERIFY2(qAbs(shown.center().y() - room.center().y()) <= 2,
             qPrintable(QStringLiteral("%1 in %2").arg(shown.center().y()).arg(room.center().y())));
    QVERIFY(!ViewShot::save(f.grab(), QStringLiteral("empty-") + screen).isEmpty());
}

void LauncherViewTest::screenshots_data() {
    QTest::addColumn<bool>("full");
    QTest::addColumn<int>("workspaces");
    QTest::addColumn<int>("open");
    // Ten rows: both layouts with 0, 3 and 12 workspaces and 0 or 2 open, skipping 2 open of 0,
    // each named like launcher-slim-3-workspaces-2-open.
    for (const bool full : {false, true}) {
        for (const int count : {0, 3, 12}) {
            for (const int open : {0, 2}) {
                if (open > count)
                    continue;
                const QString name = QStringLiteral("launcher-%1-%2-workspaces-%3-open")
                                         .arg(full ? QStringLiteral("full") : QStringLiteral("slim"))
                                         .arg(count)
                                         .arg(open);
                QTest::newRow(qPrintable(name)) << full << count << open;
            }
        }
    }
}

void LauncherViewTest::screenshots() {
    QFETCH(bool, full);
    QFETCH(int, workspaces);
    QFETCH(int, open);
    LauncherFixture f;
    f.model->setLauncherLayout(full ? AppModel::LauncherLayout::full : AppModel::LauncherLayout::slim);
    const QList<Workspace> list = named(f, workspaces);
    f.model->setWorkspaces(list);
    // The last open workspaces are marked open, such as indices 10 and 11 of twelve.
    f.markOpen(list.mid(workspaces - open));
    // A slim launcher with workspaces and none open would show the header alone, so the list is
    // expanded for the picture.
    if (!full && workspaces > 0 && open == 0)
        f.model->setShowsAllWorkspaces(true);
    // Selecting row 1 where it exists lets the accent check below look at row1.
    f.model->setSelectionIndex(workspaces > 1 ? 1 : 0);
    QVERIFY(f.load());
    const QImage image = f.grab();
    QVERIFY(!isBlank(image));
    QVERIFY(!ViewShot::save(image, QString::fromLatin1(QTest::currentDataTag())).isEmpty());
    // A full layout with no workspaces falls back to the slim width, 560.
    QCOMPARE(image.width(), full && workspaces > 0 ? 720 : 560);
    // The accent is checked where the list is shown with row 1 selected: the full layout, or the
    // expanded slim list with nothing open.
    if (workspaces > 0 && (full || open == 0))
        QVERIFY2(carriesAccent(f, image, QStringLiteral("row1")), "the selected row carries the accent");
    if (workspaces == 0)
        QVERIFY(shown(f.item(QStringLiteral("firstProject"))));
}

void LauncherViewTest::screenshotActionPanelAndMenu() {
    LauncherFixture f;
    f.model->setLauncherLayout(AppModel::LauncherLayout::slim);
    const Workspace site = f.workspaceIn(QStringLiteral("Website"), QStringLiteral("site"));
    QList<Workspace> list = named(f, 3);
    // The workspace with a folder goes first; "web" matches it as well as the Website from named.
    list.prepend(site);
    f.model->setWorkspaces(list);
    QVERIFY(f.load());
    f.type(QStringLiteral("web"));
    f.key(Qt::Key_K, Qt::ControlModifier);
    // The action panel lays its rows out over a few passes: grab until the first row is drawn.
    QImage image;
    // Grabs repeatedly, for up to three seconds, until the Launch row carries the accent.
    QTRY_VERIFY_WITH_TIMEOUT(carriesAccent(f, image = f.grab(), QStringLiteral("action_Launch")), 3000);
    QVERIFY(!ViewShot::save(image, QStringLiteral("launcher-action-panel")).isEmpty());

    LauncherFixture g;
    g.model->setLauncherLayout(AppModel::LauncherLayout::full);
    const QList<Workspace> rows = named(g, 5);
    g.model->setWorkspaces(rows);
    g.markOpen({rows.at(0)});
    QVERIFY(g.load());
    QTest::mouseClick(g.shot.window(), Qt::RightButton, {}, windowCentre(g.item(QStringLiteral("row0"))));
    QVERIFY(QTest::qWaitFor([&] { return g.anywhere(QStringLiteral("menu_Launch")) != nullptr; }));
    QTest::qWait(50);
    QQuickItem* items = g.anywhere(QStringLiteral("menuItems"));
    // The menu is grabbed from its own window, not the launcher's.
    image = items->window()->grabWindow();
    QVERIFY(!ViewShot::save(image, QStringLiteral("launcher-context-menu")).isEmpty());
    // The menu must be drawn on the card background.
    QVERIFY(containsNear(image, windowRect(items), Look().cardBackground(), 4));
}

// QTEST_MAIN creates the application object that the windows, clipboard and screens used above
// need.
QTEST_MAIN(LauncherViewTest)
#include "tst_launcherview.moc"
