/*
 * Stands in for the desktop's GlobalShortcuts service and records what a client asks of it. Each
 * request method builds a request handle path from the caller's unique bus name and its handle
 * token, and returns that path at once. The Response signal is queued for the next turn of the
 * event loop, so the test must spin the loop before a client sees any result. CreateSession
 * exports a session object whose Close only records its path. BindShortcuts stores the list it
 * bound so that ListShortcuts can repeat it. press, release and changeTrigger send signals for the
 * newest session unless they are given one.
 */
#pragma once

// A desktop portal of the tests' own with the GlobalShortcuts interface, on its own connection to
// the test's session bus, following the published interface: every call answers with a Request
// object whose Response signal carries the result, sessions are objects of their own, and keys
// are told with Activated and Deactivated (with timestamps) and ShortcutsChanged. What it binds,
// refuses or changes is set by the test.

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVariantMap>

namespace tovik::test {

using PortalShortcuts = QList<QPair<QString, QVariantMap>>;

// Exported at each session path. Close does not unregister the object; leave() does that for every
// recorded session.
class TestPortalSession final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Session")
public:
    explicit TestPortalSession(QStringList* closed, QString path, QObject* parent)
        : QObject(parent), m_closed(closed), m_path(std::move(path)) {}
public Q_SLOTS:
    void Close() { m_closed->append(m_path); }

private:
    // Points at the portal's closedSessions. The session is a child of the portal, so the list
    // outlives it.
    QStringList* m_closed;
    QString m_path;
};

class TestPortal final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)

public:
    static constexpr const char* serviceName = "org.freedesktop.portal.Desktop";
    static constexpr const char* objectPath = "/org/freedesktop/portal/desktop";

    struct Bind {
        QString session;
        QHash<QString, QString> preferred; // name -> preferred trigger
        QHash<QString, QString> descriptions;
    };

    // Behaviour, set by the test.
    uint portalVersion = 2;
    QSet<QString> refuse;           // left out of the bound list
    QHash<QString, QString> bindTo; // name -> trigger the desktop binds instead
    // This code goes out in the Response, but the bind is still recorded and m_lastBound is still
    // replaced.
    uint bindResponse = 0;          // 1: the person cancelled the dialog
    // With this set, the client learns its triggers only by calling ListShortcuts, which answers
    // with the last bound list.
    bool listOnlyWhenAsked = false; // the bind answer carries no list

    // What was asked.
    QList<Bind> binds;
    QStringList sessions;
    QStringList closedSessions;
    QStringList configured;

    explicit TestPortal(const QString& connectionName = QStringLiteral("tovik-test-portal"))
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)) {
        // The a(sa{sv}) shortcut lists can be marshalled only after these registrations, so they
        // come before the object is exported.
        qDBusRegisterMetaType<QPair<QString, QVariantMap>>();
        qDBusRegisterMetaType<PortalShortcuts>();
        // Exporting the object does not claim the portal's service name; appear() does that.
        m_bus.registerObject(QString::fromLatin1(objectPath), this,
                             QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                 QDBusConnection::ExportAllProperties);
    }
    ~TestPortal() override {
        leave();
        QDBusConnection::disconnectFromBus(m_bus.name());
    }

    // Returns false when another connection already owns the name.
    bool appear() { return m_bus.registerService(QString::fromLatin1(serviceName)); }
    void leave() {
        m_bus.unregisterService(QString::fromLatin1(serviceName));
        // Only the D-Bus objects go. The sessions list stays, so lastSession() and the recorded
        // paths still work after a leave().
        for (const QString& session : std::as_const(sessions))
            m_bus.unregisterObject(session);
    }

    uint version() const { return portalVersion; }
    QString lastSession() const { return sessions.isEmpty() ? QString() : sessions.last(); }

    void press(const QString& name, qulonglong timestamp, const QString& session = {}) {
        emitKey(QStringLiteral("Activated"), name, timestamp, session);
    }
    void release(const QString& name, qulonglong timestamp, const QString& session = {}) {
        emitKey(QStringLiteral("Deactivated"), name, timestamp, session);
    }
    // Sends ShortcutsChanged for the newest session, carrying only this one shortcut, with its
    // description set to the name.
    void changeTrigger(const QString& name, const QString& trigger) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QString::fromLatin1(objectPath), QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
            QStringLiteral("ShortcutsChanged"));
        QVariantMap properties{{QStringLiteral("description"), name},
                               {QStringLiteral("trigger_description"), trigger}};
        signal << QVariant::fromValue(QDBusObjectPath(lastSession()))
               << QVariant::fromValue(PortalShortcuts{{name, properties}});
        m_bus.send(signal);
    }

