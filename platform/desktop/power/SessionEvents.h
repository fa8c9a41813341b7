#pragma once

#include <QObject>

namespace tovik::platform {

// Changes of the computer's and the login session's state that end or resume a period of
// work: sleep and wake, screen lock and unlock, the session losing and regaining the seat
// (another user switched in). Each signal reports a change, never a repeated state.
class SessionEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void willSleep();
    void didWake();
    void screenLocked();
    void screenUnlocked();
    void sessionResignedActive();
    void sessionBecameActive();
};

// Where nothing reports these changes: no signal ever comes.
class NoSessionEvents final : public SessionEvents {
    Q_OBJECT
public:
    using SessionEvents::SessionEvents;
};

// The test emits the signals itself.
class FakeSessionEvents final : public SessionEvents {
    Q_OBJECT
public:
    using SessionEvents::SessionEvents;
};

} // namespace tovik::platform
