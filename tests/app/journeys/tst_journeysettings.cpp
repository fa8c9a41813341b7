// The Settings window as a person reaches and uses it: from the gear, from a row's "Edit…",
// from "Duplicate" in the action panel and from "Start blank". It opens at the size of its tab's
// content, on the screen and centred there, takes the size of each tab chosen, and every change
// made in the workspace editor (name, icon, colour, shortcut, a step of each kind, deleting with
// the confirmation) reaches workspaces.json.

#include "support/TestSupport.h"
#include "support/desktop/JourneyDesktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

using namespace tovik;
using namespace tovik::test;

namespace {

const QString gardenId = QStringLiteral("5E6F7A8B-0000-4000-8000-000000000001");
const QString notesId = QStringLiteral("5E6F7A8B-0000-4000-8000-000000000002");

// The tab bar over every tab, and the editor's fixed size under it.
constexpr int tabBarHeight = 66 + 1;
constexpr QSize editorSize(760, tabBarHeight + 520);

// The editor's controls, from the top-left corner of the window's content.
constexpr QPoint nameField(600, 103);
constexpr QPoint iconButton(703, 147);
constexpr QPoint greenSwatch(636, 186);
constexpr QPoint shortcutButton(677, 224);
constexpr QPoint firstWorkspaceRow(100, 86);

// The add-step menu's lines, each 30 pixels high from the menu's top: a header, five quick
// steps, a header, five steps, a divider, seven steps.
int addStepLine(int line) {
    return line < 12 ? 15 + 30 * line : 384 + 30 * (line - 12);
}

bool isMenuCard(QRgb pixel) {
    return qRed(pixel) >= 34 && qRed(pixel) <= 42 && qGreen(pixel) >= 35 && qGreen(pixel) <= 43 &&
           qBlue(pixel) >= 40 && qBlue(pixel) <= 48;
}

bool isBright(QRgb pixel) {
    return qGray(pixel) > 200;
}

// The destructive red of a question's button, drawn in full over the dark sheet.
bool isRedText(QRgb pixel) {
    return qRed(pixel) > 150 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
}

} // namespace

class JourneySettingsTest : public QObject {
    Q_OBJECT

    XDesktop m_desktop;
    std::unique_ptr<JourneyApp> m_app;
    bool m_startedEmpty = false;

    QString folder() const { return m_app->path(QStringLiteral("Projects/Garden")); }

    bool startApp(bool emptyList) {
        if (m_app && m_app->isRunning() && !m_app->stop())
            return false;
        m_startedEmpty = emptyList;
        m_app = std::make_unique<JourneyApp>();
        QDir().mkpath(folder());
        QFile(QDir(folder()).filePath(QStringLiteral("plan.txt"))).open(QIODevice::WriteOnly);
        // An application the application chooser offers.
        QDir().mkpath(m_app->path(QStringLiteral(".local/share/applications")));
        QFile entry(m_app->path(QStringLiteral(".local/share/applications/journey-notes.desktop")));
        if (entry.open(QIODevice::WriteOnly))
            entry.write("[Desktop Entry]\nType=Application\nName=Journey Notes\nExec=true\n");
        entry.close();
        using namespace workspaceFile;
        QJsonObject inFolder = command(QStringLiteral("true"));
        QJsonObject kind = inFolder.value(QStringLiteral("kind")).toObject();
        kind.insert(QStringLiteral("cwd"), QUrl::fromLocalFile(folder() + QLatin1Char('/')).toString());
        inFolder.insert(QStringLiteral("kind"), kind);
        m_app->writeWorkspaces(emptyList ? QByteArray("[]")
                                         : list({workspace(gardenId, QStringLiteral("Garden"), {inFolder}),
                                                 workspace(notesId, QStringLiteral("Notes"))}));
        m_app->writeSettings({QStringLiteral("hasSeenWelcome=true"), QStringLiteral("launcherLayout=slim")});
        return m_app->start();
    }

    QJsonArray stored() const { return QJsonDocument::fromJson(m_app->workspacesJson()).array(); }

    QJsonObject storedWorkspace(const QString& id) const {
        for (const QJsonValue& value : stored()) {
            if (value.toObject().value(QStringLiteral("id")).toString() == id)
                return value.toObject();
        }
        return {};
    }

