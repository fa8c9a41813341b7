#pragma once

#include "app/model/JobRunner.h"

#include <QObject>

#include <chrono>
#include <functional>

namespace tovik {

// One job of the application's JobRunner, and the short way to start one there. The job object
// lives on its context's thread and carries what the work hands back to it.
class BackgroundJob final : public QObject {
    Q_OBJECT

public:
    using Lane = JobRunner::Lane;
    using Post = JobRunner::Post;
    using Work = JobRunner::Work;
    using Failed = JobRunner::Failed;

    // Starts `work` at once on the application's runner. Call on the context's thread.
    static void spawn(QObject* context, Work work, Failed failed = {}, Cancellation cancellation = {},
                      Lane lane = Lane::shortWork) {
        JobRunner::current().spawn(context, std::move(work), std::move(failed), std::move(cancellation),
                                   lane);
    }

    // The common case: one result, computed off the context's thread and handed to `done` on it.
    // When the work throws, `failed` runs instead of `done`.
    template <typename Result>
    static void compute(QObject* context, std::function<Result()> work, std::function<void(Result)> done,
                        Failed failed = {}, Lane lane = Lane::shortWork) {
        JobRunner::current().compute(context, std::move(work), std::move(done), std::move(failed), lane);
    }

    static void setFailureReport(std::function<void(const QString& reason)> report) {
        JobRunner::current().setFailureReport(std::move(report));
    }
    static bool finishAll(std::chrono::milliseconds bound) { return JobRunner::current().finishAll(bound); }
    static int runningCount() { return JobRunner::current().runningCount(); }

Q_SIGNALS:
    void posted(const std::function<void()>& call);

private:
    friend class JobRunner;
    BackgroundJob() = default;
};

} // namespace tovik
