/*
 * Drives ShortcutRecorderModel with real key events sent to a shown, active window. Global
 * shortcuts are replaced by CountingHotKeys, which counts suspend and resume calls, records each
 * applied combination and can be told to refuse one. A fake beep counts refused keys. Every test
 * gets a fresh model, hot keys, window and recorder in init, and they are torn down in cleanup.
 * The cases check labels and messages while recording, which keys are refused, applied or ignored,
 * and that shortcuts are suspended once and resumed exactly once on every way out of a recording.
 */
#include "app/model/AppModel.h"
#include "app/settings/HotKeySwitch.h"
#include "app/settings/ShortcutRecorderModel.h"
#include "platform/desktop/hotkeys/HotKeysFake.h"
#include "platform/desktop/seams/Beep.h"
#include "tests/app/model/ModelTestSupport.h"

#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using namespace tovik;

namespace {

// Key code 40 is the one the fake in initTestCase names "k". With the command and option flags,
// the tests expect it to be labelled Ctrl+Alt+K.
const KeyCombo ctrlAltK{40, KeyCombo::command | KeyCombo::option};

// The application's global shortcuts as the recorder sees them, counted; it applies a
// combination to the model unless told to refuse it.
class CountingHotKeys final : public LauncherHotKeys {
public:
    // Holds the model by reference so that an accepted combination is written straight into it, as
    // the real shortcut service would.
    explicit CountingHotKeys(AppModel& model) : m_model(model) {}

    void suspendHotKeys() override {
        ++suspensions;
        suspended = true;
    }
    void resumeHotKeys() override {
        ++resumes;
        suspended = false;
    }
    std::optional<QString> setLauncherHotKey(const KeyCombo& combo) override {
        applied.append(combo);
        // Stays true once any combination arrives while shortcuts are suspended. This lets a test
        // prove that recording resumes them before applying.
        appliedWhileSuspended = appliedWhileSuspended || suspended;
        // A set refusal is returned as the failure text and the model is left untouched.
        if (refusal)
            return refusal;
        m_model.setHotKeyCombo(combo);
        return std::nullopt;
    }

    int suspensions = 0;
    int resumes = 0;
    bool suspended = false;
    bool appliedWhileSuspended = false;
    QList<KeyCombo> applied;
    std::optional<QString> refusal;

private:
    AppModel& m_model;
};

// Counts the key presses that get through to it.
class KeyWindow final : public QWindow {
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        ++presses;
        // Accepting the event marks it handled. The presses counter shows which keys the recorder
        // let through to the window.
        event->accept();
    }
};

using ExitPath = std::function<void(KeyWindow&, std::unique_ptr<ShortcutRecorderModel>&)>;

} // namespace

// Registers the lambda type so it can be a QTest data column.
Q_DECLARE_METATYPE(ExitPath)

class KeyRecorderTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<CountingHotKeys> m_hotKeys;
    platform::FakeBeep m_beep;
    std::unique_ptr<KeyWindow> m_window;
    std::unique_ptr<ShortcutRecorderModel> m_recorder;

