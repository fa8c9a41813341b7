#pragma once

#include "platform/desktop/power/KeepAwake.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QMutex>
#include <QSet>

#include <variant>

namespace tovik::platform {

// Asks, in order, the desktop portal (idle and suspend), the screen saver service (idle) and
// logind ("sleep:idle", holding the descriptor it returns). The first that grants it holds the
// computer awake until the last holder releases.
class LinuxKeepAwake final : public KeepAwake {
public:
    LinuxKeepAwake(QDBusConnection sessionBus, QDBusConnection systemBus);
    ~LinuxKeepAwake() override;
    LinuxKeepAwake(const LinuxKeepAwake&) = delete;
    LinuxKeepAwake& operator=(const LinuxKeepAwake&) = delete;

    std::optional<quint32> hold(const QString& reason) override;
    void release(quint32 id) override;

private:
    struct PortalRequest {
        QDBusObjectPath handle;
    };
    struct ScreenSaverCookie {
        quint32 cookie = 0;
    };
    struct LogindLock {
        QDBusUnixFileDescriptor descriptor;
    };
    using Inhibition = std::variant<std::monostate, PortalRequest, ScreenSaverCookie, LogindLock>;

    Inhibition inhibit(const QString& reason);
    void uninhibit();

    QDBusConnection m_sessionBus;
    QDBusConnection m_systemBus;
    // A release waits for a request under way, so the system is never told in the wrong order.
    QMutex m_lock;
    Inhibition m_inhibition;
    QSet<quint32> m_holders;
    quint32 m_lastId = 0;
};

} // namespace tovik::platform
