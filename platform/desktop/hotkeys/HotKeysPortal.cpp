/*
 * Carries global shortcuts over the desktop portal's GlobalShortcuts interface, with the X key
 * grabs as fallback. The constructor subscribes to the portal's signals, registers the application
 * id and probes for the interface; the probe settles the state as Portal or Fallback. In Portal
 * state, grabs and ungrabs only edit m_wanted and queue a sync. sync replaces the session with a
 * new one and binds the whole wanted set; bound() then reports each shortcut's fate and syncs
 * again for changes made meanwhile. Every portal request goes through request() and a
 * PortalResponse, and m_generation drops answers that arrive after the portal went away.
 */
#include "platform/desktop/hotkeys/HotKeysPortal.h"

#include "platform/desktop/hotkeys/GlobalHotKey.h"
#include "platform/desktop/hotkeys/KeyPositions.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QPointer>
#include <QTimer>

namespace tovik::platform {

namespace {

using ShortcutList = QList<QPair<QString, QVariantMap>>;

constexpr const char* requestInterface = "org.freedesktop.portal.Request";
constexpr const char* sessionInterface = "org.freedesktop.portal.Session";
constexpr const char* registryInterface = "org.freedesktop.host.portal.Registry";
// The portal's Response codes: 0 is success and 2 is an ending other than by the user; a method
// call that fails outright is reported as the latter, so callers handle one kind of failure.
constexpr uint success = 0;
constexpr uint otherFailure = 2;

// The function-local static runs the registrations once per process; without them the shortcut
// list could neither be streamed from a QDBusArgument nor sent inside a QVariant.
void registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<QPair<QString, QVariantMap>>();
        qDBusRegisterMetaType<ShortcutList>();
        return true;
    }();
    Q_UNUSED(registered);
}

// name -> trigger description, from a list of shortcuts as the portal sends them.
QHash<QString, QString> triggersOf(const QVariant& value) {
    // The list arrives as a raw QDBusArgument when unmarshalled untyped, or already converted. A
    // shortcut without trigger_description still gets an entry, with an empty string, so presence
    // in the result means bound: [("ptt", {trigger_description: "Ctrl+T"})] gives {"ptt":
    // "Ctrl+T"}.
    ShortcutList shortcuts;
    if (value.canConvert<QDBusArgument>())
        value.value<QDBusArgument>() >> shortcuts;
    else
        shortcuts = value.value<ShortcutList>();
    QHash<QString, QString> triggers;
    for (const auto& [name, properties] : std::as_const(shortcuts))
        triggers.insert(name, properties.value(QStringLiteral("trigger_description")).toString());
    return triggers;
}

} // namespace

// Waits for the Response signal of one portal request, then calls back once and goes away.
class PortalResponse final : public QObject {
    Q_OBJECT
public:
    // Parented to the PortalHotKeys, so unanswered responses are deleted with it.
    PortalResponse(QDBusConnection bus, std::function<void(uint, const QVariantMap&)> then, QObject* parent)
        : QObject(parent), m_bus(std::move(bus)), m_then(std::move(then)) {}

    // Called twice per request, first with the predicted request path and then with the path the
    // call's reply names; a repeated path is skipped so the slot is not connected twice.
    void listen(const QString& handle) {
        if (m_handles.contains(handle))
            return;
        m_handles.append(handle);
        m_bus.connect(QString::fromLatin1(PortalHotKeys::service), handle,
                      QString::fromLatin1(requestInterface), QStringLiteral("Response"), this,
                      SLOT(response(uint, QVariantMap)));
    }

public Q_SLOTS:
    void response(uint code, const QVariantMap& results) {
        // An empty m_then means the one answer was already given, so a late Response or a failed
        // call after a Response does nothing.
        if (!m_then)
            return;
        for (const QString& handle : std::as_const(m_handles))
            m_bus.disconnect(QString::fromLatin1(PortalHotKeys::service), handle,
                             QString::fromLatin1(requestInterface), QStringLiteral("Response"), this,
                             SLOT(response(uint, QVariantMap)));
        // A moved-from std::function is left in an unspecified state, so it is set empty
        // explicitly for the guard above; deleteLater keeps the object alive while the callback
        // starts new requests.
        const auto then = std::move(m_then);
        m_then = nullptr;
        deleteLater();
        then(code, results);
    }

private:
    QDBusConnection m_bus;
    std::function<void(uint, const QVariantMap&)> m_then;
    QStringList m_handles;
};

