#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace tovik {

// A request to stop long work early, shared by every copy: the caller keeps one copy and hands
// another to the work, which may run on any thread. Pauses taken through it end as soon as the
// request is made; blocking calls that cannot be interrupted (a command, a condition test)
// finish first.
class Cancellation final {
public:
    Cancellation() : m_state(std::make_shared<State>()) {}

    void cancel() const {
        {
            std::lock_guard locker(m_state->lock);
            m_state->cancelled = true;
        }
        m_state->wake.notify_all();
    }

    bool isCancelled() const {
        std::lock_guard locker(m_state->lock);
        return m_state->cancelled;
    }

    // Waits for the duration; false when the request came first (also when it came before).
    bool pause(std::chrono::nanoseconds duration) const {
        std::unique_lock locker(m_state->lock);
        if (duration <= std::chrono::nanoseconds::zero())
            return !m_state->cancelled;
        // A steady deadline: the wall clock may jump while we wait.
        return !m_state->wake.wait_for(locker, duration, [this] { return m_state->cancelled; });
    }

private:
    struct State {
        std::mutex lock;
        std::condition_variable wake;
        bool cancelled = false;
    };
    std::shared_ptr<State> m_state;
};

// A pause that ended because the work was cancelled; errorDescription() is the sentence shown.
class CancellationError final : public std::exception {
public:
    QString errorDescription() const { return QStringLiteral("Cancelled"); }
    const char* what() const noexcept override { return "Cancelled"; }
};

} // namespace tovik
