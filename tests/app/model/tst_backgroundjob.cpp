// Work off the GUI thread: a job that throws is a message on its context's thread, never the end
// of the process; a job whose context is gone is told to stop; quitting waits for the jobs with a
// bound; launches never wait behind short work, nor short work behind launches. And the model's
// background paths go on when their work fails.

#include "app/model/AppModel.h"
#include "app/model/BackgroundJob.h"
#include "platform/processes/ProcessesFake.h"
#include "tests/app/model/ModelTestSupport.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace tovik;
using namespace std::chrono_literals;

namespace {

struct NotAnException {};

// What a context saw of a job, and on which thread.
struct Seen {
    QStringList calls;
    QString failure;
    bool offContextThread = false;
};

} // namespace

class TestBackgroundJob : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() {
        BackgroundJob::setFailureReport({});
        QVERIFY(BackgroundJob::finishAll(10s));
        platform::Processes::setShared(nullptr);
    }

    // Whatever the work throws, the context hears why on its own thread, after what the work
    // posted before; nothing more of the work arrives.
    void aFailureIsAMessage_data() {
        QTest::addColumn<QString>("thrown");
        QTest::addColumn<bool>("ownHandler");
        QTest::addColumn<QString>("reason");
        QTest::newRow("an error, told to the job's handler")
            << QStringLiteral("error") << true << QStringLiteral("the socket tables can't be read");
        QTest::newRow("an error, told to the application's report")
            << QStringLiteral("error") << false << QStringLiteral("the socket tables can't be read");
        QTest::newRow("something that is no exception")
            << QStringLiteral("other") << true << QStringLiteral("an unexpected error");
    }
    void aFailureIsAMessage() {
        QFETCH(QString, thrown);
        QFETCH(bool, ownHandler);
        QFETCH(QString, reason);
        QObject context;
        Seen seen;
        const auto report = [&](const QString& why) {
            seen.failure = why;
            seen.calls.append(QStringLiteral("failed"));
            seen.offContextThread |= QThread::currentThread() != context.thread();
        };
        if (!ownHandler)
            BackgroundJob::setFailureReport(report);
        BackgroundJob::spawn(
            &context,
            [thrown](const BackgroundJob::Post& post) {
                post([] {});
                if (thrown == QLatin1String("error"))
                    throw std::runtime_error("the socket tables can't be read");
                throw NotAnException{};
            },
            ownHandler ? BackgroundJob::Failed(report) : BackgroundJob::Failed());
        QTRY_COMPARE(seen.calls, QStringList{QStringLiteral("failed")});
        QCOMPARE(seen.failure, reason);
        QVERIFY(!seen.offContextThread);
    }

    // compute(): a failing computation reaches `failed` and never `done`.
    void aFailedComputationIsNotAResult() {
        QObject context;
        QStringList calls;
        BackgroundJob::compute<int>(
            &context, []() -> int { throw std::runtime_error("no"); },
            [&](int) { calls.append(QStringLiteral("done")); },
            [&](const QString& why) { calls.append(QStringLiteral("failed: ") + why); });
        QTRY_COMPARE(calls, QStringList{QStringLiteral("failed: no")});
        QTest::qWait(50);
        QCOMPARE(calls.size(), 1);
    }

    // A job for a context that is gone is cancelled: work that watches its cancellation ends at
    // once instead of running on for nobody.
    void aJobOfAGoneContextIsCancelled() {
        auto context = std::make_unique<QObject>();
        const Cancellation cancellation;
        std::atomic<bool> ended{false};
        BackgroundJob::spawn(
            context.get(),
            [cancellation, &ended](const auto&) {
                cancellation.pause(60s);
                ended = true;
            },
            {}, cancellation);
        QTest::qWait(50);
        QVERIFY(!ended);
        context.reset();
        QTRY_VERIFY_WITH_TIMEOUT(ended, 5000);
        QVERIFY(cancellation.isCancelled());
    }

    // Quitting raises every job's cancellation and waits; work that ignores it is waited for
    // only up to the bound.
    void quittingWaitsWithABound_data() {
        QTest::addColumn<bool>("watchesCancellation");
        QTest::addColumn<bool>("allEnded");
        QTest::newRow("work that stops when told") << true << true;
        QTest::newRow("work that does not") << false << false;
    }
    void quittingWaitsWithABound() {
        QFETCH(bool, watchesCancellation);
        QFETCH(bool, allEnded);
        QObject context;
        const Cancellation cancellation;
        std::atomic<bool> release{false};
        BackgroundJob::spawn(
            &context,
            [=, &release](const auto&) {
                if (watchesCancellation) {
                    cancellation.pause(60s);
                    return;
                }
                while (!release)
                    QThread::msleep(5);
            },
            {}, cancellation);
        QCOMPARE(BackgroundJob::runningCount(), 1);
        QCOMPARE(BackgroundJob::finishAll(300ms), allEnded);
        QCOMPARE(BackgroundJob::runningCount(), allEnded ? 0 : 1);
        release = true;
        QVERIFY(BackgroundJob::finishAll(10s));
    }

    // Work on one lane never waits for the other: a launch gets a thread however busy the short
    // pool is, and probes still run while launches and closes hold threads of their own. The
    // launches themselves are not capped by the pool's bound.
    void lanesDoNotStarveEachOther_data() {
        QTest::addColumn<JobRunner::Lane>("busyLane");
        QTest::addColumn<int>("busyJobs");
        QTest::addColumn<int>("startedAtOnce");
        QTest::newRow("the short pool full, a launch comes") << JobRunner::Lane::shortWork << 3 << 2;
        QTest::newRow("launches under way, a probe comes") << JobRunner::Lane::run << 3 << 3;
    }
    void lanesDoNotStarveEachOther() {
        QFETCH(JobRunner::Lane, busyLane);
        QFETCH(int, busyJobs);
        QFETCH(int, startedAtOnce);
        JobRunner runner(2);
        QCOMPARE(runner.shortThreadLimit(), 2);
        QObject context;
        QSemaphore started;
        QSemaphore release;
        for (int i = 0; i < busyJobs; ++i) {
            runner.spawn(
                &context,
                [&](const auto&) {
                    started.release();
                    release.acquire();
                },
                {}, {}, busyLane);
        }
        QVERIFY(started.tryAcquire(startedAtOnce, 5000));
        QCOMPARE(runner.runningCount(), busyJobs);

        const JobRunner::Lane other =
            busyLane == JobRunner::Lane::run ? JobRunner::Lane::shortWork : JobRunner::Lane::run;
        std::atomic<bool> ran{false};
        runner.spawn(
            &context, [&](const auto&) { ran = true; }, {}, {}, other);
        QTRY_VERIFY_WITH_TIMEOUT(ran, 5000);

        release.release(busyJobs);
        QVERIFY(runner.waitForIdle());
        QCOMPARE(runner.runningCount(), 0);
    }

    // Waiting for the runner covers what jobs hand back and the jobs those results start in turn,
    // and the runner says when it has nothing left; with work still running the wait gives up at
    // its deadline.
    void waitingUntilNothingRuns() {
        JobRunner runner;
        QObject context;
        QStringList seen;
        QSignalSpy idle(&runner, &JobRunner::idle);
        runner.spawn(&context, [&](const JobRunner::Post& post) {
            post([&] {
                seen << QStringLiteral("first");
                runner.spawn(&context, [&](const JobRunner::Post& next) {
                    next([&] { seen << QStringLiteral("second"); });
                });
            });
        });
        QVERIFY(runner.waitForIdle());
        QCOMPARE(seen, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
        QVERIFY(!idle.isEmpty());

        QSemaphore release;
        runner.spawn(&context, [&](const auto&) { release.acquire(); });
        QVERIFY(!runner.waitForIdle(QDeadlineTimer(200)));
        QCOMPARE(runner.runningCount(), 1);
        release.release();
        QVERIFY(runner.waitForIdle());
    }

    // The model's refresh waits for a scan; a scan that fails must not leave it (and the
    // panel's loop behind it) waiting for ever. It shows nothing listening.
    void aFailingScanEndsTheRefresh() {
        auto processes = std::make_shared<platform::FakeProcesses>();
        processes->add(4242, {1, QStringLiteral("node"), {5173}, QStringLiteral("/srv/site"), 12.0});
        platform::Processes::setShared(processes);
        QTemporaryDir folder;
        auto model = test::modelIn(folder.path());
        bool refreshed = false;
        model->refreshStatus([&] { refreshed = true; });
        QTRY_VERIFY(refreshed);
        QCOMPARE(model->listeningProcesses().size(), 1);

        processes->setListingFails(true);
        refreshed = false;
        model->refreshStatus([&] { refreshed = true; });
        QTRY_VERIFY(refreshed);
        QVERIFY(model->listeningProcesses().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBackgroundJob)
#include "tst_backgroundjob.moc"
