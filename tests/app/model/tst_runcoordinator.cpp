// The run coordinator on its own: a host that only records, and the timers on the test's clock,
// so how long a finished run stays on view is checked to the millisecond without waiting for it.

#include "app/model/RunCoordinator.h"
#include "core/engine/WindowCloser.h"
#include "tests/app/model/ManualTimers.h"

#include <QTest>

using namespace tovik;
using namespace tovik::test;

namespace {

Workspace emptyWorkspace(const QString& name) {
    Workspace workspace;
    workspace.id = QUuid::createUuid();
    workspace.name = name;
    return workspace;
}

} // namespace

class TestRunCoordinator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { qputenv(WindowCloser::simulateNoAccessVariable, "1"); }
    void cleanup() { qunsetenv(WindowCloser::simulateNoAccessVariable); }

    // Each launch starts at its time and ends at once; the progress slot shows the last run until
    // the clear time and nothing from then on.
    void finishedProgressStaysOnView_data() {
        QTest::addColumn<QList<int>>("launchesAt");
        QTest::addColumn<int>("clearedAt");
        QTest::addColumn<QString>("lastShown");

        QTest::newRow("one run") << QList<int>{0} << 3000 << "Run 1";
        // The first run's time is up at 3000, but the slot shows the second run by then.
        QTest::newRow("a second run ends two seconds later") << QList<int>{0, 2000} << 5000 << "Run 2";
        QTest::newRow("a second run ends after the first was cleared")
            << QList<int>{0, 4000} << 7000 << "Run 2";
    }
    void finishedProgressStaysOnView() {
        QFETCH(QList<int>, launchesAt);
        QFETCH(int, clearedAt);
        QFETCH(QString, lastShown);

        ManualTimers timers;
        QList<Workspace> workspaces;
        RunCoordinator::Host host;
        host.workspaces = [&workspaces] { return workspaces; };
        host.openWorkspaces = [] { return QList<Workspace>{}; };
        host.confirm = [](const QUuid&) {};
        host.presentPanel = [](bool) {};
        host.clearSearch = [] {};
        host.showPortQuestion = [] {};
        host.setFailure = [](const QString&) {};
        host.launched = [](const QUuid&, const QDateTime&) {};
        RunCoordinator runs(
            JobRunner::current(), timers,
            {std::make_shared<WorkspaceLauncher>(), WorkspaceCloser(), PortScanner(), WindowLayout()},
            std::move(host));

        int now = 0;
        for (const int at : std::as_const(launchesAt)) {
            QVERIFY(timers.advance(std::chrono::milliseconds(at - now)));
            now = at;
            workspaces.append(emptyWorkspace(QStringLiteral("Run %1").arg(workspaces.size() + 1)));
            runs.launch(workspaces.last());
            QVERIFY(timers.advance(std::chrono::milliseconds(0)));
            QVERIFY(runs.runProgress() && runs.runProgress()->isFinished);
        }

        QVERIFY(timers.advance(std::chrono::milliseconds(clearedAt - 1 - now)));
        QVERIFY(runs.runProgress());
        QCOMPARE(runs.runProgress()->workspaceName, lastShown);
        QVERIFY(timers.advance(std::chrono::milliseconds(1)));
        QVERIFY(!runs.runProgress());
        QCOMPARE(runs.lastRuns().size(), launchesAt.size());
    }
};

QTEST_GUILESS_MAIN(TestRunCoordinator)
#include "tst_runcoordinator.moc"
