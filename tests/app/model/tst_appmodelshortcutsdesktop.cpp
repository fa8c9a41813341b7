// The model's shortcuts and voice against the real things: a workspace's own shortcut grabbed on
// the test desktop's X server and pressed with xdotool while its application's window is behind
// or in front, and spoken commands recognised from a sound server of the test's own whose
// microphone is a pipe fed by the speech synthesiser.

#include "core/engine/closer_desktop.h"
#include "platform/desktop/hotkeys/HotKeysX11.h"
#include "platform/desktop/speech/PocketSphinxRecognizer.h"
#include "platform/windows/Windows.h"
#include "support/SoundServer.h"
#include "tests/app/model/model_runs.h"

#include <QTest>

using namespace tovik;
using test::makeWorkspace;
using test::ModelRuns;

namespace {

// Runs xdotool with the given arguments and returns true only when it finishes within ten seconds,
// exits normally and returns code zero. A missing program, a hang or an xdotool error all come
// back as false, so each call site's QVERIFY fails at once instead of leaving a later QTRY to time
// out.
bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10'000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// The open map as the refresh builds it, from what the detector sees now.
void refreshOpenStatus(AppModel& model) {
    // Keys the map by workspace ID from whatever the detector reports now, passing an empty second
    // argument. A workspace the detector does not report gets no key, which is what the contains()
    // checks below test for open and closed.
    QHash<QUuid, QStringList> open;
    for (const OpenStatus& status :
         model.statusDetector().detect(model.workspaces(), {}, model.launchedSet()))
        open.insert(status.workspaceID, status.items);
    model.setOpenStatus(open);
}

// Answers from the detector's current view, not from cached model state, so QTRY can poll it while
// the window manager finishes raising or lowering windows.
bool frontmost(const AppModel& model, const Workspace& workspace) {
    return model.statusDetector().isFrontmost(workspace, model.workspaces(), model.launchedSet());
}

} // namespace

class TestAppModelShortcutsDesktop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Resets the shared hot key instance after each test function, so the X11 instance installed
    // by one test is not left in place for the next.
    void cleanup() { platform::HotKeys::setShared(nullptr); }

    void workspaceShortcutLaunchesBringsForwardAndAsksToClose();
    void spokenCommands_data();
    void spokenCommands();
};

// One shortcut, pressed four times, and each press depends on the state the previous step left:
// closed launches, open behind another window brings it forward, frontmost asks to close, pressed
// again closes. Reordering the steps changes which branch each press meets.
void TestAppModelShortcutsDesktop::workspaceShortcutLaunchesBringsForwardAndAsksToClose() {
    if (!test::hasDisplay() || !WindowCloser::isTrusted())
        QSKIP("needs an X display with a window manager (run the tests through scripts/with-desktop.sh)");
    test::TestDesktop desktop;
    QVERIFY(desktop.isValid());
    desktop.addWindowApplication(QStringLiteral("test.editor"), QStringLiteral("Test Editor"));
    ModelRuns runs;
    // Installed before registerWorkspaceHotKeys() is called, so the registration goes through the
    // X11 instance on the test display.
    platform::HotKeys::setShared(std::make_shared<platform::X11HotKeys>());

    Workspace editor =
        makeWorkspace(QStringLiteral("Editor"), {test::openApp(QStringLiteral("test.editor"))});
    // Ctrl+Alt+J.
    editor.hotKey = KeyCombo{38, KeyCombo::command | KeyCombo::option};
    auto model = runs.makeModel({editor});
    model->registerWorkspaceHotKeys();
    // Checked before any key is pressed, so a registration problem fails here rather than as a
    // timeout waiting for a notification.
    QVERIFY(model->workspaceHotKeyProblems().isEmpty());

    // Closed: the shortcut launches it.
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+j")}));
    QTRY_COMPARE_WITH_TIMEOUT(runs.notificationTitles(), QStringList{QStringLiteral("Editor is ready")},
                              15'000);
    // The lambda is invoked inside the QTRY condition, so each retry refreshes the open status
    // from the detector before it looks for the editor.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            refreshOpenStatus(*model);
            return model->openStatus().contains(editor.id);
        }(),
        10'000);

    // Behind another program's window: brought forward, and the panel goes.
    QProcess other;
    other.start(test::helperPath(QStringLiteral("windows_testwindow")),
                {QStringLiteral("--title"), QStringLiteral("Another program")});
    QVERIFY(other.waitForReadyRead(5000));
    // Takes the second space-separated field of the helper's first output line as the window ID
    // and trims the newline, e.g. "window 4242\n" gives "4242".
    const QString otherWindow = QString::fromLatin1(other.readLine()).section(u' ', 1).trimmed();
    QVERIFY(xdotool({QStringLiteral("windowactivate"), otherWindow}));
    // Waits until the editor is really behind, so the next press meets the "behind" case and not
    // the "in front" one.
    QTRY_VERIFY_WITH_TIMEOUT(!frontmost(*model, editor), 5000);
    // The panel is shown first so the test can see the shortcut hide it.
    model->setIsMenuPresented(true);
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+j")}));
    QTRY_VERIFY(!model->isMenuPresented());
    QTRY_VERIFY_WITH_TIMEOUT(frontmost(*model, editor), 5000);
    // Bringing the window forward must not also start a close.
    QVERIFY(!model->pendingClose());

    // In front: the close waits for confirmation with the panel shown.
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+j")}));
    QTRY_VERIFY(model->pendingClose().has_value());
    QCOMPARE(model->pendingClose()->id, editor.id);
    QVERIFY(model->isMenuPresented());
    QVERIFY(model->openedFromHotKey());

    // Pressed again: closed.
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+j")}));
    // last() because the list still holds the earlier "Editor is ready".
    QTRY_COMPARE_WITH_TIMEOUT(runs.notificationTitles().last(), QStringLiteral("Editor closed"), 15'000);
    QVERIFY(!model->pendingClose());
    QVERIFY(!model->isMenuPresented());
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            refreshOpenStatus(*model);
            return !model->openStatus().contains(editor.id);
        }(),
        10'000);
    // Stops the helper window process so it does not outlive the test.
    other.kill();
    other.waitForFinished();
}

