#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace tovik {

// A single-shot timer of the model's (the autosave, the reload after a change on disk, the
// panel's and the hidden panel's refresh loops). start() arms it anew for its interval.
class ModelTimer {
public:
    virtual ~ModelTimer() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// Where the model's timers come from: the application's are Qt timers on the calling thread; a
// test hands in timers it fires itself, so it can tell "not yet" from "never" without sleeping.
class TimerSource {
public:
    virtual ~TimerSource() = default;
    // `fire` runs on the thread that made the timer, only while the timer exists.
    virtual std::unique_ptr<ModelTimer> singleShot(std::chrono::milliseconds interval,
                                                   std::function<void()> fire) = 0;

    static std::shared_ptr<TimerSource> qtTimers();
};

} // namespace tovik
