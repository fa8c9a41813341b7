#include "app/model/BackgroundJob.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>

#include <exception>

Q_LOGGING_CATEGORY(jobsLog, "com.dorvane.dozadazazevav.jobs")

namespace tovik {

namespace {

// The jobs whose work has not returned, with what quitting raises for each.
struct Running {
    QMutex lock;
    QWaitCondition ended;
    QList<std::pair<const BackgroundJob*, Cancellation>> jobs;
    std::function<void(const QString&)> report;
};

Running& running() {
    // Never destroyed: a job the bound of quitting left running may still end after exit began.
    static Running* const state = new Running;
    return *state;
}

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

BackgroundJob::BackgroundJob(Work work, Failed failed, Cancellation cancellation)
    : m_work(std::move(work)), m_failed(std::move(failed)), m_cancellation(std::move(cancellation)) {}

void BackgroundJob::spawn(QObject* context, Work work, Failed failed, Cancellation cancellation) {
    auto* job = new BackgroundJob(std::move(work), std::move(failed), cancellation);
    // The connection goes with the context, so nothing is delivered to it once it is destroyed;
    // calls already queued for it are discarded with it.
    connect(
        job, &BackgroundJob::posted, context, [](const std::function<void()>& call) { call(); },
        Qt::QueuedConnection);
    // Work for a context that is gone has lost its purpose: whatever it would hand back is
    // dropped, so it is told to stop.
    connect(context, &QObject::destroyed, job, [cancellation] { cancellation.cancel(); });
    connect(job, &QThread::finished, job, &QObject::deleteLater);
    {
        Running& state = running();
        const QMutexLocker locker(&state.lock);
        state.jobs.append({job, cancellation});
    }
    job->start();
}

void BackgroundJob::run() {
    try {
        m_work([this](std::function<void()> call) { Q_EMIT posted(call); });
    } catch (...) {
        const QString reason = reasonOf(std::current_exception());
        qCWarning(jobsLog, "A background job failed: %s", qPrintable(reason));
        Q_EMIT posted([failed = m_failed, reason] {
            if (failed) {
                failed(reason);
                return;
            }
            std::function<void(const QString&)> report;
            {
                Running& state = running();
                const QMutexLocker locker(&state.lock);
                report = state.report;
            }
            if (report)
                report(reason);
        });
    }
    Running& state = running();
    const QMutexLocker locker(&state.lock);
    state.jobs.removeIf([this](const auto& entry) { return entry.first == this; });
    state.ended.wakeAll();
}

void BackgroundJob::setFailureReport(std::function<void(const QString&)> report) {
    Running& state = running();
    const QMutexLocker locker(&state.lock);
    state.report = std::move(report);
}

bool BackgroundJob::finishAll(std::chrono::milliseconds bound) {
    Running& state = running();
    const QDeadlineTimer deadline(bound);
    QMutexLocker locker(&state.lock);
    for (const auto& [job, cancellation] : std::as_const(state.jobs))
        cancellation.cancel();
    while (!state.jobs.isEmpty()) {
        if (!state.ended.wait(&state.lock, deadline))
            break;
    }
    return state.jobs.isEmpty();
}

int BackgroundJob::runningCount() {
    Running& state = running();
    const QMutexLocker locker(&state.lock);
    return int(state.jobs.size());
}

} // namespace tovik
