/*
 * Drives the application model's close and switch paths through real shell runs, with ModelRuns
 * supplying the folders, the model, the recorded notifications and the refresh event order. Each
 * test builds workspaces from run steps, optional teardown commands and port waits, calls close or
 * switchTo, and then waits up to runTimeout for the asynchronous notification or launch. Only
 * after that does it check the files the teardowns wrote, the listeners, the session bookkeeping
 * and the last failure. A fresh ModelRuns for each test keeps folders and recorded events apart
 * between tests and data rows.
 */
#include "core/common/Uuid.h"
#include "tests/app/model/model_runs.h"

#include <QSignalSpy>
#include <QTest>

using namespace tovik;
using test::fileLines;
using test::hasEnded;
using test::makeWorkspace;
using test::ModelRuns;
using test::PortsListener;
using test::runStep;
using test::runTimeout;
using test::waitForPort;

class TestAppModelClose : public QObject {
    Q_OBJECT

    std::unique_ptr<ModelRuns> m_runs;

private Q_SLOTS:
    // Runs before every test function and every data row, so notifications and events.order start
    // empty each time.
    void init() { m_runs = std::make_unique<ModelRuns>(); }
    void cleanup() { m_runs.reset(); }

    // The teardown runs in the workspace's folder, the listener on its wait port is stopped, and
    // the notification follows the refresh.
    void closeTearsDownAndStopsTheListener() {
        PortsListener listener;
        // The listener starts in a different folder from the workspace. A teardown marker that
        // holds the site path therefore shows the teardown ran in the workspace's folder.
        QVERIFY(listener.start({"--v4", "--name", "server"}, m_runs->folder("elsewhere").localPath()));
        const FileUrl site = m_runs->folder("site");
        const Workspace workspace =
            makeWorkspace("Site", {runStep("echo up", site), waitForPort(listener.ports.first())},
                          "pwd -P > teardown-marker");
        auto model = m_runs->makeModel({workspace});
        model->setLaunchedThisSession({{workspace.id, QDateTime::currentDateTime()}});
        model->setIsMenuPresented(true);
        // The stale failure must be gone as soon as close returns. The teardown succeeds, so no
        // new failure replaces it.
        model->setLastFailure("an older failure");

        model->close(workspace);
        // Checked before any waiting, so the clearing happens synchronously inside close.
        QVERIFY(!model->hasLastFailure());
        QTRY_COMPARE_WITH_TIMEOUT(m_runs->notifications().size(), 1, runTimeout);
        QCOMPARE(m_runs->notificationTitles(), QStringList{"Site closed"});
        // pwd -P prints the physical path, so this comparison only holds if the site folder path
        // contains no symlinks.
        QCOMPARE(fileLines(site.localPath() + "/teardown-marker"), QStringList{site.localPath()});
        QVERIFY(hasEnded(listener));
        QVERIFY(model->launchedThisSession().isEmpty());
        // A single refresh, with no notification posted at the moment it ran, means the
        // notification comes after the refresh.
        QCOMPARE(m_runs->events.order, QStringList{"refresh"});
        QCOMPARE(m_runs->postedAtRefresh, 0);
        QVERIFY(!model->hasLastFailure());
        QVERIFY(model->isMenuPresented());
    }

    void closeFailureLines_data() {
        QTest::addColumn<QString>("closeCommand");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::newRow("nothing open: no failure") << QString() << QString() << "Site closed"
                                                  << "Nothing was open.";
        QTest::newRow("a failing teardown: one line") << "echo no >&2; exit 4"
                                                      << "Run echo no >&2; exit 4 \u2014 no"
                                                      << "Site didn't fully close"
                                                      << "Run echo no >&2; exit 4 \u2014 no";
    }
    void closeFailureLines() {
        QFETCH(QString, closeCommand);
        QFETCH(QString, failure);
        QFETCH(QString, title);
        QFETCH(QString, body);
        const Workspace workspace =
            makeWorkspace("Site", {runStep("echo up", m_runs->folder("site"))},
                          closeCommand.isEmpty() ? std::nullopt : std::optional<QString>(closeCommand));
        auto model = m_runs->makeModel({workspace});
        model->close(workspace);
        QTRY_COMPARE_WITH_TIMEOUT(m_runs->notifications().size(), 1, runTimeout);
        QCOMPARE(m_runs->notifications().first().title, title);
        QCOMPARE(m_runs->notifications().first().body, body);
        QCOMPARE(model->lastFailure(), failure);
        QCOMPARE(m_runs->events.order, QStringList{"refresh"});
    }

