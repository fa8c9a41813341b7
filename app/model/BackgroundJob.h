#pragma once

#include <QObject>
#include <QThread>

#include <functional>

namespace tovik {

// Blocking engine work for the model (a launch, a close, a scan, a stop) on a thread of its own:
// a launch may wait minutes for its commands, so the work never shares a small pool with anything
// else. What the work hands back runs on the thread of its context object, in the order it was
// handed back, and only while that object exists: a result for a model that is gone is dropped.
class BackgroundJob final : public QThread {
    Q_OBJECT

public:
    // Hands a call to the context's thread; callable from the work any number of times.
    using Post = std::function<void(std::function<void()>)>;
    using Work = std::function<void(const Post& post)>;

    // Starts `work` at once. Call on the context's thread.
    static void spawn(QObject* context, Work work);

    // The common case: one result, computed off the context's thread and handed to `done` on it.
    template <typename Result>
    static void compute(QObject* context, std::function<Result()> work, std::function<void(Result)> done) {
        spawn(context, [work = std::move(work), done = std::move(done)](const Post& post) {
            post([done, result = work()]() mutable { done(std::move(result)); });
        });
    }

Q_SIGNALS:
    void posted(const std::function<void()>& call);

protected:
    void run() override;

private:
    explicit BackgroundJob(Work work) : m_work(std::move(work)) {}

    Work m_work;
};

} // namespace tovik
