/*
 * Lists, closes, raises and moves other programs' windows through xcb and its EWMH and ICCCM
 * helpers. Each query and request first gets the shared connection from connection(), which
 * reopens it when it is missing or broken. Requests are then pipelined: cookies go out before any
 * reply is read. Most operations check first that an EWMH window manager is alive, since the
 * client list and every action go through it, and actions are client messages sent to the root
 * window in the pager's name. The X-Resource and RandR extensions, when new enough, give pids for
 * windows without _NET_WM_PID and the monitor list.
 */
#include "platform/windows/WindowsLinux.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThread>

#include <xcb/randr.h>
#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tovik::platform {

// Owns one X connection and the EWMH atoms fetched for it; it is shared by pointer and cannot be
// copied, so the destructor wipes the atoms and disconnects once.
struct X11Windows::Connection {
    xcb_connection_t* c = nullptr;
    xcb_ewmh_connection_t ewmh{};
    // Set only once the atom replies have arrived; the destructor wipes the EWMH state only then.
    bool ewmhReady = false;
    // Index into the EWMH screen list; reset to 0 when the server names one the list does not
    // cover.
    int screenNumber = 0;
    xcb_window_t root = XCB_WINDOW_NONE;
    bool hasClientIds = false; // X-Resource 1.2: which process a window's client is
    bool hasMonitors = false;  // RandR 1.5 monitors

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        if (ewmhReady)
            xcb_ewmh_connection_wipe(&ewmh);
        // xcb_connect returns a connection object even when connecting fails, so it is
        // disconnected whenever one was made.
        if (c)
            xcb_disconnect(c);
    }
};

namespace {

using Connection = X11Windows::Connection;

// xcb replies are malloc'd and must be released with free, not delete.
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// The source of our requests, as EWMH classes them: a pager acts for the person, so window
// managers carry its requests out instead of treating them as focus stealing.
constexpr uint32_t sourcePager = 2;

std::shared_ptr<Connection> openConnection(const QByteArray& displayName) {
    // Made shared first, so an early return of nullptr still runs the destructor and frees a
    // connection that failed.
    auto x = std::make_shared<Connection>();
    x->c = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &x->screenNumber);
    if (xcb_connection_has_error(x->c))
        return nullptr;
    // When the EWMH atoms cannot be interned, none of the EWMH names can be used, so the
    // connection is given up.
    xcb_intern_atom_cookie_t* atomCookies = xcb_ewmh_init_atoms(x->c, &x->ewmh);
    if (!atomCookies || !xcb_ewmh_init_atoms_replies(&x->ewmh, atomCookies, nullptr))
        return nullptr;
    x->ewmhReady = true;
    if (x->screenNumber < 0 || x->screenNumber >= x->ewmh.nb_screens)
        x->screenNumber = 0;
    // The chosen screen's root is where EWMH properties are read and client messages are sent.
    x->root = x->ewmh.screens[x->screenNumber]->root;

    const xcb_query_extension_reply_t* res = xcb_get_extension_data(x->c, &xcb_res_id);
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(x->c, &xcb_randr_id);
    xcb_res_query_version_cookie_t resVersion{};
    xcb_randr_query_version_cookie_t randrVersion{};
    // Both version queries are sent before either reply is read, so the two extensions cost one
    // round trip.
    if (res && res->present)
        resVersion = xcb_res_query_version(x->c, 1, 2);
    if (randr && randr->present)
        randrVersion = xcb_randr_query_version(x->c, 1, 5);
    if (res && res->present) {
        Reply<xcb_res_query_version_reply_t> version(xcb_res_query_version_reply(x->c, resVersion, nullptr));
        // Client ids need X-Resource 1.2 or later; a server answering 1.1 leaves hasClientIds
        // false, and pids then come only from _NET_WM_PID.
        x->hasClientIds = version && (version->server_major > 1 ||
                                      (version->server_major == 1 && version->server_minor >= 2));
    }
    if (randr && randr->present) {
        Reply<xcb_randr_query_version_reply_t> version(
            xcb_randr_query_version_reply(x->c, randrVersion, nullptr));
        // Monitors need RandR 1.5; with an older server, screens() falls back to the root screen.
        x->hasMonitors = version && (version->major_version > 1 ||
                                     (version->major_version == 1 && version->minor_version >= 5));
    }
    return x;
}

