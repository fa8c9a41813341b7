/*
 * Posts desktop notifications over D-Bus in two asynchronous steps. First a GetCapabilities call
 * decides whether the body must be escaped as markup, and its reply then triggers the Notify call.
 * The ids that Notify returns are kept in a set. That set lets ActionInvoked be forwarded only for
 * this object's notifications, and NotificationClosed takes ids out of it again. Pending-call
 * watchers are children of this object and delete themselves once their reply arrives.
 */
#include "platform/desktop/notifications/NotificationsLinux.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace tovik::platform {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

// A call that never starts a server through bus activation: with no server running, nothing
// is shown, as when none is installed.
QDBusMessage notificationsCall(const QString& method) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setAutoStartService(false);
    return message;
}

} // namespace

LinuxNotifications::LinuxNotifications(QDBusConnection bus, QObject* parent)
    : Notifications(parent), m_bus(std::move(bus)) {
    // With no connection, no signals are subscribed and isAuthorised reports false, so post sends
    // nothing either.
    if (!m_bus.isConnected())
        return;
    // These are string-based connections: the slot signatures must match the signal arguments
    // (uint and string; uint and uint), or connect returns false.
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

bool LinuxNotifications::isAuthorised() const {
    if (!m_bus.isConnected() || m_bus.interface() == nullptr)
        return false;
    // This is a synchronous bus call, so every post waits for the bus daemon to answer. An invalid
    // reply counts as no service.
    const QDBusReply<bool> owned = m_bus.interface()->isServiceRegistered(service);
    return owned.isValid() && owned.value();
}

QString LinuxNotifications::escapedForMarkup(const QString& body) {
    QString escaped;
    escaped.reserve(body.size());
    // Example: "a<b & c" becomes "a&lt;b &amp; c", while quotes and line feeds pass through
    // unchanged.
    for (const QChar c : body) {
        if (c == QLatin1Char('&'))
            escaped += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QLatin1String("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

void LinuxNotifications::post(const Notification& notification) {
    if (!isAuthorised())
        return;
    auto* watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(notificationsCall(QStringLiteral("GetCapabilities"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, notification](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QStringList> capabilities = *finished;
                // A server that cannot list its capabilities gets plain text, which every server
                // shows as it stands.
                send(notification,
                     !capabilities.isError() && capabilities.value().contains(QStringLiteral("body-markup")));
            });
}

void LinuxNotifications::send(const Notification& notification, bool serverReadsMarkup) {
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("com.dorvane.dozadazazevav"));
    if (notification.withSound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("dialog-warning"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);

    QDBusMessage message = notificationsCall(QStringLiteral("Notify"));
    // Notify arguments in order: application name, replaces-id 0 for a new notification, no icon,
    // summary, body, no actions, hints, and expire timeout -1 for the server's default.
    message << QStringLiteral("Tovik Launcher 2") << uint(0) << QString() << notification.title
            << (serverReadsMarkup ? escapedForMarkup(notification.body) : notification.body) << QStringList()
            << hints << qint32(-1);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<uint> id = *finished;
        // A failed Notify stores no id, so no action from that notification is ever forwarded.
        if (!id.isError())
            m_posted.insert(id.value());
    });
}

void LinuxNotifications::onActionInvoked(uint id, const QString& actionKey) {
    // The signal goes to every client of the server; only our own notifications concern us.
    if (m_posted.contains(id))
        Q_EMIT actionInvoked(actionKey);
}

void LinuxNotifications::onNotificationClosed(uint id, uint reason) {
    Q_UNUSED(reason);
    // Removing ids on close keeps the set from growing. Ids of other clients' notifications are
    // never in it, so removing one changes nothing.
    m_posted.remove(id);
}

} // namespace tovik::platform