// Workspaces: Website (one step), Music, Music Hub and Garden; `removed` leaves the list while
// the person speaks, so the recogniser still knows the name.
void TestAppModelShortcutsDesktop::spokenCommands_data() {
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QStringList>("notifications");
    QTest::addColumn<QString>("failure");

    // One workspace matches and its single step runs the "true" command, so the launch succeeds
    // and sets no failure.
    QTest::newRow("one workspace") << "launch website" << QString() << QStringList{"Website is ready"}
                                   << QString();
    // "music" fits both Music and Music Hub, so nothing launches and the failure names both.
    QTest::newRow("two about equally likely")
        << "launch music" << QString() << QStringList{} << QStringLiteral("Did you mean Music, Music Hub?");
    // The %1 in the expected failure is filled in by the test with the transcript that was
    // actually heard.
    QTest::newRow("a name no workspace has any more")
        << "launch garden" << QStringLiteral("Garden") << QStringList{}
        << QStringLiteral("Heard \u201C%1\u201D but no workspace matches.");
}

void TestAppModelShortcutsDesktop::spokenCommands() {
    QFETCH(QString, phrase);
    QFETCH(QString, removed);
    QFETCH(QStringList, notifications);
    QFETCH(QString, failure);

    QTemporaryDir folder;
    // An empty path means the synthesiser produced no sound file, and the test stops here.
    const QString spoken = test::spokenPhrase(folder.path(), phrase);
    QVERIFY(!spoken.isEmpty());
    const QString pipe = QDir(folder.path()).filePath(QStringLiteral("microphone"));
    // The pipe source reads raw signed 16-bit little-endian mono samples at 16 kHz from the pipe
    // and presents them as a source named "microphone".
    const test::PrivateSoundServer server(
        {QStringLiteral(
             "module-pipe-source source_name=microphone file=%1 format=s16le rate=16000 channels=1")
             .arg(pipe)});
    QVERIFY(server.runs());

    ModelRuns runs;
    auto model = runs.makeModel(
        {makeWorkspace(QStringLiteral("Website"), {test::runStep(QStringLiteral("true"))}),
         makeWorkspace(QStringLiteral("Music"), {}), makeWorkspace(QStringLiteral("Music Hub"), {}),
         makeWorkspace(QStringLiteral("Garden"), {})});
    platform::PocketSphinxRecognizer::Options options;
    // Points the recogniser at the private server, so it hears only what is written into the pipe.
    options.server = server.address();
    model->setVoiceListener(std::make_unique<platform::VoiceListener>(
        std::make_shared<platform::PocketSphinxRecognizer>(options)));
    QStringList transcripts;
    // Records every transcript value in order. After release the transcript returns to null and
    // that null is appended too, which is why the heard sentence is taken from the second-to-last
    // entry below.
    connect(model.get(), &AppModel::voiceTranscriptChanged, this,
            [&] { transcripts.append(model->voiceTranscript()); });

    model->hotKeyDown();
    QVERIFY(model->isMenuPresented());
    // A non-null transcript shows that listening has started. The removal and the speech come only
    // after this, so the recogniser was set up while Garden was still in the list.
    QTRY_VERIFY(!model->voiceTranscript().isNull());
    if (!removed.isEmpty()) {
        QList<Workspace> workspaces = model->workspaces();
        workspaces.removeIf([&](const Workspace& workspace) { return workspace.name == removed; });
        model->setWorkspaces(workspaces);
    }
    QProcess speaker;
    // The paths are passed as $0 and $1 instead of being pasted into the script, so a folder path
    // with spaces stays one argument. cat writes the synthesised audio into the pipe that serves
    // as the microphone.
    speaker.start(QStringLiteral("sh"),
                  {QStringLiteral("-c"), QStringLiteral("cat \"$0\" > \"$1\""), spoken, pipe});
    QVERIFY(speaker.waitForFinished(10'000));
    QCOMPARE(speaker.exitCode(), 0);
    // The search follows what is heard while the key is still held.
    QTRY_VERIFY2_WITH_TIMEOUT(!model->query().isEmpty(), qPrintable(transcripts.join(u'|')), 10'000);
    // Gives the recogniser half a second more with the key still held before it is released.
    QTest::qWait(500);
    model->hotKeyUp();

    QTRY_VERIFY(model->voiceTranscript().isNull());
    // The banner quotes whatever the recogniser made of the whole sentence.
    const QString heard = transcripts.size() > 1 ? transcripts.at(transcripts.size() - 2) : QString();
    // Only the row whose failure text contains %1 has it replaced by the heard text; the other
    // rows compare the text as given.
    if (failure.contains(QLatin1String("%1")))
        failure = failure.arg(heard);
    QVERIFY2(model->lastFailure() == failure,
             qPrintable(model->lastFailure() + QStringLiteral(" / ") + transcripts.join(u'|')));
    // An empty expected list means no workspace was launched.
    QTRY_COMPARE_WITH_TIMEOUT(runs.notificationTitles(), notifications, 10'000);
}

QTEST_MAIN(TestAppModelShortcutsDesktop)
#include "tst_appmodelshortcutsdesktop.moc"