// A window manager is there when the root names a check window whose own check property names
// itself. A window manager that died leaves the root's property behind, naming a window that is
// gone or that no longer points to itself.
bool windowManagerAlive(Connection& x) {
    xcb_window_t check = XCB_WINDOW_NONE;
    // The root's property comes first; without it, or when it names no window, no window manager
    // is running.
    if (!xcb_ewmh_get_supporting_wm_check_reply(&x.ewmh, xcb_ewmh_get_supporting_wm_check(&x.ewmh, x.root),
                                                &check, nullptr) ||
        check == XCB_WINDOW_NONE)
        return false;
    xcb_window_t self = XCB_WINDOW_NONE;
    // Then the check window's own property must name itself; a window that is gone gives no reply
    // and fails here.
    return xcb_ewmh_get_supporting_wm_check_reply(&x.ewmh, xcb_ewmh_get_supporting_wm_check(&x.ewmh, check),
                                                  &self, nullptr) &&
           self == check;
}

// The managed top-level windows, front to back; absent without a window manager.
std::optional<QList<xcb_window_t>> managedWindows(Connection& x) {
    if (!windowManagerAlive(x))
        return std::nullopt;
    // Both lists are asked for before either reply is read; the stacking order is preferred when
    // the window manager publishes it.
    auto stackingCookie = xcb_ewmh_get_client_list_stacking(&x.ewmh, x.screenNumber);
    auto listCookie = xcb_ewmh_get_client_list(&x.ewmh, x.screenNumber);
    QList<xcb_window_t> result;
    xcb_ewmh_get_windows_reply_t stacking{};
    xcb_ewmh_get_windows_reply_t list{};
    const bool haveStacking =
        xcb_ewmh_get_client_list_stacking_reply(&x.ewmh, stackingCookie, &stacking, nullptr);
    const bool haveList = xcb_ewmh_get_client_list_reply(&x.ewmh, listCookie, &list, nullptr);
    if (haveStacking) {
        // The stacking order runs bottom to top.
        for (uint32_t i = stacking.windows_len; i > 0; --i)
            result.append(stacking.windows[i - 1]);
    } else if (haveList) {
        // Without a stacking order, the mapping order is the best guess, newest first.
        for (uint32_t i = list.windows_len; i > 0; --i)
            result.append(list.windows[i - 1]);
    }
    // Each reply is wiped only when its reply call succeeded and filled it.
    if (haveStacking)
        xcb_ewmh_get_windows_reply_wipe(&stacking);
    if (haveList)
        xcb_ewmh_get_windows_reply_wipe(&list);
    return result;
}

// The process of each window: _NET_WM_PID where the program sets it, else what the X server
// knows of the client's connection. 0 when neither tells.
QList<qint32> windowPids(Connection& x, const QList<xcb_window_t>& windows) {
    // _NET_WM_PID is requested for every window at once and read back in the same order, so
    // pids[i] belongs to windows[i].
    QList<xcb_get_property_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (xcb_window_t window : windows)
        cookies.append(xcb_ewmh_get_wm_pid(&x.ewmh, window));
    QList<qint32> pids(windows.size(), 0);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        uint32_t pid = 0;
        // A window without the property keeps 0.
        if (xcb_ewmh_get_wm_pid_reply(&x.ewmh, cookies[i], &pid, nullptr))
            pids[i] = static_cast<qint32>(pid);
    }
    if (!x.hasClientIds)
        return pids;
    QList<std::pair<qsizetype, xcb_res_query_client_ids_cookie_t>> queries;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        // Only windows still without a pid are asked about; of three windows where only the second
        // lacks _NET_WM_PID, one query goes out, carrying index 1.
        if (pids[i] > 0)
            continue;
        xcb_res_client_id_spec_t spec{windows[i], XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        // Each query names one window and asks only for its client's local pid.
        queries.append({i, xcb_res_query_client_ids(x.c, 1, &spec)});
    }
    for (const auto& [index, cookie] : queries) {
        Reply<xcb_res_query_client_ids_reply_t> reply(xcb_res_query_client_ids_reply(x.c, cookie, nullptr));
        if (!reply)
            continue;
        for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem;
             xcb_res_client_id_value_next(&it)) {
            // The first value that carries the pid mask is taken; a reply with none leaves the pid
            // 0.
            if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
                xcb_res_client_id_value_value_length(it.data) >= 1) {
                pids[index] = static_cast<qint32>(xcb_res_client_id_value_value(it.data)[0]);
                break;
            }
        }
    }
    return pids;
}

