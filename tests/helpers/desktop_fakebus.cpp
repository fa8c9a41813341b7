// Stand-ins for the desktop's services on a bus of the test's own: a notification server, the
// portal's and the screen saver's inhibitors, and logind (its manager and one session).
//
//   desktop_fakebus <bus address> <service>...
//
// Services: notifications, notifications-markup (advertises "body-markup"), portal,
// portal-refusing (answers Inhibit with an error), screensaver, logind, and the hung services
// silent-portal, silent-screensaver, silent-filemanager and silent-notifications (they take every
// call and never answer, as a service stuck in a loop). Prints "ready" once it
// owns every name, then one JSON line per call it receives. Lines on stdin make it act:
// "sleep true|false" (PrepareForSleep), "locked true|false" and "active true|false" (the
// session's properties, announced with PropertiesChanged when they change), "foreign-locked true|false"
// (another session's lock), "invoke <id> <action>" (ActionInvoked).

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QVariantMap>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Each call becomes one compact JSON line, flushed at once, so a test reading the pipe sees it
// without waiting for the buffer to fill.
void record(const QJsonObject& call) {
    std::printf("%s\n", QJsonDocument(call).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

// Copies every hint under its own key, converting each value with QJsonValue::fromVariant, so the
// Notify record keeps the hints as the caller sent them.
QJsonObject hintsAsJson(const QVariantMap& hints) {
    QJsonObject json;
    for (auto it = hints.begin(); it != hints.end(); ++it)
        json.insert(it.key(), QJsonValue::fromVariant(it.value()));
    return json;
}

} // namespace

class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit NotificationServer(bool markup) : m_markup(markup) {}

public Q_SLOTS:
    // The list is "body" and "actions", with "body-markup" added only for the notifications-markup
    // service.
    QStringList GetCapabilities() {
        record({{"call", "GetCapabilities"}});
        QStringList capabilities{QStringLiteral("body"), QStringLiteral("actions")};
        if (m_markup)
            capabilities.append(QStringLiteral("body-markup"));
        return capabilities;
    }
    // Ids count up from 1 across calls and replacesId is only recorded, so a replacing
    // notification still gets a fresh id: the first Notify answers 1, the next 2, whatever they
    // replace.
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout) {
        record({{"call", "Notify"},
                {"app", appName},
                {"replaces", int(replacesId)},
                {"icon", icon},
                {"summary", summary},
                {"body", body},
                {"actions", QJsonValue::fromVariant(actions)},
                {"hints", hintsAsJson(hints)},
                {"timeout", timeout}});
        return ++m_lastId;
    }
    void CloseNotification(uint id) { record({{"call", "CloseNotification"}, {"id", int(id)}}); }
    // The non-const reference parameters become further output arguments of the D-Bus reply after
    // the returned name, so the caller gets name, vendor, version and spec version in that order;
    // this call writes no record.
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = QStringLiteral("test");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("desktop_fakebus");
    }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    bool m_markup;
    uint m_lastId = 0;
};

// One object per accepted portal Inhibit, living at the handle path Portal returned; a Close call
// on it ends it.
class PortalRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    PortalRequest(QDBusConnection bus, QString path) : m_bus(std::move(bus)), m_path(std::move(path)) {}
public Q_SLOTS:
    // Unregisters its own path before deleting itself later, so a second Close on the same handle
    // finds no object there.
    void Close() {
        record({{"call", "Close"}, {"handle", m_path}});
        m_bus.unregisterObject(m_path);
        deleteLater();
    }

private:
    QDBusConnection m_bus;
    QString m_path;
};

class Portal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public:
    explicit Portal(QDBusConnection bus, bool refusing) : m_bus(std::move(bus)), m_refusing(refusing) {}
public Q_SLOTS:
    // The call is recorded before the refusal check, so a refused Inhibit still shows in the
    // output.
    QDBusObjectPath Inhibit(const QString& window, uint flags, const QVariantMap& options) {
        record({{"call", "Inhibit"},
                {"service", "portal"},
                {"window", window},
                {"flags", int(flags)},
                {"reason", options.value(QStringLiteral("reason")).toString()}});
        if (m_refusing) {
            // After sendErrorReply the caller gets the AccessDenied error, and the empty path
            // returned below is not sent.
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Not allowed"));
            return {};
        }
        // Handles are numbered per Portal from 1: the first accepted Inhibit gets
        // .../request/test/r1, the next r2.
        const QString path =
            QStringLiteral("/org/freedesktop/portal/desktop/request/test/r%1").arg(++m_requests);
        // The request has no parent, so only its own Close deletes it.
        m_bus.registerObject(path, new PortalRequest(m_bus, path), QDBusConnection::ExportAllSlots);
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection m_bus;
    bool m_refusing;
    int m_requests = 0;
};

class ScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public Q_SLOTS:
    // Cookies start after the initial 40, so the first Inhibit returns 41 and the next 42;
    // UnInhibit only records the cookie it is given.
    uint Inhibit(const QString& applicationName, const QString& reason) {
        record(
            {{"call", "Inhibit"}, {"service", "screensaver"}, {"app", applicationName}, {"reason", reason}});
        return ++m_cookie;
    }
    void UnInhibit(uint cookie) { record({{"call", "UnInhibit"}, {"cookie", int(cookie)}}); }

private:
    uint m_cookie = 40;
};

// Takes every call on its path and never answers: the caller waits until its own time-out.
class SilentService : public QDBusVirtualObject {
    Q_OBJECT
public:
    // Returning true tells the connection the message was handled, so no error reply goes back
    // either and the caller's call stays unanswered.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        record({{"call", message.member()}, {"service", "silent"}, {"interface", message.interface()}});
        return true;
    }
    // An empty introspection describes no interface on the path.
    QString introspect(const QString&) const override { return {}; }
};

// Both properties read public flags that main's "locked" and "active" commands set directly; the
// session starts unlocked and active.
class LogindSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool LockedHint READ lockedHint)
    Q_PROPERTY(bool Active READ active)
public:
    bool lockedHint() const { return m_locked; }
    bool active() const { return m_active; }
    bool m_locked = false;
    bool m_active = true;
};

class LogindManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    // The one session path both lookups return, whatever id or pid they are asked about, and under
    // which main exports the LogindSession.
    static constexpr char sessionPath[] = "/org/freedesktop/login1/session/_31";

public Q_SLOTS:
    QDBusObjectPath GetSession(const QString& id) {
        record({{"call", "GetSession"}, {"id", id}});
        return QDBusObjectPath(QString::fromLatin1(sessionPath));
    }
    QDBusObjectPath GetSessionByPID(uint pid) {
        record({{"call", "GetSessionByPID"}, {"pid", int(pid)}});
        return QDBusObjectPath(QString::fromLatin1(sessionPath));
    }
    // Like logind: the caller gets one end of a pipe, and the lock lasts until every copy of it
    // is closed, which the other end sees as the end of the pipe.
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode) {
        record({{"call", "Inhibit"},
                {"service", "logind"},
                {"what", what},
                {"who", who},
                {"why", why},
                {"mode", mode}});
        // Close-on-exec keeps the pipe's ends out of any program this process starts, so no such
        // program can hold the lock open.
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return {};
        auto* notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, this);
        // Data on the pipe is read and ignored; a read of zero bytes or an error means every copy
        // of the write end is closed, so the lock is recorded as Released and the read end is
        // closed.
        connect(notifier, &QSocketNotifier::activated, this, [notifier, fd = fds[0]] {
            char byte;
            if (::read(fd, &byte, 1) > 0)
                return;
            record({{"call", "Released"}, {"service", "logind"}});
            // Disabling first stops the notifier from watching a descriptor that is about to be
            // closed while it waits for deleteLater.
            notifier->setEnabled(false);
            ::close(fd);
            notifier->deleteLater();
        });
        // QDBusUnixFileDescriptor duplicates the descriptor, so closing fds[1] here leaves the
        // copy sent to the caller as the only write end.
        QDBusUnixFileDescriptor descriptor(fds[1]);
        ::close(fds[1]);
        return descriptor;
    }

Q_SIGNALS:
    // Emitted with the value of main's "sleep" command.
    void PrepareForSleep(bool start);
};

