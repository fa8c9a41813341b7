// The model's global shortcuts and hold-to-talk on an in-memory hot-key layer and recogniser:
// registering and changing the launcher shortcut, the workspace shortcuts and their clashes,
// suspension for the recorders, what a workspace shortcut does, the press/hold/release timing
// and the spoken command.

#include "app/model/UserDefaults.h"
#include "core/model/VoiceCommand.h"
#include "platform/desktop/hotkeys/HotKeysFake.h"
#include "platform/desktop/speech/SpeechRecognizerFake.h"
#include "support/TestSupport.h"
#include "tests/app/model/model_runs.h"

#include <QSignalSpy>
#include <QTest>

using namespace tovik;
using platform::FakeHotKeys;
using platform::FakeSpeechRecognizer;
using platform::HotKeys;
using test::makeWorkspace;
using test::ModelRuns;
using test::runStep;
using test::ScopedEnv;

namespace {

constexpr quint32 keyK = 40;
constexpr quint32 keyJ = 38;
constexpr quint32 keyL = 37;
// The model's messages show this command modifier as "Ctrl", and the "a free combination" row
// stores it as modifiers 256.
constexpr quint32 ctrl = KeyCombo::command;
// The launcher's default combination; it is stored as keyCode 40 with modifiers 6400 and is shown
// in messages as "Meta+Ctrl+Alt+K".
const KeyCombo launcherDefault{keyK, KeyCombo::control | KeyCombo::option | KeyCombo::command};
const KeyCombo ctrlJ{keyJ, ctrl};
const KeyCombo ctrlL{keyL, ctrl};

// "J", "K", "L" for the combos here; a session without X has no key names to ask for.
void nameKeys(FakeHotKeys& keys) {
    // Messages such as "Ctrl+J is already Mail's shortcut." build the key's letter from this text,
    // so each key code used in a combination needs an entry here.
    keys.setKeyText(keyJ, QStringLiteral("j"));
    keys.setKeyText(keyK, QStringLiteral("k"));
    keys.setKeyText(keyL, QStringLiteral("l"));
}

// "40/6400" for each combination the layer holds, sorted.
QStringList grabbed(const FakeHotKeys& keys) {
    // grabs() is read as a map from grab identifier to (keyCode, modifiers); sorting the texts
    // lets tests compare against fixed lists whatever identifiers the layer handed out. For
    // example, ctrlJ and the launcher give {"38/256", "40/6400"}.
    QStringList combos;
    for (const auto& combination : keys.grabs())
        combos.append(QStringLiteral("%1/%2").arg(combination.first).arg(combination.second));
    combos.sort();
    return combos;
}

QString comboText(const KeyCombo& combo) {
    // Uses the same "keyCode/modifiers" text as grabbed(), so a single combination can be compared
    // with its entries.
    return QStringLiteral("%1/%2").arg(combo.keyCode).arg(combo.modifiers);
}

// Rows "Name" or "Name=keyCode/modifiers".
QList<Workspace> workspacesFrom(const QStringList& rows) {
    QList<Workspace> workspaces;
    for (const QString& row : rows) {
        // section(u'=', 0, 0) keeps the name and section(u'=', 1) keeps everything after the first
        // '='. "Mail=38/256" gives Mail with KeyCombo{38, 256}. "Plain" gives an empty combo, so
        // hotKey stays as makeWorkspace left it.
        Workspace workspace = makeWorkspace(row.section(u'=', 0, 0), {});
        const QString combo = row.section(u'=', 1);
        if (!combo.isEmpty())
            workspace.hotKey = KeyCombo{combo.section(u'/', 0, 0).toUInt(), combo.section(u'/', 1).toUInt()};
        workspaces.append(workspace);
    }
    return workspaces;
}

// "Name: reason" for each problem, in workspace order.
QStringList problemsOf(const AppModel& model) {
    QStringList lines;
    // Walks the model's list rather than the problem map, so the lines come out in workspace order
    // and match the rows written in file order.
    for (const Workspace& workspace : model.workspaces()) {
        if (model.workspaceHotKeyProblems().contains(workspace.id))
            lines.append(workspace.name + QStringLiteral(": ") +
                         model.workspaceHotKeyProblems().value(workspace.id));
    }
    return lines;
}

// Names of the workspaces that currently hold a registration identifier, in list order.
QStringList registeredNames(const AppModel& model) {
    QStringList names;
    for (const Workspace& workspace : model.workspaces()) {
        if (model.workspaceHotKeyIDs().contains(workspace.id))
            names.append(workspace.name);
    }
    return names;
}

} // namespace

class TestAppModelShortcuts : public QObject {
    Q_OBJECT

    std::unique_ptr<ModelRuns> m_runs;
    // Installed with HotKeys::setShared in init, so the models created by the test register
    // through this fake layer.
    std::shared_ptr<FakeHotKeys> m_keys;
    std::shared_ptr<FakeSpeechRecognizer> m_recognizer;
    // An X11 session unless a test says otherwise.
    std::optional<ScopedEnv> m_display;
    std::optional<ScopedEnv> m_wayland;

    // Each model gets a voice listener over the test's shared fake recognizer, so a test can read
    // the recognizer's calls and feed it speech.
    std::unique_ptr<AppModel> makeModel(const QList<Workspace>& workspaces = {}) {
        auto model = m_runs->makeModel(workspaces);
        model->setVoiceListener(std::make_unique<platform::VoiceListener>(m_recognizer));
        return model;
    }