QString textOf(const xcb_icccm_get_text_property_reply_t& text, xcb_atom_t utf8) {
    // Only 8-bit text is decoded; other formats or missing data give an empty title.
    if (text.format != 8 || !text.name)
        return {};
    QByteArray bytes(text.name, static_cast<qsizetype>(text.name_len));
    // Trailing NULs are dropped: the bytes of xterm followed by one NUL come out as five
    // characters.
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    // STRING is Latin-1; compound text without escapes is too.
    return text.encoding == utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

bool containsAtom(const xcb_ewmh_get_atoms_reply_t& atoms, xcb_atom_t atom) {
    // Linear scan; an empty list contains nothing.
    return std::find(atoms.atoms, atoms.atoms + atoms.atoms_len, atom) != atoms.atoms + atoms.atoms_len;
}

// Titles of the windows, leaving out docks, panels and the like unless keepHidden.
QList<WindowInfo> describe(Connection& x, const QList<xcb_window_t>& windows, qint32 pid,
                           bool keepHidden = false) {
    struct Cookies {
        xcb_get_property_cookie_t type, state, netName, name;
    };
    QList<Cookies> cookies;
    cookies.reserve(windows.size());
    // All four properties of every window are requested up front, and each reply is read below
    // even for windows that end up left out, so none stays queued on the connection.
    for (xcb_window_t window : windows)
        cookies.append({xcb_ewmh_get_wm_window_type(&x.ewmh, window), xcb_ewmh_get_wm_state(&x.ewmh, window),
                        xcb_ewmh_get_wm_name(&x.ewmh, window), xcb_icccm_get_wm_name(x.c, window)});
    QList<WindowInfo> result;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        bool shown = true;
        xcb_ewmh_get_atoms_reply_t atoms{};
        // A window without a type or state property counts as shown; only the dock type or the
        // skip-taskbar state hides it.
        if (xcb_ewmh_get_wm_window_type_reply(&x.ewmh, cookies[i].type, &atoms, nullptr)) {
            shown = !containsAtom(atoms, x.ewmh._NET_WM_WINDOW_TYPE_DOCK);
            // The same atoms reply is reused for the state below, so it is wiped after each read.
            xcb_ewmh_get_atoms_reply_wipe(&atoms);
        }
        if (xcb_ewmh_get_wm_state_reply(&x.ewmh, cookies[i].state, &atoms, nullptr)) {
            shown = shown && !containsAtom(atoms, x.ewmh._NET_WM_STATE_SKIP_TASKBAR);
            xcb_ewmh_get_atoms_reply_wipe(&atoms);
        }
        QString title;
        xcb_ewmh_get_utf8_strings_reply_t netName{};
        // _NET_WM_NAME is taken first, as UTF-8; the ICCCM name below only fills a title that is
        // still empty.
        if (xcb_ewmh_get_wm_name_reply(&x.ewmh, cookies[i].netName, &netName, nullptr)) {
            QByteArray bytes(netName.strings, static_cast<qsizetype>(netName.strings_len));
            while (bytes.endsWith('\0'))
                bytes.chop(1);
            title = QString::fromUtf8(bytes);
            xcb_ewmh_get_utf8_strings_reply_wipe(&netName);
        }
        xcb_icccm_get_text_property_reply_t name{};
        if (xcb_icccm_get_wm_name_reply(x.c, cookies[i].name, &name, nullptr)) {
            // Older toolkits (xterm, Xt programs) set only the ICCCM name.
            if (title.isEmpty())
                title = textOf(name, x.ewmh.UTF8_STRING);
            xcb_icccm_get_text_property_reply_wipe(&name);
        }
        // Every entry gets the caller's pid; it is not read per window here.
        if (shown || keepHidden)
            result.append({windows[i], pid, title});
    }
    return result;
}

