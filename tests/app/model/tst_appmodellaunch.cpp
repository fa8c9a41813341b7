/*
 * Tests how AppModel launches workspaces and how its launcher layers respond to Escape and Return.
 * A fresh ModelRuns is created before each test and dropped after it; it supplies the models,
 * scratch folders, recorded notifications and scan events. Launch tests run real shell steps, poll
 * lastRuns until the workspace's finished RunProgress appears, then compare its describe() rows
 * with the expected ones. Where timing matters, ManualTimers replaces real timers so the
 * progress's time on view can be stepped by exact milliseconds, and scripts wrapped by afterGo
 * stay running until the test writes a go file. Port tests start a real PortsListener, launch
 * through launchCheckingPorts and then answer the port question the model raises.
 */
#include "core/common/Uuid.h"
#include "tests/app/model/ManualTimers.h"
#include "tests/app/model/model_runs.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace tovik;
using test::describe;
using test::fileLines;
using test::hasEnded;
using test::makeWorkspace;
using test::ManualTimers;
using test::ModelRuns;
using test::PortsListener;
using test::runStep;
using test::runTimeout;
using test::ScopedEnv;
using test::settleBackgroundJobs;
using test::waitForPort;

namespace {

// What stands in the launcher: the layers still on, in a fixed order.
QStringList layers(const AppModel& model) {
    QStringList on;
    // Appends a name only when its flag is set, so the list's order is always the order of the add
    // calls below; escape_data rows must list their layers in this same order or the comparisons
    // fail.
    const auto add = [&on](bool set, const char* name) {
        if (set)
            on.append(QString::fromLatin1(name));
    };
    add(model.pendingClose().has_value(), "pendingClose");
    add(model.portConflict().has_value(), "portConflict");
    add(model.showsWelcome(), "welcome");
    add(model.showsActions(), "actions");
    add(model.showsRunning(), "running");
    add(model.showsHistory(), "history");
    // The query has no flag of its own; it counts as a layer whenever its text is non-empty.
    add(!model.query().isEmpty(), "query");
    add(model.showsAllWorkspaces(), "allWorkspaces");
    add(model.isMenuPresented(), "panel");
    return on;
}

// A script that first waits, in the step's folder, until the test creates the file "go" there (or
// gives up after some seconds), so a run goes on exactly as long as the test needs it to.
QString afterGo(const QString& script) {
    // Tries 500 times, 0.02 s apart, so without a go file the script goes on after about 10 s
    // anyway; the relative path works because the step runs in its own folder.
    return "for i in $(seq 500); do [ -e go ] && break; sleep 0.02; done; " + script;
}

} // namespace

// Because each slot gets a new ModelRuns in init and loses it in cleanup, models, folders and
// recorded notifications do not carry from one test to the next.
class TestAppModelLaunch : public QObject {
    Q_OBJECT

    std::unique_ptr<ModelRuns> m_runs;

private Q_SLOTS:
    void init() {
        m_runs = std::make_unique<ModelRuns>();
        // The no-window-access variable is cleared at both ends, so a value left from outside or
        // from an earlier test cannot change this test's window access.
        qunsetenv(WindowCloser::simulateNoAccessVariable);
    }
    void cleanup() {
        m_runs.reset();
        qunsetenv(WindowCloser::simulateNoAccessVariable);
    }

