#pragma once

#include "core/engine/Cancellation.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(jobsLog)

class QThreadPool;

namespace tovik {

// Where the application's blocking work runs (commands, scans, probes, desktop calls, file reads
// and writes, launches and closes), so the GUI thread never waits for it.
//
// Short work shares a small pool of threads. Launches, closes and stops of processes go to
// `Lane::run` instead: a launch may wait minutes for its commands, and two workspaces may launch
// at the same time, so each of those gets a thread of its own and never waits behind, or holds
// up, a probe. Every job is registered until its work returns: quitting raises every job's
// cancellation and waits for the registry to empty within a bound, and tests wait for it to
// empty instead of sleeping.
//
// What a job hands back runs on the thread of its context object, in the order it was handed
// back, and only while that object exists. Work that throws never ends the process: the job logs
// why under jobsLog and tells its context through `failed` or, without one, through the failure
// report (the launcher's failure banner).
class JobRunner final : public QObject {
    Q_OBJECT

public:
    enum class Lane { shortWork, run };
    Q_ENUM(Lane)

    // Hands a call to the context's thread; callable from the work any number of times.
    using Post = std::function<void(std::function<void()>)>;
    using Work = std::function<void(const Post& post)>;
    // Runs on the context's thread after the work threw, with the reason as a sentence's end
    // ("the listening sockets can't be read"). Calls the work posted before it still run first.
    using Failed = std::function<void(const QString& reason)>;

    // `shortThreads` bounds the pool for short work; 0 picks one from the machine's cores.
    explicit JobRunner(int shortThreads = 0, QObject* parent = nullptr);
    // Ends as quitting does; should some job outlive the bound, what it still uses is left alive.
    ~JobRunner() override;
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    // The application's runner while one exists, else one the process makes on first use (for
    // programs and tests that start no application).
    static JobRunner& current();

    // Starts `work` at once. Call on the context's thread.
    void spawn(QObject* context, Work work, Failed failed = {}, Cancellation cancellation = {},
               Lane lane = Lane::shortWork);

    // The common case: one result, computed off the context's thread and handed to `done` on it.
    // When the work throws, `failed` runs instead of `done`.
    template <typename Result>
    void compute(QObject* context, std::function<Result()> work, std::function<void(Result)> done,
                 Failed failed = {}, Lane lane = Lane::shortWork) {
        spawn(
            context,
            [work = std::move(work), done = std::move(done)](const Post& post) {
                post([done, result = work()]() mutable { done(std::move(result)); });
            },
            std::move(failed), {}, lane);
    }

    // Where failures of jobs without a `failed` of their own are shown; called on the job's
    // context thread. Unset, they are only logged.
    void setFailureReport(std::function<void(const QString& reason)> report);

    // Quitting: raises every running job's cancellation and waits up to `bound` for all of them to
    // end. True when none runs any more; false leaves some running (a command that ignores being
    // told to stop), and the process must then end without tearing down what they may still use.
    bool finishAll(std::chrono::milliseconds bound);
    // Jobs whose work has not returned yet.
    int runningCount() const;
    int shortThreadLimit() const;

    // Runs this thread's events until no job runs and nothing a job handed back waits to run,
    // also for the jobs those results start in turn. False when `deadline` came first. Jobs are
    // not told to stop. For tests and tools; the application itself never waits.
    bool waitForIdle(QDeadlineTimer deadline = QDeadlineTimer(std::chrono::seconds(30)));

Q_SIGNALS:
    // The last running job's work returned (delivered on the runner's thread).
    void idle();

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::unique_ptr<QThreadPool> m_pool;
};

} // namespace tovik