    void waylandOnly() {
        m_display.reset();
        m_wayland.reset();
        // DISPLAY gets no value and WAYLAND_DISPLAY is set. Under these values the registration
        // failures give the message about needing X11 or a portal, even for combinations another
        // program holds.
        m_display.emplace("DISPLAY", std::nullopt);
        m_wayland.emplace("WAYLAND_DISPLAY", QByteArray("wayland-0"));
    }

    // The launcher shortcut pressed or released as the layer reports it; its action runs on
    // the next turn of the loop.
    void launcherKey(HotKeys::Event event) {
        // send returns whether a grab received the combination, so this fails the test when the
        // launcher shortcut is not grabbed. processEvents then lets the queued action run before
        // the caller checks the model.
        QVERIFY(m_keys->send(launcherDefault.keyCode, launcherDefault.modifiers, event));
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init() {
        // QtTest runs init before each test function. Every test starts with fresh runs, a fake
        // layer with named keys, a fresh recognizer and an X11 environment.
        m_runs = std::make_unique<ModelRuns>();
        m_keys = std::make_shared<FakeHotKeys>();
        nameKeys(*m_keys);
        // Must happen before any model is made, so the model picks up this layer rather than
        // another.
        HotKeys::setShared(m_keys);
        m_recognizer = std::make_shared<FakeSpeechRecognizer>();
        m_display.emplace("DISPLAY", QByteArray(":99"));
        m_wayland.emplace("WAYLAND_DISPLAY", std::nullopt);
    }
    void cleanup() {
        // Takes the fake out of the shared slot and drops the environment overrides before the
        // runs are destroyed.
        HotKeys::setShared(nullptr);
        m_display.reset();
        m_wayland.reset();
        m_runs.reset();
    }

    void registerAtStart_data() {
        QTest::addColumn<bool>("takenByOther");
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<QString>("failure");
        // failure is the expected lastFailure text; an empty text means the registration
        // succeeded.
        QTest::newRow("free") << false << false << QString();
        QTest::newRow("taken by another program")
            << true << false << QStringLiteral("Meta+Ctrl+Alt+K is already taken by another app.");
        // This row also marks the combination as taken, yet the expected text is the X11/portal
        // one: the environment check decides the message before any grab is tried.
        QTest::newRow("Wayland without X")
            << true << true
            << QStringLiteral("Meta+Ctrl+Alt+K can't be used as a shortcut here: global shortcuts need an "
                              "X11 session or a desktop portal that offers them.");
    }
    void registerAtStart() {
        QFETCH(bool, takenByOther);
        QFETCH(bool, wayland);
        QFETCH(QString, failure);
        // takeByOtherProgram has to run before the model registers, so the model's grab meets a
        // combination that is already held.
        if (takenByOther)
            m_keys->takeByOtherProgram(launcherDefault.keyCode, launcherDefault.modifiers);
        if (wayland)
            waylandOnly();
        auto model = makeModel();
        model->registerHotKey();
        QCOMPARE(model->lastFailure(), failure);
        // Success means the launcher is registered and holds exactly its own grab. Failure leaves
        // nothing grabbed.
        QCOMPARE(model->isLauncherHotKeyRegistered(), failure.isEmpty());
        QCOMPARE(grabbed(*m_keys),
                 failure.isEmpty() ? QStringList{comboText(launcherDefault)} : QStringList{});
    }

    void setLauncherHotKey_data() {
        QTest::addColumn<bool>("suspended");
        QTest::addColumn<QString>("newCombo");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("comboAfter");
        // regrabbed: whether the grab identifiers differ from those held before the call, meaning
        // the launcher's grab was released and taken again.
        QTest::addColumn<bool>("regrabbed");
        // stored: the raw UserDefaults value of hotKeyKey, empty when nothing was written.
        QTest::addColumn<QByteArray>("stored");

        const QString old = comboText(launcherDefault);
        QTest::newRow("the current combination changes nothing")
            << false << old << QString() << old << false << QByteArray();
        // Suspension released the grab, so asking for the same combination registers it again, and
        // the registration is stored as 40/6400.
        QTest::newRow("the current combination while suspended is registered again")
            << true << old << QString() << old << true << QByteArray(R"({"keyCode":40,"modifiers":6400})");
        QTest::newRow("a workspace's combination is refused")
            << false << comboText(ctrlJ) << QStringLiteral("Ctrl+J is already Mail's shortcut.") << old
            << false << QByteArray();
        // The new grab fails, so the old combination is grabbed again under a new identifier;
        // hence regrabbed is true while the combination stays the same.
        QTest::newRow("a combination another program holds is refused, the old one comes back")
            << false << comboText(ctrlL) << QStringLiteral("Ctrl+L is already in use by another app.") << old
            << true << QByteArray();
        QTest::newRow("a free combination is taken and stored")
            << false << QStringLiteral("%1/%2").arg(keyK).arg(ctrl) << QString()
            << QStringLiteral("%1/%2").arg(keyK).arg(ctrl) << true
            << QByteArray(R"({"keyCode":40,"modifiers":256})");
    }
    void setLauncherHotKey() {
        QFETCH(bool, suspended);
        QFETCH(QString, newCombo);
        QFETCH(QString, message);
        QFETCH(QString, comboAfter);
        QFETCH(bool, regrabbed);
        QFETCH(QByteArray, stored);
        // Ctrl+L is held by another program before the model exists. Mail's 38/256 is Ctrl+J,
        // which makes the workspace-clash row possible.
        m_keys->takeByOtherProgram(ctrlL.keyCode, ctrlL.modifiers);
        auto model = makeModel(workspacesFrom({QStringLiteral("Site"), QStringLiteral("Mail=38/256")}));
        // Only the launcher is registered here; the workspaces' shortcuts are never grabbed, so
        // each row ends with a single grab.
        model->registerHotKey();
        if (suspended)
            model->suspendHotKeys();
        // Grab identifiers before the call, compared afterwards to tell a release and re-grab
        // apart from an untouched grab.
        const QList<quint32> before = m_keys->grabs().keys();
        QSignalSpy comboChanged(model.get(), &AppModel::hotKeyComboChanged);

        const KeyCombo combo{newCombo.section(u'/', 0, 0).toUInt(), newCombo.section(u'/', 1).toUInt()};
        // setLauncherHotKey returns an optional message; no value means the change was accepted,
        // which compares here as an empty text.
        QCOMPARE(model->setLauncherHotKey(combo).value_or(QString()), message);
        QCOMPARE(comboText(model->hotKeyCombo()), comboAfter);
        // The change signal fires only when the combination really changes, which happens in the
        // last row alone.
        QCOMPARE(comboChanged.size(), comboAfter == comboText(launcherDefault) ? 0 : 1);
        QCOMPARE(grabbed(*m_keys), QStringList{comboAfter});
        QCOMPARE(m_keys->grabs().keys() != before, regrabbed);
        // Only a registration that took is remembered.
        QCOMPARE(UserDefaults::value(UserDefaults::hotKeyKey).toByteArray(), stored);
        // loadHotKeyCombo reads back what was stored. When nothing was stored it must still equal
        // the model's combination, the default, as in the refusing rows.
        QCOMPARE(AppModel::loadHotKeyCombo(), model->hotKeyCombo());
    }

    // The layer grabs nothing there.
    void setLauncherHotKeyWithoutX11() {
        waylandOnly();
        // Ctrl+J is also held by another program, but the expected message is still the X11/portal
        // one, and the combination stays the default.
        m_keys->takeByOtherProgram(ctrlJ.keyCode, ctrlJ.modifiers);
        auto model = makeModel();
        QCOMPARE(model->setLauncherHotKey(ctrlJ),
                 QStringLiteral("Ctrl+J can't be used as a shortcut here: global shortcuts need an X11 "
                                "session or a desktop portal that offers them."));
        QCOMPARE(model->hotKeyCombo(), launcherDefault);
    }

    // Rows are "Name" or "Name=keyCode/modifiers" in file order; the launcher holds Meta+Ctrl+Alt+K.
    void registerWorkspaceHotKeys_data() {
        QTest::addColumn<QStringList>("workspaces");
        QTest::addColumn<QStringList>("registered");
        QTest::addColumn<QStringList>("problems");

        // k is the launcher's own combination, used to show that a workspace cannot take it.
        const QString k = comboText(launcherDefault);
        // 38/256 and 38/512 share the key but differ in modifiers, so both register; Plain has no
        // shortcut and gets neither a grab nor a problem.
        QTest::newRow("each workspace its own") << QStringList{"Alpha=38/256", "Plain", "Beta=38/512"}
                                                << QStringList{"Alpha", "Beta"} << QStringList{};
        QTest::newRow("the first in the file takes a shared combination")
            << QStringList{"Alpha=38/256", "Beta=38/256", "Gamma=38/256"} << QStringList{"Alpha"}
            << QStringList{"Beta: Already used by Alpha.", "Gamma: Already used by Alpha."};
        QTest::newRow("the launcher's own combination is taken first")
            << QStringList{"Alpha=" + k, "Beta=38/256"} << QStringList{"Beta"}
            << QStringList{"Alpha: Already used by Tovik Launcher's own shortcut."};
        // The rows expect 37/512 to be refused as the combination taken by another program below,
        // while Beta after it still registers.
        QTest::newRow("refused by the system, the rest still registered")
            << QStringList{"Alpha=37/512", "Beta=38/256"} << QStringList{"Beta"}
            << QStringList{"Alpha: Another app already uses this shortcut."};
        // A combination the system refused is not counted as used, so Beta gets the same system
        // refusal rather than "Already used by Alpha".
        QTest::newRow("a refused combination is not taken by anyone")
            << QStringList{"Alpha=37/512", "Beta=37/512"} << QStringList{}
            << QStringList{"Alpha: Another app already uses this shortcut.",
                           "Beta: Another app already uses this shortcut."};
        QTest::newRow("no shortcuts") << QStringList{"Alpha", "Beta"} << QStringList{} << QStringList{};
    }
    void registerWorkspaceHotKeys() {
        QFETCH(QStringList, workspaces);
        QFETCH(QStringList, registered);
        QFETCH(QStringList, problems);
        // Shift+L stands for a combination another program holds.
        m_keys->takeByOtherProgram(keyL, KeyCombo::shift);
        auto model = makeModel(workspacesFrom(workspaces));
        // The launcher registers first, so its combination counts as taken when a workspace asks
        // for it ("Tovik Launcher's own shortcut").
        model->registerHotKey();
        // The spy is created after the launcher registers, so it counts only changes made by the
        // workspace registration.
        QSignalSpy problemsChanged(model.get(), &AppModel::workspaceHotKeyProblemsChanged);
        model->registerWorkspaceHotKeys();
        QCOMPARE(registeredNames(*model), registered);
        QCOMPARE(problemsOf(*model), problems);
        QCOMPARE(problemsChanged.size(), problems.isEmpty() ? 0 : 1);
        // One grab per registered workspace plus the launcher's. The first row gives 2 + 1 = 3.
        QCOMPARE(m_keys->grabs().size(), registered.size() + 1);

        // Nothing changed: nothing is released or grabbed again, nobody is told.
        const QList<quint32> identifiers = m_keys->grabs().keys();
        // A second registration with the same list must keep the identifiers and emit no further
        // problem signal.
        model->registerWorkspaceHotKeys();
        QCOMPARE(m_keys->grabs().keys(), identifiers);
        QCOMPARE(problemsChanged.size(), problems.isEmpty() ? 0 : 1);
    }

    void workspaceShortcutsWithoutX11() {
        waylandOnly();
        m_keys->takeByOtherProgram(ctrlJ.keyCode, ctrlJ.modifiers);
        // The environment failure is reported per workspace, with the combination's name in front
        // of the X11/portal text.
        auto model = makeModel(workspacesFrom({QStringLiteral("Alpha=38/256")}));
        model->registerWorkspaceHotKeys();
        QCOMPARE(problemsOf(*model), QStringList{QStringLiteral(
                                         "Alpha: Ctrl+J can't be used as a shortcut here: global shortcuts "
                                         "need an X11 session or a desktop portal that offers them.")});
    }

    void changesFollowTheList() {
        // No launcher registration in this test, so the grabs hold only workspace combinations.
        auto model =
            makeModel(workspacesFrom({QStringLiteral("Alpha=38/256"), QStringLiteral("Beta=38/256")}));
        model->registerWorkspaceHotKeys();
        QCOMPARE(problemsOf(*model), QStringList{QStringLiteral("Beta: Already used by Alpha.")});

        // Alpha lets go of it: Beta gets it, and its problem goes.
        QList<Workspace> workspaces = model->workspaces();
        workspaces[0].hotKey.reset();
        // The model is not started up here, so after each setWorkspaces the test calls
        // registerWorkspaceHotKeys itself.
        model->setWorkspaces(workspaces);
        model->registerWorkspaceHotKeys();
        QCOMPARE(registeredNames(*model), QStringList{QStringLiteral("Beta")});
        QVERIFY(model->workspaceHotKeyProblems().isEmpty());
        // Alpha and Beta shared Ctrl+J (38/256); after Alpha lets go it is the only grab, now
        // Beta's.
        QCOMPARE(grabbed(*m_keys), QStringList{comboText(ctrlJ)});

        // Beta moves to another combination; removing the last shortcut releases everything.
        workspaces[1].hotKey = ctrlL;
        model->setWorkspaces(workspaces);
        model->registerWorkspaceHotKeys();
        QCOMPARE(grabbed(*m_keys), QStringList{comboText(ctrlL)});
        workspaces[1].hotKey.reset();
        model->setWorkspaces(workspaces);
        model->registerWorkspaceHotKeys();
        QVERIFY(grabbed(*m_keys).isEmpty());
        // With no shortcuts left, both the layer's grabs and the model's record of registered
        // combinations are empty.
        QVERIFY(model->registeredWorkspaceCombos().isEmpty());
    }

    // The saved list is what the shortcuts follow, without anyone asking.
    void autosaveRegistersAgain() {
        auto model = makeModel();
        // After startUp, a change to the list is saved and the shortcuts are registered again with
        // no explicit call; QTRY waits for that to happen.
        model->startUp();
        model->setWorkspaces(workspacesFrom({QStringLiteral("Alpha=38/256")}));
        QTRY_COMPARE(registeredNames(*model), QStringList{QStringLiteral("Alpha")});
    }

    void suspendAndResume() {
        // Beta's 37/512 is expected to be refused as this held combination, leaving one problem
        // throughout.
        m_keys->takeByOtherProgram(keyL, KeyCombo::shift);
        auto model =
            makeModel(workspacesFrom({QStringLiteral("Alpha=38/256"), QStringLiteral("Beta=37/512")}));
        model->registerHotKey();
        model->registerWorkspaceHotKeys();
        // The launcher and Alpha; Beta was refused.
        QCOMPARE(m_keys->grabs().size(), 2);

        model->suspendHotKeys();
        QVERIFY(m_keys->grabs().isEmpty());
        QVERIFY(!model->isLauncherHotKeyRegistered());
        QVERIFY(model->registeredWorkspaceCombos().isEmpty());
        // The reason stays shown beside the field while recording.
        QCOMPARE(problemsOf(*model).size(), 1);
        // Counters of the suspend and resume calls the model has seen.
        QCOMPARE(model->hotKeySuspensions(), 1);
        QCOMPARE(model->hotKeyResumes(), 0);

        model->resumeHotKeys();
        // Sorted text order puts Alpha's "38/256" before the launcher's "40/6400".
        QCOMPARE(grabbed(*m_keys), (QStringList{comboText(ctrlJ), comboText(launcherDefault)}));
        QCOMPARE(problemsOf(*model),
                 QStringList{QStringLiteral("Beta: Another app already uses this shortcut.")});
        QCOMPARE(model->hotKeyResumes(), 1);

        // Resuming what is registered keeps the launcher's grab as it is.
        const QList<quint32> identifiers = m_keys->grabs().keys();
        // A resume while already registered counts as a resume but leaves the grab identifiers
        // unchanged.
        model->resumeHotKeys();
        QCOMPARE(m_keys->grabs().keys(), identifiers);
        QCOMPARE(model->hotKeyResumes(), 2);
    }

    // While a recorder records, nothing grabs a key, however the registration is asked for: the
    // keys a person presses must reach the recorder. The last resume registers everything.
    void registrationsWaitWhileSuspended_data() {
        QTest::addColumn<QString>("during");
        QTest::addColumn<int>("recorders");
        // during: what is tried while suspended; recorders: how many suspensions are stacked.
        QTest::newRow("an autosave of an edited list") << QStringLiteral("autosave") << 1;
        QTest::newRow("the registrations of the start") << QStringLiteral("start") << 1;
        // Two suspensions and one resume still leave one suspension in force, so nothing may be
        // grabbed yet.
        QTest::newRow("one of two recorders stops") << QStringLiteral("nothing") << 2;
    }
    void registrationsWaitWhileSuspended() {
        QFETCH(QString, during);
        QFETCH(int, recorders);
        auto model = makeModel();
        model->startUp();
        model->setWorkspaces(workspacesFrom({QStringLiteral("Alpha=38/256")}));
        // Registration follows the autosave; QTRY waits for it.
        QTRY_COMPARE(registeredNames(*model), QStringList{QStringLiteral("Alpha")});
        model->registerHotKey();
        // Alpha's Ctrl+J plus the launcher.
        QCOMPARE(m_keys->grabs().size(), 2);

        for (int i = 0; i < recorders; ++i)
            model->suspendHotKeys();
        QVERIFY(m_keys->grabs().isEmpty());
        if (during == QLatin1String("autosave")) {
            QList<Workspace> edited = model->workspaces();
            // Beta=37/256 is Ctrl+L (keyL 37 with modifiers 256), a new combination that must wait
            // for the resume.
            edited.append(workspacesFrom({QStringLiteral("Beta=37/256")}));
            model->setWorkspaces(edited);
            // Waits until the store holds both workspaces. The short wait then gives any
            // registration set off by the save time to run, so the check below would catch a grab.
            QTRY_VERIFY(model->store().load().size() == 2);
            QTest::qWait(50);
        } else if (during == QLatin1String("start")) {
            model->registerHotKey();
            model->registerWorkspaceHotKeys();
        }
        // Starts at 1, so every suspension but one is resumed; with one recorder this loop does
        // nothing.
        for (int i = 1; i < recorders; ++i)
            model->resumeHotKeys();
        QVERIFY2(m_keys->grabs().isEmpty(), qPrintable(grabbed(*m_keys).join(u' ')));
        // A press of a workspace's combination goes to the recorder, not to a launch.
        QVERIFY(!m_keys->send(ctrlJ.keyCode, ctrlJ.modifiers, HotKeys::Event::Pressed));
        QVERIFY(model->areHotKeysSuspended());

        model->resumeHotKeys();
        QVERIFY(!model->areHotKeysSuspended());
        // Sorted order: "37/256" < "38/256" < "40/6400", so prepending Ctrl+L keeps the list
        // sorted.
        QStringList expected{comboText(ctrlJ), comboText(launcherDefault)};
        if (during == QLatin1String("autosave"))
            expected.prepend(comboText(ctrlL));
        QCOMPARE(grabbed(*m_keys), expected);
    }

    void resumeIsSilentWhenTheLauncherShortcutIsTaken() {
        auto model = makeModel();
        model->registerHotKey();
        model->suspendHotKeys();
        // Another program takes the combination while the model is suspended, so the resume's grab
        // fails.
        m_keys->takeByOtherProgram(launcherDefault.keyCode, launcherDefault.modifiers);
        model->resumeHotKeys();
        QVERIFY(!model->isLauncherHotKeyRegistered());
        // The failed re-grab leaves the launcher unregistered and records no failure.
        QVERIFY(!model->hasLastFailure());
    }

    // A workspace's shortcut for a closed workspace launches it; pending close, second press.
    void workspaceShortcutLaunchesAClosedWorkspace() {
        // One run step, so launching produces the "Site is ready" notification this test waits
        // for.
        Workspace site = makeWorkspace(QStringLiteral("Site"), {runStep(QStringLiteral("true"))});
        site.hotKey = ctrlJ;
        auto model = makeModel({site});
        model->registerWorkspaceHotKeys();
        QVERIFY(m_keys->send(keyJ, ctrl, HotKeys::Event::Pressed));
        QTRY_COMPARE(m_runs->notificationTitles(), QStringList{QStringLiteral("Site is ready")});
        QVERIFY(model->launchedThisSession().contains(site.id));
    }

    void workspaceShortcutConfirmsItsPendingClose() {
        Workspace site = makeWorkspace(QStringLiteral("Site"), {});
        site.hotKey = ctrlJ;
        Workspace other = makeWorkspace(QStringLiteral("Other"), {});
        auto model = makeModel({site, other});
        model->registerWorkspaceHotKeys();
        // The panel is shown, so the confirm path has a panel to hide.
        model->setIsMenuPresented(true);

        // Another workspace's pending close is not this shortcut's to confirm: Site launches.
        model->setPendingClose(other);
        // Calls the handler directly rather than through the layer; the pending close belongs to
        // Other, so Site launches instead.
        model->workspaceHotKeyPressed(site.id);
        QTRY_COMPARE(m_runs->notificationTitles(), QStringList{QStringLiteral("Site is ready")});

        // Panel and pending close are set again for the second press, which this time arrives
        // through the layer.
        model->setIsMenuPresented(true);
        model->setPendingClose(site);
        QVERIFY(m_keys->send(keyJ, ctrl, HotKeys::Event::Pressed));
        QTRY_COMPARE(m_runs->notificationTitles().size(), 2);
        QCOMPARE(m_runs->notificationTitles().last(), QStringLiteral("Site closed"));
        // Confirming clears the pending close and hides the panel.
        QVERIFY(!model->pendingClose());
        QVERIFY(!model->isMenuPresented());
    }

    void workspaceShortcutBringsAnOpenWorkspaceForward() {
        Workspace site = makeWorkspace(QStringLiteral("Site"), {});
        auto model = makeModel({site});
        // Marks Site as open with one window named "Site".
        model->setOpenStatus({{site.id, {QStringLiteral("Site")}}});
        model->setIsMenuPresented(true);
        // Nothing of it has the active window here, so it is behind: forward, and the panel goes.
        model->workspaceHotKeyPressed(site.id);
        QVERIFY(!model->isMenuPresented());
        QVERIFY(!model->pendingClose());

        // An identifier that matches no workspace changes nothing: the panel stays hidden and,
        // after the wait, nothing has been launched.
        model->workspaceHotKeyPressed(QUuid::createUuid());
        QVERIFY(!model->isMenuPresented());
        QTest::qWait(100);
        QVERIFY(m_runs->notificationTitles().isEmpty());
    }

    void confirmWithoutPendingCloseDoesNothing() {
        auto model = makeModel({makeWorkspace(QStringLiteral("Site"), {})});
        model->setIsMenuPresented(true);
        // With nothing pending, confirming leaves the panel shown and launches nothing.
        model->confirmPendingClose();
        QVERIFY(model->isMenuPresented());
        QTest::qWait(100);
        QVERIFY(m_runs->notificationTitles().isEmpty());
    }

    // Press, hold for holdMs, release of the launcher shortcut.
    void pressAndRelease_data() {
        QTest::addColumn<bool>("shownBefore");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("shownAfter");
        QTest::addColumn<bool>("openedFromHotKey");
        QTest::addColumn<bool>("listened");

        // From these rows, the hold's time lies past 100 ms and within 600 ms.
        QTest::newRow("a short press opens the panel") << false << 100 << true << true << false;
        QTest::newRow("a hold from a hidden panel listens") << false << 600 << true << true << true;
        QTest::newRow("a press hides the shown panel and never listens")
            << true << 600 << false << false << false;
    }
    void pressAndRelease() {
        QFETCH(bool, shownBefore);
        QFETCH(int, holdMs);
        QFETCH(bool, shownAfter);
        QFETCH(bool, openedFromHotKey);
        QFETCH(bool, listened);
        auto model = makeModel({makeWorkspace(QStringLiteral("Website"), {})});
        model->registerHotKey();
        // shownBefore decides what the press does: a hidden panel is shown and a hold timer
        // starts, while a shown panel is hidden and no timer starts.
        model->setIsMenuPresented(shownBefore);
        QSignalSpy panelChanged(model.get(), &AppModel::isMenuPresentedChanged);

        launcherKey(HotKeys::Event::Pressed);
        // The panel toggles on the press itself, before any hold is known.
        QCOMPARE(model->isMenuPresented(), shownAfter);
        QCOMPARE(model->isHoldTimerRunning(), !shownBefore);
        QTest::qWait(holdMs);
        QCOMPARE(m_recognizer->calls(), listened ? QStringList{QStringLiteral("start")} : QStringList{});
        // voiceTranscript is null while not listening; listening turns it into a non-null
        // (possibly empty) text.
        QCOMPARE(model->voiceTranscript().isNull(), !listened);
        launcherKey(HotKeys::Event::Released);
        // The release always stops the hold timer.
        QVERIFY(!model->isHoldTimerRunning());
        QCOMPARE(model->openedFromHotKey(), openedFromHotKey);
        // One toggle, whatever the hold.
        QCOMPARE(panelChanged.size(), 1);
        // Half a second after the release, the panel keeps its toggled state and listening has
        // ended.
        QTest::qWait(500);
        QCOMPARE(model->isMenuPresented(), shownAfter);
        QVERIFY(model->voiceTranscript().isNull());
    }

    // A quick press whose release the system sent while the main thread was busy (showing the
    // panel) still waits unread when the hold's time is up: it is a press, not a hold.
    void aReleaseWaitingUnreadIsNoHold() {
        auto model = makeModel({makeWorkspace(QStringLiteral("Website"), {})});
        model->registerHotKey();
        launcherKey(HotKeys::Event::Pressed);
        // The release is queued unread in the layer rather than delivered at once, as a release
        // that arrives while the main thread is busy would be.
        m_keys->sendLater(launcherDefault.keyCode, launcherDefault.modifiers, HotKeys::Event::Released);
        QTRY_VERIFY(!model->isHoldTimerRunning());
        // The extra wait shows that no late hold starts listening once the queued release has been
        // read.
        QTest::qWait(200);
        QCOMPARE(m_recognizer->calls(), QStringList{});
        QVERIFY(model->voiceTranscript().isNull());
        QVERIFY(!model->isHotKeyHeld());
        QVERIFY(model->isMenuPresented());
    }

    void repeatedPressesWhileHeldAreIgnored() {
        auto model = makeModel();
        model->registerHotKey();
        launcherKey(HotKeys::Event::Pressed);
        // 200 ms into the hold, the repeated presses must neither toggle the panel again nor
        // restart the hold.
        QTest::qWait(200);
        launcherKey(HotKeys::Event::Pressed);
        launcherKey(HotKeys::Event::Pressed);
        QVERIFY(model->isMenuPresented());
        // Listening starts once from the first press's hold timer; the wait after it shows no
        // second start.
        QTRY_COMPARE(m_recognizer->calls(), QStringList{QStringLiteral("start")});
        QTest::qWait(200);
        QCOMPARE(m_recognizer->calls(), QStringList{QStringLiteral("start")});
        launcherKey(HotKeys::Event::Released);
        QVERIFY(model->isMenuPresented());
    }

    // A recorder may start while the shortcut is down; its release then never comes.
    void suspendingWhileHeldLetsGo() {
        auto model = makeModel({makeWorkspace(QStringLiteral("Website"), {})});
        model->registerHotKey();
        launcherKey(HotKeys::Event::Pressed);
        // Waits until the hold has started listening before suspending.
        QTRY_COMPARE(m_recognizer->calls(), QStringList{QStringLiteral("start")});
        model->suspendHotKeys();
        // Suspending clears the held state and ends listening, since the layer will never report
        // this release.
        QVERIFY(!model->isHotKeyHeld());
        QTRY_VERIFY(model->voiceTranscript().isNull());
        model->resumeHotKeys();
        // The next press is a press, not a repeat: it hides the panel.
        launcherKey(HotKeys::Event::Pressed);
        QVERIFY(!model->isMenuPresented());
        launcherKey(HotKeys::Event::Released);
    }

    void transcriptFollowsIntoTheQueryAndTheCommandRuns() {
        auto model = makeModel({makeWorkspace(QStringLiteral("Website"), {runStep(QStringLiteral("true"))}),
                                makeWorkspace(QStringLiteral("Mail"), {})});
        // The voice vocabulary's names follow the workspace list, in list order.
        QCOMPARE(model->voice().vocabulary().names,
                 (QStringList{QStringLiteral("Website"), QStringLiteral("Mail")}));
        model->registerHotKey();
        // A typed query that listening must clear.
        model->setQuery(QStringLiteral("typed"));
        launcherKey(HotKeys::Event::Pressed);
        QTRY_COMPARE(m_recognizer->calls(), QStringList{QStringLiteral("start")});
        // Listening shows an empty, non-null transcript, clears the query, and hands the
        // recognizer the same names.
        QCOMPARE(model->voiceTranscript(), QString(QStringLiteral("")));
        QVERIFY(!model->voiceTranscript().isNull());
        QCOMPARE(model->query(), QString());
        QCOMPARE(m_recognizer->vocabulary().names,
                 (QStringList{QStringLiteral("Website"), QStringLiteral("Mail")}));

        m_recognizer->say(QStringLiteral("hey launch the web"));
        QTRY_COMPARE(model->voiceTranscript(), QStringLiteral("hey launch the web"));
        // The query follows the transcript; "hey launch the web" makes it "web".
        QCOMPARE(model->query(), QStringLiteral("web"));

        // Set before the release, so the recognizer's final text becomes the command once
        // listening stops.
        m_recognizer->setFinalText(QStringLiteral("launch website"));
        launcherKey(HotKeys::Event::Released);
        // Still finishing: the transcript shows until the final text is handled.
        QVERIFY(!model->voiceTranscript().isNull());
        // A quick press and release meanwhile (it hides the panel) does not hand it over twice.
        launcherKey(HotKeys::Event::Pressed);
        launcherKey(HotKeys::Event::Released);
        // The final text "launch website" launches Website exactly once.
        QTRY_COMPARE(m_runs->notificationTitles(), QStringList{QStringLiteral("Website is ready")});
        QVERIFY(model->voiceTranscript().isNull());
        // A later wait confirms the press and release during finishing did not hand the text over
        // a second time.
        QTest::qWait(600);
        QCOMPARE(m_runs->notificationTitles(), QStringList{QStringLiteral("Website is ready")});
    }

    void namesFollowTheList() {
        auto model = makeModel({makeWorkspace(QStringLiteral("Website"), {})});
        // Replacing the list swaps the names, while the verbs stay those of VoiceCommand's own
        // vocabulary.
        model->setWorkspaces({makeWorkspace(QStringLiteral("Garden"), {})});
        QCOMPARE(model->voice().vocabulary().names, QStringList{QStringLiteral("Garden")});
        QCOMPARE(model->voice().vocabulary().verbs, VoiceCommand::vocabulary().verbs);
    }

    void listeningFailures_data() {
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("failure");
        QTest::newRow("no speech model")
            << false
            << QStringLiteral("On-device speech recognition isn't available for your language. Install the "
                              "pocketsphinx-en-us package.");
        QTest::newRow("no microphone")
            << true << QStringLiteral("Couldn't start the microphone: No input device");
    }
    void listeningFailures() {
        QFETCH(bool, available);
        QFETCH(QString, failure);
        m_recognizer->setAvailable(available);
        // Applies to both rows; only the available row ever reaches a start.
        m_recognizer->failStart(QStringLiteral("No input device"));
        auto model = makeModel();
        model->registerHotKey();
        launcherKey(HotKeys::Event::Pressed);
        // The failure appears only after the hold's time, hence QTRY.
        QTRY_COMPARE(model->lastFailure(), failure);
        QVERIFY(model->voiceTranscript().isNull());
        launcherKey(HotKeys::Event::Released);
        QTest::qWait(100);
        QVERIFY(model->voiceTranscript().isNull());
        // Listening failed, yet the panel shown by the press stays up after the release.
        QVERIFY(model->isMenuPresented());
    }

    void welcomeKeepsThePanel() {
        auto model = makeModel();
        // checkFirstRun(false) makes the model show the welcome.
        model->checkFirstRun(false);
        QVERIFY(model->showsWelcome());
        model->setIsMenuPresented(true);
        // While the welcome shows, a shortcut press neither hides the panel nor starts a hold.
        model->hotKeyDown();
        QVERIFY(model->isMenuPresented());
        QVERIFY(!model->isHotKeyHeld());
    }

    // What a final spoken text does. The list: Website (launches with one step), Mail,
    // Notes Hub and Notes Archive.
    void voiceCommand_data() {
        QTest::addColumn<QString>("heard");
        QTest::addColumn<QStringList>("notifications");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("failure");

        // query is the expected search text afterwards; "close" keeps the "spoken" set beforehand,
        // and the other rows replace or clear it.
        QTest::newRow("launch by name") << "launch website" << QStringList{"Website is ready"} << ""
                                        << "";
        QTest::newRow("a name alone launches") << "website" << QStringList{"Website is ready"} << ""
                                               << "";
        QTest::newRow("close") << "close mail" << QStringList{"Mail closed"} << "spoken"
                               << "";
        QTest::newRow("switch") << "switch to mail" << QStringList{"Mail is ready"} << ""
                                << "";
        QTest::newRow("a verb alone only clears the search") << "hey launch" << QStringList{} << ""
                                                             << "";
        // Two names contain "notes", so nothing runs; the query narrows to "notes" and the failure
        // lists both in list order.
        QTest::newRow("several match") << "launch notes" << QStringList{} << "notes"
                                       << "Did you mean Notes Hub, Notes Archive?";
        // No workspace matches, so the query becomes "garden", what is left of the heard text once
        // the verb and "the" are gone.
        QTest::newRow("nothing matches")
            << "launch the garden" << QStringList{} << "garden"
            << QStringLiteral("Heard \u201Claunch the garden\u201D but no workspace matches.");
    }
    void voiceCommand() {
        QFETCH(QString, heard);
        QFETCH(QStringList, notifications);
        QFETCH(QString, query);
        QFETCH(QString, failure);
        auto model = makeModel({makeWorkspace(QStringLiteral("Website"), {runStep(QStringLiteral("true"))}),
                                makeWorkspace(QStringLiteral("Mail"), {}),
                                makeWorkspace(QStringLiteral("Notes Hub"), {}),
                                makeWorkspace(QStringLiteral("Notes Archive"), {})});
        // A query and the all-workspaces view are set first, so each row shows whether the command
        // clears or keeps them.
        model->setQuery(QStringLiteral("spoken"));
        model->setShowsAllWorkspaces(true);
        // The transcript is set as if listening had produced it; handling the command must clear
        // it.
        model->setVoiceTranscript(heard);
        model->handleVoiceCommand(heard);
        QVERIFY(model->voiceTranscript().isNull());
        QCOMPARE(model->lastFailure(), failure);
        QTRY_COMPARE(m_runs->notificationTitles(), notifications);
        QCOMPARE(model->query(), query);
        // The candidates are shown among all workspaces, not the second page of the slim list.
        if (failure.startsWith(QLatin1String("Did you mean")))
            QVERIFY(!model->showsAllWorkspaces());
    }

    void voiceLaunchOfAnOpenWorkspaceBringsItForward() {
        // Launching this workspace would produce "Website is ready", so the empty list below
        // proves that nothing was launched.
        Workspace site = makeWorkspace(QStringLiteral("Website"), {runStep(QStringLiteral("true"))});
        auto model = makeModel({site});
        model->setOpenStatus({{site.id, {QStringLiteral("Website")}}});
        model->setIsMenuPresented(true);
        model->handleVoiceCommand(QStringLiteral("launch website"));
        // Website is marked open, so the spoken launch brings it forward and hides the panel
        // instead of starting it.
        QVERIFY(!model->isMenuPresented());
        QTest::qWait(200);
        QVERIFY(m_runs->notificationTitles().isEmpty());
    }
};

// QTEST_GUILESS_MAIN runs the test object under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TestAppModelShortcuts)
#include "tst_appmodelshortcuts.moc"
