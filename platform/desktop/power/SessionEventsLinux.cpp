#include "platform/desktop/power/SessionEventsLinux.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tovik::platform {

namespace {

const QString service = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

LinuxSessionEvents::LinuxSessionEvents(QDBusConnection systemBus, QObject* parent)
    : SessionEvents(parent), m_bus(std::move(systemBus)) {
    if (!m_bus.isConnected())
        return;
    m_bus.connect(service, managerPath, managerInterface, QStringLiteral("PrepareForSleep"), this,
                  SLOT(onPrepareForSleep(bool)));
    // Listening starts before the session is known, so no change made after our question about
    // it is missed: its answer comes before any later signal, and signals of other sessions are
    // told apart by their path.
    m_bus.connect(service, QString(), propertiesInterface, QStringLiteral("PropertiesChanged"),
                  {sessionInterface}, QString(), this,
                  SLOT(onPropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));

    // The session the desktop started us in; a process started outside one (from a service
    // manager, say) is found by its pid when logind tracks it at all.
    const QString sessionId = qEnvironmentVariable("XDG_SESSION_ID");
    QDBusMessage lookup = sessionId.isEmpty()
                              ? QDBusMessage::createMethodCall(service, managerPath, managerInterface,
                                                               QStringLiteral("GetSessionByPID"))
                              : QDBusMessage::createMethodCall(service, managerPath, managerInterface,
                                                               QStringLiteral("GetSession"));
    if (sessionId.isEmpty())
        lookup << quint32(QCoreApplication::applicationPid());
    else
        lookup << sessionId;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(lookup), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> session = *finished;
        if (!session.isError())
            watchSession(session.value().path());
    });
}

void LinuxSessionEvents::onPrepareForSleep(bool start) {
    if (start)
        Q_EMIT willSleep();
    else
        Q_EMIT didWake();
}

void LinuxSessionEvents::watchSession(const QString& sessionPath) {
    m_sessionPath = sessionPath;
    fetchProperties();
}

// The state the session is in now; changes are reported against it.
void LinuxSessionEvents::fetchProperties() {
    QDBusMessage getAll =
        QDBusMessage::createMethodCall(service, m_sessionPath, propertiesInterface, QStringLiteral("GetAll"));
    getAll << sessionInterface;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(getAll), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QVariantMap> properties = *finished;
        if (!properties.isError())
            apply(properties.value(), false);
    });
}

void LinuxSessionEvents::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                             const QStringList& invalidated, const QDBusMessage& message) {
    if (interface != sessionInterface || m_sessionPath.isEmpty() || message.path() != m_sessionPath)
        return;
    apply(changed, true);
    if (invalidated.contains(QStringLiteral("LockedHint")) || invalidated.contains(QStringLiteral("Active")))
        fetchProperties();
}

// announced: the values come from a change signal, so a first value is a change too; values
// read with GetAll only set what later changes are measured against, unless they differ from it.
void LinuxSessionEvents::apply(const QVariantMap& properties, bool announced) {
    const auto update = [&](const QString& name, std::optional<bool>& known, void (SessionEvents::*onTrue)(),
                            void (SessionEvents::*onFalse)()) {
        const auto value = properties.find(name);
        if (value == properties.end())
            return;
        const bool now = value->toBool();
        const bool changed = known.has_value() ? *known != now : announced;
        known = now;
        if (changed)
            Q_EMIT(this->*(now ? onTrue : onFalse))();
    };
    update(QStringLiteral("LockedHint"), m_locked, &SessionEvents::screenLocked,
           &SessionEvents::screenUnlocked);
    update(QStringLiteral("Active"), m_active, &SessionEvents::sessionBecameActive,
           &SessionEvents::sessionResignedActive);
}

} // namespace tovik::platform
