/*
 * Stands in for the session bus in tests, with one OpenResult fixed at construction deciding every
 * answer. open and post record their arguments under a mutex, and opened and posted return copies
 * for assertions.
 */
#pragma once

#include "platform/bus/ApplicationBus.h"

#include <QList>
#include <QMutex>
#include <QPair>

namespace tovik::platform {

// An application bus in memory: answers every Open with a set delivery and keeps what it was
// given, for tests of the callers.
class FakeApplicationBus final : public ApplicationBus {
public:
    explicit FakeApplicationBus(OpenResult answer = {Delivery::Delivered, {}})
        : m_answer(std::move(answer)) {}

    OpenResult open(const QStringList& uris) override {
        QMutexLocker locker(&m_lock);
        m_opened.append(uris);
        return m_answer;
    }
    bool post(const QString& notification, const QString& argument) override {
        QMutexLocker locker(&m_lock);
        m_posted.append({notification, argument});
        // Posting fails only when the set answer is NoBus.
        return m_answer.delivery != Delivery::NoBus;
    }

    bool isApplicationRunning() override {
        QMutexLocker locker(&m_lock);
        // Delivered and Failed both mean something owns the name, so both count as running.
        return m_answer.delivery == Delivery::Delivered || m_answer.delivery == Delivery::Failed;
    }

    QList<QStringList> opened() const {
        QMutexLocker locker(&m_lock);
        return m_opened;
    }
    QList<QPair<QString, QString>> posted() const {
        QMutexLocker locker(&m_lock);
        return m_posted;
    }

private:
    OpenResult m_answer;
    // Mutable so the const getters can lock it.
    mutable QMutex m_lock;
    QList<QStringList> m_opened;
    QList<QPair<QString, QString>> m_posted;
};

} // namespace tovik::platform