PortalHotKeys::PortalHotKeys(QDBusConnection bus, QString applicationId, std::shared_ptr<HotKeys> fallback)
    : m_bus(std::move(bus)), m_applicationId(std::move(applicationId)), m_fallback(std::move(fallback)) {
    registerTypes();
    const QString serviceName = QString::fromLatin1(service);
    const QString objectPath = QString::fromLatin1(path);
    const QString interfaceName = QString::fromLatin1(interface);
    // The messages themselves, not typed slots: QtDBus matches a typed slot by its types' names,
    // which a process that never used them as such has not registered, and the connection then
    // quietly never comes about.
    m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("Activated"), this,
                  SLOT(activated(QDBusMessage)));
    m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("Deactivated"), this,
                  SLOT(deactivated(QDBusMessage)));
    m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("ShortcutsChanged"), this,
                  SLOT(shortcutsChanged(QDBusMessage)));
    auto* watcher =
        new QDBusServiceWatcher(serviceName, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, &PortalHotKeys::portalGone);
    // In Fallback the keys are held by X grabs and stay there; in Probing or while a request runs,
    // the pending work rebinds by itself.
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        // A portal that comes back knows nothing of the old session: bind everything anew.
        if (m_state == State::Portal && m_session.isEmpty() && !m_busy)
            probe();
    });
    if (m_bus.isConnected()) {
        // Outside a sandbox the portal tells applications apart by this registration, which must
        // come before any other portal call of the connection. Portals without it answer with an
        // error, which changes nothing.
        QDBusMessage registration = QDBusMessage::createMethodCall(
            serviceName, objectPath, QString::fromLatin1(registryInterface), QStringLiteral("Register"));
        registration << m_applicationId << QVariantMap();
        // Sent without waiting for the reply; asyncCall keeps it ahead of the probe on the same
        // connection.
        m_bus.asyncCall(registration);
    }
    probe();
}

// Closing the session lets the portal drop this process's shortcuts at once.
PortalHotKeys::~PortalHotKeys() {
    closeSession();
}

void PortalHotKeys::probe() {
    if (!m_bus.isConnected()) {
        // No bus at all: settled at once, so grabs answer as the key grabs do.
        useFallback();
        return;
    }
    m_state = State::Probing;
    QDBusMessage get = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QString::fromLatin1(interface) << QStringLiteral("version");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
    // The generation catches a reply from before the portal went away; the state check catches one
    // that arrives after the state has been settled some other way.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation = m_generation](auto* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (generation != m_generation || m_state != State::Probing)
            return;
        if (reply.isError()) {
            useFallback();
            return;
        }
        // canConfigure needs version 2 or more.
        m_version = reply.value().variant().toUInt();
        m_state = State::Portal;
        Q_EMIT GlobalHotKey::changes()->changed();
        sync();
    });
}

// In Fallback, grabFor takes X grabs directly, so only the shortcuts wanted before now are handed
// over here. A failed X grab is reported with the same refusal that bound() gives a refused portal
// shortcut.
void PortalHotKeys::useFallback() {
    m_state = State::Fallback;
    for (const Wanted& wanted : std::as_const(m_wanted)) {
        // Keeps an identifier from being grabbed twice in the fallback.
        if (m_fallbackGrabs.contains(wanted.identifier))
            continue;
        if (m_fallback->grab(wanted.identifier, wanted.keyCode, wanted.modifiers)) {
            m_fallbackGrabs.insert(wanted.identifier);
            report(wanted, {});
        } else {
            report(wanted, Binding{true, {}});
        }
    }
    Q_EMIT GlobalHotKey::changes()->changed();
}