    std::optional<ShownWindow> settingsWindow() const { return windows::settings(m_desktop); }

    bool settingsShown(const QString& tab) const {
        const auto window = settingsWindow();
        return window && window->title.startsWith(tab) && windows::hasKeyboard(m_desktop, window);
    }

    // The window's frame lies on the screen; the person cannot resize it, as its size is its
    // content's.
    void checkOnScreenAtContentSize(const ShownWindow& window) {
        QVERIFY2(m_desktop.screen().contains(window.frame), qPrintable(QStringLiteral("frame at %1,%2 %3x%4")
                                                                           .arg(window.frame.x())
                                                                           .arg(window.frame.y())
                                                                           .arg(window.frame.width())
                                                                           .arg(window.frame.height())));
        QCOMPARE(window.minimumSize, window.geometry.size());
        QCOMPARE(window.maximumSize, window.geometry.size());
    }

    bool closeSettings() {
        input::key(QStringLiteral("alt+F4"));
        return waitFor([&] { return !settingsWindow(); });
    }

    // Waits for the Settings window on `tab` with the keyboard; the screen is kept when it does
    // not come.
    bool waitForSettings(const QString& tab) {
        if (waitFor([&] { return settingsShown(tab); }, 10'000))
            return true;
        saveScreenshot(m_desktop, QStringLiteral("no-") + tab);
        qWarning("no %s window with the keyboard; the keyboard is in \"%s\"", qPrintable(tab),
                 qPrintable(m_desktop.focusedTitle()));
        return false;
    }

    // Types into the search field in place of what the last showing left there.
    static void search(const QString& text) {
        input::key(QStringLiteral("ctrl+a"));
        input::type(text);
    }

    // The editor on the workspace named `name`, opened from the launcher's action panel.
    bool openEditorOn(const QString& name) {
        if (settingsShown(QStringLiteral("Workspaces")))
            return true;
        if (!windows::showWithShortcut(m_desktop))
            return false;
        search(name);
        input::key(QStringLiteral("ctrl+k"));
        input::type(QStringLiteral("edit"));
        input::key(QStringLiteral("Return"));
        return waitForSettings(QStringLiteral("Workspaces")) &&
               waitFor([&] { return settingsWindow()->geometry.size() == editorSize; });
    }

    QPoint inWindow(const QPoint& offset) const { return settingsWindow()->geometry.topLeft() + offset; }

    template <typename Check>
    bool fileHolds(Check check) const {
        return waitFor([&] { return check(storedWorkspace(gardenId)); }, 5000);
    }

private Q_SLOTS:
    void initTestCase() { TOVIK_REQUIRE_TEST_DESKTOP(m_desktop); }

    void cleanupTestCase() {
        if (m_app && m_app->isRunning())
            QVERIFY(m_app->stop());
    }

    void opensAtItsContentsSize_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height"); // 0: the form's own height

        QTest::newRow("the gear") << "gear"
                                  << "General" << 420 << 0;
        QTest::newRow("Edit… in a row's menu") << "edit"
                                               << "Workspaces" << editorSize.width() << editorSize.height();
        QTest::newRow("Duplicate in the action panel")
            << "duplicate"
            << "Workspaces" << editorSize.width() << editorSize.height();
        QTest::newRow("Start blank") << "blank"
                                     << "Workspaces" << editorSize.width() << editorSize.height();
    }

    void opensAtItsContentsSize() {
        QFETCH(QString, way);
        QFETCH(QString, tab);
        QFETCH(int, width);
        QFETCH(int, height);
        const bool emptyList = way == QLatin1String("blank");
        if (!m_app || !m_app->isRunning() || emptyList || m_startedEmpty)
            QVERIFY(startApp(emptyList));
        QVERIFY(windows::showWithShortcut(m_desktop));
        const QRect panel = windows::settledPanel(m_desktop)->geometry;

        if (way == QLatin1String("gear")) {
            input::click(QPoint(panel.right() - 54, panel.bottom() - 18));
        } else if (way == QLatin1String("edit")) {
            search(QStringLiteral("notes"));
            QVERIFY(waitFor([&] { return windows::panel(m_desktop)->geometry.height() > panel.height(); }));
            const QPoint row(panel.left() + 120, panel.top() + 45 + 6 + 17);
            input::click(row, 3);
            QVERIFY(waitFor([&] { return windows::popupMenu(m_desktop).has_value(); }));
            const QRect menu = windows::popupMenu(m_desktop)->geometry;
            input::click(QPoint(menu.left() + 60, menu.bottom() - 4 - 12)); // "Edit…", the last
        } else if (way == QLatin1String("duplicate")) {
            search(QStringLiteral("notes"));
            input::key(QStringLiteral("ctrl+k"));
            input::type(QStringLiteral("dup"));
            input::key(QStringLiteral("Return"));
        } else {
            // "Start blank", the pill beside the first project's "New from Folder…".
            input::click(QPoint(panel.left() + 376, panel.top() + 233));
        }

        QVERIFY(waitForSettings(tab));
        QVERIFY(!windows::panel(m_desktop));
        const ShownWindow window = *windows::settled([&] { return settingsWindow(); });
        saveScreenshot(m_desktop, QStringLiteral("opened"));
        QCOMPARE(window.geometry.width(), width);
        if (height > 0)
            QCOMPARE(window.geometry.height(), height);
        else
            QVERIFY(window.geometry.height() > tabBarHeight + 100);
        checkOnScreenAtContentSize(window);
        // Centred across the screen under the pointer.
        QVERIFY(qAbs(window.frame.center().x() - m_desktop.screen().center().x()) <= 1);

        if (way == QLatin1String("duplicate"))
            QVERIFY(waitFor([&] { return stored().size() == 3; }));
        if (way == QLatin1String("blank"))
            QVERIFY(waitFor([&] { return stored().size() == 1; }));
        QVERIFY(closeSettings());
    }

    void tabsTakeTheirContentsSize() {
        if (!m_app || !m_app->isRunning() || m_startedEmpty)
            QVERIFY(startApp(false));
        QVERIFY2(openEditorOn(QStringLiteral("garden")), "the editor did not open");
        ShownWindow before = *windows::settled([&] { return settingsWindow(); });
        // The tabs sit in the middle of the bar: Workspaces, General, About.
        const auto tabAt = [&](int fromCentre) {
            return QPoint(before.geometry.center().x() + fromCentre, before.geometry.top() + 34);
        };
        for (const auto& [tab, fromCentre] :
             {std::pair{QStringLiteral("About"), 83}, std::pair{QStringLiteral("General"), 3},
              std::pair{QStringLiteral("Workspaces"), -81}}) {
            input::click(tabAt(fromCentre));
            QVERIFY(waitForSettings(tab));
            const ShownWindow now = *windows::settled([&] { return settingsWindow(); });
            saveScreenshot(m_desktop, tab);
            QCOMPARE(now.geometry.width(), tab == QLatin1String("Workspaces") ? editorSize.width() : 420);
            if (tab == QLatin1String("Workspaces"))
                QCOMPARE(now.geometry.height(), editorSize.height());
            checkOnScreenAtContentSize(now);
            // The window keeps its top edge and its centre while it changes size, unless it would
            // run off the bottom of the screen.
            QVERIFY2(now.geometry.top() == before.geometry.top() ||
                         now.frame.bottom() >= m_desktop.screen().bottom() - 5,
                     qPrintable(QStringLiteral("the top moved from %1 to %2")
                                    .arg(before.geometry.top())
                                    .arg(now.geometry.top())));
            QVERIFY(qAbs(now.geometry.center().x() - before.geometry.center().x()) <= 1);
            before = now;
        }
    }

    void addStepOfEachKind_data() {
        QTest::addColumn<int>("line");        // in the add-step menu
        QTest::addColumn<QString>("type");    // of the step the file gains
        QTest::addColumn<QString>("chooser"); // a dialog the step asks through, if any

        QTest::newRow("Open in VS Code") << 1 << "openApp"
                                         << "";
        QTest::newRow("Reveal in File Manager") << 2 << "revealInFinder"
                                                << "";
        QTest::newRow("Open Latest File…") << 8 << "openLatest"
                                           << "";
        QTest::newRow("Quit Apps…") << 9 << "quitApps"
                                    << "application";
        QTest::newRow("Set Sound Devices") << 10 << "setAudio"
                                           << "";
        QTest::newRow("Open File or Folder…") << 12 << "openPath"
                                              << "file";
        QTest::newRow("Open URL") << 13 << "openURL"
                                  << "";
        QTest::newRow("Run Shortcut") << 14 << "runShortcut"
                                      << "";
        QTest::newRow("Run Command") << 15 << "runCommand"
                                     << "";
        QTest::newRow("Run in Terminal") << 16 << "runInTerminal"
                                         << "";
        QTest::newRow("Wait For Port") << 17 << "waitFor"
                                       << "";
        QTest::newRow("Delay") << 18 << "delay"
                               << "";
    }

    void addStepOfEachKind() {
        QFETCH(int, line);
        QFETCH(QString, type);
        QFETCH(QString, chooser);
        if (!m_app || !m_app->isRunning())
            QVERIFY(startApp(false));
        QVERIFY2(openEditorOn(QStringLiteral("garden")), "the editor did not open");
        const auto stepsOf = [&](const QString& kind) {
            int count = 0;
            for (const QJsonValue& step : storedWorkspace(gardenId).value(QStringLiteral("steps")).toArray())
                count +=
                    step.toObject().value(QStringLiteral("kind")).toObject().value(QStringLiteral("type")) ==
                    kind;
            return count;
        };
        const int before = stepsOf(type);

        const QRect window = settingsWindow()->geometry;
        input::click(QPoint(window.left() + 268, window.bottom() - 23)); // "Add Step"
        QRect menu;
        QVERIFY2(waitFor([&] {
                     menu = largestPatch(m_desktop.grabScreen(), window.adjusted(215, 0, -270, 0), isMenuCard,
                                         20'000);
                     return menu.height() > 400;
                 }),
                 "the add-step menu did not open");
        saveScreenshot(m_desktop, QStringLiteral("menu"));
        input::click(QPoint(menu.left() + 60, menu.top() + addStepLine(line)));

        if (chooser == QLatin1String("file")) {
            QVERIFY(
                waitFor([&] { return m_desktop.focusedTitle().startsWith(QLatin1String("Choose a File")); }));
            input::type(QDir(folder()).filePath(QStringLiteral("plan.txt")));
            saveScreenshot(m_desktop, QStringLiteral("chooser"));
            input::key(QStringLiteral("Return"));
        } else if (chooser == QLatin1String("application")) {
            QVERIFY(waitFor(
                [&] { return m_desktop.focusedTitle().startsWith(QLatin1String("Choose an Application")); }));
            input::type(QStringLiteral("journey"));
            saveScreenshot(m_desktop, QStringLiteral("chooser"));
            // From the filter into the list, onto its one entry, and open it.
            input::keys({QStringLiteral("Tab"), QStringLiteral("Down"), QStringLiteral("Return")});
        }
        QVERIFY2(fileHolds([&](const QJsonObject&) { return stepsOf(type) == before + 1; }),
                 qPrintable(QStringLiteral("no %1 step was stored").arg(type)));
        QVERIFY(settingsShown(QStringLiteral("Workspaces")));
    }

    void editorKeepsEachChange() {
        if (!m_app || !m_app->isRunning())
            QVERIFY(startApp(false));
        QVERIFY2(openEditorOn(QStringLiteral("garden")), "the editor did not open");
        const auto value = [&](const char* key) {
            return storedWorkspace(gardenId).value(QLatin1String(key));
        };

        // The name.
        input::click(inWindow(nameField));
        input::key(QStringLiteral("ctrl+a"));
        input::type(QStringLiteral("Kitchen Garden"));
        QVERIFY2(fileHolds([&](const QJsonObject& w) {
                     return w.value(QStringLiteral("name")) == QStringLiteral("Kitchen Garden");
                 }),
                 "the name was not stored");

        // An icon, found by its name.
        // The picker opens on rows of every icon; the name leaves only what fits the first row.
        const QRect firstRow(inWindow(QPoint(380, 212)), QSize(350, 36));
        const QRect laterRows(inWindow(QPoint(380, 250)), QSize(350, 60));
        input::click(inWindow(iconButton));
        QVERIFY2(
            waitFor([&] { return !largestPatch(m_desktop.grabScreen(), laterRows, isBright, 10).isEmpty(); }),
            "the icon picker did not open");
        input::type(QStringLiteral("globe"));
        // The picker filters and repaints at each key: the rows are read once they have held
        // still for a while, when the whole name has been taken.
        QRect first;
        QImage rows;
        QElapsedTimer held;
        QVERIFY2(waitFor([&] {
                     const QImage screen = m_desktop.grabScreen();
                     const QImage now = screen.copy(firstRow.united(laterRows));
                     if (now != rows) {
                         rows = now;
                         held.start();
                         return false;
                     }
                     first = largestPatch(screen, firstRow, isBright, 10);
                     return held.elapsed() >= 500 && !first.isEmpty() &&
                            largestPatch(screen, laterRows, isBright, 10).isEmpty();
                 }),
                 "the picker did not find the icons named globe");
        saveScreenshot(m_desktop, QStringLiteral("icons"));
        input::click(first.center());
        QVERIFY2(fileHolds([&](const QJsonObject&) {
                     return value("symbol").toString().startsWith(QLatin1String("globe"));
                 }),
                 qPrintable(QStringLiteral("the icon was not stored; the file holds \"%1\"")
                                .arg(value("symbol").toString())));

        // A colour.
        input::click(inWindow(greenSwatch));
        QVERIFY2(fileHolds(
                     [&](const QJsonObject&) { return value("color").toString() == QLatin1String("green"); }),
                 "the colour was not stored");

        // A shortcut, recorded from the keys pressed: J with Ctrl and Alt.
        input::click(inWindow(shortcutButton));
        QTest::qWait(200); // recording starts
        input::key(QStringLiteral("ctrl+alt+j"));
        QVERIFY2(fileHolds([&](const QJsonObject&) {
                     const QJsonObject hotKey = value("hotKey").toObject();
                     return hotKey.value(QStringLiteral("keyCode")).toInt() == 38 &&
                            hotKey.value(QStringLiteral("modifiers")).toInt() == 0x100 + 0x800;
                 }),
                 "the shortcut was not stored");
        saveScreenshot(m_desktop, QStringLiteral("changed"));

        // Deleting asks first; the answer "Delete" removes it from the file.
        const QRect window = settingsWindow()->geometry;
        input::click(inWindow(firstWorkspaceRow));
        const QPoint minusButton(window.left() + 53, window.bottom() - 22);
        input::click(minusButton);
        // The question fades in; its "Delete" is clicked once the word shows in full red, as a
        // person waits to read it.
        const QPoint deleteButton = window.center() + QPoint(113, 65);
        const QRect deleteLabel(deleteButton - QPoint(30, 9), QSize(60, 18));
        const auto questionShows = [&] {
            return !regionMatching(m_desktop.grabScreen(), deleteLabel, isRedText).isEmpty();
        };
        if (!waitFor(questionShows)) {
            // What the window shows instead, for whoever reads the failure.
            saveScreenshot(m_desktop.grabScreen(), QStringLiteral("no-delete-question"));
            // Whether the application's main thread still answers,
            QElapsedTimer asked;
            asked.start();
            const ProgramResult listed =
                m_app->call(QStringLiteral("com.dorvane.dozadazazevav.Workspaces.List"));
            const qint64 answeredAfter = asked.elapsed();
            // and whether the button answers a second click: the first was lost, or it does nothing.
            input::click(minusButton);
            const bool secondClickShowsIt = waitFor(questionShows, 5000);
            QFAIL(qPrintable(
                QStringLiteral("the question to delete did not show (picture: no-delete-question); the "
                               "application %1 on the bus after %2 ms; a second click %3")
                    .arg(listed.exitCode == 0 ? QStringLiteral("answered") : QStringLiteral("did not answer"))
                    .arg(answeredAfter)
                    .arg(secondClickShowsIt ? QStringLiteral("showed it")
                                            : QStringLiteral("did not either"))));
        }
        saveScreenshot(m_desktop, QStringLiteral("delete-question"));
        QVERIFY2(!storedWorkspace(gardenId).isEmpty(), "deleted without asking");
        input::click(deleteButton);
        QVERIFY2(waitFor([&] { return storedWorkspace(gardenId).isEmpty() && stored().size() >= 1; }),
                 "the workspace stayed in the file");
        saveScreenshot(m_desktop, QStringLiteral("deleted"));
    }
};

QTEST_GUILESS_MAIN(JourneySettingsTest)
#include "tst_journeysettings.moc"