// Needs the bus address and at least one service name; an unknown name ends it with status 2
// before anything is printed.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3)
        return 2;
    // The connection is named "bus", and the Portal and its requests keep copies of it for
    // registering and unregistering handles.
    QDBusConnection bus = QDBusConnection::connectToBus(arguments[1], QStringLiteral("bus"));
    if (!bus.isConnected())
        return 1;

    NotificationServer* notifications = nullptr;
    LogindManager* manager = nullptr;
    LogindSession* session = nullptr;
    bool ok = true;
    // Once ok turns false the && chain skips every later registration, and main ends with status 1
    // after the loop.
    const auto serve = [&](QObject* object, const QString& path, const QString& name) {
        ok = ok &&
             bus.registerObject(path, object,
                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                    QDBusConnection::ExportAllProperties) &&
             bus.registerService(name);
    };
    for (const QString& service : arguments.mid(2)) {
        // Any name starting with "notifications" takes this branch; only a "-markup" ending turns
        // on the body-markup capability.
        if (service.startsWith(QLatin1String("notifications"))) {
            notifications = new NotificationServer(service.endsWith(QLatin1String("-markup")));
            serve(notifications, QStringLiteral("/org/freedesktop/Notifications"),
                  QStringLiteral("org.freedesktop.Notifications"));
        } else if (service.startsWith(QLatin1String("portal"))) {
            // Portal and portal-refusing share the portal's path and name; the "-refusing" ending
            // only switches the refusal on.
            serve(new Portal(bus, service.endsWith(QLatin1String("-refusing"))),
                  QStringLiteral("/org/freedesktop/portal/desktop"),
                  QStringLiteral("org.freedesktop.portal.Desktop"));
        } else if (service == QLatin1String("screensaver")) {
            serve(new ScreenSaver, QStringLiteral("/org/freedesktop/ScreenSaver"),
                  QStringLiteral("org.freedesktop.ScreenSaver"));
        } else if (service.startsWith(QLatin1String("silent-"))) {
            static const QHash<QString, std::pair<QString, QString>> silent{
                {QStringLiteral("silent-portal"),
                 {QStringLiteral("/org/freedesktop/portal/desktop"),
                  QStringLiteral("org.freedesktop.portal.Desktop")}},
                {QStringLiteral("silent-screensaver"),
                 {QStringLiteral("/org/freedesktop/ScreenSaver"),
                  QStringLiteral("org.freedesktop.ScreenSaver")}},
                {QStringLiteral("silent-filemanager"),
                 {QStringLiteral("/org/freedesktop/FileManager1"),
                  QStringLiteral("org.freedesktop.FileManager1")}},
                {QStringLiteral("silent-notifications"),
                 {QStringLiteral("/org/freedesktop/Notifications"),
                  QStringLiteral("org.freedesktop.Notifications")}}};
            if (!silent.contains(service))
                return 2;
            // Path and bus name come from the table entry for this silent service.
            const auto& [path, name] = silent.value(service);
            ok = ok && bus.registerVirtualObject(path, new SilentService) && bus.registerService(name);
        } else if (service == QLatin1String("logind")) {
            // Kept in main's pointers so the stdin commands can reach them; with no logind
            // service, "sleep", "locked", "active" and "foreign-locked" change nothing but still
            // report done.
            manager = new LogindManager;
            session = new LogindSession;
            serve(manager, QStringLiteral("/org/freedesktop/login1"),
                  QStringLiteral("org.freedesktop.login1"));
            // The session exports only its properties, with no slots or signals.
            ok = ok && bus.registerObject(QString::fromLatin1(LogindManager::sessionPath), session,
                                          QDBusConnection::ExportAllProperties);
        } else {
            return 2;
        }
    }
    if (!ok)
        return 1;

    // Reading stdin through a notifier keeps the event loop, and so the bus, served between
    // commands.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[256];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        // On end of input or a read error the notifier stops, while the fake services keep
        // running.
        if (got <= 0) {
            input.setEnabled(false);
            return;
        }
        // A chunk may end mid-line, so bytes collect in pending and only whole lines are taken
        // out; the remainder waits for the next read.
        pending.append(chunk, got);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QStringList words = QString::fromUtf8(pending.left(end)).split(QLatin1Char(' '));
            pending.remove(0, end + 1);
            // Only the exact word "true" counts as on, so "sleep" alone or "locked yes" means
            // false.
            const bool on = words.value(1) == QLatin1String("true");
            if (words[0] == QLatin1String("sleep") && manager != nullptr) {
                Q_EMIT manager->PrepareForSleep(on);
            } else if ((words[0] == QLatin1String("locked") || words[0] == QLatin1String("active")) &&
                       session != nullptr) {
                const bool locked = words[0] == QLatin1String("locked");
                bool& property = locked ? session->m_locked : session->m_active;
                // Like logind, a property is announced only when it changes.
                const bool changes = property != on;
                property = on;
                QDBusMessage changed = QDBusMessage::createSignal(
                    QString::fromLatin1(LogindManager::sessionPath),
                    QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
                // PropertiesChanged carries the interface name, the changed properties and an
                // empty list of invalidated ones.
                changed << QStringLiteral("org.freedesktop.login1.Session")
                        << QVariantMap{{locked ? QStringLiteral("LockedHint") : QStringLiteral("Active"), on}}
                        << QStringList();
                if (changes)
                    bus.send(changed);
            } else if (words[0] == QLatin1String("foreign-locked") && session != nullptr) {
                // Sent from another session's path on every such command, with no change check,
                // and leaves this session's LockedHint as it was.
                QDBusMessage changed = QDBusMessage::createSignal(
                    QStringLiteral("/org/freedesktop/login1/session/_99"),
                    QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
                changed << QStringLiteral("org.freedesktop.login1.Session")
                        << QVariantMap{{QStringLiteral("LockedHint"), on}} << QStringList();
                bus.send(changed);
            } else if (words[0] == QLatin1String("invoke") && notifications != nullptr) {
                // A non-numeric id becomes 0 through toUInt, and a missing action key is sent as
                // an empty string.
                Q_EMIT notifications->ActionInvoked(words.value(1).toUInt(), words.value(2));
            }
            // Every line ends with a "done" record naming its first word, even for an unknown
            // command or one whose service wasn't started, so a test can wait for it before
            // checking effects.
            record({{"call", "done"}, {"command", words[0]}});
        }
    });

    // Reached only after every requested service registered, since any failure returned earlier.
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "desktop_fakebus.moc"