void PortalHotKeys::setHandler(Handler handler) {
    // Kept for portal key events and passed to the fallback as well, so X grabs reach the same
    // handler.
    m_handler = handler;
    m_fallback->setHandler(std::move(handler));
}

bool PortalHotKeys::grab(quint32 identifier, quint32 keyCode, quint32 modifiers) {
    return grabFor(identifier, keyCode, modifiers, {});
}

// In Probing or Portal state, true means only queued: the desktop's answer comes later through the
// binding handler. In Fallback the X grab must succeed at once.
bool PortalHotKeys::grabFor(quint32 identifier, quint32 keyCode, quint32 modifiers, const Purpose& purpose) {
    const GlobalHotKey::Combo combo{keyCode, modifiers};
    const QString trigger = combo.trigger();
    // An empty trigger means the combination cannot be written as a portal trigger, so there is
    // nothing to ask for.
    if (trigger.isEmpty())
        return false;
    // Without a purpose the name comes from the numbers: key code 36 with modifiers 4 becomes
    // "shortcut-36-4".
    const QString name =
        purpose.name.isEmpty() ? QStringLiteral("shortcut-%1-%2").arg(keyCode).arg(modifiers) : purpose.name;
    for (const Wanted& held : std::as_const(m_wanted)) {
        // This process holds the combination, or the name, already.
        if ((held.keyCode == keyCode && held.modifiers == modifiers) || held.name == name)
            return false;
    }
    if (m_state == State::Fallback) {
        if (!m_fallback->grab(identifier, keyCode, modifiers))
            return false;
        m_fallbackGrabs.insert(identifier);
    }
    const QString description = purpose.description.isEmpty() ? combo.displayString() : purpose.description;
    m_wanted.append({identifier, keyCode, modifiers, name, description, trigger});
    scheduleSync();
    return true;
}

void PortalHotKeys::ungrab(quint32 identifier) {
    for (const Wanted& wanted : std::as_const(m_wanted)) {
        // A refused shortcut let go is not bound anywhere: forgetting it needs no new session,
        // and registering it again asks anew.
        if (wanted.identifier == identifier && m_refused.remove(wanted.name))
            m_requested.remove(wanted.name);
    }
    m_wanted.removeIf([identifier](const Wanted& wanted) { return wanted.identifier == identifier; });
    if (m_fallbackGrabs.remove(identifier))
        m_fallback->ungrab(identifier);
    scheduleSync();
}

bool PortalHotKeys::canConfigure() const {
    return m_state == State::Portal && m_version >= 2 && !m_session.isEmpty();
}

void PortalHotKeys::configure() {
    if (!canConfigure())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                       QString::fromLatin1(interface), QStringLiteral("ConfigureShortcuts"));
    // Arguments: the session handle, an empty parent window and no options.
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QString() << QVariantMap();
    m_bus.asyncCall(call);
}

void PortalHotKeys::scheduleSync() {
    if (m_syncQueued)
        return;
    m_syncQueued = true;
    // A burst of grabs and ungrabs (all workspace shortcuts registered again) binds once.
    QTimer::singleShot(0, this, [this] {
        m_syncQueued = false;
        sync();
    });
}

void PortalHotKeys::sync() {
    // While a request is in flight nothing is started; bound() calls sync again, so the change is
    // not lost.
    if (m_state != State::Portal || m_busy)
        return;
    QHash<QString, Requested> desired;
    for (const Wanted& wanted : std::as_const(m_wanted))
        desired.insert(wanted.name, {wanted.description, wanted.trigger});
    // What was asked last stands, answered or refused, until the wanted set changes: a refusal is
    // asked again only after its shortcut was let go and registered anew.
    if (desired == m_requested)
        return;
    // A session binds its shortcuts once, so any change means closing it and starting a new one.
    closeSession();
    if (desired.isEmpty())
        return;
    m_busy = true;
    QVariantMap options;
    options.insert(QStringLiteral("session_handle_token"), token());
    request(QStringLiteral("CreateSession"), {options},
            [this, desired](uint response, const QVariantMap& results) {
                const QVariant handle = results.value(QStringLiteral("session_handle"));
                // Written as a string by the interface's first version, as an object path by some portals.
                const QString session = handle.canConvert<QDBusObjectPath>()
                                            ? handle.value<QDBusObjectPath>().path()
                                            : handle.toString();
                if (response != success || session.isEmpty()) {
                    // Recording the set even on failure stops bound()'s closing sync from retrying
                    // the same set in an endless loop; everything is reported refused.
                    m_requested = desired;
                    bound(desired, {});
                    return;
                }
                m_session = session;
                bind(desired);
            });
}

