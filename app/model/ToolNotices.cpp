#include "app/model/ToolNotices.h"

#include "app/model/AppModel.h"
#include "platform/bus/ApplicationBus.h"
#include "platform/system/OwnExecutable.h"

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QLoggingCategory>

#include <unistd.h>

namespace tovik {

namespace {

Q_LOGGING_CATEGORY(noticesLog, "com.dorvane.dozadazazevav.notices")

const QString noticeInterface = QLatin1String(platform::bus::notificationInterface);

// Bounds on what a flood of notices can make the application hold: senders remembered, senders
// waiting for the bus's answer, notices waiting per sender, and launches taken per delivery.
constexpr qsizetype rememberedSenders = 256;
constexpr qsizetype waitingSenders = 32;
constexpr qsizetype noticesPerSender = 64;
constexpr qsizetype launchesPerDelivery = 64;

} // namespace

ToolNotices::ToolNotices(QDBusConnection bus, AppModel& model, QObject* parent)
    : ToolNotices(std::move(bus), model, platform::executableOf(::getpid()), parent) {}

ToolNotices::ToolNotices(QDBusConnection bus, AppModel& model, QString toolExecutable, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_model(&model), m_toolExecutable(std::move(toolExecutable)) {
    // The kernel names a process's program by its real path.
    if (const QString real = QFileInfo(m_toolExecutable).canonicalFilePath(); !real.isEmpty())
        m_toolExecutable = real;
    m_delivery.setSingleShot(true);
    m_delivery.setInterval(0);
    connect(&m_delivery, &QTimer::timeout, this, &ToolNotices::deliver);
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
    const QVariantList arguments = message.arguments();
    receive(message, {false, arguments.size() == 1 ? arguments.first() : QVariant()});
}

void ToolNotices::onStatusRequest(const QDBusMessage& message) {
    receive(message, {true, {}});
}

void ToolNotices::receive(const QDBusMessage& message, Notice notice) {
    const QString sender = message.service();
    // A connection without a bus name is no bus client the bus can vouch for.
    if (sender.isEmpty() || m_toolExecutable.isEmpty())
        return;
    switch (m_verdicts.value(sender, Verdict::pending)) {
    case Verdict::tool:
    case Verdict::gone:
        take(notice);
        return;
    case Verdict::other:
        return;
    case Verdict::pending:
        break;
    }
    QList<Notice>& waiting = m_waiting[sender];
    if (waiting.size() >= noticesPerSender)
        return;
    waiting.append(std::move(notice));
    if (waiting.size() == 1)
        checkSender(sender);
}

void ToolNotices::checkSender(const QString& sender) {
    if (m_waiting.size() > waitingSenders) {
        m_waiting.remove(sender);
        return;
    }
    // Asked without waiting: the bus daemon is another process, and the GUI thread never waits
    // on one.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionCredentials"));
    call << sender;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, sender](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<QVariantMap> reply = *done;
        if (reply.isError()) {
            // The tool posts its notice and ends at once, often before the bus is asked about it;
            // once gone, no program can be told from another. Its notices are taken: what they
            // can do is bounded (workspaces of the list only, a burst taken as one).
            judge(sender, reply.error().name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")
                              ? Verdict::gone
                              : Verdict::other);
            return;
        }
        const QVariantMap credentials = reply.value();
        bool hasUser = false;
        bool hasProcess = false;
        const uint user = credentials.value(QStringLiteral("UnixUserID")).toUInt(&hasUser);
        const uint process = credentials.value(QStringLiteral("ProcessID")).toUInt(&hasProcess);
        if (!hasUser || !hasProcess || user != ::getuid()) {
            judge(sender, Verdict::other);
            return;
        }
        // The process may have ended since the bus answered, as the tool does.
        const QString executable = platform::executableOf(process);
        judge(sender, executable.isEmpty()             ? Verdict::gone
                      : executable == m_toolExecutable ? Verdict::tool
                                                       : Verdict::other);
    });
}

void ToolNotices::judge(const QString& sender, Verdict verdict) {
    ++m_sendersJudged;
    if (m_verdicts.size() >= rememberedSenders)
        m_verdicts.clear();
    m_verdicts.insert(sender, verdict);
    const QList<Notice> waiting = m_waiting.take(sender);
    if (verdict == Verdict::other) {
        qCInfo(noticesLog, "Ignored %lld notices from %s: not the tool of this user",
               static_cast<long long>(waiting.size()), qPrintable(sender));
        return;
    }
    for (const Notice& notice : waiting)
        take(notice);
}

void ToolNotices::take(const Notice& notice) {
    if (notice.isStatusRequest)
        m_statusRequested = true;
    else if (m_launches.size() < launchesPerDelivery && !m_launches.contains(notice.argument))
        m_launches.append(notice.argument);
    m_delivery.start();
}

void ToolNotices::deliver() {
    const QList<QVariant> launches = std::exchange(m_launches, {});
    const bool statusRequested = std::exchange(m_statusRequested, false);
    if (!m_model)
        return;
    // Launches first, so a status written for the same burst already counts them.
    for (const QVariant& launch : launches)
        m_model->handleDidLaunch(launch);
    if (statusRequested)
        m_model->handleStatusRequest();
}

} // namespace tovik
