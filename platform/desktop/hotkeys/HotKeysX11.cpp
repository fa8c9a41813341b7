#include "platform/desktop/hotkeys/HotKeysX11.h"

#include "platform/desktop/hotkeys/GlobalHotKey.h"
#include "platform/desktop/hotkeys/KeyPositions.h"
#include "platform/desktop/hotkeys/KeyboardLayout.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
// The keyboard extension's header names a structure member "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <array>
#include <cstdlib>

namespace tovik::platform {

namespace {

// Which of Mod1 to Mod5 carry Alt, Super and Num Lock differs between keyboard maps.
struct ModifierMasks {
    quint16 alt = XCB_MOD_MASK_1;
    quint16 super = XCB_MOD_MASK_4;
    quint16 numLock = XCB_MOD_MASK_2;
};

ModifierMasks readModifierMasks(xcb_connection_t* c) {
    ModifierMasks masks;
    xcb_get_modifier_mapping_reply_t* reply =
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
    if (!reply || !symbols) {
        std::free(reply);
        if (symbols)
            xcb_key_symbols_free(symbols);
        return masks;
    }
    ModifierMasks found{0, 0, 0};
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        const quint16 mask = quint16(1u << modifier);
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
            if (keycode == 0)
                continue;
            const xcb_keysym_t keysym = xcb_key_symbols_get_keysym(symbols, keycode, 0);
            if (keysym == XKB_KEY_Alt_L || keysym == XKB_KEY_Alt_R)
                found.alt |= mask;
            else if (keysym == XKB_KEY_Super_L || keysym == XKB_KEY_Super_R)
                found.super |= mask;
            else if (keysym == XKB_KEY_Num_Lock)
                found.numLock |= mask;
        }
    }
    xcb_key_symbols_free(symbols);
    std::free(reply);
    // A map without one of them keeps the usual place, which nothing else then uses.
    if (found.alt)
        masks.alt = found.alt;
    if (found.super)
        masks.super = found.super;
    if (found.numLock)
        masks.numLock = found.numLock;
    return masks;
}

} // namespace

struct X11HotKeys::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    bool xkb = false;
    quint8 xkbEventBase = 0;
    ModifierMasks masks;
    std::unique_ptr<KeyboardLayout> layout;
    std::unique_ptr<QSocketNotifier> notifier;

    ~Connection() {
        notifier.reset();
        layout.reset();
        if (c)
            xcb_disconnect(c);
    }

    quint16 toX(quint32 modifiers) const {
        quint16 x = 0;
        if (modifiers & GlobalHotKey::Combo::command)
            x |= XCB_MOD_MASK_CONTROL;
        if (modifiers & GlobalHotKey::Combo::shift)
            x |= XCB_MOD_MASK_SHIFT;
        if (modifiers & GlobalHotKey::Combo::option)
            x |= masks.alt;
        if (modifiers & GlobalHotKey::Combo::control)
            x |= masks.super;
        return x;
    }

    // The same combination with Caps Lock and Num Lock on or off: a grab matches the state
    // exactly, so each lock state needs its own.
    std::array<quint16, 4> variants(quint16 modifiers) const {
        return {modifiers, quint16(modifiers | XCB_MOD_MASK_LOCK), quint16(modifiers | masks.numLock),
                quint16(modifiers | XCB_MOD_MASK_LOCK | masks.numLock)};
    }

    quint16 withoutLocks(quint16 state) const {
        const quint16 keyboardModifiers = 0xff;
        return quint16(state & keyboardModifiers & ~(XCB_MOD_MASK_LOCK | masks.numLock));
    }
};

X11HotKeys::X11HotKeys(QByteArray displayName) : m_displayName(std::move(displayName)) {}

X11HotKeys::~X11HotKeys() {
    const QList<Grab> grabs = m_grabs;
    for (const Grab& grab : grabs)
        release(grab);
    if (m_connection && !xcb_connection_has_error(m_connection->c))
        xcb_flush(m_connection->c);
}

X11HotKeys::Connection* X11HotKeys::connection() {
    if (m_connection && !xcb_connection_has_error(m_connection->c))
        return m_connection.get();
    // Grabs die with the connection that made them.
    m_grabs.clear();
    m_connection.reset();

    auto x = std::make_unique<Connection>();
    int screenNumber = 0;
    x->c = xcb_connect(m_displayName.isEmpty() ? nullptr : m_displayName.constData(), &screenNumber);
    if (xcb_connection_has_error(x->c))
        return nullptr;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x->c));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return nullptr;
    x->root = screens.data->root;
    x->masks = readModifierMasks(x->c);

    quint8 eventBase = 0;
    x->xkb = xkb_x11_setup_xkb_extension(x->c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                         XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &eventBase,
                                         nullptr);
    if (x->xkb) {
        x->xkbEventBase = eventBase;
        // Without this a held key repeats as release-press pairs, which would end a hold-to-talk
        // at the first repeat. With it the repeats are presses alone, which readEvents drops.
        const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
        std::free(xcb_xkb_per_client_flags_reply(
            x->c, xcb_xkb_per_client_flags(x->c, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr));
        // A new keyboard or a changed map changes what keys type and where the modifiers are.
        const uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
        const uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                  XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_VIRTUAL_MODS;
        xcb_xkb_select_events(x->c, XCB_XKB_ID_USE_CORE_KBD, events, 0, events, mapParts, mapParts, nullptr);
    }

    x->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(x->c), QSocketNotifier::Read);
    QObject::connect(x->notifier.get(), &QSocketNotifier::activated, this, &X11HotKeys::readEvents);
    xcb_flush(x->c);
    m_connection = std::move(x);
    return m_connection.get();
}