int sendToWindowManager(Connection& x, xcb_window_t window, xcb_atom_t message,
                        std::array<uint32_t, 5> data) {
    // Zero-initialising leaves the sequence and padding bytes zero.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = message;
    // All five 32-bit words are copied, 20 bytes, whether or not the message uses them all.
    std::memcpy(event.data.data32, data.data(), sizeof(event.data.data32));
    // The event structure is exactly the 32 bytes SendEvent carries.
    static_assert(sizeof(event) == 32);
    // Sent to the root with the substructure masks, as EWMH asks, so the window manager receives
    // it; event.window names the target. The checked form lets the error be read back at once.
    auto cookie = xcb_send_event_checked(
        x.c, 0, x.root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&event));
    Reply<xcb_generic_error_t> error(xcb_request_check(x.c, cookie));
    // Returns the X error code, e.g. 3 for a window that no longer exists, or none; none only
    // means the server took the event, not that the window manager acted on it.
    return error ? error->error_code : windowerror::none;
}

struct Extents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

Extents frameExtents(Connection& x, xcb_get_property_cookie_t cookie) {
    xcb_ewmh_get_extents_reply_t extents{};
    // A window without _NET_FRAME_EXTENTS counts as undecorated: all four sides are 0, and its
    // frame is its client area.
    if (!xcb_ewmh_get_frame_extents_reply(&x.ewmh, cookie, &extents, nullptr))
        return {};
    return {static_cast<int>(extents.left), static_cast<int>(extents.right), static_cast<int>(extents.top),
            static_cast<int>(extents.bottom)};
}

} // namespace

X11Windows::X11Windows(QByteArray displayName) : m_displayName(std::move(displayName)) {}

X11Windows::~X11Windows() = default;

std::shared_ptr<X11Windows::Connection> X11Windows::connection() const {
    QMutexLocker locker(&m_lock);
    // A connection the server dropped stays in error, so it is replaced; when reopening fails too,
    // m_connection stays null until a later call succeeds.
    if (!m_connection || xcb_connection_has_error(m_connection->c))
        m_connection = openConnection(m_displayName);
    if (m_connection) {
        // Nothing is selected on this connection, so the queue only ever holds stray errors.
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection->c))
            std::free(event);
    }
    // The shared pointer keeps the connection alive for the caller, even if another thread
    // replaces it meanwhile.
    return m_connection;
}

bool X11Windows::hasWindowManager() const {
    auto x = connection();
    return x && windowManagerAlive(*x);
}

WindowList X11Windows::windows(qint32 pid) const {
    auto x = connection();
    if (!x)
        return {{}, windowerror::noDisplay};
    // Without a live window manager there is no client list, which is told apart from a missing
    // display.
    auto managed = managedWindows(*x);
    if (!managed)
        return {{}, windowerror::noWindowManager};
    // A pid of 0 or below names no process: an empty list with no error, though only after the
    // window manager check.
    if (pid <= 0)
        return {};
    const QList<qint32> pids = windowPids(*x, *managed);
    QList<xcb_window_t> own;
    // pids lines up with the managed list index by index, so own keeps the front-to-back order.
    for (qsizetype i = 0; i < managed->size(); ++i) {
        if (pids[i] == pid)
            own.append(managed->at(i));
    }
    return {describe(*x, own, pid), windowerror::none};
}

