#pragma once

#include "platform/windows/Windows.h"

#include <QByteArray>
#include <QMutex>

namespace tovik::platform {

// Other programs' windows through X11 and the window manager's EWMH protocol, on a connection of
// this object's own (never the GUI's, so blocking round trips from a worker thread cannot stall
// it). The connection is opened on first use and opened again after the server dropped it.
class X11Windows final : public Windows {
public:
    // displayName: an X display such as ":1"; empty means $DISPLAY at the time of connecting.
    explicit X11Windows(QByteArray displayName = {});
    ~X11Windows() override;
    X11Windows(const X11Windows&) = delete;
    X11Windows& operator=(const X11Windows&) = delete;

    bool hasWindowManager() const override;
    WindowList windows(qint32 pid) const override;
    CloseRequest close(WindowId window) override;
    bool raise(WindowId window) override;
    std::optional<WindowId> focusedWindow(qint32 pid) const override;
    std::optional<WindowInfo> activeWindow() const override;
    std::optional<QRectF> frame(WindowId window) const override;
    bool setFrame(WindowId window, const QRectF& frame) override;
    QList<Screen> screens() const override;

    struct Connection;

private:
    std::shared_ptr<Connection> connection() const;

    QByteArray m_displayName;
    mutable QMutex m_lock;
    mutable std::shared_ptr<Connection> m_connection;
};

} // namespace tovik::platform
