#pragma once

#include "platform/desktop/power/SessionEvents.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include <optional>

namespace tovik::platform {

// logind on the system bus: PrepareForSleep for sleep and wake, and the LockedHint and Active
// properties of this process's session for lock and seat changes. The Lock and Unlock signals
// are requests to the screen locker, not the state, so they are not listened to. Without a
// system bus or logind, nothing is reported.
class LinuxSessionEvents final : public SessionEvents {
    Q_OBJECT
public:
    explicit LinuxSessionEvents(QDBusConnection systemBus, QObject* parent = nullptr);

private Q_SLOTS:
    void onPrepareForSleep(bool start);
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated, const QDBusMessage& message);

private:
    void watchSession(const QString& sessionPath);
    void fetchProperties();
    void apply(const QVariantMap& properties, bool announced);

    QDBusConnection m_bus;
    QString m_sessionPath;
    std::optional<bool> m_locked;
    std::optional<bool> m_active;
};

} // namespace tovik::platform
