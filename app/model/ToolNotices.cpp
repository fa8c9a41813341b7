#include "app/model/ToolNotices.h"

#include "app/model/AppModel.h"
#include "platform/bus/ApplicationBus.h"

namespace tovik {

namespace {

const QString noticeInterface = QLatin1String(platform::bus::notificationInterface);

} // namespace

ToolNotices::ToolNotices(QDBusConnection bus, AppModel& model, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_model(&model) {
    if (!m_bus.isConnected())
        return;
    // A slot that takes only the message hears the signal whatever arguments it carries, so a
    // malformed notice reaches the model's own check.
    m_listening = m_bus.connect(QString(), QString(), noticeInterface, AppModel::didLaunchName, this,
                                SLOT(onDidLaunch(QDBusMessage))) &&
                  m_bus.connect(QString(), QString(), noticeInterface, AppModel::statusRequestName, this,
                                SLOT(onStatusRequest(QDBusMessage)));
}

ToolNotices::~ToolNotices() {
    if (!m_bus.isConnected())
        return;
    m_bus.disconnect(QString(), QString(), noticeInterface, AppModel::didLaunchName, this,
                     SLOT(onDidLaunch(QDBusMessage)));
    m_bus.disconnect(QString(), QString(), noticeInterface, AppModel::statusRequestName, this,
                     SLOT(onStatusRequest(QDBusMessage)));
}

void ToolNotices::onDidLaunch(const QDBusMessage& message) {
    if (!m_model)
        return;
    const QVariantList arguments = message.arguments();
    m_model->handleDidLaunch(arguments.size() == 1 ? arguments.first() : QVariant());
}

void ToolNotices::onStatusRequest(const QDBusMessage&) {
    if (m_model)
        m_model->handleStatusRequest();
}

} // namespace tovik