    // Scripts run as runCommand steps in a folder of their own; a leading "-" disables the step.
    void launchReportsEachStep_data() {
        QTest::addColumn<QStringList>("scripts");
        // rows holds each step's final describe() text, failure the expected lastFailure (empty
        // when there is none), and title the one notification title expected.
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("title");

        QTest::newRow("no steps") << QStringList{} << QStringList{} << QString() << "Site is ready";
        QTest::newRow("every step succeeds")
            << QStringList{"echo one", "echo two"} << QStringList{"done: one", "done: two"} << QString()
            << "Site is ready";
        QTest::newRow("a disabled step is skipped")
            << QStringList{"echo one", "-touch never-ran"} << QStringList{"done: one", "skipped"} << QString()
            << "Site is ready";
        // The third step is enabled but ends as skipped, because the failure in step two stops the
        // run; had it run, it would leave never-ran, which the test checks is absent.
        QTest::newRow("a failing command stops the rest")
            << QStringList{"echo one", "echo oops >&2; exit 3", "touch never-ran"}
            << QStringList{"done: one", "failed: Command failed (3): oops", "skipped"}
            << "Run echo oops >&2; exit 3 \u2014 Command failed (3): oops"
            << "Site had a problem";
    }
    void launchReportsEachStep() {
        QFETCH(QStringList, scripts);
        QFETCH(QStringList, rows);
        QFETCH(QString, failure);
        QFETCH(QString, title);

        const FileUrl site = m_runs->folder("site");
        QList<Step> steps;
        QStringList startingRows;
        for (const QString& script : scripts) {
            // Disabled steps keep their command minus the '-'. They start as skipped while enabled
            // ones start as pending, because skipping is known before anything runs.
            const bool enabled = !script.startsWith(u'-');
            steps.append(runStep(enabled ? script : script.mid(1), site, enabled));
            startingRows.append(enabled ? "pending" : "skipped");
        }
        const Workspace workspace = makeWorkspace("Site", steps);
        auto model = m_runs->makeModel({workspace});
        // Panel, query and an older failure are set first, so the launch's closing of the panel,
        // clearing of the query and clearing of the failure can be observed.
        model->setIsMenuPresented(true);
        model->setQuery("si");
        model->setLastFailure("an older failure");

        model->launch(workspace);
        QVERIFY(!model->isMenuPresented());
        QCOMPARE(model->query(), QString());
        QVERIFY(!model->hasLastFailure());
        // The launch is recorded in three places: the session set, the last-launched map keyed by
        // the id's text, and the persisted UserDefaults entry.
        QVERIFY(model->launchedThisSession().contains(workspace.id));
        QVERIFY(model->lastLaunched().contains(uuidText(workspace.id)));
        QVERIFY(UserDefaults::value(UserDefaults::lastLaunchedKey).toMap().contains(uuidText(workspace.id)));
        // Progress exists as soon as launch returns, before any step has run, so every row still
        // reads its starting state.
        QVERIFY(model->runProgress());
        QCOMPARE(model->runProgress()->workspaceName, QString("Site"));
        QCOMPARE(describe(*model->runProgress()), startingRows);
        QVERIFY(!model->runProgress()->isFinished);

        // A workspace enters lastRuns only when its run ends, so polling lastRuns is the wait for
        // completion.
        QTRY_VERIFY_WITH_TIMEOUT(model->lastRuns().contains(workspace.id), runTimeout);
        const RunProgress finished = model->lastRuns().value(workspace.id);
        QCOMPARE(describe(finished), rows);
        QVERIFY(finished.isFinished);
        // The finished progress stays on view and equals the copy stored in lastRuns.
        QVERIFY(model->runProgress() == finished);
        QCOMPARE(model->lastFailure(), failure);
        QCOMPARE(m_runs->notificationTitles(), QStringList{title});
        QVERIFY(!QFile::exists(site.localPath() + "/never-ran"));
    }

    // Every outcome reaches the progress on its own, in step order, before the run is finished.
    void progressRowsFillInOrder() {
        // The model's timers become manual here, before the model is made, so the finished
        // progress goes away only when the test advances time.
        auto timers = std::make_shared<ManualTimers>();
        m_runs->timers = timers;
        const Workspace workspace =
            makeWorkspace("Site", {runStep("echo a"), runStep("sleep 0.2; echo b"), runStep("echo c")});
        auto model = m_runs->makeModel({workspace});
        QStringList seen;
        // Each runProgressChanged is stored as a snapshot string, so the comparison checks both
        // how many signals came and their order.
        connect(model.get(), &AppModel::runProgressChanged, this, [&seen, &model] {
            const auto& progress = model->runProgress();
            seen.append(progress
                            ? describe(*progress).join(", ") + (progress->isFinished ? " (finished)" : "")
                            : QString("none"));
        });
        model->launch(workspace);
        QTRY_VERIFY_WITH_TIMEOUT(model->lastRuns().contains(workspace.id), runTimeout);
        // Five signals: the all-pending start, one per step in step order, then the same rows
        // again marked finished.
        QCOMPARE(seen, (QStringList{"pending, pending, pending", "done: a, pending, pending",
                                    "done: a, done: b, pending", "done: a, done: b, done: c",
                                    "done: a, done: b, done: c (finished)"}));
        // One millisecond short of finishedProgressMilliseconds the progress is still up; the
        // single extra millisecond below clears it, which pins the exact duration.
        QVERIFY(timers->advance(std::chrono::milliseconds(RunCoordinator::finishedProgressMilliseconds - 1)));
        QVERIFY(model->runProgress());
        QVERIFY(timers->advance(std::chrono::milliseconds(1)));
        QVERIFY(!model->runProgress());
    }