    // The others close one after another, most recently launched first and equal times by name,
    // without close notifications; then the target launches and the closes' failures show.
    void switchClosesTheOthersInOrder() {
        // Each teardown appends its name to this file, so its lines record the order in which the
        // closes ran.
        const QString order = m_runs->path("order");
        const auto teardown = [&order](const QString& name, const QString& then = {}) {
            // For example, teardown("A", "; exit 5") gives "echo A >> '<order>'; exit 5", with the
            // path single-quoted.
            return QStringLiteral("echo %1 >> '%2'").arg(name, order) + then;
        };
        const Workspace a =
            makeWorkspace("A", {runStep("true", m_runs->folder("a"))}, teardown("A", "; exit 5"));
        const Workspace b = makeWorkspace("B", {runStep("true", m_runs->folder("b"))}, teardown("B"));
        const Workspace d = makeWorkspace("D", {runStep("true", m_runs->folder("d"))}, teardown("D"));
        const Workspace target = makeWorkspace(
            "Target", {runStep("touch switched-in", m_runs->folder("target"))}, teardown("Target"));
        auto model = m_runs->makeModel({a, b, d, target});
        model->setLastLaunched({{uuidText(a.id), 100},
                                {uuidText(b.id), 300},
                                {uuidText(d.id), 100},
                                {uuidText(target.id), 200}});
        const QDateTime now = QDateTime::currentDateTime();
        model->setLaunchedThisSession({{a.id, now}, {b.id, now}, {d.id, now}, {target.id, now}});
        // Marks every workspace open, so switchTo has others to close.
        model->setOpenStatus({{a.id, {"A"}}, {b.id, {"B"}}, {d.id, {"D"}}, {target.id, {"Target"}}});
        model->setIsMenuPresented(true);
        model->setLastFailure("an older failure");

        model->switchTo(target);
        // Unlike close, switching hides the menu and clears the old failure at once.
        QVERIFY(!model->isMenuPresented());
        QVERIFY(!model->hasLastFailure());
        // The target only reaches lastRuns once it has launched, and that comes after all the
        // closes.
        QTRY_VERIFY_WITH_TIMEOUT(model->lastRuns().contains(target.id), runTimeout);
        QCOMPARE(fileLines(order), (QStringList{"B", "A", "D"}));
        QVERIFY(QFile::exists(m_runs->path("target/switched-in")));
        QCOMPARE(model->launchedThisSession().keys(), QList<QUuid>{target.id});
        // Closes made as part of a switch post no notification of their own, so only the launch
        // notice appears.
        QCOMPARE(m_runs->notificationTitles(), QStringList{"Target is ready"});
        QCOMPARE(m_runs->events.order, QStringList{"refresh"});
        // A's teardown exits 5 with no stderr, so its failure reads "Command exited with code 5".
        // The failure survives the target's successful launch.
        QCOMPARE(model->lastFailure(),
                 "Run " + teardown("A", "; exit 5") + " \u2014 Command exited with code 5");
    }

    void switchWithNothingElseOpenRefreshesAndLaunches() {
        const Workspace target = makeWorkspace("Target", {runStep("echo in", m_runs->folder("target"))});
        auto model = m_runs->makeModel({target});
        model->switchTo(target);
        QTRY_VERIFY_WITH_TIMEOUT(model->lastRuns().contains(target.id), runTimeout);
        // With nothing else open there are no closes, but the switch still refreshes exactly once.
        QCOMPARE(m_runs->events.order, QStringList{"refresh"});
        QCOMPARE(m_runs->notificationTitles(), QStringList{"Target is ready"});
        QVERIFY(!model->hasLastFailure());
    }

    // The old workspace's server holds the port the target waits for; the check runs after the
    // close has stopped it, so no question is asked.
    void switchChecksPortsAfterTheCloses() {
        const FileUrl old = m_runs->folder("old");
        PortsListener server;
        QVERIFY(server.start({"--v4", "--name", "server"}, old.localPath()));
        const Workspace previous = makeWorkspace("Old", {runStep("true", old)});
        const Workspace target = makeWorkspace("Target", {runStep("echo in", m_runs->folder("target")),
                                                          waitForPort(server.ports.first(), false)});
        auto model = m_runs->makeModel({previous, target});
        // Only the old workspace is marked open, so it is the only one the switch closes.
        model->setOpenStatus({{previous.id, {"Old"}}});
        QSignalSpy questions(model.get(), &AppModel::portConflictChanged);

        model->switchTo(target);
        QTRY_VERIFY_WITH_TIMEOUT(model->lastRuns().contains(target.id), runTimeout);
        QVERIFY(hasEnded(server));
        // Had the ports been checked before the close, the held port would have emitted
        // portConflictChanged.
        QCOMPARE(questions.count(), 0);
    }
};

// Runs under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestAppModelClose)
#include "tst_appmodelclose.moc"