void PortalHotKeys::bind(const QHash<QString, Requested>& shortcuts) {
    m_requested = shortcuts;
    // Refusals belong to the old session.
    m_refused.clear();
    ShortcutList list;
    for (auto it = shortcuts.cbegin(); it != shortcuts.cend(); ++it) {
        QVariantMap properties;
        properties.insert(QStringLiteral("description"), it->description);
        properties.insert(QStringLiteral("preferred_trigger"), it->trigger);
        list.append({it.key(), properties});
    }
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(list), QString(),
             QVariantMap()},
            [this, shortcuts](uint response, const QVariantMap& results) {
                if (response != success) {
                    bound(shortcuts, {});
                    return;
                }
                if (results.contains(QStringLiteral("shortcuts"))) {
                    bound(shortcuts, triggersOf(results.value(QStringLiteral("shortcuts"))));
                    return;
                }
                // A portal that answers the binding without the list tells it when asked.
                request(QStringLiteral("ListShortcuts"),
                        {QVariant::fromValue(QDBusObjectPath(m_session)), QVariantMap()},
                        [this, shortcuts](uint listed, const QVariantMap& list) {
                            // When the list cannot be had either, every shortcut counts as
                            // refused.
                            bound(shortcuts, listed == success
                                                 ? triggersOf(list.value(QStringLiteral("shortcuts")))
                                                 : QHash<QString, QString>{});
                        });
            });
}

void PortalHotKeys::bound(const QHash<QString, Requested>& shortcuts,
                          const QHash<QString, QString>& triggers) {
    m_busy = false;
    for (auto it = shortcuts.cbegin(); it != shortcuts.cend(); ++it) {
        // Any name the portal did not return is refused; ungrab relies on this set.
        if (!triggers.contains(it.key()))
            m_refused.insert(it.key());
    }
    for (const Wanted& wanted : std::as_const(m_wanted)) {
        // A shortcut grabbed while the portal was being asked is skipped here; the sync below
        // binds it.
        if (!shortcuts.contains(wanted.name))
            continue;
        if (!triggers.contains(wanted.name)) {
            report(wanted, Binding{true, {}});
            continue;
        }
        report(wanted, Binding{false, triggers.value(wanted.name)});
    }
    Q_EMIT GlobalHotKey::changes()->changed();
    // What changed while the portal was asked is bound now.
    sync();
}

void PortalHotKeys::report(const Wanted& wanted, const Binding& binding) {
    if (!m_bindingHandler)
        return;
    Binding told = binding;
    // The keys asked for, however the desktop spells them, are no news.
    const std::optional<GlobalHotKey::Combo> bound = GlobalHotKey::Combo::fromTrigger(told.trigger);
    if (bound && *bound == GlobalHotKey::Combo{wanted.keyCode, wanted.modifiers})
        told.trigger.clear();
    m_bindingHandler(wanted.identifier, told);
}

void PortalHotKeys::closeSession() {
    if (m_session.isEmpty())
        return;
    // Close is sent to the session's own object path without waiting.
    QDBusMessage close =
        QDBusMessage::createMethodCall(QString::fromLatin1(service), m_session,
                                       QString::fromLatin1(sessionInterface), QStringLiteral("Close"));
    m_bus.asyncCall(close);
    m_session.clear();
    // Clearing what was asked makes the next sync see a difference and bind again.
    m_requested.clear();
    m_refused.clear();
}