    // The first run ends while the second still runs: neither touches the other's progress.
    void overlappingLaunchesKeepTheirOwnProgress() {
        // Second's step runs in gate and blocks until gate/go exists, so it is still running when
        // First's 0.3 s step ends.
        const FileUrl gate = m_runs->folder("gate");
        const Workspace first = makeWorkspace("First", {runStep("sleep 0.3; echo first")});
        const Workspace second = makeWorkspace("Second", {runStep(afterGo("echo second"), gate)});
        auto model = m_runs->makeModel({first, second});
        model->launch(first);
        model->launch(second);

        QTRY_VERIFY_WITH_TIMEOUT(model->lastRuns().contains(first.id), runTimeout);
        // Once First is stored, Second must still be missing from lastRuns, which proves the runs
        // overlapped.
        QVERIFY(!model->lastRuns().contains(second.id));
        const RunProgress firstRun = model->lastRuns().value(first.id);
        QCOMPARE(firstRun.workspaceName, QString("First"));
        QCOMPARE(describe(firstRun), QStringList{"done: first"});
        QVERIFY(firstRun.isFinished);
        // The progress slot shows Second, still running, not First's finished rows.
        QVERIFY(model->runProgress());
        QCOMPARE(model->runProgress()->workspaceName, QString("Second"));
        QCOMPARE(describe(*model->runProgress()), QStringList{"pending"});
        QVERIFY(!model->runProgress()->isFinished);

        QVERIFY(QFile(m_runs->path("gate/go")).open(QIODevice::WriteOnly));
        QTRY_VERIFY_WITH_TIMEOUT(model->lastRuns().contains(second.id), runTimeout);
        QCOMPARE(describe(model->lastRuns().value(second.id)), QStringList{"done: second"});
        QVERIFY(model->runProgress() == model->lastRuns().value(second.id));
        // Second's end leaves First's stored result unchanged.
        QVERIFY(model->lastRuns().value(first.id) == firstRun);
    }

    // The first run's time on view runs out while the second still runs: the second keeps the
    // progress slot, and has a time on view of its own once it ends.
    void aLaunchWithinThreeSecondsOfTheLastEndKeepsItsProgress() {
        auto timers = std::make_shared<ManualTimers>();
        m_runs->timers = timers;
        const FileUrl gate = m_runs->folder("gate");
        const Workspace first = makeWorkspace("First", {runStep("echo first")});
        const Workspace second = makeWorkspace("Second", {runStep(afterGo("echo second"), gate)});
        auto model = m_runs->makeModel({first, second});
        model->launch(first);
        QTRY_VERIFY_WITH_TIMEOUT(model->lastRuns().contains(first.id), runTimeout);
        // Second starts only after First has ended, so First's time on view is already counting.
        model->launch(second);

        // Moves the manual clock 300 ms past finishedProgressMilliseconds while Second still waits
        // for go; the progress must still name Second.
        timers->advanceWhileBusy(
            std::chrono::milliseconds(RunCoordinator::finishedProgressMilliseconds + 300));
        QVERIFY(!model->lastRuns().contains(second.id));
        QVERIFY(model->runProgress());
        QCOMPARE(model->runProgress()->workspaceName, QString("Second"));
        QVERIFY(QFile(m_runs->path("gate/go")).open(QIODevice::WriteOnly));
        QTRY_VERIFY_WITH_TIMEOUT(model->lastRuns().contains(second.id), runTimeout);
        QCOMPARE(describe(model->lastRuns().value(second.id)), QStringList{"done: second"});
        // Second's own time on view starts when it ends: one millisecond short keeps it up, and
        // the next millisecond clears it.
        QVERIFY(timers->advance(std::chrono::milliseconds(RunCoordinator::finishedProgressMilliseconds - 1)));
        QVERIFY(model->runProgress());
        QVERIFY(timers->advance(std::chrono::milliseconds(1)));
        QVERIFY(!model->runProgress());
    }

