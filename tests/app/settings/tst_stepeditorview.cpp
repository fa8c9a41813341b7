/*
 * Tests the QML step list on its form card against a live editor: each kind renders cleanly, and
 * what a person types, clicks or picks in a row reaches the stored step and, after the autosave,
 * workspaces.json. init gives every test a fresh temporary data folder and empty preferences. show
 * then builds an AppModel there and a WorkspaceEditorModel over fake dialogs, hot keys and beep,
 * and loads the view with the editor's detail bound as "fixture". cleanup releases them in
 * reverse. The last test loads the quit-apps and Shortcut fields alone to check that list
 * delegates are reused rather than rebuilt.
 */
#include "app/model/AppModel.h"
#include "app/model/UserDefaults.h"
#include "app/settings/editor/AddStepMenu.h"
#include "app/settings/editor/WorkspaceDetail.h"
#include "app/settings/editor/WorkspaceEditorModel.h"
#include "app/settings/steps/StepEditor.h"
#include "app/settings/steps/StepRowModel.h"
#include "core/common/Uuid.h"
#include "platform/applications/Applications.h"
#include "platform/desktop/seams/Beep.h"
#include "platform/sound/SoundFake.h"
#include "support/TestSupport.h"
#include "support/views/ViewShot.h"
#include "tests/app/model/ModelTestSupport.h"
#include "tests/app/settings/EditorTestSupport.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlContext>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;
using test::typeText;
using test::ViewShot;

