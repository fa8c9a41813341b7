#pragma once

#include "app/model/JobRunner.h"
#include "app/model/ModelTimers.h"

#include <QList>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tovik::test {

// The model's timers on a clock of the test's: nothing fires until the test moves the clock on,
// and then every timer that comes due fires in the order it comes due, with the background work
// each one starts run to its end before the clock moves further. A test proves "not before" and
// "never" this way without sleeping, and runs as fast as the work itself.
class ManualTimers final : public TimerSource {
public:
    std::unique_ptr<ModelTimer> singleShot(std::chrono::milliseconds interval,
                                           std::function<void()> fire) override {
        return std::make_unique<Timer>(m_clock, interval, std::move(fire));
    }

    // Moves the clock on by `by`. False when background work did not end within seconds.
    bool advance(std::chrono::milliseconds by) { return move(by, true); }

    // Moves the clock on without waiting for the background work under way, nor for the work the
    // timers start: a timer fires while a job the test holds up still runs.
    void advanceWhileBusy(std::chrono::milliseconds by) { move(by, false); }

    // Timers armed now.
    int armed() const {
        return int(std::count_if(m_clock->timers.cbegin(), m_clock->timers.cend(),
                                 [](const Timer* timer) { return timer->due.has_value(); }));
    }

private:
    bool move(std::chrono::milliseconds by, bool settling) {
        if (settling && !settle())
            return false;
        const qint64 until = m_clock->now + by.count();
        for (;;) {
            Timer* next = nullptr;
            for (Timer* timer : std::as_const(m_clock->timers)) {
                if (timer->due && *timer->due <= until && (!next || timer->sooner(*next)))
                    next = timer;
            }
            if (!next)
                break;
            m_clock->now = *next->due;
            next->due.reset();
            // The call may destroy the timer, so it is copied first.
            const std::function<void()> fire = next->fire;
            fire();
            if (settling && !settle())
                return false;
        }
        m_clock->now = until;
        return true;
    }

    struct Timer;
    struct Clock {
        qint64 now = 0;
        quint64 armings = 0;
        QList<Timer*> timers;
    };

    struct Timer final : ModelTimer {
        Timer(std::shared_ptr<Clock> clock, std::chrono::milliseconds interval, std::function<void()> fire)
            : clock(std::move(clock)), interval(interval.count()), fire(std::move(fire)) {
            this->clock->timers.append(this);
        }
        ~Timer() override { clock->timers.removeOne(this); }
        void start() override {
            due = clock->now + interval;
            arming = ++clock->armings;
        }
        void stop() override { due.reset(); }
        bool isActive() const override { return due.has_value(); }
        // Timers due at the same moment fire in the order they were armed.
        bool sooner(const Timer& other) const {
            return *due < *other.due || (*due == *other.due && arming < other.arming);
        }

        std::shared_ptr<Clock> clock;
        qint64 interval;
        std::function<void()> fire;
        std::optional<qint64> due;
        quint64 arming = 0;
    };

    static bool settle() {
        return JobRunner::current().waitForIdle(QDeadlineTimer(std::chrono::seconds(20)));
    }

    std::shared_ptr<Clock> m_clock = std::make_shared<Clock>();
};

} // namespace tovik::test