    // Without window access a saved layout is not restored: a row and a note say so, and nothing
    // reaches the failure banner.
    void aSavedLayoutWithoutWindowAccess() {
        // Sets the simulated no-access variable, so the model behaves as if it had no window
        // access.
        ScopedEnv noAccess(WindowCloser::simulateNoAccessVariable, QByteArray("1"));
        Step step = runStep("echo one");
        // The window frame on the step is what adds the Restore window layout row, which cannot
        // run here.
        step.windowFrame = WindowFrame{10, 20, 300, 200};
        const Workspace workspace = makeWorkspace("Site", {step});
        auto model = m_runs->makeModel({workspace});
        model->launch(workspace);
        QTRY_VERIFY_WITH_TIMEOUT(model->lastRuns().contains(workspace.id), runTimeout);

        const RunProgress run = model->lastRuns().value(workspace.id);
        QCOMPARE(describe(run),
                 (QStringList{"done: one", "didNotRun: Needs window access. Window access needs an X11 "
                                           "session with a window manager."}));
        QCOMPARE(run.steps.last().summary, QString("Restore window layout"));
        // A row that did not run is counted apart from failures, so hasLastFailure stays false and
        // only one notification is sent, with the note at the end of its body.
        QCOMPARE(run.didNotRunCount(), 1);
        QVERIFY(!model->hasLastFailure());
        QCOMPARE(m_runs->notifications().size(), 1);
        QVERIFY(m_runs->notifications().first().body.endsWith(
            "Window layout not restored: allow window access for Tovik Launcher 2."));
    }

    // The advice about window access comes with one launch per user account, and only for a
    // workspace whose steps open windows.
    void theWindowAccessAdviceComesOnce() {
        ScopedEnv noAccess(WindowCloser::simulateNoAccessVariable, QByteArray("1"));
        const QString advice = "Allow window access so Tovik can track and close this project's windows.";
        Step app;
        app.id = QUuid::createUuid();
        // An application that is not installed: the step fails and opens nothing, but it would
        // show a folder's windows.
        app.kind =
            kind::OpenApp{ApplicationRef::bundleIdentifier("test.not.installed"), m_runs->folder("site"), {}};
        const Workspace commands = makeWorkspace("Commands", {runStep("echo one")});
        const Workspace windows = makeWorkspace("Windows", {app});
        auto model = m_runs->makeModel({commands, windows});

        QStringList bodies;
        // Launches Commands, then Windows twice, and waits for exactly one more notification each
        // time before reading its body, so each body belongs to the launch that matches it.
        for (const Workspace& workspace : {commands, windows, windows}) {
            model->launch(workspace);
            QTRY_COMPARE_WITH_TIMEOUT(m_runs->notifications().size(), bodies.size() + 1, runTimeout);
            bodies.append(m_runs->notifications().last().body);
        }
        // Only the first launch of a window-opening workspace carries the advice; the repeat does
        // not, because the persisted toldAboutAccessibility flag is now set.
        QVERIFY(!bodies.at(0).contains(advice));
        QVERIFY(bodies.at(1).endsWith(advice));
        QVERIFY(!bodies.at(2).contains(advice));
        QCOMPARE(UserDefaults::value(UserDefaults::toldAboutAccessibilityKey).toBool(), true);
    }

    // Real listeners on the port the workspace waits for (by a disabled step, so the launch does
    // not wait on it): one of the workspace's own raises no question, anyone else's does.
    void portQuestion_data() {
        QTest::addColumn<QString>("listenerFolder");
        QTest::addColumn<bool>("asks");
        QTest::newRow("listener in the workspace's folder") << "site" << false;
        // A listener started in a subfolder of the workspace's folder counts as the workspace's
        // own, like one in the folder itself.
        QTest::newRow("listener below the workspace's folder") << "site/web" << false;
        QTest::newRow("listener in another folder") << "elsewhere" << true;
    }
    void portQuestion() {
        QFETCH(QString, listenerFolder);
        QFETCH(bool, asks);
        PortsListener listener;
        QVERIFY(listener.start({"--v4", "--name", "server"}, m_runs->folder(listenerFolder).localPath()));
        const Workspace workspace = makeWorkspace("Web", {runStep("echo launched", m_runs->folder("site")),
                                                          waitForPort(listener.ports.first(), false)});
        auto model = m_runs->makeModel({workspace});
        // showsRunning is switched on so the test can see the question turn it off.
        model->setShowsRunning(true);

        model->launchCheckingPorts(workspace);
        if (!asks) {
            QTRY_VERIFY_WITH_TIMEOUT(model->lastRuns().contains(workspace.id), runTimeout);
            QVERIFY(!model->portConflict());
            return;
        }
        // When the question is asked nothing has launched yet: there is no progress,
        // launchedThisSession is empty, and the panel is up in place of the running view.
        QTRY_VERIFY_WITH_TIMEOUT(model->portConflict().has_value(), runTimeout);
        QCOMPARE(model->portConflict()->workspace, workspace);
        QCOMPARE(model->portConflict()->processes.size(), 1);
        QCOMPARE(model->portConflict()->processes.first().pid, listener.pid);
        QVERIFY(model->isMenuPresented());
        QVERIFY(!model->showsRunning());
        QVERIFY(model->runProgress() == std::nullopt);
        QVERIFY(model->launchedThisSession().isEmpty());
    }

