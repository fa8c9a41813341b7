/*
 * Builds xkbcommon keymaps either from the X server's core keyboard or from layout names, and
 * reads from a keymap the unmodified character a key position types in a group. Each factory
 * returns null at the first failing step and frees what it had made so far. A built object owns
 * one reference each to its context and keymap, and the destructor drops both.
 */
#include "platform/desktop/hotkeys/KeyboardLayout.h"

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace tovik::platform {

std::unique_ptr<KeyboardLayout> KeyboardLayout::fromX11(xcb_connection_t* connection) {
    // The keyboard extension must be set up on this connection before the device id and keymap
    // requests below can be made.
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr,
                                     nullptr))
        return nullptr;
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0)
        return nullptr;
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context)
        return nullptr;
    xkb_keymap* keymap =
        xkb_x11_keymap_new_from_device(context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        xkb_context_unref(context);
        return nullptr;
    }
    return std::unique_ptr<KeyboardLayout>(new KeyboardLayout(context, keymap));
}

std::unique_ptr<KeyboardLayout> KeyboardLayout::fromNames(const QString& layout, const QString& variant) {
    // Ignoring environment names keeps XKB_DEFAULT_* variables from replacing the layout asked
    // for. The evdev rules give the same X key codes the key position table uses.
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (!context)
        return nullptr;
    const QByteArray layoutName = layout.toUtf8();
    const QByteArray variantName = variant.toUtf8();
    xkb_rule_names names{};
    names.rules = "evdev";
    names.model = "pc105";
    names.layout = layoutName.constData();
    // An empty variant is passed as null, so the rules choose the layout's default variant. The
    // byte arrays must outlive the compile below, because names holds only pointers into them.
    names.variant = variantName.isEmpty() ? nullptr : variantName.constData();
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        xkb_context_unref(context);
        return nullptr;
    }
    return std::unique_ptr<KeyboardLayout>(new KeyboardLayout(context, keymap));
}

KeyboardLayout::~KeyboardLayout() {
    xkb_keymap_unref(m_keymap);
    xkb_context_unref(m_context);
}

QString KeyboardLayout::keyText(quint32 xKeycode, quint32 group) const {
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(m_keymap, xKeycode);
    if (layouts == 0)
        return {};
    // A key with fewer groups than the keyboard repeats its first one, as the server does.
    const xkb_layout_index_t layout = group < layouts ? group : 0;
    const xkb_keysym_t* symbols = nullptr;
    // Level 0 is the key's unshifted level, and only its first symbol is shown. Example: asking
    // for group 2 on a key with one layout reads layout 0.
    const int count = xkb_keymap_key_get_syms_by_level(m_keymap, xKeycode, layout, 0, &symbols);
    if (count <= 0)
        return {};
    // Symbols without a character, such as arrows, convert to 0 and so are caught by the check
    // below.
    const char32_t character = xkb_keysym_to_utf32(symbols[0]);
    // Control characters (Return, Tab, Escape) have no face to show.
    if (character < 0x20 || character == 0x7F)
        return {};
    return QString::fromUcs4(&character, 1);
}

} // namespace tovik::platform
