#pragma once

#include <QObject>
#include <QString>

namespace tovik::platform {

// One user notification, posted at once and independent of every other.
struct Notification {
    QString title;
    // Plain text; lines are separated by line feeds.
    QString body;
    // The desktop's sound for a problem; otherwise the notification is silent.
    bool withSound = false;
    // "accessibility" for the advice about window access; empty for none. It offers no action
    // here: nothing on this system can grant window access.
    QString category;

    bool operator==(const Notification&) const = default;
};

// The desktop's notification service. Posting never reports a failure: a missing service or bus
// only means nothing is shown.
class Notifications : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void post(const Notification& notification) = 0;
    // True when a notification service is there to show what is posted.
    virtual bool isAuthorised() const = 0;

Q_SIGNALS:
    // The person chose an action of a notification this process posted ("default" for a click
    // on the notification itself).
    void actionInvoked(const QString& actionId);
};

// Where no notification service can exist: nothing is shown.
class NoNotifications final : public Notifications {
    Q_OBJECT
public:
    using Notifications::Notifications;
    void post(const Notification&) override {}
    bool isAuthorised() const override { return false; }
};

} // namespace tovik::platform