CloseRequest X11Windows::close(WindowId window) {
    auto x = connection();
    if (!x)
        return {false, windowerror::noDisplay};
    if (!windowManagerAlive(*x))
        return {false, windowerror::noWindowManager};
    xcb_generic_error_t* rawError = nullptr;
    xcb_ewmh_get_atoms_reply_t actions{};
    // The allowed-actions read doubles as an existence check: for a window that is gone the
    // request fails with an X error, which is returned as it is.
    const bool haveActions = xcb_ewmh_get_wm_allowed_actions_reply(
        &x->ewmh, xcb_ewmh_get_wm_allowed_actions(&x->ewmh, window), &actions, &rawError);
    Reply<xcb_generic_error_t> error(rawError);
    if (error)
        return {false, error->error_code};
    // A window manager that does not publish allowed actions gives no list, and the close goes out
    // without the check.
    if (haveActions) {
        // A window manager that lists the allowed actions leaves out close for windows without
        // a close button.
        const bool closable = containsAtom(actions, x->ewmh._NET_WM_ACTION_CLOSE);
        xcb_ewmh_get_atoms_reply_wipe(&actions);
        if (!closable)
            return {false, windowerror::notClosable};
    }
    // closable is true from here on; error tells whether the message reached the server.
    return {true, sendToWindowManager(*x, window, x->ewmh._NET_CLOSE_WINDOW,
                                      {XCB_CURRENT_TIME, sourcePager, 0, 0, 0})};
}

bool X11Windows::raise(WindowId window) {
    auto x = connection();
    if (!x || !windowManagerAlive(*x))
        return false;
    // Geometry and the active window are asked for together; the geometry reply only shows that
    // the window still exists.
    auto geometryCookie = xcb_get_geometry(x->c, window);
    auto activeCookie = xcb_ewmh_get_active_window(&x->ewmh, x->screenNumber);
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(x->c, geometryCookie, nullptr));
    xcb_window_t active = XCB_WINDOW_NONE;
    // A failed reply leaves the active window as none.
    if (!xcb_ewmh_get_active_window_reply(&x->ewmh, activeCookie, &active, nullptr))
        active = XCB_WINDOW_NONE;
    if (!geometry)
        return false;
    // The _NET_ACTIVE_WINDOW data are the source, the timestamp and then the requester's currently
    // active window.
    return sendToWindowManager(*x, window, x->ewmh._NET_ACTIVE_WINDOW,
                               {sourcePager, XCB_CURRENT_TIME, active, 0, 0}) == windowerror::none;
}

std::optional<WindowId> X11Windows::focusedWindow(qint32 pid) const {
    auto x = connection();
    if (!x)
        return std::nullopt;
    // windows() does its own window manager check and listing; an empty result, with or without an
    // error, gives no focused window.
    const QList<WindowInfo> own = windows(pid).windows;
    if (own.isEmpty())
        return std::nullopt;
    xcb_window_t active = XCB_WINDOW_NONE;
    // The active window is returned only when it is one of the process's listed windows;
    // otherwise, or when it cannot be read, the front window is.
    if (xcb_ewmh_get_active_window_reply(&x->ewmh, xcb_ewmh_get_active_window(&x->ewmh, x->screenNumber),
                                         &active, nullptr)) {
        for (const WindowInfo& window : own) {
            if (window.id == active)
                return window.id;
        }
    }
    return own.first().id;
}

std::optional<WindowInfo> X11Windows::activeWindow() const {
    auto x = connection();
    if (!x)
        return std::nullopt;
    auto activeCookie = xcb_ewmh_get_active_window(&x->ewmh, x->screenNumber);
    xcb_window_t active = XCB_WINDOW_NONE;
    if (!xcb_ewmh_get_active_window_reply(&x->ewmh, activeCookie, &active, nullptr))
        active = XCB_WINDOW_NONE;
    // Window managers make their own desktop or panel windows active too, and a dead one leaves
    // the property behind: only a client it manages right now belongs to a program.
    const auto managed = managedWindows(*x);
    if (active == XCB_WINDOW_NONE || !managed || !managed->contains(active))
        return std::nullopt;
    // A one-window list lets the batch helpers serve a single window; its pid may come back 0.
    const QList<xcb_window_t> one{active};
    // A dock or a taskbar-skipping window that has the focus still makes its program the
    // frontmost one.
    const QList<WindowInfo> described = describe(*x, one, windowPids(*x, one).first(), true);
    if (described.isEmpty())
        return std::nullopt;
    return described.first();
}

