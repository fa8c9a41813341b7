#include "app/model/JobRunner.h"

#include "app/model/BackgroundJob.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <exception>

Q_LOGGING_CATEGORY(jobsLog, "com.dorvane.dozadazazevav.jobs")

namespace tovik {

// What the jobs share with their runner. Jobs hold it too: a job the bound of quitting left
// running may still end after its runner is gone.
struct JobRunner::State {
    QMutex lock;
    QWaitCondition ended;
    // The jobs whose work has not returned, with what quitting raises for each.
    QHash<quint64, Cancellation> jobs;
    quint64 lastJob = 0;
    std::function<void(const QString&)> report;
    // Null once the runner is gone.
    JobRunner* runner = nullptr;
};

namespace {

std::atomic<JobRunner*> currentRunner{nullptr};

QString reasonOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QStringLiteral("an unexpected error");
    }
}

} // namespace

JobRunner::JobRunner(int shortThreads, QObject* parent)
    : QObject(parent), m_state(std::make_shared<State>()), m_pool(std::make_unique<QThreadPool>()) {
    m_state->runner = this;
    // Short work mostly waits (on a socket, a child process, the bus), so the pool is never
    // narrower than four even on a small machine.
    m_pool->setMaxThreadCount(shortThreads > 0 ? shortThreads : std::max(4, QThread::idealThreadCount()));
    m_pool->setObjectName(QStringLiteral("jobs"));
    JobRunner* expected = nullptr;
    currentRunner.compare_exchange_strong(expected, this);
}

JobRunner::~JobRunner() {
    JobRunner* expected = this;
    currentRunner.compare_exchange_strong(expected, nullptr);
    const bool ended = finishAll(std::chrono::seconds(10));
    {
        const QMutexLocker locker(&m_state->lock);
        m_state->runner = nullptr;
    }
    if (!ended) {
        qCWarning(jobsLog, "%d background jobs outlived their runner.", runningCount());
        // Destroying the pool would wait for them.
        (void)m_pool.release();
    }
}

JobRunner& JobRunner::current() {
    if (JobRunner* runner = currentRunner.load())
        return *runner;
    // Never destroyed: a job may still end while the process exits.
    static JobRunner* const fallback = new JobRunner;
    return *fallback;
}

void JobRunner::spawn(QObject* context, Work work, Failed failed, Cancellation cancellation, Lane lane) {
    auto* job = new BackgroundJob;
    // The connection goes with the context, so nothing is delivered to it once it is destroyed;
    // calls already queued for it are discarded with it.
    connect(
        job, &BackgroundJob::posted, context, [](const std::function<void()>& call) { call(); },
        Qt::QueuedConnection);
    // Work for a context that is gone has lost its purpose: whatever it would hand back is
    // dropped, so it is told to stop.
    connect(context, &QObject::destroyed, job, [cancellation] { cancellation.cancel(); });
    quint64 id = 0;
    {
        const QMutexLocker locker(&m_state->lock);
        id = ++m_state->lastJob;
        m_state->jobs.insert(id, cancellation);
    }
    auto task = [state = m_state, job, id, work = std::move(work), failed = std::move(failed)] {
        try {
            work([job](std::function<void()> call) { Q_EMIT job->posted(call); });
        } catch (...) {
            const QString reason = reasonOf(std::current_exception());
            qCWarning(jobsLog, "A background job failed: %s", qPrintable(reason));
            Q_EMIT job->posted([failed, state, reason] {
                if (failed) {
                    failed(reason);
                    return;
                }
                std::function<void(const QString&)> report;
                {
                    const QMutexLocker locker(&state->lock);
                    report = state->report;
                }
                if (report)
                    report(reason);
            });
        }
        // After the calls it posted, so those still find it connected.
        job->deleteLater();
        const QMutexLocker locker(&state->lock);
        state->jobs.remove(id);
        state->ended.wakeAll();
        if (state->jobs.isEmpty() && state->runner) {
            JobRunner* runner = state->runner;
            QMetaObject::invokeMethod(
                runner,
                [runner] {
                    if (runner->runningCount() == 0)
                        Q_EMIT runner->idle();
                },
                Qt::QueuedConnection);
        }
    };
    if (lane == Lane::shortWork) {
        m_pool->start(std::move(task));
        return;
    }
    QThread* thread = QThread::create(std::move(task));
    thread->setObjectName(QStringLiteral("job run"));
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void JobRunner::setFailureReport(std::function<void(const QString&)> report) {
    const QMutexLocker locker(&m_state->lock);
    m_state->report = std::move(report);
}

bool JobRunner::finishAll(std::chrono::milliseconds bound) {
    const QDeadlineTimer deadline(bound);
    QMutexLocker locker(&m_state->lock);
    for (const Cancellation& cancellation : std::as_const(m_state->jobs))
        cancellation.cancel();
    while (!m_state->jobs.isEmpty()) {
        if (!m_state->ended.wait(&m_state->lock, deadline))
            break;
    }
    return m_state->jobs.isEmpty();
}

int JobRunner::runningCount() const {
    const QMutexLocker locker(&m_state->lock);
    return int(m_state->jobs.size());
}

int JobRunner::shortThreadLimit() const {
    return m_pool->maxThreadCount();
}

bool JobRunner::waitForIdle(QDeadlineTimer deadline) {
    // A result may start further jobs, so the registry counts as empty only when it is still
    // empty after everything delivered meanwhile has run.
    int emptyRounds = 0;
    while (emptyRounds < 2) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QMutexLocker locker(&m_state->lock);
        if (m_state->jobs.isEmpty()) {
            ++emptyRounds;
            continue;
        }
        emptyRounds = 0;
        if (deadline.hasExpired())
            return false;
        // Short waits: what the jobs hand back meanwhile needs this thread.
        const qint64 slice = deadline.isForever() ? 10 : std::min<qint64>(deadline.remainingTime(), 10);
        m_state->ended.wait(&m_state->lock, QDeadlineTimer(slice));
    }
    return true;
}

} // namespace tovik
