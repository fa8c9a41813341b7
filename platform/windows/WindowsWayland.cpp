/*
 * Keeps a mirror of the compositor's toplevel list through the wlroots foreign toplevel protocol
 * and answers the Windows queries from it. openConnection binds the manager and a seat, then runs
 * two round trips. The manager's toplevel events create Handle records, and each handle's own
 * events fill `pending` until a done event copies it into `shown`. current() runs one round trip
 * per query under m_lock, drops handles the compositor closed, reopens a broken connection and
 * copies `shown` out; windows, activeWindow and focusedWindow build on it and map application ids
 * to processes through the owner function. close and raise send requests on the existing
 * connection and flush without a round trip.
 */
#include "platform/windows/WindowsWayland.h"

#include "platform/windows/ApplicationWindows.h"

#include <QHash>
#include <QMutexLocker>

#include <wayland-client.h>
#include <wlr-foreign-toplevel-management-unstable-v1-client-protocol.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace tovik::platform {

namespace {

// The protocol's third version adds only the parent event, which this backend has no use for; an
// older compositor's version is taken as it comes.
constexpr uint32_t wantedManagerVersion = 3;
// The X protocol's code for a window that no longer exists, which callers already know.
constexpr int windowGone = 3;

// Per-toplevel record whose address is the listener's user data, so it lives on the heap behind a
// unique_ptr and must not move while its proxy exists.
struct Handle {
    zwlr_foreign_toplevel_handle_v1* proxy = nullptr;
    WaylandWindows::Toplevel shown;   // as of the last done event
    WaylandWindows::Toplevel pending; // changes since then
    bool closed = false;
};

} // namespace

// Owns every proxy of one Wayland connection; its address is the user data of the registry and
// manager listeners, so it too stays at a fixed heap address.
struct WaylandWindows::Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager = nullptr;
    wl_seat* seat = nullptr;
    // In the order the compositor announced them; closed ones leave at once.
    std::vector<std::unique_ptr<Handle>> handles;
    // Counter behind window ids; it only grows within one connection, so ids of erased handles are
    // not handed out again by it.
    WindowId nextId = 1;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    // Child proxies are destroyed before the registry, and the display is disconnected last,
    // because every proxy belongs to that display's connection.
    ~Connection() {
        for (const auto& handle : handles)
            zwlr_foreign_toplevel_handle_v1_destroy(handle->proxy);
        if (manager)
            zwlr_foreign_toplevel_manager_v1_destroy(manager);
        if (seat)
            wl_seat_destroy(seat);
        if (registry)
            wl_registry_destroy(registry);
        if (display)
            wl_display_disconnect(display);
    }

    // Matches on `shown.id`, which handleDone preserves; a handle already marked closed but not
    // yet erased is still returned, so callers check `closed` themselves.
    Handle* find(WindowId id) {
        for (const auto& handle : handles) {
            if (handle->shown.id == id)
                return handle.get();
        }
        return nullptr;
    }
};

namespace {

using Connection = WaylandWindows::Connection;

// Title, application id and state only touch `pending`; callers see none of it until the done
// event copies it into `shown`.
void handleTitle(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
    static_cast<Handle*>(data)->pending.title = QString::fromUtf8(title);
}

void handleAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
    static_cast<Handle*>(data)->pending.applicationId = QString::fromUtf8(appId);
}

// Output enter and output leave both use this one function, since outputs are not tracked.
void handleOutput(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}

// Only whether any state value equals ACTIVATED is kept, so a state event without it clears the
// flag: states {maximized, activated} give true, and an empty array gives false.
void handleState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
    bool activated = false;
    const auto* values = static_cast<const uint32_t*>(states->data);
    const size_t count = states->size / sizeof(uint32_t);
    for (size_t i = 0; i < count; ++i)
        activated = activated || values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
    static_cast<Handle*>(data)->pending.activated = activated;
}

// The whole pending description replaces `shown`, but the id read from `shown` is put back, so the
// id assigned in managerToplevel survives whatever `pending` holds.
void handleDone(void* data, zwlr_foreign_toplevel_handle_v1*) {
    auto* handle = static_cast<Handle*>(data);
    const WindowId id = handle->shown.id;
    handle->shown = handle->pending;
    handle->shown.id = id;
}

// Only marks the record; the proxy is destroyed and the record erased in refresh after the round
// trip, not while events are still being dispatched.
void handleClosed(void* data, zwlr_foreign_toplevel_handle_v1*) {
    static_cast<Handle*>(data)->closed = true;
}

void handleParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

