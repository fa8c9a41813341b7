#pragma once

#include <QString>

#include <memory>

struct xkb_context;
struct xkb_keymap;
typedef struct xcb_connection_t xcb_connection_t;

namespace tovik::platform {

// A keyboard map compiled by xkbcommon: what each key position types in each layout.
class KeyboardLayout final {
public:
    // The map of the X server's core keyboard; none when the server lacks the keyboard
    // extension. The caller keeps the connection open while the map is in use.
    static std::unique_ptr<KeyboardLayout> fromX11(xcb_connection_t* connection);
    // A map compiled from layout names ("us", "de", "fr"), as a server would for them.
    static std::unique_ptr<KeyboardLayout> fromNames(const QString& layout, const QString& variant = {});
    ~KeyboardLayout();
    KeyboardLayout(const KeyboardLayout&) = delete;
    KeyboardLayout& operator=(const KeyboardLayout&) = delete;

    // The text the key at an X key code types in a layout group without modifiers; empty for
    // keys that type nothing visible (arrows, function keys, modifiers) or that do not exist.
    QString keyText(quint32 xKeycode, quint32 group = 0) const;

private:
    KeyboardLayout(xkb_context* context, xkb_keymap* keymap) : m_context(context), m_keymap(keymap) {}

    xkb_context* m_context;
    xkb_keymap* m_keymap;
};

} // namespace tovik::platform
