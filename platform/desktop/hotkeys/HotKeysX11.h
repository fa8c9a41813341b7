#pragma once

#include "platform/desktop/hotkeys/HotKeys.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <memory>

class QSocketNotifier;

namespace tovik::platform {

class KeyboardLayout;

// Hot keys as passive key grabs on the X root window, on a connection of this object's own
// that the main thread's event loop watches (so it works whatever Qt's own platform is). The
// connection is opened on first use, and again after the server dropped it.
class X11HotKeys final : public QObject, public HotKeys {
    Q_OBJECT
public:
    // displayName: an X display such as ":1"; empty means $DISPLAY at the time of connecting.
    explicit X11HotKeys(QByteArray displayName = {});
    ~X11HotKeys() override;

    bool grab(quint32 identifier, quint32 keyCode, quint32 modifiers) override;
    void ungrab(quint32 identifier) override;
    QString keyText(quint32 keyCode) override;
    void setHandler(Handler handler) override { m_handler = std::move(handler); }
    void readPending() override { readEvents(); }

private:
    struct Connection;
    struct Grab {
        quint32 identifier = 0;
        quint8 keycode = 0;
        quint16 modifiers = 0;
        // Between a reported press and its release; a held key's repeats are not new presses.
        bool down = false;
    };

    Connection* connection();
    void readEvents();
    void readQueuedEventsLater();
    void release(const Grab& grab);

    QByteArray m_displayName;
    std::unique_ptr<Connection> m_connection;
    QList<Grab> m_grabs;
    Handler m_handler;
};

} // namespace tovik::platform