// The initializer order must follow the listener struct's fields: title, app_id, output_enter,
// output_leave, state, done, closed, parent.
const zwlr_foreign_toplevel_handle_v1_listener handleListener{
    handleTitle, handleAppId, handleOutput, handleOutput, handleState, handleDone, handleClosed, handleParent,
};

// The listener is attached at once, inside the same dispatch, so the title, app id and state
// events that follow in the queue already reach the new record.
void managerToplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* proxy) {
    auto* connection = static_cast<Connection*>(data);
    auto handle = std::make_unique<Handle>();
    handle->proxy = proxy;
    // With nextId at 1 and then 2, the first two toplevels get 0x80000001 and 0x80000002; masking
    // keeps the counter from touching idBit itself.
    handle->shown.id = WaylandWindows::idBit | (connection->nextId++ & ~WaylandWindows::idBit);
    handle->pending.id = handle->shown.id;
    zwlr_foreign_toplevel_handle_v1_add_listener(proxy, &handleListener, handle.get());
    connection->handles.push_back(std::move(handle));
}

// After this, the manager is null, so current() reports no protocol while the known handles stay
// in the list until the connection is dropped.
void managerFinished(void* data, zwlr_foreign_toplevel_manager_v1* manager) {
    auto* connection = static_cast<Connection*>(data);
    if (connection->manager == manager) {
        zwlr_foreign_toplevel_manager_v1_destroy(manager);
        connection->manager = nullptr;
    }
}

const zwlr_foreign_toplevel_manager_v1_listener managerListener{managerToplevel, managerFinished};

// Only the first manager and the first seat announced are bound; later ones are skipped by the
// null checks.
void registryGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                    uint32_t version) {
    auto* connection = static_cast<Connection*>(data);
    if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0 &&
        !connection->manager) {
        // Binds at the lower of the announced version and 3, so a compositor announcing version 2
        // is bound at 2.
        connection->manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface,
                             std::min(version, wantedManagerVersion)));
        zwlr_foreign_toplevel_manager_v1_add_listener(connection->manager, &managerListener, connection);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !connection->seat) {
        // Activation names a seat; the first one is the person's.
        connection->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    }
}

// Globals going away are not tracked.
void registryGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener{registryGlobal, registryGlobalRemove};

// Returns null when no compositor answers or either round trip fails; the partly built
// Connection's destructor then releases whatever was already created.
std::unique_ptr<Connection> openConnection(const QByteArray& socketName) {
    auto connection = std::make_unique<Connection>();
    connection->display = wl_display_connect(socketName.isEmpty() ? nullptr : socketName.constData());
    if (!connection->display)
        return nullptr;
    connection->registry = wl_display_get_registry(connection->display);
    wl_registry_add_listener(connection->registry, &registryListener, connection.get());
    // The first round trip announces the globals; the second brings the toplevels the manager
    // sends as soon as it is bound.
    if (wl_display_roundtrip(connection->display) < 0 || wl_display_roundtrip(connection->display) < 0)
        return nullptr;
    return connection;
}

// Brings the connection's picture up to date: what the compositor sent before the round trip
// has been handled after it. False when the connection broke.
bool refresh(Connection& connection) {
    if (wl_display_roundtrip(connection.display) < 0)
        return false;
    auto& handles = connection.handles;
    // Closed handles are erased only after the round trip has finished dispatching, so no event
    // can still reach a freed record.
    for (auto it = handles.begin(); it != handles.end();) {
        if ((*it)->closed) {
            zwlr_foreign_toplevel_handle_v1_destroy((*it)->proxy);
            it = handles.erase(it);
        } else {
            ++it;
        }
    }
    return true;
}

} // namespace

// Without an owner function, the process lookup falls back to windowOwnerByDesktopEntry.
WaylandWindows::WaylandWindows(QByteArray socketName, Owner owner)
    : m_socketName(std::move(socketName)), m_owner(std::move(owner)) {
    if (!m_owner)
        m_owner = windowOwnerByDesktopEntry();
}

WaylandWindows::~WaylandWindows() = default;

// The only method that repairs the connection: a failed refresh drops it, and a new one is opened
// in the same call, so a restarted compositor is picked up on the next query. A new Connection
// counts ids from 1 again.
std::optional<QList<WaylandWindows::Toplevel>> WaylandWindows::current() const {
    QMutexLocker locker(&m_lock);
    if (m_connection && !refresh(*m_connection))
        m_connection.reset();
    if (!m_connection)
        m_connection = openConnection(m_socketName);
    // A connection without the protocol counts as no window manager, the same as no connection.
    if (!m_connection || !m_connection->manager)
        return std::nullopt;
    QList<Toplevel> result;
    for (const auto& handle : m_connection->handles)
        result.append(handle->shown);
    return result;
}

