#pragma once

#include "core/engine/Cancellation.h"

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QThread>

#include <chrono>
#include <functional>

Q_DECLARE_LOGGING_CATEGORY(jobsLog)

namespace tovik {

// Blocking work for the application (a launch, a close, a scan, a stop, a call to a desktop
// service) on a thread of its own: a launch may wait minutes for its commands, so the work never
// shares a small pool with anything else. What the work hands back runs on the thread of its
// context object, in the order it was handed back, and only while that object exists: a result
// for a model that is gone is dropped.
//
// Work that throws never ends the process: the job logs why under jobsLog and tells its context
// instead, through `failed` or, without one, through the failure report the application set up
// (the launcher's failure banner). Every job carries a Cancellation that quitting raises; long
// work watches it (a launch passes it to its steps).
class BackgroundJob final : public QThread {
    Q_OBJECT

public:
    // Hands a call to the context's thread; callable from the work any number of times.
    using Post = std::function<void(std::function<void()>)>;
    using Work = std::function<void(const Post& post)>;
    // Runs on the context's thread after the work threw, with the reason as a sentence's end
    // ("the listening sockets can't be read"). Calls the work posted before it still run first.
    using Failed = std::function<void(const QString& reason)>;

    // Starts `work` at once. Call on the context's thread.
    static void spawn(QObject* context, Work work, Failed failed = {}, Cancellation cancellation = {});

    // The common case: one result, computed off the context's thread and handed to `done` on it.
    // When the work throws, `failed` runs instead of `done`.
    template <typename Result>
    static void compute(QObject* context, std::function<Result()> work, std::function<void(Result)> done,
                        Failed failed = {}) {
        spawn(
            context,
            [work = std::move(work), done = std::move(done)](const Post& post) {
                post([done, result = work()]() mutable { done(std::move(result)); });
            },
            std::move(failed));
    }

    // Where failures of jobs without a `failed` of their own are shown; called on the job's
    // context thread. Unset, they are only logged.
    static void setFailureReport(std::function<void(const QString& reason)> report);

    // Quitting: raises every running job's cancellation and waits up to `bound` for all of them to
    // end. True when none runs any more; false leaves some running (a command that ignores being
    // told to stop), and the process must then end without tearing down what they may still use.
    static bool finishAll(std::chrono::milliseconds bound);
    // Jobs whose work has not returned yet.
    static int runningCount();

Q_SIGNALS:
    void posted(const std::function<void()>& call);

protected:
    void run() override;

private:
    BackgroundJob(Work work, Failed failed, Cancellation cancellation);

    Work m_work;
    Failed m_failed;
    Cancellation m_cancellation;
};

} // namespace tovik