private Q_SLOTS:
    void initTestCase() {
        // One shared fake serves all tests. It names key codes 40 and 0 so that key text, and the
        // labels built from it, can be read.
        auto keys = std::make_shared<platform::FakeHotKeys>();
        keys->setKeyText(40, QStringLiteral("k"));
        keys->setKeyText(0, QStringLiteral("a"));
        platform::HotKeys::setShared(keys);
    }

    void init() {
        m_model = test::modelIn(m_dir.path());
        m_hotKeys = std::make_unique<CountingHotKeys>(*m_model);
        // The fake beep is a member that lives across tests, so its count is cleared for each one.
        m_beep.count = 0;
        m_window = std::make_unique<KeyWindow>();
        m_window->resize(200, 100);
        m_window->show();
        m_window->requestActivate();
        // Key clicks only reach an active window, so the test waits for activation before building
        // the recorder on it.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_recorder = std::make_unique<ShortcutRecorderModel>(*m_model, *m_hotKeys, m_beep);
        // The recorder watches this window for its key events.
        m_recorder->recorder().setWindow(m_window.get());
    }

    void cleanup() {
        // Tears down in the reverse order of setup, recorder first, because it was built on the
        // model, hot keys and window.
        m_recorder.reset();
        m_window.reset();
        m_hotKeys.reset();
        m_model.reset();
    }

    void startingShowsTheHintAndSwitchesShortcutsOff() {
        QCOMPARE(m_recorder->buttonLabel(), QStringLiteral("Meta+Ctrl+Alt+K"));
        QCOMPARE(m_recorder->buttonHelp(), QStringLiteral("Click to record a new shortcut"));
        m_recorder->toggleRecording();
        QVERIFY(m_recorder->isRecording());
        QCOMPARE(m_recorder->buttonLabel(), QStringLiteral("Type shortcut…"));
        QCOMPARE(m_recorder->buttonHelp(), QStringLiteral("Press Esc to cancel"));
        QCOMPARE(m_recorder->message(), ShortcutRecorderModel::hint);
        QVERIFY(!m_recorder->messageIsFailure());
        QVERIFY(!m_recorder->showsReset());
        QCOMPARE(m_hotKeys->suspensions, 1);
        QCOMPARE(m_hotKeys->resumes, 0);
        // A second start while recording is the same recording.
        m_recorder->startRecording();
        // A second start leaves the suspension count at one, so a repeated start never needs a
        // second resume.
        QCOMPARE(m_hotKeys->suspensions, 1);
    }

    void shiftAIsRefusedWithABeep() {
        m_recorder->startRecording();
        QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ShiftModifier);
        QTest::keyClick(m_window.get(), Qt::Key_A);
        // Both Shift+A and a bare A are refused with a beep each. Recording goes on and neither
        // key reaches the window.
        QCOMPARE(m_beep.count, 2);
        QVERIFY(m_recorder->isRecording());
        QCOMPARE(m_recorder->message(), ShortcutRecorderModel::hint);
        QVERIFY(m_hotKeys->applied.isEmpty());
        QCOMPARE(m_window->presses, 0);
    }

    // Holding the modifiers on the way to a combination is neither refused nor recorded.
    void modifierKeysAloneWait() {
        m_recorder->startRecording();
        QTest::keyPress(m_window.get(), Qt::Key_Control, Qt::ControlModifier);
        QTest::keyPress(m_window.get(), Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(m_beep.count, 0);
        QVERIFY(m_recorder->isRecording());
        QCOMPARE(m_window->presses, 0);
        QTest::keyRelease(m_window.get(), Qt::Key_Alt, Qt::ControlModifier);
        // Releasing the modifiers restores the key state so that later tests start clean.
        QTest::keyRelease(m_window.get(), Qt::Key_Control, Qt::NoModifier);
    }

    void ctrlAltKIsApplied() {
        m_recorder->startRecording();
        QTest::keyClick(m_window.get(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!m_recorder->isRecording());
        QCOMPARE(m_hotKeys->applied, QList<KeyCombo>{ctrlAltK});
        // The combination was applied after shortcuts were resumed. The recorder also consumed the
        // key, so the window saw no press.
        QVERIFY(!m_hotKeys->appliedWhileSuspended);
        QCOMPARE(m_model->hotKeyCombo(), ctrlAltK);
        QVERIFY(m_recorder->message().isEmpty());
        QCOMPARE(m_recorder->buttonLabel(), QStringLiteral("Ctrl+Alt+K"));
        QVERIFY(m_recorder->showsReset());
        // A combination other than the default shows the reset button, whose help names the
        // default.
        QCOMPARE(m_recorder->resetHelp(), QStringLiteral("Reset to Meta+Ctrl+Alt+K"));
        QCOMPARE(m_window->presses, 0);
    }

    void aWorkspacesCombinationIsRefusedInRed() {
        const KeyCombo before = m_model->hotKeyCombo();
        m_hotKeys->refusal = QStringLiteral("Ctrl+Alt+K is already Blender's shortcut.");
        m_recorder->startRecording();
        QTest::keyClick(m_window.get(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        // The refusal text from the hot keys becomes the message, marked as a failure. Recording
        // still ends and resumes shortcuts.
        QCOMPARE(m_recorder->message(), *m_hotKeys->refusal);
        QVERIFY(m_recorder->messageIsFailure());
        QCOMPARE(m_model->hotKeyCombo(), before);
        QCOMPARE(m_hotKeys->resumes, 1);
        // The refusal stays until the next recording replaces it with the hint.
        m_recorder->startRecording();
        QCOMPARE(m_recorder->message(), ShortcutRecorderModel::hint);
        m_recorder->stopRecording();
        QVERIFY(m_recorder->message().isEmpty());
    }

    void escapeCancels() {
        m_recorder->startRecording();
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QVERIFY(!m_recorder->isRecording());
        QVERIFY(m_recorder->message().isEmpty());
        QVERIFY(m_hotKeys->applied.isEmpty());
        // Escape cancels without applying anything, and the default combination stays in the
        // model.
        QCOMPARE(m_model->hotKeyCombo(), ShortcutRecorderModel::defaultShortcut());
    }

    void resetGoesBackToTheDefault() {
        m_model->setHotKeyCombo(ctrlAltK);
        QVERIFY(m_recorder->showsReset());
        m_recorder->resetToDefault();
        QCOMPARE(m_model->hotKeyCombo(), ShortcutRecorderModel::defaultShortcut());
        QVERIFY(!m_recorder->showsReset());
        // Reset writes the default straight into the model without suspending shortcuts.
        QCOMPARE(m_hotKeys->suspensions, 0);
    }

    // Before a key press the application asks its focus object whether it wants the key
    // itself; while recording the answer is always yes, so no shortcut of the application fires
    // and the press comes to the recorder.
    void recordingClaimsShortcutKeys() {
        auto override = [this] {
            QKeyEvent event(QEvent::ShortcutOverride, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
            // QEvent starts out accepted, so it is cleared first. Afterwards isAccepted reports
            // only whether a handler claimed the key.
            event.ignore();
            QCoreApplication::sendEvent(m_window.get(), &event);
            return event.isAccepted();
        };
        QVERIFY(!override());
        m_recorder->startRecording();
        QVERIFY(override());
        m_recorder->stopRecording();
        QVERIFY(!override());
    }

    void everyExitResumesOnce_data() {
        QTest::addColumn<ExitPath>("exit");
        // Each exit path gets the recorder's owning pointer by reference, so the last row can
        // destroy the recorder itself.
        QTest::newRow("Escape") << ExitPath([](KeyWindow& w, auto&) { QTest::keyClick(&w, Qt::Key_Escape); });
        QTest::newRow("a valid combination") << ExitPath([](KeyWindow& w, auto&) {
            QTest::keyClick(&w, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        });
        // Captures this to set a refusal on the current test's hot keys before sending the key.
        QTest::newRow("a refused combination") << ExitPath([this](KeyWindow& w, auto&) {
            m_hotKeys->refusal = QStringLiteral("Ctrl+Alt+K is already in use by another app.");
            QTest::keyClick(&w, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        });
        QTest::newRow("the main button") << ExitPath([](KeyWindow&, auto& r) { r->toggleRecording(); });
        QTest::newRow("leaving the screen") << ExitPath([](KeyWindow&, auto& r) { r->stopRecording(); });
        QTest::newRow("hiding the window") << ExitPath([](KeyWindow& w, auto&) { w.hide(); });
        QTest::newRow("closing the window") << ExitPath([](KeyWindow& w, auto&) { QVERIFY(w.close()); });
        QTest::newRow("destroying the recorder") << ExitPath([](KeyWindow&, auto& r) { r.reset(); });
    }
    void everyExitResumesOnce() {
        QFETCH(ExitPath, exit);
        m_recorder->startRecording();
        exit(*m_window, m_recorder);
        QCOMPARE(m_hotKeys->suspensions, 1);
        QCOMPARE(m_hotKeys->resumes, 1);
        QVERIFY(!m_hotKeys->suspended);
        // After the destroying path the recorder is null, and only the state checks are skipped.
        if (m_recorder) {
            QVERIFY(!m_recorder->isRecording());
            // A later stop, hide or close finds nothing to resume.
            m_recorder->stopRecording();
        }
        m_window->hide();
        // Hiding the window again must not resume a second time, because nothing is suspended.
        QCOMPARE(m_hotKeys->resumes, 1);

        // Keys reach the application again.
        m_window->show();
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        const int before = m_window->presses;
        QTest::keyClick(m_window.get(), Qt::Key_B);
        // A plain B now reaches the window once and is not refused, so recording has really
        // stopped.
        QCOMPARE(m_window->presses, before + 1);
        QCOMPARE(m_beep.count, 0);
    }
};

QTEST_MAIN(KeyRecorderTest)
#include "tst_keyrecorder.moc"
