#pragma once

#include "platform/desktop/hotkeys/HotKeys.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace tovik::platform {

// Global shortcuts through the desktop portal's GlobalShortcuts interface, as Wayland desktops
// offer them: the compositor sees every key, so a shortcut works whichever window has the focus.
// Each grab becomes one shortcut of a portal session, named by its purpose and with the
// combination as its preferred trigger; the desktop decides the keys, and its answers (bound,
// refused, bound to other keys, changed later) come through the binding handler. A session binds
// its shortcuts once, so any change binds the whole set anew in a new session, one event-loop turn
// after the last grab or ungrab of a burst. Until the portal has answered whether it offers the
// interface, grabs are taken as wanted; where it does not (or there is no bus), they go to the
// fallback backend (the X key grabs). A portal that goes away and comes back gets the shortcuts
// bound again. Main thread only; nothing here waits for the bus.
class PortalHotKeys final : public QObject, public HotKeys {
    Q_OBJECT
public:
    static constexpr const char* service = "org.freedesktop.portal.Desktop";
    static constexpr const char* path = "/org/freedesktop/portal/desktop";
    static constexpr const char* interface = "org.freedesktop.portal.GlobalShortcuts";

    // bus: a connection of the backend's own, since the portal ties the application id to the
    // connection that registers it. applicationId: the desktop id the portal shows the shortcuts
    // under.
    PortalHotKeys(QDBusConnection bus, QString applicationId, std::shared_ptr<HotKeys> fallback);
    ~PortalHotKeys() override;

    bool grab(quint32 identifier, quint32 keyCode, quint32 modifiers) override;
    bool grabFor(quint32 identifier, quint32 keyCode, quint32 modifiers, const Purpose& purpose) override;
    void ungrab(quint32 identifier) override;
    QString keyText(quint32 keyCode) override { return m_fallback->keyText(keyCode); }
    void setHandler(Handler handler) override;
    void setBindingHandler(BindingHandler handler) override { m_bindingHandler = std::move(handler); }
    bool desktopDecides() const override { return m_state != State::Fallback; }
    bool canConfigure() const override;
    void configure() override;

    // Whether the portal has been found to offer the interface (for tests).
    bool usesPortal() const { return m_state == State::Portal; }

private Q_SLOTS:
    void activated(const QDBusMessage& message);
    void deactivated(const QDBusMessage& message);
    void shortcutsChanged(const QDBusMessage& message);

private:
    enum class State { Probing, Portal, Fallback };
    struct Wanted {
        quint32 identifier = 0;
        quint32 keyCode = 0;
        quint32 modifiers = 0;
        QString name;
        QString description;
        QString trigger;
        bool down = false;
        qulonglong lastTimestamp = 0;
    };
    struct Requested {
        QString description;
        QString trigger;
        bool operator==(const Requested&) const = default;
    };
    using Reply = std::function<void(uint response, const QVariantMap& results)>;

    void probe();
    void useFallback();
    void scheduleSync();
    void sync();
    void bind(const QHash<QString, Requested>& shortcuts);
    void bound(const QHash<QString, Requested>& shortcuts, const QHash<QString, QString>& triggers);
    void closeSession();
    void portalGone();
    void request(const QString& method, const QList<QVariant>& arguments, Reply then);
    void report(const Wanted& wanted, const Binding& binding);
    void keyEvent(const QDBusMessage& message, bool pressed);
    QString token();

    QDBusConnection m_bus;
    QString m_applicationId;
    std::shared_ptr<HotKeys> m_fallback;
    Handler m_handler;
    BindingHandler m_bindingHandler;
    State m_state = State::Probing;
    uint m_version = 0;
    QList<Wanted> m_wanted;
    QSet<quint32> m_fallbackGrabs;
    // The session and what was asked of it; refused names are not bound in it.
    QString m_session;
    QHash<QString, Requested> m_requested;
    QSet<QString> m_refused;
    bool m_busy = false;
    bool m_syncQueued = false;
    quint64 m_tokens = 0;
    // Bumped when the portal goes away: answers to requests made before then are dropped.
    quint64 m_generation = 0;
};

} // namespace tovik::platform
