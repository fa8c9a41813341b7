#pragma once

#include "platform/desktop/power/KeepAwake.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSet>
#include <QStringList>
#include <QThread>

namespace tovik::platform {

// Counts holds in memory; the test decides whether the system grants them. The test reads the
// fields while no request is under way.
class FakeKeepAwake final : public KeepAwake {
public:
    std::optional<quint32> hold(const QString& reason) override {
        const QMutexLocker locker(&m_lock);
        noteThread();
        reasons.append(reason);
        if (!grants)
            return std::nullopt;
        held.insert(++m_lastId);
        return m_lastId;
    }
    void release(quint32 id) override {
        const QMutexLocker locker(&m_lock);
        noteThread();
        held.remove(id);
    }

    bool grants = true;
    QStringList reasons;
    QSet<quint32> held;
    // Some request came on the application's main thread.
    bool askedOnMainThread = false;

private:
    void noteThread() {
        if (QCoreApplication::instance() &&
            QThread::currentThread() == QCoreApplication::instance()->thread())
            askedOnMainThread = true;
    }

    QMutex m_lock;
    quint32 m_lastId = 0;
};

} // namespace tovik::platform
