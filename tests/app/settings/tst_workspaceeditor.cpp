/*
 * Tests the workspace editor of Settings, driving WorkspaceEditorModel, its WorkspaceDetail form
 * and WorkspaceShortcutField over a real AppModel that saves workspaces.json into a temporary
 * folder. init gives each test, and each data row, a fresh folder, cleared user defaults and reset
 * fakes. start then builds the model and an editor over it, and cleanup destroys them in reverse
 * order. The model-level tests check the in-memory workspaces at once and poll the saved file
 * until the autosave has written it. The view tests load the Settings QML through ViewShot with a
 * SettingsContext, save screenshots and drive the view with mouse and keys.
 */
#include "app/model/AppModel.h"
#include "app/model/UserDefaults.h"
#include "app/settings/SettingsWindow.h"
#include "app/settings/editor/AddStepMenu.h"
#include "app/settings/editor/WorkspaceDetail.h"
#include "app/settings/editor/WorkspaceEditorModel.h"
#include "app/settings/editor/WorkspaceShortcutField.h"
#include "core/common/Json.h"
#include "core/common/Uuid.h"
#include "core/model/WorkspaceJson.h"
#include "core/model/WorkspaceQueries.h"
#include "helpers/ports_listener_client.h"
#include "platform/desktop/hotkeys/GlobalHotKey.h"
#include "platform/desktop/seams/Beep.h"
#include "support/TestSupport.h"
#include "support/views/ViewShot.h"
#include "tests/app/model/ModelTestSupport.h"
#include "tests/app/settings/EditorTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlContext>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;
using test::names;
using test::typeText;
using test::ViewShot;