    void answers_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Stop it and launch") << "stop";
        QTest::newRow("Launch anyway") << "launch";
        QTest::newRow("Cancel") << "cancel";
    }
    void answers() {
        QFETCH(QString, answer);
        // It ignores SIGTERM, so only the kill at the deadline ends it.
        PortsListener listener;
        QVERIFY(listener.start({"--v4", "--ignore-term", "--name", "stubborn"},
                               m_runs->folder("elsewhere").localPath()));
        const Workspace workspace = makeWorkspace("Web", {runStep("echo launched", m_runs->folder("site")),
                                                          waitForPort(listener.ports.first(), false)});
        auto model = m_runs->makeModel({workspace});
        // Set by the model's scan hook; it stays empty unless a rescan happens, and otherwise
        // records whether the listener had already ended at that moment.
        std::optional<bool> endedBeforeRescan;
        m_runs->onScan = [&] { endedBeforeRescan = hasEnded(listener); };
        model->launchCheckingPorts(workspace);
        QTRY_VERIFY_WITH_TIMEOUT(model->portConflict().has_value(), runTimeout);

        // Timed from the answer, so the stop path can be shown to have waited for the kill
        // deadline.
        QElapsedTimer answered;
        answered.start();
        if (answer == "cancel") {
            // Escape on the question cancels it: the question goes, but the panel stays.
            model->handleEscape();
            QVERIFY(!model->portConflict());
            QVERIFY(model->isMenuPresented());
            // Anything the answer had started would have ended by now.
            QVERIFY(settleBackgroundJobs());
            QVERIFY(model->lastRuns().isEmpty());
            QVERIFY(!hasEnded(listener));
            return;
        }
        // true stops the listener and then launches; false launches without touching it.
        model->resolvePortConflict(answer == "stop");
        QVERIFY(!model->portConflict());
        QTRY_VERIFY_WITH_TIMEOUT(model->lastRuns().contains(workspace.id), runTimeout);
        // The disabled wait step reads skipped whichever answer launched.
        QCOMPARE(describe(model->lastRuns().value(workspace.id)), (QStringList{"done: launched", "skipped"}));
        if (answer == "stop") {
            // Stopping rescans exactly once, after the listener has ended. Because the listener
            // ignores SIGTERM, only the kill ends it, so at least 2500 ms pass.
            QCOMPARE(m_runs->events.order, QStringList{"scan"});
            QCOMPARE(endedBeforeRescan, true);
            QVERIFY2(answered.elapsed() >= 2500, "SIGTERM was ignored: only the kill at 3 s ends it");
        } else {
            // Launching anyway does no rescan and leaves the listener running.
            QVERIFY(m_runs->events.order.isEmpty());
            QVERIFY(!hasEnded(listener));
        }
    }

    // Return while the question is up answers it and launches nothing else.
    void returnAnswersOnlyThePortQuestion() {
        PortsListener listener;
        QVERIFY(listener.start({"--v4", "--name", "server"}, m_runs->folder("elsewhere").localPath()));
        const Workspace web = makeWorkspace(
            "Web", {runStep("echo web", m_runs->folder("site")), waitForPort(listener.ports.first(), false)});
        const Workspace other = makeWorkspace("Other", {runStep("touch other-ran", m_runs->folder("other"))});
        auto model = m_runs->makeModel({web, other});
        model->launchCheckingPorts(web);
        QTRY_VERIFY_WITH_TIMEOUT(model->portConflict().has_value(), runTimeout);
        // Moving the selection to Other while the question is up shows that Return answers the
        // question rather than launching the selection.
        model->setSelectionIndex(1);
        QCOMPARE(model->selectedWorkspace()->id, other.id);

        model->handleReturn();
        QTRY_VERIFY_WITH_TIMEOUT(model->lastRuns().contains(web.id), runTimeout);
        // Return on the question stops the listener and launches Web, as if Stop had been chosen.
        QVERIFY(hasEnded(listener));
        // Background jobs are allowed to finish first, so Other's absence below is not down to
        // timing.
        QVERIFY(settleBackgroundJobs());
        QVERIFY(!model->lastRuns().contains(other.id));
        QVERIFY(!model->launchedThisSession().contains(other.id));

        // Without a question Return launches the selection.
        model->setSelectionIndex(1);
        model->handleReturn();
        QTRY_VERIFY_WITH_TIMEOUT(model->lastRuns().contains(other.id), runTimeout);
        QVERIFY(QFile::exists(m_runs->path("other/other-ran")));
    }

    void returnOnAnOpenWorkspaceLaunchesNothing() {
        const Workspace site = makeWorkspace("Site", {runStep("touch ran", m_runs->folder("site"))});
        auto model = m_runs->makeModel({site});
        // Site is marked as already open with a Terminal window; with one workspace listed,
        // activateSelection acts on it.
        model->setOpenStatus({{site.id, {"Terminal"}}});
        model->setIsMenuPresented(true);
        model->activateSelection();
        // Activating an open workspace only closes the panel: no progress, no session record and
        // no file follow.
        QVERIFY(!model->isMenuPresented());
        QVERIFY(settleBackgroundJobs());
        QVERIFY(model->runProgress() == std::nullopt);
        QVERIFY(model->launchedThisSession().isEmpty());
        QVERIFY(!QFile::exists(m_runs->path("site/ran")));
    }

    // One press backs out of one layer; each row starts with every layer from its rule down on,
    // so the row's rule must win over all below it.
    void escape_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        // Closing the panel also turns the views off and drops a pending close, which the first
        // row shows.
        QTest::newRow("a pending close: dropped with the panel")
            << QStringList{"pendingClose", "portConflict", "welcome", "actions", "running", "query", "panel"}
            << QStringList{"portConflict", "welcome", "query"};
        QTest::newRow("the port question: only it goes")
            << QStringList{"portConflict", "welcome", "actions", "running", "query", "panel"}
            << QStringList{"welcome", "actions", "running", "query", "panel"};
        QTest::newRow("the welcome strip") << QStringList{"welcome", "actions", "running", "query", "panel"}
                                           << QStringList{"actions", "running", "query", "panel"};
        QTest::newRow("the action panel before the query")
            << QStringList{"actions", "running", "query", "panel"}
            << QStringList{"running", "query", "panel"};
        QTest::newRow("the running view")
            << QStringList{"running", "query", "panel"} << QStringList{"query", "panel"};
        QTest::newRow("the history view")
            << QStringList{"history", "query", "panel"} << QStringList{"query", "panel"};
        // Clearing the query also turns off allWorkspaces, and escape() checks that the selection
        // goes back to 0.
        QTest::newRow("the query") << QStringList{"query", "allWorkspaces", "panel"} << QStringList{"panel"};
        QTest::newRow("all workspaces of the slim list")
            << QStringList{"allWorkspaces", "panel"} << QStringList{"panel"};
        QTest::newRow("nothing else: the panel closes") << QStringList{"panel"} << QStringList{};
    }
    void escape() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        const Workspace site = makeWorkspace("Site", {});
        auto model = m_runs->makeModel({site});
        // Each layer is switched on through its own setter. The first comparison checks that the
        // setup really produced the row's before state, so a wrong setup cannot pass unnoticed.
        model->setIsMenuPresented(before.contains("panel"));
        if (before.contains("welcome"))
            model->checkFirstRun(false);
        model->setQuery(before.contains("query") ? "si" : "");
        model->setShowsAllWorkspaces(before.contains("allWorkspaces"));
        model->setShowsRunning(before.contains("running"));
        model->setShowsHistory(before.contains("history"));
        model->setShowsActions(before.contains("actions"));
        if (before.contains("portConflict"))
            model->setPortConflict(PortConflict{site, {}});
        if (before.contains("pendingClose"))
            model->setPendingClose(site);
        // The selection is moved off 0, so a reset caused by clearing the query can be seen.
        model->setSelectionIndex(2);
        QCOMPARE(layers(*model), before);

        model->handleEscape();
        QCOMPARE(layers(*model), after);
        // The selection is checked only in rows where Escape removed the query.
        if (before.contains("query") && !after.contains("query"))
            QCOMPARE(model->selectionIndex(), 0);
    }
};

// QTEST_GUILESS_MAIN builds a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestAppModelLaunch)
#include "tst_appmodellaunch.moc"
