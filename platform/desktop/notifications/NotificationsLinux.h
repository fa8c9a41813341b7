#pragma once

#include "platform/desktop/notifications/Notifications.h"

#include <QDBusConnection>
#include <QSet>

namespace tovik::platform {

// org.freedesktop.Notifications on the session bus. The service is asked for its capabilities
// at every post, because the server may be replaced while the application runs and only some
// servers read the body as markup.
class LinuxNotifications final : public Notifications {
    Q_OBJECT
public:
    explicit LinuxNotifications(QDBusConnection bus, QObject* parent = nullptr);

    void post(const Notification& notification) override;
    bool isAuthorised() const override;

    // The body as a server that reads markup must receive it to show the same text.
    static QString escapedForMarkup(const QString& body);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    void send(const Notification& notification, bool serverReadsMarkup);

    QDBusConnection m_bus;
    QSet<uint> m_posted;
};

} // namespace tovik::platform