public Q_SLOTS:
    // For sender ":1.42" with token "t1", the path is
    // /org/freedesktop/portal/desktop/session/1_42/t1, and the Response repeats it as
    // session_handle.
    QDBusObjectPath CreateSession(const QVariantMap& options, const QDBusMessage& message) {
        const QString session = pathFor(QStringLiteral("session"), message,
                                        options.value(QStringLiteral("session_handle_token")).toString());
        sessions.append(session);
        m_bus.registerObject(session, new TestPortalSession(&closedSessions, session, this),
                             QDBusConnection::ExportAllSlots);
        return respond(message, options, 0, {{QStringLiteral("session_handle"), session}});
    }
    // The third argument (the parent window) is ignored. A refused name is still recorded in
    // bind.preferred and bind.descriptions, so the test sees everything that was asked.
    QDBusObjectPath BindShortcuts(const QDBusObjectPath& session,
                                  const QList<QPair<QString, QVariantMap>>& shortcuts, const QString&,
                                  const QVariantMap& options, const QDBusMessage& message) {
        Bind bind{session.path(), {}, {}};
        PortalShortcuts bound;
        for (const auto& [name, properties] : shortcuts) {
            const QString preferred = properties.value(QStringLiteral("preferred_trigger")).toString();
            bind.preferred.insert(name, preferred);
            bind.descriptions.insert(name, properties.value(QStringLiteral("description")).toString());
            if (refuse.contains(name))
                continue;
            // A bindTo entry overrides the client's preferred trigger. For example, preferred
            // "CTRL+J" with bindTo {"show": "ALT+J"} binds "show" to ALT+J.
            const QString trigger = bindTo.value(name, preferred);
            bound.append({name, {{QStringLiteral("trigger_description"), trigger}}});
            m_bound.insert(name, trigger);
        }
        binds.append(bind);
        QVariantMap results;
        if (!listOnlyWhenAsked)
            results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(bound));
        m_lastBound = bound;
        return respond(message, options, bindResponse, results);
    }
    // Ignores which session asks: it answers with the list from the latest BindShortcuts, always
    // with code 0.
    QDBusObjectPath ListShortcuts(const QDBusObjectPath&, const QVariantMap& options,
                                  const QDBusMessage& message) {
        return respond(message, options, 0,
                       {{QStringLiteral("shortcuts"), QVariant::fromValue(m_lastBound)}});
    }
    // Answers with no Request and no signal; it only records the session path.
    void ConfigureShortcuts(const QDBusObjectPath& session, const QString&, const QVariantMap&) {
        configured.append(session.path());
    }

Q_SIGNALS:
    void Activated(const QDBusObjectPath& session, const QString& shortcut, qulonglong timestamp,
                   const QVariantMap& options);
    void Deactivated(const QDBusObjectPath& session, const QString& shortcut, qulonglong timestamp,
                     const QVariantMap& options);

private:
    QString pathFor(const QString& kind, const QDBusMessage& message, const QString& token) const {
        // Drops the leading ':' of the unique name and turns dots into underscores, so ":1.42"
        // becomes "1_42".
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        return QStringLiteral("/org/freedesktop/portal/desktop/%1/%2/%3").arg(kind, sender, token);
    }
    // The request's handle now, its Response once the reply has gone out.
    QDBusObjectPath respond(const QDBusMessage& message, const QVariantMap& options, uint code,
                            const QVariantMap& results) {
        const QString handle = pathFor(QStringLiteral("request"), message,
                                       options.value(QStringLiteral("handle_token")).toString());
        // The lambda holds copies of the handle and results. Because the timer is tied to this
        // object, the Response is never sent if the portal is destroyed before the loop runs.
        QTimer::singleShot(0, this, [this, handle, code, results] {
            QDBusMessage response = QDBusMessage::createSignal(
                handle, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            response << code << results;
            m_bus.send(response);
        });
        return QDBusObjectPath(handle);
    }
    void emitKey(const QString& member, const QString& name, qulonglong timestamp, const QString& session) {
        QDBusMessage signal =
            QDBusMessage::createSignal(QString::fromLatin1(objectPath),
                                       QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), member);
        // An empty session falls back to the newest one created.
        signal << QVariant::fromValue(QDBusObjectPath(session.isEmpty() ? lastSession() : session)) << name
               << timestamp << QVariantMap();
        m_bus.send(signal);
    }

    QDBusConnection m_bus;
    QHash<QString, QString> m_bound;
    PortalShortcuts m_lastBound;
};

} // namespace tovik::test