// Both a missing protocol and the absence of any window give an empty list here.
QList<WaylandWindows::Toplevel> WaylandWindows::toplevels() const {
    return current().value_or(QList<Toplevel>{});
}

// Returns 0 for an empty id, for an id no application claims and for any pid outside 1..INT32_MAX;
// an owner answer of 5000000000, for example, gives 0.
qint32 WaylandWindows::ownerOf(const QString& applicationId) const {
    if (applicationId.isEmpty())
        return 0;
    const std::optional<qint64> pid = m_owner(applicationId);
    if (!pid || *pid <= 0 || *pid > std::numeric_limits<qint32>::max())
        return 0;
    return static_cast<qint32>(*pid);
}

bool WaylandWindows::hasWindowManager() const {
    return current().has_value();
}

// noWindowManager comes only from a failed current(); a pid of 0 or below gives an empty default
// list.
WindowList WaylandWindows::windows(qint32 pid) const {
    const std::optional<QList<Toplevel>> all = current();
    if (!all)
        return {{}, windowerror::noWindowManager};
    if (pid <= 0)
        return {};
    // Each application id is looked up once, however many windows carry it.
    QHash<QString, qint32> owners;
    QList<WindowInfo> front;
    QList<WindowInfo> rest;
    // Walks the announcement order backwards, so within each group the latest window leads; with
    // one active window the result reads as [active, newest, next newest, …].
    for (auto it = all->crbegin(); it != all->crend(); ++it) {
        auto owner = owners.constFind(it->applicationId);
        if (owner == owners.constEnd())
            owner = owners.insert(it->applicationId, ownerOf(it->applicationId));
        if (*owner != pid)
            continue;
        // No stacking order is told: the active window first, then the newest.
        (it->activated ? front : rest).append({it->id, pid, it->title});
    }
    return {front + rest, windowerror::none};
}

// Uses the connection as last refreshed, without a round trip and without reopening it, so a
// window closed since the last query may still be found and sent the request.
CloseRequest WaylandWindows::close(WindowId window) {
    QMutexLocker locker(&m_lock);
    if (!m_connection || !m_connection->manager)
        return {false, windowerror::noWindowManager};
    Handle* handle = m_connection->find(window);
    if (!handle || handle->closed)
        return {false, windowGone};
    // The compositor passes the request on to the program, which may ask to save first.
    zwlr_foreign_toplevel_handle_v1_close(handle->proxy);
    // The request has been issued, but it may not have reached the compositor: the caller gets
    // true with noWindowManager, and the dropped connection is reopened by the next query.
    if (wl_display_flush(m_connection->display) < 0) {
        m_connection.reset();
        return {true, windowerror::noWindowManager};
    }
    return {true, windowerror::none};
}

// Needs a seat as well as the manager, since activation is asked for on behalf of a seat; like
// close, it works on the connection as last refreshed.
bool WaylandWindows::raise(WindowId window) {
    QMutexLocker locker(&m_lock);
    if (!m_connection || !m_connection->manager || !m_connection->seat)
        return false;
    Handle* handle = m_connection->find(window);
    if (!handle || handle->closed)
        return false;
    // A minimized window is brought back first; activation alone leaves it hidden on some
    // compositors.
    zwlr_foreign_toplevel_handle_v1_unset_minimized(handle->proxy);
    zwlr_foreign_toplevel_handle_v1_activate(handle->proxy, m_connection->seat);
    if (wl_display_flush(m_connection->display) < 0) {
        m_connection.reset();
        return false;
    }
    return true;
}

// The first entry of windows(pid): the activated window if pid owns it, otherwise the most
// recently announced one; nullopt also when the protocol is missing.
std::optional<WindowId> WaylandWindows::focusedWindow(qint32 pid) const {
    const QList<WindowInfo> own = windows(pid).windows;
    if (own.isEmpty())
        return std::nullopt;
    return own.first().id;
}

// The first activated toplevel in announcement order; its pid is 0 when no running application
// claims its id.
std::optional<WindowInfo> WaylandWindows::activeWindow() const {
    const std::optional<QList<Toplevel>> all = current();
    if (!all)
        return std::nullopt;
    for (const Toplevel& toplevel : *all) {
        if (toplevel.activated)
            return WindowInfo{toplevel.id, ownerOf(toplevel.applicationId), toplevel.title};
    }
    return std::nullopt;
}

} // namespace tovik::platform