bool X11HotKeys::grab(quint32 identifier, quint32 keyCode, quint32 modifiers) {
    const std::optional<keypositions::KeyPosition> position = keypositions::fromKeyCode(keyCode);
    if (!position)
        return false;
    Connection* x = connection();
    if (!x)
        return false;
    const auto keycode = quint8(position->xKeycode);
    const quint16 xModifiers = x->toX(modifiers);
    // X lets one client grab a combination twice, so this process's own holds are checked here.
    for (const Grab& held : std::as_const(m_grabs)) {
        if (held.keycode == keycode && held.modifiers == xModifiers)
            return false;
    }

    bool taken = false;
    std::array<xcb_void_cookie_t, 4> cookies{};
    const std::array<quint16, 4> variants = x->variants(xModifiers);
    for (size_t i = 0; i < variants.size(); ++i)
        cookies[i] = xcb_grab_key_checked(x->c, 1, x->root, variants[i], keycode, XCB_GRAB_MODE_ASYNC,
                                          XCB_GRAB_MODE_ASYNC);
    for (const xcb_void_cookie_t& cookie : cookies) {
        // BadAccess: another client holds the combination.
        if (xcb_generic_error_t* error = xcb_request_check(x->c, cookie)) {
            taken = true;
            std::free(error);
        }
    }
    if (taken || xcb_connection_has_error(x->c)) {
        // Ungrabbing touches only this client's own grabs, so the variants that did succeed
        // are let go and the other client's stay.
        release(Grab{identifier, keycode, xModifiers, false});
        readQueuedEventsLater();
        return false;
    }
    m_grabs.append(Grab{identifier, keycode, xModifiers, false});
    readQueuedEventsLater();
    return true;
}

void X11HotKeys::ungrab(quint32 identifier) {
    for (qsizetype i = 0; i < m_grabs.size(); ++i) {
        if (m_grabs.at(i).identifier == identifier) {
            const Grab grab = m_grabs.takeAt(i);
            release(grab);
            return;
        }
    }
}

void X11HotKeys::release(const Grab& grab) {
    if (!m_connection || xcb_connection_has_error(m_connection->c))
        return;
    for (const quint16 variant : m_connection->variants(grab.modifiers))
        xcb_ungrab_key(m_connection->c, grab.keycode, m_connection->root, variant);
    xcb_flush(m_connection->c);
}

QString X11HotKeys::keyText(quint32 keyCode) {
    const std::optional<keypositions::KeyPosition> position = keypositions::fromKeyCode(keyCode);
    if (!position)
        return {};
    Connection* x = connection();
    if (!x || !x->xkb)
        return {};
    if (!x->layout)
        x->layout = KeyboardLayout::fromX11(x->c);
    if (!x->layout)
        return {};
    // The layout in use now; switching layouts changes the group, not the map.
    quint32 group = 0;
    if (xcb_xkb_get_state_reply_t* state =
            xcb_xkb_get_state_reply(x->c, xcb_xkb_get_state(x->c, XCB_XKB_ID_USE_CORE_KBD), nullptr)) {
        group = state->group;
        std::free(state);
    }
    readQueuedEventsLater();
    return x->layout->keyText(position->xKeycode, group);
}

void X11HotKeys::readQueuedEventsLater() {
    // Waiting for a reply moves the events that came before it off the socket into the
    // connection's queue, where the socket notifier no longer sees them.
    QMetaObject::invokeMethod(this, &X11HotKeys::readEvents, Qt::QueuedConnection);
}

void X11HotKeys::readEvents() {
    if (!m_connection)
        return;
    Connection* x = m_connection.get();
    // Handlers only queue work, so nothing here can change the grabs while the loop runs.
    while (xcb_generic_event_t* event = xcb_poll_for_event(x->c)) {
        const quint8 type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
            const quint16 state = x->withoutLocks(key->state);
            for (Grab& grab : m_grabs) {
                if (grab.keycode != key->detail)
                    continue;
                if (type == XCB_KEY_PRESS && grab.modifiers == state && !grab.down) {
                    grab.down = true;
                    if (m_handler)
                        m_handler(grab.identifier, Event::Pressed);
                } else if (type == XCB_KEY_RELEASE && grab.down) {
                    // The modifiers may be let go first, so a release matches by key alone.
                    grab.down = false;
                    if (m_handler)
                        m_handler(grab.identifier, Event::Released);
                }
            }
        } else if (type == XCB_MAPPING_NOTIFY || (x->xkb && type == x->xkbEventBase)) {
            x->layout.reset();
            x->masks = readModifierMasks(x->c);
        }
        std::free(event);
    }
    if (xcb_connection_has_error(x->c)) {
        // The server went away; the next grab connects afresh.
        x->notifier->setEnabled(false);
        m_grabs.clear();
    }
}

} // namespace tovik::platform
