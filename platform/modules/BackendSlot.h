#pragma once

#include <QMutex>

#include <functional>
#include <memory>

namespace tovik::platform {

// The process-wide backend of one facility. Users get a shared pointer, so a backend that is
// replaced while a launch or a restore on another thread still calls it lives until that caller
// lets go. The backend is made on first use, so a facility nobody asks for costs nothing.
template <class Backend>
class BackendSlot final {
public:
    using Maker = std::function<std::shared_ptr<Backend>()>;

    explicit BackendSlot(const Maker& fallback) : m_fallback(fallback), m_maker(fallback) {}

    std::shared_ptr<Backend> get() {
        QMutexLocker locker(&m_lock);
        if (!m_backend)
            m_backend = m_maker();
        return m_backend;
    }

    // Null goes back to the fallback, made again on next use.
    void set(std::shared_ptr<Backend> backend) {
        QMutexLocker locker(&m_lock);
        m_maker = m_fallback;
        m_backend.swap(backend);
        locker.unlock();
        // The replaced backend (when this was its last user) ends here, outside the lock: closing
        // a server connection must not hold up readers of the new one.
    }

    // The backend is made by `maker` on next use instead of the fallback.
    void setMaker(Maker maker) {
        std::shared_ptr<Backend> replaced;
        QMutexLocker locker(&m_lock);
        m_maker = std::move(maker);
        m_backend.swap(replaced);
    }

private:
    QMutex m_lock;
    const Maker m_fallback;
    Maker m_maker;
    std::shared_ptr<Backend> m_backend;
};

} // namespace tovik::platform