std::optional<QRectF> X11Windows::frame(WindowId window) const {
    auto x = connection();
    if (!x)
        return std::nullopt;
    auto geometryCookie = xcb_get_geometry(x->c, window);
    // The client's origin is translated into root coordinates because the geometry's x and y are
    // relative to the parent, which under a reparenting window manager is the frame.
    auto originCookie = xcb_translate_coordinates(x->c, window, x->root, 0, 0);
    auto extentsCookie = xcb_ewmh_get_frame_extents(&x->ewmh, window);
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(x->c, geometryCookie, nullptr));
    Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(x->c, originCookie, nullptr));
    const Extents extents = frameExtents(*x, extentsCookie);
    if (!geometry || !origin)
        return std::nullopt;
    // The extents are added around the client: a client at root (100, 130), 800×600, with extents
    // left 2, right 2, top 28, bottom 2 gives the frame (98, 102, 804, 630).
    return QRectF(origin->dst_x - extents.left, origin->dst_y - extents.top,
                  geometry->width + extents.left + extents.right,
                  geometry->height + extents.top + extents.bottom);
}

bool X11Windows::setFrame(WindowId window, const QRectF& frame) {
    auto x = connection();
    if (!x)
        return false;
    auto geometryCookie = xcb_get_geometry(x->c, window);
    auto extentsCookie = xcb_ewmh_get_frame_extents(&x->ewmh, window);
    auto stateCookie = xcb_ewmh_get_wm_state(&x->ewmh, window);
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(x->c, geometryCookie, nullptr));
    // Each call consumes the cookie it is given, so every poll needs a fresh one.
    const auto readState = [&](xcb_get_property_cookie_t cookie, bool& maximized, bool& fullscreen) {
        maximized = fullscreen = false;
        xcb_ewmh_get_atoms_reply_t state{};
        if (xcb_ewmh_get_wm_state_reply(&x->ewmh, cookie, &state, nullptr)) {
            maximized = containsAtom(state, x->ewmh._NET_WM_STATE_MAXIMIZED_VERT) ||
                        containsAtom(state, x->ewmh._NET_WM_STATE_MAXIMIZED_HORZ);
            fullscreen = containsAtom(state, x->ewmh._NET_WM_STATE_FULLSCREEN);
            xcb_ewmh_get_atoms_reply_wipe(&state);
        }
    };
    bool maximized = false;
    bool fullscreen = false;
    bool leftState = false;
    // The state and extents replies are read before the early return below, so their cookies do
    // not stay queued.
    readState(stateCookie, maximized, fullscreen);
    Extents extents = frameExtents(*x, extentsCookie);
    // Without a geometry reply the window is gone, and nothing is sent.
    if (!geometry || !windowManagerAlive(*x))
        return false;
    if (maximized || fullscreen) {
        // Window managers keep a maximized or full-screen window where it is: leave those states
        // first, as a person would before moving it, and wait (briefly) for the window manager,
        // because the decorations, and so the client size to ask for, change with them.
        constexpr uint32_t removeState = 0;
        if (maximized) {
            sendToWindowManager(*x, window, x->ewmh._NET_WM_STATE,
                                {removeState, x->ewmh._NET_WM_STATE_MAXIMIZED_VERT,
                                 x->ewmh._NET_WM_STATE_MAXIMIZED_HORZ, sourcePager, 0});
        }
        if (fullscreen) {
            sendToWindowManager(*x, window, x->ewmh._NET_WM_STATE,
                                {removeState, x->ewmh._NET_WM_STATE_FULLSCREEN, 0, sourcePager, 0});
        }
        // Polls every 10 ms for up to 2 seconds; if the states are still set by then, the move
        // goes ahead anyway.
        QDeadlineTimer patience(2000);
        while ((maximized || fullscreen) && !patience.hasExpired()) {
            QThread::msleep(10);
            readState(xcb_ewmh_get_wm_state(&x->ewmh, window), maximized, fullscreen);
        }
        // Extents are read again once the state is left, because the decorations, and so the
        // client size to ask for, change with it.
        extents = frameExtents(*x, xcb_ewmh_get_frame_extents(&x->ewmh, window));
        leftState = true;
    }
    // North-west gravity makes x and y the frame's top-left corner; the size is the client's.
    const auto clamp = [](double value) {
        // X coordinates and sizes are 16-bit, so values are rounded and clamped: 40000.4 becomes
        // 32767.
        return static_cast<int32_t>(std::clamp(std::round(value), -32768.0, 32767.0));
    };
    const int32_t left = clamp(frame.x());
    const int32_t top = clamp(frame.y());
    const auto moveResize = [&](const Extents& around) {
        // The client size is the frame size minus the decorations, at least 1: a 804×630 frame
        // with extents 2, 2, 28, 2 asks for 800×600.
        const int32_t width = std::max(1, clamp(frame.width()) - around.left - around.right);
        const int32_t height = std::max(1, clamp(frame.height()) - around.top - around.bottom);
        // As EWMH lays out _NET_MOVERESIZE_WINDOW, the gravity sits in the low byte, four flags
        // say which of x, y, width and height are set, and bits 12 and up carry the source.
        const uint32_t flags = uint32_t(XCB_GRAVITY_NORTH_WEST) | uint32_t(XCB_EWMH_MOVERESIZE_WINDOW_X) |
                               uint32_t(XCB_EWMH_MOVERESIZE_WINDOW_Y) |
                               uint32_t(XCB_EWMH_MOVERESIZE_WINDOW_WIDTH) |
                               uint32_t(XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT) | (sourcePager << 12);
        return sendToWindowManager(*x, window, x->ewmh._NET_MOVERESIZE_WINDOW,
                                   {flags, static_cast<uint32_t>(left), static_cast<uint32_t>(top),
                                    static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) ==
               windowerror::none;
    };
    if (!moveResize(extents))
        return false;
    // Without a state change the extents read earlier still hold, so one request is enough.
    if (!leftState)
        return true;
    // A window manager may publish the state before the new decorations, so the size above can
    // have been worked out from the old ones. Once the move has landed the decorations are
    // settled: if they differ from those used, the size is asked again with them.
    QDeadlineTimer landed(1000);
    while (!landed.hasExpired()) {
        QThread::msleep(10);
        // frame() takes its own connection and queries; the wait ends once the frame's top-left
        // reaches left and top, or after one second.
        const std::optional<QRectF> now = this->frame(window);
        if (now && qRound(now->x()) == left && qRound(now->y()) == top)
            break;
    }
    const Extents settled = frameExtents(*x, xcb_ewmh_get_frame_extents(&x->ewmh, window));
    if (settled.left == extents.left && settled.right == extents.right && settled.top == extents.top &&
        settled.bottom == extents.bottom)
        return true;
    // The second request uses the settled extents, and its result is what the caller gets.
    return moveResize(settled);
}

