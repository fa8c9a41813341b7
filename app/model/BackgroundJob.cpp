#include "app/model/BackgroundJob.h"

namespace tovik {

void BackgroundJob::spawn(QObject* context, Work work) {
    auto* job = new BackgroundJob(std::move(work));
    // The connection goes with the context, so nothing is delivered to it once it is destroyed;
    // calls already queued for it are discarded with it.
    connect(
        job, &BackgroundJob::posted, context, [](const std::function<void()>& call) { call(); },
        Qt::QueuedConnection);
    connect(job, &QThread::finished, job, &QObject::deleteLater);
    job->start();
}

void BackgroundJob::run() {
    m_work([this](std::function<void()> call) { Q_EMIT posted(call); });
}

} // namespace tovik
