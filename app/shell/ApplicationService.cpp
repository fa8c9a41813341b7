#include "app/shell/ApplicationService.h"

#include "app/model/DesktopActions.h"
#include "platform/bus/ApplicationBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace tovik {

namespace bus = platform::bus;

namespace {

// A start that hands over waits at most this long for the running application to answer.
constexpr int handOverTimeoutMs = 10'000;

QString applicationName() {
    return QLatin1String(bus::applicationName);
}

} // namespace

ApplicationService::ApplicationService(QDBusConnection connection, QObject* parent)
    : QObject(parent), m_connection(std::move(connection)) {}

ApplicationService::~ApplicationService() {
    if (!m_owns)
        return;
    m_connection.unregisterObject(QLatin1String(bus::objectPath));
    m_connection.unregisterService(applicationName());
}

ApplicationService::Claim ApplicationService::claim() {
    if (!m_connection.isConnected() || !m_connection.interface())
        return Claim::NoBus;
    // The object is in place before the name is taken, so the first call a waiting sender makes
    // after the name appears finds it.
    // Adaptors are looked up per call, so the workspaces' interface can join once the model exists.
    if (!m_connection.registerObject(QLatin1String(bus::objectPath), this,
                                     QDBusConnection::ExportAllSlots | QDBusConnection::ExportAdaptors))
        return Claim::AlreadyOwned;
    // Taking the name without queueing decides between two processes started at once.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        m_connection.interface()->registerService(applicationName(),
                                                  QDBusConnectionInterface::DontQueueService,
                                                  QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        m_connection.unregisterObject(QLatin1String(bus::objectPath));
        return Claim::AlreadyOwned;
    }
    m_owns = true;
    // The library tells every connection that its bus is gone with this local signal.
    m_connection.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                         QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), this,
                         SLOT(onDisconnected()));
    return Claim::Owner;
}

void ApplicationService::onDisconnected() {
    if (m_owns)
        Q_EMIT busLost();
}

bool ApplicationService::handOver(QDBusConnection connection, const QStringList& items) {
    if (!connection.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        applicationName(), QLatin1String(bus::objectPath), QLatin1String(bus::applicationInterface),
        items.isEmpty() ? QStringLiteral("Activate") : QStringLiteral("Open"));
    if (!items.isEmpty())
        call << items;
    call << QVariantMap();
    // The owner is known to run; starting another through the bus would be a third instance.
    call.setAutoStartService(false);
    const QDBusMessage reply = connection.call(call, QDBus::Block, handOverTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void ApplicationService::Activate(const QVariantMap&) {
    Q_EMIT activateRequested();
}

void ApplicationService::Open(const QStringList& uris, const QVariantMap&) {
    Q_EMIT openRequested(uris);
}

void ApplicationService::serve(DesktopActions& actions) {
    m_actions = &actions;
    new WorkspacesAdaptor(this, actions, m_connection);
}

void ApplicationService::ActivateAction(const QString& actionName, const QVariantList& parameter,
                                        const QVariantMap&) {
    // A shell that serves no model has no actions to run.
    if (!m_actions || !calledFromDBus())
        return;
    WorkspacesAdaptor::sendFailure(m_actions->activateAction(actionName, parameter), message(), connection());
}

} // namespace tovik