QList<Screen> X11Windows::screens() const {
    auto x = connection();
    if (!x)
        return {};
    QList<Screen> result;
    if (x->hasMonitors) {
        Reply<xcb_randr_get_monitors_reply_t> reply(
            xcb_randr_get_monitors_reply(x->c, xcb_randr_get_monitors(x->c, x->root, 1), nullptr));
        if (reply) {
            QList<xcb_get_atom_name_cookie_t> names;
            for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                // Atom names are requested while iterating and read afterwards, so names[i]
                // matches result[i].
                names.append(xcb_get_atom_name(x->c, it.data->name));
                result.append({{},
                               QRectF(it.data->x, it.data->y, it.data->width, it.data->height),
                               it.data->primary != 0});
            }
            for (qsizetype i = 0; i < names.size(); ++i) {
                Reply<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(x->c, names[i], nullptr));
                // A monitor whose name cannot be read keeps an empty name.
                if (name) {
                    result[i].name = QString::fromLatin1(xcb_get_atom_name_name(name.get()),
                                                         xcb_get_atom_name_name_length(name.get()));
                }
            }
        }
    }
    // Also reached when RandR gives no reply or lists no monitors.
    if (result.isEmpty()) {
        // A server without monitors is one screen: the root window.
        const xcb_screen_t* screen = x->ewmh.screens[x->screenNumber];
        result.append({QStringLiteral("screen"),
                       QRectF(0, 0, screen->width_in_pixels, screen->height_in_pixels), true});
    }
    // Stable, so the primary screen moves to the front and the others keep the server's order.
    std::stable_partition(result.begin(), result.end(), [](const Screen& screen) { return screen.primary; });
    return result;
}

} // namespace tovik::platform
