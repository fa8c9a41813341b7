#pragma once

#include "platform/desktop/notifications/Notifications.h"

#include <QList>

namespace tovik::platform {

// Records what is posted; the test decides whether a service is there.
class FakeNotifications final : public Notifications {
    Q_OBJECT
public:
    using Notifications::Notifications;

    void post(const Notification& notification) override { posted.append(notification); }
    bool isAuthorised() const override { return authorised; }

    QList<Notification> posted;
    bool authorised = true;
};

} // namespace tovik::platform