void PortalHotKeys::portalGone() {
    if (m_state == State::Fallback)
        return;
    // No Close is sent, as the portal is gone. The state stays Portal so that the service's return
    // triggers a new probe, and m_busy is cleared because the request in flight will never be
    // answered.
    ++m_generation;
    m_session.clear();
    m_requested.clear();
    m_refused.clear();
    m_busy = false;
    // A key held while the portal went away is let go: no release will come.
    for (Wanted& wanted : m_wanted) {
        if (wanted.down) {
            wanted.down = false;
            if (m_handler)
                m_handler(wanted.identifier, Event::Released);
        }
    }
    Q_EMIT GlobalHotKey::changes()->changed();
}

// Precondition: arguments is not empty and its last element is the options map, which gets the
// handle token added.
void PortalHotKeys::request(const QString& method, const QList<QVariant>& arguments, Reply then) {
    QList<QVariant> withToken = arguments;
    QVariantMap options = withToken.last().toMap();
    const QString handleToken = token();
    options.insert(QStringLiteral("handle_token"), handleToken);
    withToken.last() = options;
    // The Response may come before the call's reply, so the request's path is listened on first:
    // the portal builds it from the caller's bus name and the token.
    QString sender = m_bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString expected =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, handleToken);
    auto* response = new PortalResponse(
        m_bus,
        [this, generation = m_generation, then = std::move(then)](uint code, const QVariantMap& results) {
            if (generation == m_generation)
                then(code, results);
        },
        this);
    response->listen(expected);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(service), QString::fromLatin1(path), QString::fromLatin1(interface), method);
    call.setArguments(withToken);
    // The watcher is parented to the response, so it goes away with it.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), response);
    connect(watcher, &QDBusPendingCallWatcher::finished, response, [response](auto* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *call;
        if (reply.isError())
            response->response(otherFailure, {});
        else
            response->listen(reply.value().path());
    });
}

// The counter starts at 1 and is never reset, so each handle token and session token of this
// object differs.
QString PortalHotKeys::token() {
    return QStringLiteral("tovik%1").arg(++m_tokens);
}

void PortalHotKeys::activated(const QDBusMessage& message) {
    keyEvent(message, true);
}

void PortalHotKeys::deactivated(const QDBusMessage& message) {
    keyEvent(message, false);
}

void PortalHotKeys::keyEvent(const QDBusMessage& message, bool pressed) {
    // (session, shortcut id, timestamp, options)
    const QList<QVariant> arguments = message.arguments();
    // Signals of a closed or foreign session are ignored by comparing their session with the
    // current one.
    if (arguments.size() < 3 || m_session.isEmpty() ||
        arguments.at(0).value<QDBusObjectPath>().path() != m_session)
        return;
    const QString shortcut = arguments.at(1).toString();
    const qulonglong timestamp = arguments.at(2).toULongLong();
    // Names are unique among the wanted shortcuts, so at most one matches.
    for (Wanted& wanted : m_wanted) {
        if (wanted.name != shortcut)
            continue;
        // A signal older than the last one seen arrived late; the state it reports is past.
        if (timestamp < wanted.lastTimestamp)
            return;
        wanted.lastTimestamp = timestamp;
        // A held key is one press, however often the desktop repeats it.
        if (pressed == wanted.down)
            return;
        wanted.down = pressed;
        if (m_handler)
            m_handler(wanted.identifier, pressed ? Event::Pressed : Event::Released);
        return;
    }
}

void PortalHotKeys::shortcutsChanged(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    // Only names in the list are reported; a shortcut the desktop leaves out keeps its earlier
    // report.
    if (arguments.size() < 2 || m_session.isEmpty() ||
        arguments.first().value<QDBusObjectPath>().path() != m_session)
        return;
    const QHash<QString, QString> triggers = triggersOf(arguments.at(1));
    for (auto it = triggers.cbegin(); it != triggers.cend(); ++it) {
        const QString& name = it.key();
        for (const Wanted& wanted : std::as_const(m_wanted)) {
            if (wanted.name == name)
                report(wanted, Binding{false, it.value()});
        }
    }
    Q_EMIT GlobalHotKey::changes()->changed();
}

} // namespace tovik::platform

#include "HotKeysPortal.moc"
