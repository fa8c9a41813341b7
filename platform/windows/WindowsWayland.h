#pragma once

#include "platform/windows/Windows.h"

#include <QByteArray>
#include <QMutex>

#include <functional>
#include <memory>

namespace tovik::platform {

// Other programs' windows on a Wayland compositor that offers the wlroots foreign toplevel
// management protocol (sway, Hyprland, labwc, Wayfire, river), on a connection of this object's
// own, opened on first use and again after the compositor dropped it. The protocol lists each
// window's title, application id and state, and activates and closes windows; it says nothing of
// processes or frames, so frames can be neither read nor set, and a window belongs to the process
// that `owner` names for its application id. Synchronous and thread-safe, like every backend.
class WaylandWindows final : public Windows {
public:
    // The process that owns the windows with this application id; none when no running
    // application claims it.
    using Owner = WindowOwner;

    // Window ids this backend hands out have this bit set; X window ids never do (the X protocol
    // keeps their top three bits clear), so the two backends' ids never meet.
    static constexpr WindowId idBit = 0x80000000u;

    // One toplevel as the compositor last described it.
    struct Toplevel {
        WindowId id = 0;
        QString applicationId;
        QString title;
        bool activated = false;

        bool operator==(const Toplevel&) const = default;
    };

    // socketName: a Wayland display name or absolute socket path; empty means $WAYLAND_DISPLAY at
    // the time of connecting. owner: by default windowOwnerByDesktopEntry() of this code's own
    // application layer; a backend made in a module gets its caller's.
    explicit WaylandWindows(QByteArray socketName = {}, Owner owner = {});
    ~WaylandWindows() override;
    WaylandWindows(const WaylandWindows&) = delete;
    WaylandWindows& operator=(const WaylandWindows&) = delete;

    // Every toplevel, in the order the compositor announced them; empty without the protocol.
    QList<Toplevel> toplevels() const;

    bool hasWindowManager() const override;
    WindowList windows(qint32 pid) const override;
    CloseRequest close(WindowId window) override;
    bool raise(WindowId window) override;
    std::optional<WindowId> focusedWindow(qint32 pid) const override;
    std::optional<WindowInfo> activeWindow() const override;
    std::optional<QRectF> frame(WindowId) const override { return std::nullopt; }
    bool setFrame(WindowId, const QRectF&) override { return false; }
    QList<Screen> screens() const override { return {}; }

    struct Connection;

private:
    // The toplevels after a round trip to the compositor; none without a connection or without
    // the protocol.
    std::optional<QList<Toplevel>> current() const;
    qint32 ownerOf(const QString& applicationId) const;

    QByteArray m_socketName;
    Owner m_owner;
    mutable QMutex m_lock;
    mutable std::unique_ptr<Connection> m_connection;
};

} // namespace tovik::platform