namespace {

// The 400 ms autosave, with room for a busy machine.
constexpr int waitMs = 5000;

// Plain string join with no normalising, so home("Downloads") has no trailing slash while the
// stepsOfKind folders end in one.
QString home(const QString& relative) {
    return QDir::homePath() + QLatin1Char('/') + relative;
}

FileUrl homeUrl(const QString& relative, bool folder) {
    return FileUrl::fromLocalPath(home(relative), folder);
}

// Goes through AddStepMenu::makeStep so each step gets its id and defaults as if added from the
// menu, then overrides only enabled and onClose; a nullopt onClose leaves the kind's own close
// rule in force.
Step step(const StepKind& kind, bool enabled = true, std::optional<Condition> onlyIf = std::nullopt,
          std::optional<Step::CloseAction> onClose = std::nullopt) {
    Step s = AddStepMenu::makeStep(kind, onlyIf);
    s.enabled = enabled;
    s.onClose = onClose;
    return s;
}

// Two steps of the kind as a person would set them up, the first enabled, the second not.
QList<Step> stepsOfKind(const QString& tag) {
    // The same identifier as the xterm.desktop entry written in initTestCase; rowsOfEveryKind
    // expects this row to show an icon and the uninstalled Blender row to show none.
    const ApplicationRef xterm = ApplicationRef::bundleIdentifier(QStringLiteral("xterm"));
    const FileUrl site = homeUrl(QStringLiteral("Projects/Site/"), true);
    // The first step has a folder target and the second none, which the close-picker checks rely
    // on: "Close its windows" for row 0, "Quit the app" for row 1.
    if (tag == "openApp")
        return {step(kind::OpenApp{xterm, site, {QStringLiteral("--new-window"), QStringLiteral("a b")}}),
                step(kind::OpenApp{ApplicationRef::name(QStringLiteral("Blender")), std::nullopt, {}}, false,
                     Condition{Condition::PathExists{homeUrl(QStringLiteral("Renders/"), true)}})};
    // The second path is far longer than the row and does not exist, to exercise elision and the
    // spill check in rowsOfEveryKind.
    if (tag == "openPath")
        return {
            step(kind::OpenPath{homeUrl(QStringLiteral("Notes/todo.md"), false)}, true, std::nullopt,
                 Step::CloseAction::Leave),
            step(kind::OpenPath{FileUrl::fromLocalPath(
                     QStringLiteral("/nowhere/a/very/long/folder/name/that/cannot/fit/in/the/row/plan.pdf"),
                     false)},
                 false)};
    if (tag == "revealInFinder")
        return {step(kind::RevealInFinder{homeUrl(QStringLiteral("Downloads/"), true)}),
                step(kind::RevealInFinder{site}, false)};
    if (tag == "openURL")
        return {step(kind::OpenURL{*FileUrl::fromText(QStringLiteral("http://localhost:3000/")),
                                   ApplicationRef::name(QStringLiteral("Firefox"))}),
                step(kind::OpenURL{*FileUrl::fromText(QStringLiteral("https://example.org/dashboard")),
                                   std::nullopt},
                     false, Condition{Condition::PortFree{5174}})};
    // An empty Shortcut name gives the disabled row an empty field.
    if (tag == "runShortcut")
        return {step(kind::RunShortcut{QStringLiteral("Focus")}), step(kind::RunShortcut{QString()}, false)};
    if (tag == "runCommand")
        return {step(kind::RunCommand{QStringLiteral("git pull --ff-only"), site}, true,
                     Condition{Condition::RepoClean{site}}),
                step(kind::RunCommand{QStringLiteral("make\nmake check"), std::nullopt}, false)};
    if (tag == "runInTerminal")
        return {step(kind::RunInTerminal{
                    QStringLiteral("npm run dev"), site,
                    ApplicationRef::path(FileUrl::fromLocalPath(
                        home(QStringLiteral(".local/share/applications/xterm.desktop")), false))}),
                step(kind::RunInTerminal{QString(), std::nullopt, std::nullopt}, false)};
    // The second limit, 0.5, lies below the one second that editsReachTheStep shows typed values
    // are raised to.
    if (tag == "waitFor")
        return {step(kind::WaitFor{Condition{Condition::Port{3000}}, 30}),
                step(kind::WaitFor{Condition{Condition::CommandSucceeds{QStringLiteral("test -f x")}}, 0.5},
                     false)};
    if (tag == "delay")
        return {step(kind::Delay{2.5}),
                step(kind::Delay{1}, false,
                     Condition{Condition::AppNotRunning{QStringLiteral("com.docker.docker")}})};
    // Album One holds the single .als file made in initTestCase and Empty holds nothing, so
    // latestFileRow expects the file's name in row 0 and "No matching file" in row 1.
    if (tag == "openLatest")
        return {step(kind::OpenLatest{homeUrl(QStringLiteral("Music/Album One/"), true),
                                      QStringLiteral("*.als, *.flp"),
                                      ApplicationRef::name(QStringLiteral("Bitwig"))}),
                step(kind::OpenLatest{homeUrl(QStringLiteral("Music/Empty/"), true),
                                      QStringLiteral("*.blend"), std::nullopt},
                     false, std::nullopt, Step::CloseAction::Leave)};
    if (tag == "quitApps")
        return {step(kind::QuitApps{{xterm, ApplicationRef::name(QStringLiteral("Slack"))}}),
                step(kind::QuitApps{{}}, false)};
    if (tag == "setAudio")
        return {step(kind::SetAudio{QStringLiteral("Speakers"), QStringLiteral("Microphone"), 48000}),
                step(kind::SetAudio{QStringLiteral("USB Headset"), std::nullopt, 22050}, false,
                     Condition{Condition::AppRunning{QStringLiteral("x.y")}})};
    // An unknown tag gives no steps, so the view would have no rows to find.
    return {};
}

// Each tag must match a branch of stepsOfKind; rowsOfEveryKind makes one data row per entry.
const QStringList everyKind{"openApp",     "openPath",   "revealInFinder", "openURL",
                            "runShortcut", "runCommand", "runInTerminal",  "waitFor",
                            "delay",       "openLatest", "quitApps",       "setAudio"};

// The step list on its form card, in the Settings window's width and colours.
QByteArray stepListView() {
    // The pane is 549 wide with 16 padding each side, leaving 517 for the FormSection. "fixture"
    // must be a context property before this loads, as show sets it.
    return "import QtQuick\nimport QtQuick.Controls.Fusion\nimport Tovik\n"
           "Pane {\n"
           "  width: 549; height: implicitHeight; padding: 16\n"
           "  palette.window: Look.panelBackground; palette.windowText: Look.primaryText\n"
           "  palette.base: Look.deepBackground; palette.alternateBase: Look.cardBackground\n"
           "  palette.text: Look.primaryText; palette.button: Qt.lighter(Look.cardBackground, 1.35)\n"
           "  palette.buttonText: Look.primaryText; palette.highlight: Look.accent\n"
           "  palette.highlightedText: 'white'; palette.light: Qt.lighter(Look.cardBackground, 1.8)\n"
           "  palette.midlight: Qt.lighter(Look.cardBackground, 1.5); palette.mid: Look.cardBackground\n"
           "  palette.dark: Look.deepBackground; palette.shadow: 'black'\n"
           "  palette.placeholderText: Look.tertiaryText\n"
           "  FormSection { width: 517; StepList { objectName: 'stepList'; detail: fixture } }\n"
           "}\n";
}

// Depth first, root included; called on the window's content item it also reaches popup items,
// which pick relies on.
QList<QQuickItem*> allItems(QQuickItem* root) {
    QList<QQuickItem*> items{root};
    for (QQuickItem* child : root->childItems())
        items += allItems(child);
    return items;
}

} // namespace

