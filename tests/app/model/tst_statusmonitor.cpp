// The status monitor on its own: its work runs on the runner it was handed, and a refresh tells
// its host what it saw in the order the rest of the application relies on.

#include "app/model/JobRunner.h"
#include "app/model/StatusMonitor.h"
#include "platform/processes/ProcessesFake.h"
#include "tests/app/model/ManualTimers.h"

#include <QTest>

using namespace tovik;

class TestStatusMonitor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The highlight is kept only around a change of what is open; the time log hears of every
    // detection before the missing-folder look, and whoever waits hears last.
    void refreshTellsTheHostInOrder_data() {
        QTest::addColumn<bool>("openBefore");
        QTest::addColumn<QString>("told");
        QTest::newRow("nothing was open") << false << QStringLiteral("seen,detected,done");
        QTest::newRow("a workspace was open")
            << true
            << QStringLiteral("keeping highlight,open status changed,highlight kept,seen,detected,done");
    }
    void refreshTellsTheHostInOrder() {
        QFETCH(bool, openBefore);
        QFETCH(QString, told);

        // A runner of the test's own: the application's is never waited for, so the refresh
        // only ends if the monitor's work went where it was told.
        JobRunner jobs(1);
        test::ManualTimers timers;
        QStringList log;
        StatusMonitor monitor(jobs, timers, PortScanner(std::make_shared<platform::FakeProcesses>()),
                              WorkspaceStatusDetector(),
                              {[] { return QList<Workspace>(); },
                               [] { return QSet<QUuid>(); },
                               [] { return QDateTime(QDate(2026, 1, 1), QTime(9, 0)); },
                               [&log](const std::function<void()>& change) {
                                   log << "keeping highlight";
                                   change();
                                   log << "highlight kept";
                               },
                               [&log] { log << "seen"; },
                               [&log] { log << "detected"; },
                               {}});
        if (openBefore)
            monitor.setOpenStatus({{QUuid::createUuid(), {QStringLiteral("Terminal")}}});
        connect(&monitor, &StatusMonitor::openStatusChanged, this, [&log] { log << "open status changed"; });

        monitor.refreshStatus([&log] { log << "done"; });
        QVERIFY(jobs.waitForIdle());

        QCOMPARE(log.join(QLatin1Char(',')), told);
        QVERIFY(monitor.openStatus().isEmpty());
        QVERIFY(monitor.listeningProcesses().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStatusMonitor)
#include "tst_statusmonitor.moc"
