/*
 * Backs TimerSource with single-shot QTimers: each ModelTimer owns its QTimer, so destroying it
 * stops the timer and drops `fire`, and qtTimers hands every caller one shared source.
 */
#include "app/model/ModelTimers.h"

#include <QTimer>

namespace tovik {

namespace {

class QtModelTimer final : public ModelTimer {
public:
    QtModelTimer(std::chrono::milliseconds interval, std::function<void()> fire) {
        m_timer.setSingleShot(true);
        m_timer.setInterval(interval);
        QObject::connect(&m_timer, &QTimer::timeout, [fire = std::move(fire)] { fire(); });
    }
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

class QtTimerSource final : public TimerSource {
public:
    std::unique_ptr<ModelTimer> singleShot(std::chrono::milliseconds interval,
                                           std::function<void()> fire) override {
        return std::make_unique<QtModelTimer>(interval, std::move(fire));
    }
};

} // namespace

std::shared_ptr<TimerSource> TimerSource::qtTimers() {
    // A function-local static is built once, even with concurrent first calls, and lives until
    // program exit.
    static const std::shared_ptr<TimerSource> source = std::make_shared<QtTimerSource>();
    return source;
}

} // namespace tovik