// The fake dialogs, hot key switch and beep are declared before m_editor, which is built over
// references to them, so they outlive it.
class StepEditorViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Set in init to point TOVIK_DATA_DIR at m_dir; the model in show and savedStep both read from
    // that folder.
    std::unique_ptr<test::ScopedEnv> m_dataDir;
    std::unique_ptr<AppModel> m_model;
    test::FakeEditorDialogs m_dialogs;
    test::RecordingHotKeySwitch m_hotKeys;
    platform::FakeBeep m_beep;
    std::unique_ptr<WorkspaceEditorModel> m_editor;
    std::unique_ptr<ViewShot> m_shot;
    QUuid m_workspaceId;

    // The editor over a model holding one workspace with these steps, and the step list shown.
    QQuickItem* show(const QList<Step>& steps) {
        // Order matters: the model starts up before it is handed the workspace, and the editor
        // selects that workspace by its id text so detail() refers to it. The context property is
        // set before load because the QML binds detail: fixture as it is created.
        Workspace w = test::workspaceNamed(QStringLiteral("Site"));
        w.steps = steps;
        m_workspaceId = w.id;
        m_model = test::modelIn(m_dir->path());
        m_model->startUp();
        m_model->setWorkspaces({w});
        m_editor = std::make_unique<WorkspaceEditorModel>(*m_model, m_dialogs, m_hotKeys, m_beep);
        m_editor->select(uuidText(w.id));
        m_shot = std::make_unique<ViewShot>();
        m_shot->engine().rootContext()->setContextProperty("fixture", m_editor->detail());
        QQuickItem* root = m_shot->load(stepListView());
        // The QML errors are printed so the caller's QVERIFY2 failure carries their cause.
        if (!root)
            qWarning("%s", qPrintable(m_shot->errors()));
        return root;
    }

    // The rows settle their heights over a few layout passes; the window follows the view.
    QImage grabAtSize() {
        QQuickItem* root = m_shot->root();
        qreal height = -1;
        // Stops once implicitHeight holds still across a pass, at most ten passes. Example: 300
        // first, then 340 after the grab lays the rows out, then 340 again, so the third check
        // ends the loop. Each grab forces a render so the next height is current.
        for (int pass = 0; pass < 10 && height != root->implicitHeight(); ++pass) {
            height = root->implicitHeight();
            root->setHeight(height);
            m_shot->window()->resize(qCeil(root->width()), qCeil(height));
            m_shot->grab();
        }
        // One more grab at the settled size, which is the image returned.
        return m_shot->grab();
    }

    // Reads the model's first workspace, the only one show sets; at() requires the index to be in
    // range.
    Step stored(int index) const { return m_model->workspaces().first().steps.at(index); }

    QQuickItem* inRow(int row, const QString& objectName) const {
        // Looks up the row item "stepN" first, so names that repeat in every row are found only
        // inside the given one.
        QQuickItem* step = m_shot->item(QStringLiteral("step%1").arg(row));
        return step ? m_shot->item(step, objectName) : nullptr;
    }

    void click(QQuickItem* item) {
        // Clicks the window at the item's centre, so it hits whatever lies on top there, as a real
        // click would.
        QTest::mouseClick(m_shot->window(), Qt::LeftButton, {}, test::windowCentre(item));
    }

    // Clicks the field, selects what it holds and types the text in its place.
    void retype(QQuickItem* field, const QString& text) {
        click(field);
        // Ctrl+A selects the whole text so the typed characters replace it; typeText sends them
        // one key at a time, so every keystroke is a separate edit.
        QTest::keyClick(m_shot->window(), Qt::Key_A, Qt::ControlModifier);
        typeText(m_shot->window(), text);
    }

    // Opens the picker and clicks the item with that text in its list.
    bool pick(QQuickItem* row, const QString& pickerName, const QString& itemText) {
        QQuickItem* picker = m_shot->item(row, pickerName);
        QQuickItem* box = picker ? m_shot->item(picker, QStringLiteral("picker")) : nullptr;
        if (!box)
            return false;
        click(box);
        // Waits up to two seconds for a visible button whose text is exactly itemText; the picker
        // box itself is skipped, since its shown text can match the item being sought, and the
        // last match found wins.
        QQuickItem* found = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                for (QQuickItem* item : allItems(m_shot->window()->contentItem()))
                    if (item != box && item->isVisible() && item->inherits("QQuickAbstractButton") &&
                        item->property("text").toString() == itemText)
                        found = item;
                return found != nullptr;
            },
            2000);
        if (!shown)
            return false;
        // Without this wait the click could land while the popup is still moving into place.
        QTest::qWait(300); // the popup's opening transition
        click(found);
        return true;
    }

    // Gives an empty object when the file does not exist yet or holds no workspace, so QTRY
    // comparisons keep polling until the autosave writes it.
    QJsonObject savedStep(int index) const {
        QFile file(m_dir->filePath("workspaces.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QJsonArray workspaces = QJsonDocument::fromJson(file.readAll()).array();
        return workspaces.isEmpty()
                   ? QJsonObject()
                   : workspaces.first().toObject().value("steps").toArray().at(index).toObject();
    }

private Q_SLOTS:
    // Writes an application entry for xterm, makes the folders and files the steps point at, and
    // installs a fake sound service with one output and one input, both at 48000 Hz, matching the
    // first setAudio step.
    void initTestCase() {
        // Real desktop entries in this test's own data folder, with icons from the hicolor theme.
        const QString applications = QDir::homePath() + "/.local/share/applications";
        QVERIFY(QDir().mkpath(applications));
        QFile entry(applications + "/xterm.desktop");
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=XTerm\nExec=xterm\nIcon=xterm\n");
        entry.close();
        platform::Applications::useDesktopBackend(nullptr);
        // The offscreen platform names no icon theme, and this test's data folders hold no
        // icons: the system's themes are read, as the desktop's would be.
        if (QIcon::themeName().isEmpty())
            QIcon::setThemeName(QStringLiteral("hicolor"));
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
        for (const char* folder : {"Projects/Site", "Notes", "Downloads", "Music/Album One", "Music/Empty"})
            QVERIFY(QDir().mkpath(home(QString::fromLatin1(folder))));
        // Both files are created empty; the .als file is the only one in Album One, so it is the
        // newest match there.
        QFile note(home("Notes/todo.md"));
        QVERIFY(note.open(QIODevice::WriteOnly));
        QFile mix(home("Music/Album One/Mix 3 (final, really final this time).als"));
        QVERIFY(mix.open(QIODevice::WriteOnly));
        platform::Sound::setShared(std::make_shared<platform::FakeSound>(
            QList<platform::SoundDevice>{{1, QStringLiteral("Speakers"), true, false, 48000},
                                         {2, QStringLiteral("Microphone"), false, true, 48000}}));
    }

    void cleanupTestCase() {
        // Clears the shared services set in initTestCase so later code does not reach the fakes.
        platform::Sound::setShared(nullptr);
        platform::Applications::setShared(nullptr);
    }

    void init() {
        // Each test starts with cleared preferences, a fresh data folder and fake dialogs with
        // nothing queued, so nothing carries over from one test to the next.
        UserDefaults::open()->clear();
        m_dir = std::make_unique<QTemporaryDir>();
        m_dataDir = std::make_unique<test::ScopedEnv>("TOVIK_DATA_DIR", m_dir->path().toUtf8());
        m_dialogs = {};
    }

    void cleanup() {
        // Released in reverse of how they depend on each other: the view holds the editor's
        // detail, the editor holds the model, the model uses the data folder, and the folder goes
        // last.
        m_shot.reset();
        m_editor.reset();
        m_model.reset();
        m_dataDir.reset();
        m_dir.reset();
    }

    // A row of each kind, enabled and disabled, saved for a person to look at.
    void rowsOfEveryKind_data() {
        QTest::addColumn<QString>("kind");
        for (const QString& kind : everyKind)
            QTest::newRow(qPrintable(kind)) << kind;
    }
    void rowsOfEveryKind() {
        QFETCH(QString, kind);
        QVERIFY2(show(stepsOfKind(kind)), "the view loads");
        // A fixed wait rather than a condition, for results that arrive from worker threads.
        QTest::qWait(200); // the device list and the newest-file search come from worker threads
        const QImage image = grabAtSize();
        QVERIFY(!test::isBlank(image));
        QVERIFY(!ViewShot::save(image, "step-row-" + kind).isEmpty());

        // The kinds whose rows show a close picker; the other kinds must hide it.
        const bool closes = QStringList{"openApp", "openPath", "revealInFinder", "openLatest"}.contains(kind);
        for (int row = 0; row < 2; ++row) {
            QQuickItem* step = m_shot->item(QStringLiteral("step%1").arg(row));
            QVERIFY(step);
            // Row 0 is enabled and row 1 disabled. Disabling dims the body to 0.5, while the check
            // box and delete button stay fully opaque so they can still be used.
            QCOMPARE(inRow(row, "enabledBox")->property("checked").toBool(), row == 0);
            QCOMPARE(inRow(row, "stepBody")->opacity(), row == 0 ? 1.0 : 0.5);
            QCOMPARE(inRow(row, "enabledBox")->opacity(), 1.0);
            QCOMPARE(inRow(row, "deleteStep")->opacity(), 1.0);
            QCOMPARE(inRow(row, "closePicker")->isVisible(), closes);
            // Nothing spills out of its row.
            const QRect bounds = test::windowRect(step);
            for (QQuickItem* item : allItems(step)) {
                // Only visible text items with a width are checked. Right and bottom edges get one
                // pixel for rounding; the top edge is not checked.
                if (!item->isVisible() || item->width() <= 0 || !item->inherits("QQuickText"))
                    continue;
                const QRect rect = test::windowRect(item);
                QVERIFY2(rect.left() >= bounds.left() && rect.right() <= bounds.right() + 1 &&
                             rect.bottom() <= bounds.bottom() + 1,
                         qPrintable(kind + ": " + item->property("text").toString()));
            }
        }
        QCOMPARE(inRow(0, "stepTitle")->property("text").toString(), StepEditor::title(stored(0).kind));
        // An installed application shows its icon; one that is not installed only its name.
        if (kind == "openApp") {
            QTRY_VERIFY(inRow(0, "appIcon")->isVisible());
            QVERIFY(!inRow(1, "appIcon")->isVisible());
            // The close picker shows what closing does, chosen or by the kind's rule: with a
            // target its windows close, without one the application quits.
            QCOMPARE(m_shot->item(inRow(0, "closePicker"), "picker")->property("currentText").toString(),
                     QStringLiteral("Close its windows"));
            QCOMPARE(m_shot->item(inRow(1, "closePicker"), "picker")->property("currentText").toString(),
                     QStringLiteral("Quit the app"));
            // The picker showing the kind's default must not write a choice into the step.
            QVERIFY(!stored(0).onClose && !stored(1).onClose);
        }
    }

    // The newest matching file shows by name, the empty folder says so.
    void latestFileRow() {
        QVERIFY(show(stepsOfKind("openLatest")));
        QTRY_COMPARE(inRow(0, "latestFile")->property("text").toString(),
                     QStringLiteral("Mix 3 (final, really final this time).als"));
        QTRY_COMPARE(inRow(1, "latestFile")->property("text").toString(), QStringLiteral("No matching file"));
    }

    // What a person does in a row reaches the stored step, and the file after the autosave.
    void editsReachTheStep() {
        // Row 0 is a URL step, row 1 a delay with a command guard, row 2 a wait with a time limit
        // and row 3 an app with arguments.
        QVERIFY(
            show({stepsOfKind("openURL").first(),
                  step(kind::Delay{1}, true, Condition{Condition::CommandSucceeds{QStringLiteral("make")}}),
                  stepsOfKind("waitFor").first(), stepsOfKind("openApp").first()}));
        // Lays the rows out so the clicks below land on their real positions.
        grabAtSize();

        // Typing an address, one key at a time: the row is not rebuilt under the cursor.
        retype(inRow(0, "urlField"), "https://example.org/a");
        // The stored step changes as soon as the typing ends, while the file follows only after
        // the autosave, hence the timed wait below.
        QCOMPARE(std::get<kind::OpenURL>(stored(0).kind).url.text(), QStringLiteral("https://example.org/a"));
        // Editing the address leaves the browser as it was.
        QCOMPARE(std::get<kind::OpenURL>(stored(0).kind).browser,
                 std::optional(ApplicationRef::name("Firefox")));
        QTRY_COMPARE_WITH_TIMEOUT(savedStep(0).value("kind").toObject().value("url").toString(),
                                  QStringLiteral("https://example.org/a"), waitMs);

        // The check box.
        click(inRow(0, "enabledBox"));
        QVERIFY(!stored(0).enabled);
        QCOMPARE(inRow(0, "stepBody")->opacity(), 0.5);
        click(inRow(0, "enabledBox"));
        QVERIFY(stored(0).enabled);

        // A guard the picker does not offer shows by name; "Always run" removes it.
        QQuickItem* guardPicker = m_shot->item(inRow(1, "onlyIfField"), "conditionPicker");
        QCOMPARE(m_shot->item(guardPicker, "picker")->property("currentText").toString(),
                 QStringLiteral("Command succeeds"));
        QVERIFY(pick(inRow(1, "onlyIfField"), "conditionPicker", "Always run"));
        QCOMPARE(stored(1).onlyIf, std::nullopt);
        QCOMPARE(m_shot->item(guardPicker, "picker")->property("currentText").toString(),
                 QStringLiteral("Always run"));

        // Seconds: a time limit below one second is stored as one.
        QQuickItem* timeout = m_shot->item(inRow(2, "timeoutField"), "secondsText");
        // Typing "0" stores 1.0, the lowest limit, while "2.5" is kept as typed.
        retype(timeout, "0");
        QCOMPARE(std::get<kind::WaitFor>(stored(2).kind).timeout, 1.0);
        retype(timeout, "2.5");
        QCOMPARE(std::get<kind::WaitFor>(stored(2).kind).timeout, 2.5);

        // The close picker stores the choice.
        QVERIFY(pick(m_shot->item("step3"), "closePicker", "Leave open"));
        QCOMPARE(stored(3).onClose, std::optional(Step::CloseAction::Leave));

        // Arguments, one per line.
        QQuickItem* arguments = inRow(3, "argumentsField");
        // Two Returns leave a blank line between "-v" and " x". The stored list has two entries,
        // so the blank line is dropped while the leading space of " x" is kept.
        retype(arguments, "-v");
        QTest::keyClick(m_shot->window(), Qt::Key_Return);
        QTest::keyClick(m_shot->window(), Qt::Key_Return);
        typeText(m_shot->window(), " x");
        QCOMPARE(std::get<kind::OpenApp>(stored(3).kind).args, (QStringList{"-v", " x"}));

        // Removing a step asks nothing.
        const QUuid removed = stored(1).id;
        // No dialog answer is queued, and the step is gone straight after the click: three remain
        // and none has the removed id.
        click(inRow(1, "deleteStep"));
        QCOMPARE(m_model->workspaces().first().steps.size(), 3);
        QVERIFY(std::none_of(m_model->workspaces().first().steps.begin(),
                             m_model->workspaces().first().steps.end(),
                             [&](const Step& s) { return s.id == removed; }));
    }

    // Paths come through the chooser, starting at the workspace's folder.
    void choosingAPath() {
        QVERIFY(show({step(kind::RunCommand{QStringLiteral("ls"), std::nullopt})}));
        grabAtSize();
        // The queued folder is what the fake chooser answers when the field's choose button is
        // clicked.
        m_dialogs.folders.append(home("Downloads"));
        QQuickItem* field = m_shot->item(inRow(0, "kindEditor"), "choose");
        QVERIFY(field);
        click(field);
        QCOMPARE(std::get<kind::RunCommand>(stored(0).kind).cwd, std::optional(homeUrl("Downloads", true)));
        // The clear button only appears once a value is set, so this waits for it before clicking.
        QTRY_VERIFY(inRow(0, "clear") && inRow(0, "clear")->isVisible());
        click(inRow(0, "clear"));
        QCOMPARE(std::get<kind::RunCommand>(stored(0).kind).cwd, std::nullopt);
    }

    void fieldListsKeepTheirDelegates_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("the apps a step quits") << "quitApps";
        QTest::newRow("the Shortcuts menu") << "shortcut";
    }

    // The apps of a quitApps step come and go one at a time, and the Shortcuts are listed again
    // each time a row is made: the lines that stay keep their delegates, and a new one makes one,
    // in its place.
    void fieldListsKeepTheirDelegates() {
        QFETCH(QString, field);
        const bool quits = field == QLatin1String("quitApps");
        // The quit-apps model reads and writes this local list through its two functions, as a row
        // would read and write the step.
        QList<ApplicationRef> apps{ApplicationRef::name("Slack"), ApplicationRef::name("Zoom"),
                                   ApplicationRef::name("Mail")};
        QuitAppsFieldModel quitApps(
            m_dialogs, {[&] { return apps; }, [&](const QList<ApplicationRef>& list) { apps = list; }});
        // Read by the listing's worker; written only while no listing runs.
        QString listed = QStringLiteral("Start Timer\nFocus\n");
        // Counts runs of the lister, which runs on a worker thread, so relist can tell when a new
        // answer has been produced.
        QAtomicInt listings = 0;
        QString name;
        ShortcutFieldModel shortcut({[&] { return name; }, [&](const QString& n) { name = n; }},
                                    [&]() -> std::optional<QString> {
                                        const QString output = listed;
                                        listings.fetchAndAddOrdered(1);
                                        return output;
                                    });
        ViewShot shot;
        shot.engine().rootContext()->setContextProperty("fixture",
                                                        quits ? static_cast<QObject*>(&quitApps) : &shortcut);
        QQuickItem* root =
            shot.load(quits ? "import QtQuick\nimport Tovik\nQuitAppsField { field: fixture }\n"
                            : "import QtQuick\nimport Tovik\nShortcutField { field: fixture }\n");
        QVERIFY2(root, qPrintable(shot.errors()));
        QObject* list = root->findChild<QObject*>(quits ? "quitAppList" : "shortcutList");
        QVERIFY(list);
        const auto lines = [list] {
            // Flushes deferred deletes first, so a delegate the view has let go of reads as null
            // in its QPointer instead of as a stale pointer.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QList<QPointer<QQuickItem>> found;
            for (int i = 0; i < list->property("count").toInt(); ++i) {
                QQuickItem* line = nullptr;
                QMetaObject::invokeMethod(list, "itemAt", Q_RETURN_ARG(QQuickItem*, line), Q_ARG(int, i));
                found.append(line);
            }
            return found;
        };
        // Lists the Shortcuts again and waits for the answer to land.
        const auto relist = [&](const QString& output) {
            // Counts from before the call, waits for the lister to run again, then gives its
            // answer 50 ms to reach this thread.
            const int before = listings.loadAcquire();
            listed = output;
            shortcut.loadShortcuts();
            QTRY_VERIFY(listings.loadAcquire() > before);
            QTest::qWait(50);
        };
        if (!quits)
            QTRY_COMPARE(list->property("count").toInt(), 2);
        QList<QPointer<QQuickItem>> before = lines();
        QCOMPARE(before.size(), quits ? 3 : 2);

        // Twice the same list again.
        for (int time = 0; time < 2; ++time) {
            if (quits)
                quitApps.refresh();
            else
                relist(QStringLiteral("Focus\nStart Timer\n"));
            QCOMPARE(lines(), before);
        }
        if (quits) {
            // The first goes: the others keep theirs.
            quitApps.remove(0);
            quitApps.refresh();
            before.removeFirst();
            QCOMPARE(lines(), before);
        }

        // One more in the middle of the Shortcuts, at the end of the apps.
        if (quits) {
            m_dialogs.applications.append(ApplicationRef::name("Notes"));
            quitApps.addApp();
            quitApps.refresh();
        } else {
            relist(QStringLiteral("Focus\nMorning\nStart Timer\n"));
        }
        const QList<QPointer<QQuickItem>> after = lines();
        QCOMPARE(after.size(), 3);
        // The new line's index: Notes is added at the end of the two apps left, index 2, while
        // Morning sorts between Focus and Start Timer, index 1.
        const qsizetype added = quits ? 2 : 1;
        QVERIFY(after.at(added) && !before.contains(after.at(added)));
        QList<QPointer<QQuickItem>> kept = after;
        kept.removeAt(added);
        // With the new line taken out, the rest are exactly the delegates that were there before.
        QCOMPARE(kept, before);
        // The rows that moved up answer for their new place.
        QStringList texts;
        for (const QPointer<QQuickItem>& line : after)
            texts.append(quits ? line->objectName() : line->property("text").toString());
        // The app delegates are named by their index, so rows that moved up after the removal must
        // carry their new names.
        const QStringList expected = quits ? QStringList{"quitApp0", "quitApp1", "quitApp2"}
                                           : QStringList{"Focus", "Morning", "Start Timer"};
        QCOMPARE(texts, expected);
    }
};

// A GUI application object, which the QML windows need.
QTEST_MAIN(StepEditorViewTest)
#include "tst_stepeditorview.moc"
