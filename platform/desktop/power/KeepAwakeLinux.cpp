/*
 * Keeps the computer awake through D-Bus while at least one holder is registered. The first hold
 * asks the desktop portal, then the screen saver service, then logind, and keeps whichever grant
 * came back in one variant. Later holds only add an id. Releasing the last id undoes the grant
 * according to its kind, and the destructor undoes any grant still held. One mutex serialises hold
 * and release, so an inhibit and its undo never overlap.
 */
#include "platform/desktop/power/KeepAwakeLinux.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

namespace tovik::platform {

namespace {

// A desktop service that hangs must not freeze the application for long: keep-awake is asked
// for again at the next refresh anyway.
constexpr int callTimeoutMs = 3000;

const QString applicationName = QStringLiteral("Tovik Launcher 2");

// The portal's Inhibit flags.
constexpr quint32 inhibitSuspend = 4;
constexpr quint32 inhibitIdle = 8;

// Blocks for the reply up to callTimeoutMs. A failed or timed-out call comes back as an error
// message, which the QDBusReply wrappers in inhibit then report as not valid.
QDBusMessage call(QDBusConnection& bus, const QString& service, const QString& path, const QString& interface,
                  const QString& method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, callTimeoutMs);
}

} // namespace

LinuxKeepAwake::LinuxKeepAwake(QDBusConnection sessionBus, QDBusConnection systemBus)
    : m_sessionBus(std::move(sessionBus)), m_systemBus(std::move(systemBus)) {}

// Undoes a grant even when holders never released theirs, so nothing outlives the object.
LinuxKeepAwake::~LinuxKeepAwake() {
    uninhibit();
}

// Only the first holder talks to the system. When every inhibit fails, no id is issued and the
// holder set stays empty, so the next hold tries again. Ids count up from 1 and m_lastId only
// grows, so a released id is not handed out again.
std::optional<quint32> LinuxKeepAwake::hold(const QString& reason) {
    const QMutexLocker locker(&m_lock);
    if (m_holders.isEmpty()) {
        m_inhibition = inhibit(reason);
        if (std::holds_alternative<std::monostate>(m_inhibition))
            return std::nullopt;
    }
    m_holders.insert(++m_lastId);
    return m_lastId;
}

// An unknown or already released id changes nothing; only removing the last id undoes the grant.
void LinuxKeepAwake::release(quint32 id) {
    const QMutexLocker locker(&m_lock);
    if (m_holders.remove(id) && m_holders.isEmpty())
        uninhibit();
}

// Returns the first grant in the order portal, screen saver, logind. monostate means every attempt
// failed or neither bus is connected.
LinuxKeepAwake::Inhibition LinuxKeepAwake::inhibit(const QString& reason) {
    if (m_sessionBus.isConnected()) {
        const QDBusReply<QDBusObjectPath> portal =
            call(m_sessionBus, QStringLiteral("org.freedesktop.portal.Desktop"),
                 QStringLiteral("/org/freedesktop/portal/desktop"),
                 QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"),
                 {QString(), inhibitSuspend | inhibitIdle, QVariantMap{{QStringLiteral("reason"), reason}}});
        // The portal answers with a request object path; closing that request later ends the
        // inhibition.
        if (portal.isValid())
            return PortalRequest{portal.value()};

        const QDBusReply<quint32> screenSaver = call(
            m_sessionBus, QStringLiteral("org.freedesktop.ScreenSaver"),
            QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
            QStringLiteral("Inhibit"), {applicationName, reason});
        if (screenSaver.isValid())
            return ScreenSaverCookie{screenSaver.value()};
    }
    if (m_systemBus.isConnected()) {
        const QDBusReply<QDBusUnixFileDescriptor> logind = call(
            m_systemBus, QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"),
            {QStringLiteral("sleep:idle"), applicationName, reason, QStringLiteral("block")});
        // Both checks are needed: the call must succeed and the descriptor it carries must be
        // valid, since holding that descriptor is the lock itself.
        if (logind.isValid() && logind.value().isValid())
            return LogindLock{logind.value()};
    }
    return std::monostate{};
}

void LinuxKeepAwake::uninhibit() {
    // Replies are not awaited: a service that is gone has let go already. logind lets go when the
    // last copy of its descriptor closes, which the reset at the end does.
    if (const auto* request = std::get_if<PortalRequest>(&m_inhibition)) {
        m_sessionBus.send(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.portal.Desktop"), request->handle.path(),
            QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Close")));
    } else if (const auto* screenSaver = std::get_if<ScreenSaverCookie>(&m_inhibition)) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("UnInhibit"));
        message << screenSaver->cookie;
        m_sessionBus.send(message);
    }
    // Dropping the variant releases this object's copy of a logind descriptor and leaves
    // monostate, so a later first hold inhibits afresh.
    m_inhibition = std::monostate{};
}

} // namespace tovik::platform