namespace {

// The 400 ms autosave, with room for a busy machine.
constexpr int waitMs = 5000;

// The launcher shortcut as the General tab changes it; this test only records the switching.
class FakeLauncherHotKeys final : public LauncherHotKeys {
public:
    // Forwards to the recording switch, so the suspends and resumes the General tab causes are
    // counted in the same record as the editor's.
    void suspendHotKeys() override { switches.suspendHotKeys(); }
    void resumeHotKeys() override { switches.resumeHotKeys(); }
    // Ignores the combo and returns an empty optional for every call.
    std::optional<QString> setLauncherHotKey(const KeyCombo&) override { return std::nullopt; }
    // The editor receives this record directly in start(), and Settings views reach it through
    // settingsServices(), so both count into the same suspended and resumed numbers and run its
    // onResume hook.
    test::RecordingHotKeySwitch switches;
};

// Reads the fixture from the source tree. If the file can't be opened it returns a default
// Workspace, whose empty steps then fail the first check in screenshots().
Workspace everyKindWorkspace() {
    QFile file(test::sourcePath("tests/core/model/fixtures/every-kind-workspace.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The raw bytes go through the app's own JSON parser and workspace decoder, so the fixture is
    // read exactly as a saved file would be.
    return coding::decodeWorkspace(json::parse(file.readAll()));
}

} // namespace

class WorkspaceEditorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Points the data folder variable at m_dir for the test's lifetime; it is reset before m_dir
    // in cleanup, so the variable never names a folder that has already been removed.
    std::unique_ptr<test::ScopedEnv> m_dataDir;
    std::unique_ptr<AppModel> m_model;
    // Answers the editor's dialogs. A folder request with nothing queued in folders comes back
    // cancelled, and folderStarts records the start folder of each request.
    test::FakeEditorDialogs m_dialogs;
    // A member object, not a pointer, so settingsServices() can hand out its address for the whole
    // test.
    FakeLauncherHotKeys m_hotKeys;
    // count is the number of beeps so far, reset to zero in init.
    platform::FakeBeep m_beep;
    // Holds references to the model, dialogs, hot-key switch and beep, so it must go before
    // m_model, which is why cleanup resets it first.
    std::unique_ptr<WorkspaceEditorModel> m_editor;

    // A model saving to the test's folder, holding these workspaces, with the editor over it.
    void start(const QList<Workspace>& workspaces) {
        // The model saves into the test's temporary folder, which is where savedFile() reads.
        m_model = test::modelIn(m_dir->path());
        m_model->startUp();
        // The workspaces are set after start-up, so they are the ones the editor lists and later
        // saves.
        m_model->setWorkspaces(workspaces);
        // Calling start a second time in one test replaces both the model and the editor.
        m_editor = std::make_unique<WorkspaceEditorModel>(*m_model, m_dialogs, m_hotKeys.switches, m_beep);
    }

    // Returns an empty array while the file is missing or unreadable, so the polling checks below
    // simply keep retrying until the first autosave lands.
    QJsonArray savedFile() const {
        QFile file(m_dir->filePath("workspaces.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).array();
    }

    // The names in file order; this is what shows that an order change or a deletion actually
    // reached disk.
    QStringList savedNames() const {
        QStringList result;
        for (const QJsonValue& value : savedFile())
            result.append(value.toObject().value("name").toString());
        return result;
    }

    // Returns the first saved workspace with that name, or an empty object when none has been
    // saved yet.
    QJsonObject savedWorkspace(const QString& name) const {
        for (const QJsonValue& value : savedFile())
            if (value.toObject().value("name").toString() == name)
                return value.toObject();
        return {};
    }

    // Dereferences without a check, so tests call it only after select() or appear() has made a
    // selection.
    WorkspaceDetail& detail() { return *m_editor->detail(); }
    // The id as text, the form taken by select, askDeletion and deleteStep.
    QString idOf(int index) const { return uuidText(m_model->workspaces().at(index).id); }

private Q_SLOTS:
    // Runs before every test function and every data row, so no test sees another's file, defaults
    // or counts.
    void init() {
        // Clears stored defaults so nothing chosen in an earlier test carries over.
        UserDefaults::open()->clear();
        // A new folder each time; the old one is deleted by cleanup's reset.
        m_dir = std::make_unique<QTemporaryDir>();
        m_dataDir = std::make_unique<test::ScopedEnv>("TOVIK_DATA_DIR", m_dir->path().toUtf8());
        m_dialogs = {};
        // Clears the suspend and resume counts and any onResume hook left by the last test.
        m_hotKeys.switches = {};
        m_beep.count = 0;
    }

    // The editor first, since it refers to the model, and the variable before the folder it names.
    void cleanup() {
        m_editor.reset();
        m_model.reset();
        m_dataDir.reset();
        m_dir.reset();
    }

    // The model changes at once, but the file only after the autosave delay, hence the polling
    // comparison.
    void renamingWritesTheFileAfterTheAutosave() {
        start({test::workspaceNamed("Site"), test::workspaceNamed("Notes")});
        m_editor->select(idOf(1));
        QVERIFY(m_editor->detail());

        detail().setName("Notes 2");

        // Checked with no wait: the rename reaches the model synchronously.
        QCOMPARE(names(m_model->workspaces()), (QStringList{"Site", "Notes 2"}));
        QTRY_COMPARE_WITH_TIMEOUT(savedNames(), (QStringList{"Site", "Notes 2"}), waitMs);
    }

    // Emptied optional fields leave the saved object entirely rather than being stored as empty
    // values.
    void emptiedOptionalFieldsAreRemoved() {
        Workspace w = test::workspaceNamed("Site");
        w.closeCommand = "docker compose down";
        w.keepAwake = true;
        start({w});
        m_editor->appear();

        detail().setCloseCommand("");
        detail().setKeepAwake(false);
        // The non-empty check matters: before the first save savedWorkspace is empty and would
        // trivially lack closeCommand.
        QTRY_VERIFY_WITH_TIMEOUT(
            !savedWorkspace("Site").isEmpty() && !savedWorkspace("Site").contains("closeCommand"), waitMs);
        // Checked only after the poll above, since by then the file holds the saved workspace.
        QVERIFY2(!savedWorkspace("Site").contains("keepAwake"), "off is stored as nothing, not false");
        // An empty command is stored in the model as no command at all, not as an empty string.
        QCOMPARE(m_model->workspaces().first().closeCommand, std::nullopt);

        // Spaces are a command as typed; on is stored as true.
        detail().setCloseCommand(" ");
        // A single space is kept as typed, so only a truly empty string clears the command.
        detail().setKeepAwake(true);
        QTRY_COMPARE_WITH_TIMEOUT(savedWorkspace("Site").value("closeCommand").toString(), QString(" "),
                                  waitMs);
        QCOMPARE(savedWorkspace("Site").value("keepAwake"), QJsonValue(true));
    }

    // setSymbol and setColor take a QVariant: a string sets the value, and a null QVariant clears
    // it to nullopt.
    void iconAndColourWriteThrough() {
        start({test::workspaceNamed("Site")});
        m_editor->appear();
        detail().setSymbol(QString("folder"));
        detail().setColor(QString("teal"));
        QCOMPARE(m_model->workspaces().first().symbol, std::optional<QString>("folder"));
        QCOMPARE(m_model->workspaces().first().color, std::optional<QString>("teal"));
        detail().setSymbol(QVariant());
        detail().setColor(QVariant());
        QCOMPARE(m_model->workspaces().first().symbol, std::nullopt);
        QCOMPARE(m_model->workspaces().first().color, std::nullopt);
    }

    // Each row sets which row is selected, which one is asked about, and where the selection
    // lands. For A, B, C with B selected, deleting B leaves A, C with A selected; with A selected,
    // deleting it selects B.
    void deletionAsksAboutTheRightWorkspace_data() {
        QTest::addColumn<QStringList>("workspaces");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("asked"); // -1: the minus button, which asks about the selected one
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<QString>("selectedAfter");
        QTest::newRow("the selected middle one: the one above")
            << QStringList{"A", "B", "C"} << 1 << -1 << QStringList{"A", "C"} << "A";
        QTest::newRow("the selected first one: the one below")
            << QStringList{"A", "B", "C"} << 0 << -1 << QStringList{"B", "C"} << "B";
        // A is selected and C is asked about directly, so C goes and A stays selected.
        QTest::newRow("a row that is not selected")
            << QStringList{"A", "B", "C"} << 0 << 2 << QStringList{"A", "B"} << "A";
        // Deleting the last workspace leaves nothing to select, checked by the empty selectedAfter
        // branch.
        QTest::newRow("the only one") << QStringList{"A"} << 0 << -1 << QStringList{} << "";
    }

    void deletionAsksAboutTheRightWorkspace() {
        QFETCH(QStringList, workspaces);
        QFETCH(int, selected);
        QFETCH(int, asked);
        QFETCH(QStringList, remaining);
        QFETCH(QString, selectedAfter);
        QList<Workspace> list;
        for (const QString& name : workspaces)
            list.append(test::workspaceNamed(name));
        start(list);
        m_editor->select(idOf(selected));

        // A negative asked stands for the minus button, which acts on the selection.
        if (asked < 0)
            m_editor->askDeletionOfSelected();
        else
            m_editor->askDeletion(idOf(asked));
        // Worked example: the third row has asked 2, so the name is "C" even though A is selected.
        const QString askedName = workspaces.at(asked < 0 ? selected : asked);
        QVERIFY(m_editor->asksDeletion());
        // The title wraps the name in curly quotes.
        QCOMPARE(m_editor->deletionTitle(), "Delete “" + askedName + "”?");
        QCOMPARE(m_editor->deletionMessage(),
                 QStringLiteral(
                     "This removes the workspace from Tovik Launcher 2. Your project files aren't touched."));
        // Only confirmation removes the workspace; asking alone changes nothing.
        m_editor->confirmDeletion();

        QVERIFY(!m_editor->asksDeletion());
        QCOMPARE(names(m_model->workspaces()), remaining);
        // With no workspace left there is no detail form and nothing to delete, and the
        // empty-state text prompts to add one.
        if (selectedAfter.isEmpty()) {
            QCOMPARE(m_editor->selectedId(), QString());
            QVERIFY(!m_editor->detail());
            QVERIFY(!m_editor->canDelete());
            QCOMPARE(m_editor->emptyDetailText(), QStringLiteral("Add a workspace with +"));
        } else {
            QCOMPARE(m_editor->detail()->name(), selectedAfter);
        }
        // The file is polled after the in-memory check, since it follows only after the autosave.
        QTRY_COMPARE_WITH_TIMEOUT(savedNames(), remaining, waitMs);
    }

    // Cancelling clears the pending workspace, so the title shows an empty name.
    void cancellingADeletionKeepsEverything() {
        start({test::workspaceNamed("A"), test::workspaceNamed("B")});
        m_editor->askDeletion(idOf(1));
        m_editor->cancelDeletion();
        QVERIFY(!m_editor->asksDeletion());
        QCOMPARE(m_editor->deletionTitle(), QStringLiteral("Delete “”?"));
        QCOMPARE(names(m_model->workspaces()), (QStringList{"A", "B"}));
    }

    // appear() selects the first, A; moving row 2 to row 0 turns A, B, C into C, A, B, and A, now
    // in row 1, stays selected.
    void draggingTheLastToTheTopIsSavedInThatOrder() {
        start({test::workspaceNamed("A"), test::workspaceNamed("B"), test::workspaceNamed("C")});
        m_editor->appear();
        m_editor->moveWorkspace(2, 0);
        QCOMPARE(names(m_model->workspaces()), (QStringList{"C", "A", "B"}));
        QTRY_COMPARE_WITH_TIMEOUT(savedNames(), (QStringList{"C", "A", "B"}), waitMs);
        // The selection follows the workspace, not the row.
        QCOMPARE(m_editor->detail()->name(), QStringLiteral("A"));
    }

    void stepsMoveAndGo() {
        // The 3 asks for three steps, which moveStep and deleteStep below rearrange.
        start({test::workspaceNamed("Site", 3)});
        m_editor->appear();
        const QList<Step> before = m_model->workspaces().first().steps;
        QVERIFY(detail().hasSteps());

        // Moving index 2 to 0 gives s2, s0, s1, as the next comparison spells out.
        detail().moveStep(2, 0);
        QCOMPARE(m_model->workspaces().first().steps, (QList<Step>{before[2], before[0], before[1]}));
        // Steps are deleted by id, not by row, so the id stays right whatever the order.
        detail().deleteStep(uuidText(before[0].id));
        QCOMPARE(m_model->workspaces().first().steps, (QList<Step>{before[2], before[1]}));
        detail().deleteStep(uuidText(before[2].id));
        detail().deleteStep(uuidText(before[1].id));
        QVERIFY(!detail().hasSteps());
        QCOMPARE(detail().steps(), QVariantList());
        // The first step added shows at once.
        QSignalSpy changed(&detail(), &WorkspaceDetail::changed);
        // choose() returns true when the step was added.
        QVERIFY(detail().addStepMenu().choose(AddStepMenu::Delay));
        // The form signals the change, which is what lets a view refresh as soon as the first step
        // is added.
        QVERIFY(changed.size() > 0);
        QVERIFY(detail().hasSteps());
        // A newly chosen Delay step's summary matches a delay of 2.
        QCOMPARE(detail().steps().first().toMap().value("summary").toString(), summary(kind::Delay{2}));
    }

    // Without a selection there is nothing to duplicate, so the divider and the duplicate entry
    // are left out.
    void addMenu_data() {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QStringList>("kinds");
        QTest::newRow("nothing selected") << false << QStringList{"folder", "templates", "blank", "import"};
        QTest::newRow("a workspace selected")
            << true << QStringList{"folder", "templates", "blank", "import", "divider", "duplicate"};
    }

    void addMenu() {
        QFETCH(bool, selected);
        QFETCH(QStringList, kinds);
        start({test::workspaceNamed("A")});
        // appear() selects the first workspace; without it nothing is selected.
        if (selected)
            m_editor->appear();
        QStringList shown;
        for (const QVariant& item : m_editor->addMenuItems())
            shown.append(item.toMap().value("kind").toString());
        QCOMPARE(shown, kinds);
        // Deleting is offered only when a workspace is selected.
        QCOMPARE(m_editor->canDelete(), selected);
    }

    // templateLabel is static and is read for indexes 0 to 6; the symbols come from an editor
    // instance in the same order.
    void templateLabels() {
        QStringList labels, symbols;
        for (int i = 0; i < 7; ++i)
            labels.append(WorkspaceEditorModel::templateLabel(i));
        QCOMPARE(labels, (QStringList{"Unity Project…", "Music Project (Ableton, Logic, Pro Tools…)…",
                                      "3D Scene (Blender, Cinema 4D, Houdini…)…",
                                      "Video Project (Premiere, Final Cut, After Effects…)…",
                                      "Web App (npm)…", "Git Repo…", "Folder…"}));
        // An editor with no workspaces is enough to read the template items.
        start({});
        for (const QVariant& item : m_editor->templateItems())
            symbols.append(item.toMap().value("symbol").toString());
        QCOMPARE(symbols, (QStringList{"gamecontroller", "music.note", "cube", "film", "globe",
                                       "chevron.left.forwardslash.chevron.right", "folder"}));
    }

    void creatingSelectsTheNewWorkspace() {
        start({test::workspaceNamed("A")});
        m_editor->appear();

        // With no folder queued both dialogs come back cancelled, and no workspace is added.
        m_editor->newFromFolder(); // cancelled
        m_editor->importFile();    // cancelled
        QCOMPARE(names(m_model->workspaces()), QStringList{"A"});
        // One entry with an empty start folder: among these two calls only newFromFolder asked for
        // a folder.
        QCOMPARE(m_dialogs.folderStarts, QStringList{QString()});

        // A blank workspace is appended under the default name and selected at once.
        m_editor->addBlank();
        QCOMPARE(names(m_model->workspaces()), (QStringList{"A", "New Workspace"}));
        QCOMPARE(m_editor->detail()->name(), QStringLiteral("New Workspace"));

        QTemporaryDir project;
        QVERIFY(QDir(project.path()).mkdir("Game"));
        // Queues the answer the template's folder request receives.
        m_dialogs.folders.append(project.filePath("Game"));
        m_editor->newFromTemplate(0);
        // The folder is read beside the GUI thread: the workspace comes a moment later.
        QTRY_COMPARE(m_model->workspaces().size(), 3);
        QCOMPARE(m_editor->detail()->name(), QStringLiteral("Game"));
        // The chosen template's, not the one the empty folder shows.
        QCOMPARE(m_model->workspaces().last().symbol,
                 std::optional(WorkspaceTemplate::allCases().first().symbol()));

        // The copy gets the source name with " copy" appended and becomes the selection.
        m_editor->duplicateSelected();
        QCOMPARE(m_editor->detail()->name(), QStringLiteral("Game copy"));
    }

    void appearingSelectsTheFirstOnlyWhenNothingIs() {
        // With no workspaces, appear() selects nothing and the text asks the user to add one.
        start({});
        m_editor->appear();
        QCOMPARE(m_editor->selectedId(), QString());
        QCOMPARE(m_editor->emptyDetailText(), QStringLiteral("Add a workspace with +"));

        start({test::workspaceNamed("A"), test::workspaceNamed("B")});
        // With workspaces but no selection, the text asks the user to pick one instead.
        QCOMPARE(m_editor->emptyDetailText(), QStringLiteral("Select a workspace"));
        // The model's editing workspace decides what appear() selects, here B.
        m_model->setEditingWorkspaceID(m_model->workspaces().at(1).id);
        m_editor->appear();
        QCOMPARE(m_editor->detail()->name(), QStringLiteral("B"));
        // With the editing workspace cleared, appear() shows the first, A.
        m_model->setEditingWorkspaceID(std::nullopt);
        m_editor->appear();
        QCOMPARE(m_editor->detail()->name(), QStringLiteral("A"));
    }

    // The count text takes the singular at 1 and the plural otherwise; 0 reads as no layout.
    void layoutRow_data() {
        QTest::addColumn<int>("frames");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "No layout saved";
        QTest::newRow("one") << 1 << "1 window placed on launch";
        QTest::newRow("two") << 2 << "2 windows placed on launch";
        QTest::newRow("twelve") << 12 << "12 windows placed on launch";
    }

    void layoutRow() {
        QFETCH(int, frames);
        QFETCH(QString, text);
        // One more step than frames, at least two: 0 frames give 2 steps, 12 give 13, so at least
        // one step never has a frame.
        Workspace w = test::workspaceNamed("Site", qMax(frames, 1) + 1);
        for (int i = 0; i < frames; ++i)
            w.steps[i].windowFrame = WindowFrame{0, 0, 100, 100};
        // A disabled step's frame counts too.
        if (frames > 0)
            w.steps[0].enabled = false;
        start({w});
        m_editor->appear();
        QCOMPARE(detail().layoutText(), text);
        QCOMPARE(detail().hasLayout(), frames > 0);
        // Saving a layout is refused while the workspace isn't open, and the help text says why.
        QVERIFY(!detail().canSaveLayout());
        QCOMPARE(detail().saveLayoutHelp(),
                 QStringLiteral("Launch the workspace and arrange its windows first"));

        // Clearing removes every frame, the disabled step's included, since hasLayout turns false.
        detail().clearLayout();
        QCOMPARE(detail().layoutText(), QStringLiteral("No layout saved"));
        QVERIFY(!detail().hasLayout());

        // Marking the workspace as open with one window is what enables saving the layout.
        m_model->setOpenStatus({{w.id, {"Site"}}});
        QVERIFY(detail().canSaveLayout());
        QCOMPARE(detail().saveLayoutHelp(),
                 QStringLiteral("Remember where this workspace's windows are now"));
    }

    // A combo is stored only with Ctrl, Meta or Alt; Shift alone or no modifier beeps and keeps
    // recording, and Escape ends recording without a beep or a change.
    void shortcutIsStoredBeforeTheShortcutsComeBack_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("beeps");
        QTest::newRow("Ctrl+K") << int(Qt::Key_K) << int(Qt::ControlModifier) << true << false;
        QTest::newRow("Alt+Shift+1") << int(Qt::Key_1) << int(Qt::AltModifier | Qt::ShiftModifier) << true
                                     << false;
        QTest::newRow("a plain letter") << int(Qt::Key_K) << int(Qt::NoModifier) << false << true;
        QTest::newRow("Shift and a letter") << int(Qt::Key_K) << int(Qt::ShiftModifier) << false << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false << false;
    }

    void shortcutIsStoredBeforeTheShortcutsComeBack() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, stored);
        QFETCH(bool, beeps);
        Workspace w = test::workspaceNamed("Site");
        // A preset combo, so the rows that store nothing can be told apart from the rows that
        // replace it.
        const KeyCombo previous{17, KeyCombo::command | KeyCombo::option};
        w.hotKey = previous;
        start({w});
        m_editor->appear();
        WorkspaceShortcutField& field = detail().shortcut();
        std::optional<KeyCombo> atResume;
        // Captures the combo at the moment the shortcuts resume, proving the new one was stored
        // before that.
        m_hotKeys.switches.onResume = [&] { atResume = m_model->workspaces().first().hotKey; };
        // The key press needs an exposed window to be delivered to.
        QWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Starting to record suspends the global shortcuts exactly once and hides the remove
        // button.
        field.toggleRecording();
        QVERIFY(field.isRecording());
        QCOMPARE(field.buttonLabel(), QStringLiteral("Type shortcut…"));
        QVERIFY(!field.showsRemove());
        QCOMPARE(m_hotKeys.switches.suspended, 1);
        QTest::keyClick(&window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        // Only rejected combos beep; Escape and accepted combos are silent.
        QCOMPARE(m_beep.count > 0, beeps);
        // A rejected combo leaves recording on, so the test stops it by hand, which performs the
        // single resume checked below.
        if (beeps) {
            QVERIFY(field.isRecording());
            field.toggleRecording();
        }
        QVERIFY(!field.isRecording());
        // Every row ends with exactly one resume, whether it stored, cancelled or was stopped.
        QCOMPARE(m_hotKeys.switches.resumed, 1);
        const std::optional<KeyCombo> now = m_model->workspaces().first().hotKey;
        if (stored) {
            // Stored rows replace the preset, and atResume shows it was already in the model when
            // the shortcuts came back.
            QVERIFY(now != previous);
            QCOMPARE(atResume, now);
        } else {
            QCOMPARE(now, std::optional(previous));
        }
        // Every row ends with a combo present, the old or the new, so it shows in monospace with a
        // remove button.
        QVERIFY(field.usesMonospace());
        QVERIFY(field.showsRemove());
    }

    void shortcutFieldTexts() {
        start({test::workspaceNamed("Site")});
        m_editor->appear();
        WorkspaceShortcutField& field = detail().shortcut();
        // With no combo the label reads None in the normal font and there's nothing to remove.
        QCOMPARE(field.buttonLabel(), QStringLiteral("None"));
        QVERIFY(!field.usesMonospace());
        QVERIFY(!field.showsRemove());
        QCOMPARE(field.buttonHelp(), QStringLiteral("Click to record a shortcut for this workspace"));

        // The combo is set through the model, not the field, so the field must read its text from
        // the model.
        Workspace w = m_model->workspaces().first();
        w.hotKey = KeyCombo{40, KeyCombo::command};
        m_model->setWorkspaces({w});
        m_model->setWorkspaceHotKeyProblems({{w.id, "Ctrl+K is already in use by another app."}});
        // The label is compared with the platform's own display string for the same combo, not
        // with fixed text.
        const platform::GlobalHotKey::Combo ctrlK{40, KeyCombo::command};
        QCOMPARE(field.buttonLabel(), ctrlK.displayString());
        QCOMPARE(field.shownProblem(), QStringLiteral("Ctrl+K is already in use by another app."));

        // While recording, the problem is hidden and the help lists the allowed modifiers.
        field.startRecording();
        QCOMPARE(field.shownProblem(), QString());
        QCOMPARE(field.buttonHelp(), QStringLiteral("Include Ctrl, Meta or Alt. Esc cancels."));
        // Another workspace selected while recording: the shortcuts come back.
        m_editor->addBlank();
        QCOMPARE(m_hotKeys.switches.resumed, 1);

        m_editor->select(uuidText(w.id));
        // remove() clears the stored combo to nullopt in the model.
        detail().shortcut().remove();
        QCOMPARE(m_model->workspaces().first().hotKey, std::nullopt);
    }

    // Without steps, runNow starts no run at all.
    void runNowNeedsSteps() {
        start({test::workspaceNamed("Empty")});
        m_editor->appear();
        QVERIFY(!detail().hasSteps());
        detail().runNow();
        QCOMPARE(m_model->runProgress(), std::nullopt);
    }

    // Without port waits the run starts from the button; with a port another process holds, the
    // launcher asks first and nothing runs yet.
    void runNowAsksAboutHeldPorts_data() {
        // A true row adds a disabled wait-for-port step on the port the listener holds.
        QTest::addColumn<bool>("waitsForPort");
        QTest::newRow("no port waits: launched at once") << false;
        QTest::newRow("a port held by another process: asked first") << true;
    }

    void runNowAsksAboutHeldPorts() {
        QFETCH(bool, waitsForPort);
        // A helper process that listens on a port; its ports and pid are compared with the
        // conflict report below.
        test::PortsListener listener;
        QVERIFY(listener.start({"--v4", "--name", "server"}, m_dir->path()));
        Workspace w = test::workspaceNamed("Web");
        // A zero delay gives the run something to do that finishes quickly.
        w.steps.append(AddStepMenu::makeStep(kind::Delay{0}));
        if (waitsForPort) {
            // Disabled, so a launch would not wait on it; the question comes all the same.
            Step wait =
                AddStepMenu::makeStep(kind::WaitFor{Condition{Condition::Port{listener.ports.first()}}, 5});
            // Disabled, yet still asked about, so the port check covers every step, not only the
            // enabled ones.
            wait.enabled = false;
            w.steps.append(wait);
        }
        start({w});
        m_editor->appear();

        detail().runNow();

        if (!waitsForPort) {
            // A run starts synchronously from the button and is polled until finished.
            QVERIFY(m_model->runProgress().has_value());
            QTRY_VERIFY_WITH_TIMEOUT(m_model->runProgress()->isFinished, waitMs);
            return;
        }
        // Nothing runs at first; the conflict comes later, once the ports have been checked.
        QCOMPARE(m_model->runProgress(), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(m_model->portConflict().has_value(), waitMs);
        // The conflict names the listener's process by pid.
        QCOMPARE(m_model->portConflict()->processes.first().pid, listener.pid);
        QCOMPARE(m_model->runProgress(), std::nullopt);
    }

    // ---- The views ----

    void screenshots() {
        // The fixture holds a step of each kind and supplies the lower form's layout and teardown
        // values.
        Workspace every = everyKindWorkspace();
        QVERIFY(!every.steps.isEmpty());
        // Revealing a path that doesn't exist gives this workspace's row the missing mark.
        Workspace missing = test::workspaceNamed("Old Laptop Project");
        missing.steps.append(
            AddStepMenu::makeStep(kind::RevealInFinder{FileUrl::fromLocalPath("/nowhere/at/all", true)}));
        missing.color = "orange";
        missing.symbol = "film";
        Workspace site = test::workspaceNamed("Site");
        site.symbol = "globe";
        site.color = "green";
        // Rows in this order: row0 Site, row1 the fixture, row2 the missing one.
        start({site, every, missing});
        // The fixture workspace opens selected, and its shortcut problem shows in the form.
        m_model->setEditingWorkspaceID(every.id);
        m_model->setWorkspaceHotKeyProblems({{every.id, "Ctrl+Alt+1 is already in use by another app."}});

        // The context has an editor of its own, reached later through workspaceEditor(), separate
        // from m_editor.
        SettingsContext context(*m_model, settingsServices());
        m_model->setSettingsTab(AppModel::SettingsTab::workspaces);

        ViewShot shot;
        QQuickItem* root = loadSettings(shot, context);
        QVERIFY2(root, qPrintable(shot.errors()));
        // Gives the view time to lay out before grabbing.
        QTest::qWait(50);

        QImage image = shot.grab();
        QVERIFY(!test::isBlank(image));
        QVERIFY(!ViewShot::save(image, "workspace-editor-every-kind").isEmpty());
        QQuickItem* row1 = shot.item("row1");
        QVERIFY(row1);
        // The selected row, row1, must show pixels near the accent colour.
        QVERIFY2(test::containsNear(image, test::windowRect(row1), Look_accent()),
                 "the selected row is accented");
        QQuickItem* mark = shot.item(shot.item("row2"), "missingMark");
        QVERIFY(mark && mark->isVisible());
        // The existing Site row has no missing mark.
        QVERIFY(!shot.item(shot.item("row0"), "missingMark")->isVisible());
        QQuickItem* problem = shot.item("shortcutProblem");
        QVERIFY(problem && problem->isVisible());
        QQuickItem* stepList = shot.item("stepList");
        QVERIFY(stepList && stepList->isVisible());
        QVERIFY(!shot.item("noSteps")->isVisible());

        // The lower half of the form: the saved layout and the teardown command.
        QQuickItem* form = shot.item("detailForm");
        QVERIFY(form);
        // Scrolls the form to its end: contentY equals contentHeight minus the visible height.
        form->setProperty("contentY", form->property("contentHeight").toReal() - form->height());
        QTest::qWait(50);
        image = shot.grab();
        QVERIFY(!ViewShot::save(image, "workspace-editor-every-kind-lower").isEmpty());
        // The fixture places exactly one window.
        QCOMPARE(shot.item("layoutText")->property("text").toString(),
                 QStringLiteral("1 window placed on launch"));
        QVERIFY(shot.item("clearLayout")->isVisible());
        QCOMPARE(shot.item("teardownField")->property("text").toString(),
                 QStringLiteral("docker compose down"));
        // Scrolls back to the top so the name field can be clicked.
        form->setProperty("contentY", 0);
        QTest::qWait(50);

        // Renaming in the form's field reaches the model.
        QQuickItem* nameField = shot.item("nameField");
        QVERIFY(nameField);
        // Click to focus, End to move after the text, then type, so the name gains a trailing "!".
        QTest::mouseClick(shot.window(), Qt::LeftButton, {}, test::windowCentre(nameField));
        QTest::keyClick(shot.window(), Qt::Key_End);
        typeText(shot.window(), "!");
        QCOMPARE(m_model->workspaces().at(1).name, every.name + "!");

        // The add-step menu.
        QQuickItem* addStep = shot.item("addStepMenu");
        QVERIFY(addStep);
        QTest::mouseClick(shot.window(), Qt::LeftButton, {}, test::windowCentre(addStep));
        QTest::qWait(100);
        image = shot.grab();
        QVERIFY(!ViewShot::save(image, "workspace-editor-add-step-menu").isEmpty());
        QTest::keyClick(shot.window(), Qt::Key_Escape);
        QTest::qWait(100);

        // The icon picker, filtered.
        QQuickItem* picker = shot.item("iconPicker");
        QVERIFY(picker);
        QTest::mouseClick(shot.window(), Qt::LeftButton, {}, test::windowCentre(picker));
        QTest::qWait(100);
        image = shot.grab();
        QVERIFY(!ViewShot::save(image, "workspace-editor-icon-picker").isEmpty());
        // Typing while the picker is open filters its icons.
        typeText(shot.window(), "chart");
        QTest::qWait(50);
        image = shot.grab();
        QVERIFY(!ViewShot::save(image, "workspace-editor-icon-picker-chart").isEmpty());
        QTest::keyClick(shot.window(), Qt::Key_Escape);
        QTest::qWait(100);

        // The add menu of the list.
        QTest::mouseClick(shot.window(), Qt::LeftButton, {}, test::windowCentre(shot.item("addButton")));
        QTest::qWait(100);
        image = shot.grab();
        QVERIFY(!ViewShot::save(image, "workspace-editor-add-menu").isEmpty());
        QTest::keyClick(shot.window(), Qt::Key_Escape);
        QTest::qWait(100);

        // The delete confirmation.
        m_editor.reset();
        context.workspaceEditor().askDeletionOfSelected();
        QTest::qWait(100);
        image = shot.grab();
        QVERIFY(!ViewShot::save(image, "workspace-editor-delete").isEmpty());
        context.workspaceEditor().cancelDeletion();

        // A workspace without steps, and the list with nothing selected.
        context.workspaceEditor().select(uuidText(site.id));
        QTest::qWait(50);
        QVERIFY(shot.item("noSteps")->isVisible());
        QVERIFY(!shot.item("runNow")->isEnabled());
        image = shot.grab();
        QVERIFY(!ViewShot::save(image, "workspace-editor-no-steps").isEmpty());

        // Dragging the last row of the list to the top moves that workspace first.
        const QPoint from = test::windowCentre(shot.item("row2"));
        const QPoint to = test::windowCentre(shot.item("row0"));
        QTest::mousePress(shot.window(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(shot.window(), from + (to - from) * step / 10, 10);
        QTest::mouseRelease(shot.window(), Qt::LeftButton, {}, to);
        // The missing workspace, dragged from row 2, is now first, and the count is unchanged.
        QCOMPARE(names(m_model->workspaces()).first(), missing.name);
        QCOMPARE(m_model->workspaces().size(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(savedNames().first(), missing.name, waitMs);

        // Dragging the last step by its handle to the top makes it the first step.
        context.workspaceEditor().select(uuidText(site.id));
        QTest::qWait(50);
        WorkspaceDetail* siteForm = context.workspaceEditor().detail();
        QVERIFY(siteForm && siteForm->name() == site.name);
        // Adds Delay, Delay, RunShortcut; dragging step2's handle onto step0 gives RunShortcut,
        // Delay, Delay.
        siteForm->addStepMenu().choose(AddStepMenu::Delay);
        siteForm->addStepMenu().choose(AddStepMenu::Delay);
        siteForm->addStepMenu().choose(AddStepMenu::RunShortcut);
        QTest::qWait(50);
        // Rows edit their steps in place and are tall: the form scrolls to the list first.
        QQuickItem* detailForm = shot.item("detailForm");
        QQuickItem* stepRows = shot.item("stepList");
        QVERIFY(detailForm && stepRows);
        // Maps stepList's origin into the flickable's content item to get the y that scrolls the
        // list to the top.
        detailForm->setProperty(
            "contentY",
            stepRows->mapToItem(qvariant_cast<QQuickItem*>(detailForm->property("contentItem")), {0, 0}).y());
        QTest::qWait(50);
        // The drag source must be on screen, or the press would miss its handle.
        QVERIFY(test::windowRect(shot.item("step2")).bottom() < shot.window()->height());
        const QPoint handleFrom = test::windowCentre(shot.item(shot.item("step2"), "dragHandle"));
        const QPoint handleTo = test::windowCentre(shot.item(shot.item("step0"), "dragHandle"));
        QTest::mousePress(shot.window(), Qt::LeftButton, {}, handleFrom);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(shot.window(), handleFrom + (handleTo - handleFrom) * step / 10, 10);
        QTest::mouseRelease(shot.window(), Qt::LeftButton, {}, handleTo);
        const QList<Step> steps = siteForm->workspace().steps;
        QCOMPARE(steps.size(), 3);
        QCOMPARE(steps.first().kind, StepKind(kind::RunShortcut{QString()}));
        QCOMPARE(steps.last().kind, StepKind(kind::Delay{2}));
    }

    // Adding makes one new delegate and keeps three; moving keeps three and makes none; deleting
    // keeps two and makes none.
    void stepRowsKeepTheirDelegates_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("made");
        QTest::newRow("a step added") << "add" << 3 << 1;
        QTest::newRow("the last moved to the top") << "move" << 3 << 0;
        QTest::newRow("the middle one deleted") << "delete" << 2 << 0;
    }

    // Adding, moving or deleting a step touches only its own row: the others keep their
    // delegates, so the field being typed in keeps its text and its focus.
    void stepRowsKeepTheirDelegates() {
        QFETCH(QString, change);
        QFETCH(int, kept);
        QFETCH(int, made);
        // Three command steps, "echo 0" to "echo 2", each with an editable command field.
        Workspace site = test::workspaceNamed("Site");
        for (int i = 0; i < 3; ++i) {
            Step step;
            step.id = QUuid::createUuid();
            step.kind = kind::RunCommand{QStringLiteral("echo %1").arg(i), std::nullopt};
            site.steps.append(step);
        }
        start({site});
        // The view opens with Site selected.
        m_model->setEditingWorkspaceID(site.id);
        SettingsContext context(*m_model, settingsServices());
        m_model->setSettingsTab(AppModel::SettingsTab::workspaces);
        ViewShot shot;
        QQuickItem* root = loadSettings(shot, context);
        QVERIFY2(root, qPrintable(shot.errors()));
        QTest::qWait(50);
        WorkspaceDetail* form = context.workspaceEditor().detail();
        QVERIFY(form && form->name() == site.name);
        // Walks every item under the window and collects those named stepEditor; QPointer turns
        // null once an item is destroyed.
        const auto editors = [&] {
            QList<QPointer<QQuickItem>> found;
            const std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
                if (item->objectName() == QLatin1String("stepEditor"))
                    found.append(item);
                for (QQuickItem* child : item->childItems())
                    visit(child);
            };
            visit(shot.window()->contentItem());
            return found;
        };
        const QList<QPointer<QQuickItem>> before = editors();
        QCOMPARE(before.size(), 3);

        // The person is typing in the first step's command.
        QQuickItem* field = shot.item(before.first(), "commandField");
        QVERIFY(field);
        // Focus and typing go to the first step's field, giving "echo 0 done".
        field->forceActiveFocus();
        QVERIFY(field->hasActiveFocus());
        QTest::keyClick(shot.window(), Qt::Key_End);
        typeText(shot.window(), " done");
        QCOMPARE(field->property("text").toString(), QStringLiteral("echo 0 done"));

        if (change == QLatin1String("add"))
            QVERIFY(form->addStepMenu().choose(AddStepMenu::Delay));
        else if (change == QLatin1String("move"))
            form->moveStep(2, 0);
        else
            form->deleteStep(uuidText(site.steps.at(1).id));
        QTest::qWait(50);
        // Flushes deferred deletes, so the delegates the change discarded are gone before
        // counting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        const QList<QPointer<QQuickItem>> after = editors();
        // Kept means still alive and still found after the change.
        const auto stays = [&](const QPointer<QQuickItem>& item) { return item && after.contains(item); };
        QCOMPARE(int(std::count_if(before.cbegin(), before.cend(), stays)), kept);
        // Made counts editors that are new after the change.
        QCOMPARE(int(std::count_if(after.cbegin(), after.cend(),
                                   [&](const QPointer<QQuickItem>& item) { return !before.contains(item); })),
                 made);
        // The typed text and the focus survive every change.
        QVERIFY(field->hasActiveFocus());
        QCOMPARE(field->property("text").toString(), QStringLiteral("echo 0 done"));
        // A move puts s2 first, so the typed step is at index 1; adding appends and deleting
        // removes index 1, so it stays at 0.
        QCOMPARE(form->workspace().steps.at(change == QLatin1String("move") ? 1 : 0).kind,
                 StepKind(kind::RunCommand{QStringLiteral("echo 0 done"), std::nullopt}));
    }

    // The templates' submenu is a menu card like the menu it opens from, not the style's white
    // popup under the window's near-white text.
    void templateSubmenuIsACard() {
        start({test::workspaceNamed("Site")});
        SettingsContext context(*m_model, settingsServices());
        m_model->setSettingsTab(AppModel::SettingsTab::workspaces);
        ViewShot shot;
        QQuickItem* root = loadSettings(shot, context);
        QVERIFY2(root, qPrintable(shot.errors()));
        QTest::qWait(50);

        QTest::mouseClick(shot.window(), Qt::LeftButton, {}, test::windowCentre(shot.item("addButton")));
        // The menu is found by objectName under the root.
        QObject* addMenu = root->findChild<QObject*>("addMenu");
        QVERIFY(addMenu);
        QTRY_VERIFY(addMenu->property("opened").toBool());
        QQuickItem* templates = nullptr;
        // Item 1 is the templates entry, second as in addMenuItems.
        QVERIFY(QMetaObject::invokeMethod(addMenu, "itemAt", Q_RETURN_ARG(QQuickItem*, templates),
                                          Q_ARG(int, 1)));
        QVERIFY(templates);
        QTest::mouseClick(shot.window(), Qt::LeftButton, {}, test::windowCentre(templates));
        QObject* submenu = root->findChild<QObject*>("templateMenu");
        QVERIFY(submenu);
        QTRY_VERIFY(submenu->property("opened").toBool());
        QTest::qWait(100);

        const QImage image = shot.grab();
        QVERIFY(!ViewShot::save(image, "workspace-editor-template-menu").isEmpty());
        auto* card = submenu->property("background").value<QQuickItem*>();
        QVERIFY(card);
        // Inset 2 pixels so the card's edges don't count.
        const QRect area = test::windowRect(card).adjusted(2, 2, -2, -2);
        // More than half the card's pixels must be within 6 of the card colour.
        QVERIFY2(test::countNear(image, area, QColor::fromRgbF(0.149f, 0.153f, 0.173f), 6) >
                     area.width() * area.height() / 2,
                 "the submenu is drawn on the card colour");
        // Every title fits: the submenu is as wide as its longest item.
        const int count = submenu->property("count").toInt();
        // One entry per template label.
        QCOMPARE(count, 7);
        for (int i = 0; i < count; ++i) {
            QQuickItem* entry = nullptr;
            QVERIFY(QMetaObject::invokeMethod(submenu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry),
                                              Q_ARG(int, i)));
            // An item whose text needs more room than it has fails with that text as the message.
            QVERIFY2(entry->implicitWidth() <= entry->width(),
                     qPrintable(entry->property("text").toString()));
        }
    }

private:
    // The colour the selected row must contain.
    static QColor Look_accent() { return QColor("#0A84FF"); }

    // Services for the Settings view: the test's own hot keys, beep and dialogs, and lambdas that
    // report success or permission for reveal, window access and notifications.
    SettingsServices settingsServices() {
        SettingsServices services;
        services.hotKeys = &m_hotKeys;
        services.beep = &m_beep;
        services.reveal = [](const QString&) { return platform::Outcome::success(); };
        services.hasWindowAccess = [] { return true; };
        services.notificationsAllowed = [] { return true; };
        // The no-op deleter leaves m_dialogs, a member, to the test; the shared pointer never
        // deletes it.
        services.editorDialogs = std::shared_ptr<EditorDialogs>(&m_dialogs, [](EditorDialogs*) {});
        return services;
    }

    // The Settings view as the window shows it; the root item, or nullptr with the shot's errors.
    static QQuickItem* loadSettings(ViewShot& shot, SettingsContext& context) {
        // The QML reads the context through testSettings and passes it to the Loader as the
        // settings property.
        shot.engine().rootContext()->setContextProperty("testSettings", &context);
        // The Settings views resolve each other from their own folder of the module, as the
        // window loads them.
        return shot.load("import QtQuick\n"
                         "Item { width: loader.item ? loader.item.implicitWidth : 760\n"
                         "  height: loader.item ? loader.item.implicitHeight : 600\n"
                         "  Loader { id: loader; anchors.fill: parent\n"
                         "    Component.onCompleted: loader.setSource(\"qrc:/Tovik/SettingsView.qml\",\n"
                         "                                            { \"settings\": testSettings }) } }\n");
    }
};

// Creates the application and runs the test slots, with init and cleanup around each.
QTEST_MAIN(WorkspaceEditorTest)
#include "tst_workspaceeditor.moc"
