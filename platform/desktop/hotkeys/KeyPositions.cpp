/*
 * Maps each listed physical key to four names for it: its stored virtual code, its X key code
 * under evdev numbering, its US-layout key symbol and its Qt key. Each row can be looked up by any
 * one of those names. The table is a constexpr array fixed at compile time. Every lookup is a
 * linear scan through the shared find helper, which returns a copy of the matching row or none.
 * Modifier keys have no row, so any lookup for one of them comes back empty.
 */
#include "platform/desktop/hotkeys/KeyPositions.h"

#include <Qt>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <array>

namespace tovik::platform::keypositions {

namespace {

// X key codes are the kernel's input codes plus 8.
constexpr quint32 x(quint32 inputCode) {
    // Example: the A key is input code 30, so its X key code is 38. Being constexpr, this lets
    // every row below be computed at compile time.
    return inputCode + 8;
}

// The main block, the function keys, the navigation block and the keypad. Modifier keys are
// not keys of a shortcut and have no row.
constexpr std::array positions{
    KeyPosition{0x00, x(30), XKB_KEY_a, Qt::Key_A},
    KeyPosition{0x01, x(31), XKB_KEY_s, Qt::Key_S},
    KeyPosition{0x02, x(32), XKB_KEY_d, Qt::Key_D},
    KeyPosition{0x03, x(33), XKB_KEY_f, Qt::Key_F},
    KeyPosition{0x04, x(35), XKB_KEY_h, Qt::Key_H},
    KeyPosition{0x05, x(34), XKB_KEY_g, Qt::Key_G},
    KeyPosition{0x06, x(44), XKB_KEY_z, Qt::Key_Z},
    KeyPosition{0x07, x(45), XKB_KEY_x, Qt::Key_X},
    KeyPosition{0x08, x(46), XKB_KEY_c, Qt::Key_C},
    KeyPosition{0x09, x(47), XKB_KEY_v, Qt::Key_V},
    // The extra key beside left Shift on ISO keyboards.
    KeyPosition{0x0A, x(86), XKB_KEY_less, Qt::Key_Less},
    KeyPosition{0x0B, x(48), XKB_KEY_b, Qt::Key_B},
    KeyPosition{0x0C, x(16), XKB_KEY_q, Qt::Key_Q},
    KeyPosition{0x0D, x(17), XKB_KEY_w, Qt::Key_W},
    KeyPosition{0x0E, x(18), XKB_KEY_e, Qt::Key_E},
    KeyPosition{0x0F, x(19), XKB_KEY_r, Qt::Key_R},
    KeyPosition{0x10, x(21), XKB_KEY_y, Qt::Key_Y},
    KeyPosition{0x11, x(20), XKB_KEY_t, Qt::Key_T},
    KeyPosition{0x12, x(2), XKB_KEY_1, Qt::Key_1},
    KeyPosition{0x13, x(3), XKB_KEY_2, Qt::Key_2},
    KeyPosition{0x14, x(4), XKB_KEY_3, Qt::Key_3},
    KeyPosition{0x15, x(5), XKB_KEY_4, Qt::Key_4},
    KeyPosition{0x16, x(7), XKB_KEY_6, Qt::Key_6},
    KeyPosition{0x17, x(6), XKB_KEY_5, Qt::Key_5},
    KeyPosition{0x18, x(13), XKB_KEY_equal, Qt::Key_Equal},
    KeyPosition{0x19, x(10), XKB_KEY_9, Qt::Key_9},
    KeyPosition{0x1A, x(8), XKB_KEY_7, Qt::Key_7},
    KeyPosition{0x1B, x(12), XKB_KEY_minus, Qt::Key_Minus},
    KeyPosition{0x1C, x(9), XKB_KEY_8, Qt::Key_8},
    KeyPosition{0x1D, x(11), XKB_KEY_0, Qt::Key_0},
    KeyPosition{0x1E, x(27), XKB_KEY_bracketright, Qt::Key_BracketRight},
    KeyPosition{0x1F, x(24), XKB_KEY_o, Qt::Key_O},
    KeyPosition{0x20, x(22), XKB_KEY_u, Qt::Key_U},
    KeyPosition{0x21, x(26), XKB_KEY_bracketleft, Qt::Key_BracketLeft},
    KeyPosition{0x22, x(23), XKB_KEY_i, Qt::Key_I},
    KeyPosition{0x23, x(25), XKB_KEY_p, Qt::Key_P},
    KeyPosition{0x24, x(28), XKB_KEY_Return, Qt::Key_Return},
    KeyPosition{0x25, x(38), XKB_KEY_l, Qt::Key_L},
    KeyPosition{0x26, x(36), XKB_KEY_j, Qt::Key_J},
    KeyPosition{0x27, x(40), XKB_KEY_apostrophe, Qt::Key_Apostrophe},
    KeyPosition{0x28, x(37), XKB_KEY_k, Qt::Key_K},
    KeyPosition{0x29, x(39), XKB_KEY_semicolon, Qt::Key_Semicolon},
    KeyPosition{0x2A, x(43), XKB_KEY_backslash, Qt::Key_Backslash},
    KeyPosition{0x2B, x(51), XKB_KEY_comma, Qt::Key_Comma},
    KeyPosition{0x2C, x(53), XKB_KEY_slash, Qt::Key_Slash},
    KeyPosition{0x2D, x(49), XKB_KEY_n, Qt::Key_N},
    KeyPosition{0x2E, x(50), XKB_KEY_m, Qt::Key_M},
    KeyPosition{0x2F, x(52), XKB_KEY_period, Qt::Key_Period},
    KeyPosition{0x30, x(15), XKB_KEY_Tab, Qt::Key_Tab},
    KeyPosition{0x31, x(57), XKB_KEY_space, Qt::Key_Space},
    KeyPosition{0x32, x(41), XKB_KEY_grave, Qt::Key_QuoteLeft},
    KeyPosition{0x33, x(14), XKB_KEY_BackSpace, Qt::Key_Backspace},
    KeyPosition{0x35, x(1), XKB_KEY_Escape, Qt::Key_Escape},
    KeyPosition{0x40, x(187), XKB_KEY_F17, Qt::Key_F17},
    KeyPosition{0x41, x(83), XKB_KEY_KP_Decimal, Qt::Key_Period, true},
    KeyPosition{0x43, x(55), XKB_KEY_KP_Multiply, Qt::Key_Asterisk, true},
    KeyPosition{0x45, x(78), XKB_KEY_KP_Add, Qt::Key_Plus, true},
    // The keypad's Clear key sits where PC keyboards have Num Lock.
    KeyPosition{0x47, x(69), XKB_KEY_Num_Lock, Qt::Key_NumLock},
    KeyPosition{0x48, x(115), XKB_KEY_XF86AudioRaiseVolume, Qt::Key_VolumeUp},
    KeyPosition{0x49, x(114), XKB_KEY_XF86AudioLowerVolume, Qt::Key_VolumeDown},
    KeyPosition{0x4A, x(113), XKB_KEY_XF86AudioMute, Qt::Key_VolumeMute},
    KeyPosition{0x4B, x(98), XKB_KEY_KP_Divide, Qt::Key_Slash, true},
    KeyPosition{0x4C, x(96), XKB_KEY_KP_Enter, Qt::Key_Enter, true},
    KeyPosition{0x4E, x(74), XKB_KEY_KP_Subtract, Qt::Key_Minus, true},
    KeyPosition{0x4F, x(188), XKB_KEY_F18, Qt::Key_F18},
    KeyPosition{0x50, x(189), XKB_KEY_F19, Qt::Key_F19},
    KeyPosition{0x51, x(117), XKB_KEY_KP_Equal, Qt::Key_Equal, true},
    KeyPosition{0x52, x(82), XKB_KEY_KP_0, Qt::Key_0, true},
    KeyPosition{0x53, x(79), XKB_KEY_KP_1, Qt::Key_1, true},
    KeyPosition{0x54, x(80), XKB_KEY_KP_2, Qt::Key_2, true},
    KeyPosition{0x55, x(81), XKB_KEY_KP_3, Qt::Key_3, true},
    KeyPosition{0x56, x(75), XKB_KEY_KP_4, Qt::Key_4, true},
    KeyPosition{0x57, x(76), XKB_KEY_KP_5, Qt::Key_5, true},
    KeyPosition{0x58, x(77), XKB_KEY_KP_6, Qt::Key_6, true},
    KeyPosition{0x59, x(71), XKB_KEY_KP_7, Qt::Key_7, true},
    KeyPosition{0x5A, x(190), XKB_KEY_F20, Qt::Key_F20},
    KeyPosition{0x5B, x(72), XKB_KEY_KP_8, Qt::Key_8, true},
    KeyPosition{0x5C, x(73), XKB_KEY_KP_9, Qt::Key_9, true},
    KeyPosition{0x60, x(63), XKB_KEY_F5, Qt::Key_F5},
    KeyPosition{0x61, x(64), XKB_KEY_F6, Qt::Key_F6},
    KeyPosition{0x62, x(65), XKB_KEY_F7, Qt::Key_F7},
    KeyPosition{0x63, x(61), XKB_KEY_F3, Qt::Key_F3},
    KeyPosition{0x64, x(66), XKB_KEY_F8, Qt::Key_F8},
    KeyPosition{0x65, x(67), XKB_KEY_F9, Qt::Key_F9},
    KeyPosition{0x67, x(87), XKB_KEY_F11, Qt::Key_F11},
    KeyPosition{0x69, x(183), XKB_KEY_F13, Qt::Key_F13},
    KeyPosition{0x6A, x(186), XKB_KEY_F16, Qt::Key_F16},
    KeyPosition{0x6B, x(184), XKB_KEY_F14, Qt::Key_F14},
    KeyPosition{0x6D, x(68), XKB_KEY_F10, Qt::Key_F10},
    KeyPosition{0x6F, x(88), XKB_KEY_F12, Qt::Key_F12},
    KeyPosition{0x71, x(185), XKB_KEY_F15, Qt::Key_F15},
    // Help sits where PC keyboards have Insert.
    KeyPosition{0x72, x(110), XKB_KEY_Insert, Qt::Key_Insert},
    KeyPosition{0x73, x(102), XKB_KEY_Home, Qt::Key_Home},
    KeyPosition{0x74, x(104), XKB_KEY_Prior, Qt::Key_PageUp},
    KeyPosition{0x75, x(111), XKB_KEY_Delete, Qt::Key_Delete},
    KeyPosition{0x76, x(62), XKB_KEY_F4, Qt::Key_F4},
    KeyPosition{0x77, x(107), XKB_KEY_End, Qt::Key_End},
    KeyPosition{0x78, x(60), XKB_KEY_F2, Qt::Key_F2},
    KeyPosition{0x79, x(109), XKB_KEY_Next, Qt::Key_PageDown},
    KeyPosition{0x7A, x(59), XKB_KEY_F1, Qt::Key_F1},
    KeyPosition{0x7B, x(105), XKB_KEY_Left, Qt::Key_Left},
    KeyPosition{0x7C, x(106), XKB_KEY_Right, Qt::Key_Right},
    KeyPosition{0x7D, x(108), XKB_KEY_Down, Qt::Key_Down},
    KeyPosition{0x7E, x(103), XKB_KEY_Up, Qt::Key_Up},
};

// Returns the row by value, so callers hold nothing that points into the table. Returns none when
// no row satisfies the predicate, for instance for a key the table leaves out.
template <typename Predicate>
std::optional<KeyPosition> find(Predicate matches) {
    // find_if stops at the first match, so if two rows ever matched the same predicate, the one
    // earlier in the table would win.
    const auto it = std::find_if(positions.begin(), positions.end(), matches);
    if (it == positions.end())
        return std::nullopt;
    return *it;
}

} // namespace

std::optional<KeyPosition> fromKeyCode(quint32 keyCode) {
    // Example: 0x28 gives the K row, while 0x34, which no row carries, gives none.
    return find([&](const KeyPosition& p) { return p.keyCode == keyCode; });
}

std::optional<KeyPosition> fromXKeycode(quint32 xKeycode) {
    // This reverses x(). Example: X key code 38 finds the A row with stored code 0x00, and an X
    // key code with no row, such as a modifier's, finds nothing.
    return find([&](const KeyPosition& p) { return p.xKeycode == xKeycode; });
}

// Only A to Z are folded to lower case. Other shifted symbols stay as they are, so XKB_KEY_exclam
// finds no row even though it shares the 1 key. Example: XKB_KEY_K becomes XKB_KEY_k and yields
// the K row, stored code 0x28.
std::optional<KeyPosition> fromKeysym(quint32 keysym) {
    // Shortcuts are recorded without regard to Shift, so "K" names the same key as "k".
    const quint32 lower =
        keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z ? keysym + (XKB_KEY_a - XKB_KEY_A) : keysym;
    return find([&](const KeyPosition& p) { return p.keysym == lower; });
}

// Both the Qt key and the keypad flag must match, because several Qt keys appear in two rows.
// Qt::Key_Slash with keypad false gives stored code 0x2C, and with keypad true gives 0x4B. A Qt
// key found only on the keypad, such as Qt::Key_Plus, gives none when keypad is false.
std::optional<KeyPosition> fromQtKey(int qtKey, bool keypad) {
    return find([&](const KeyPosition& p) { return p.qtKey == qtKey && p.keypad == keypad; });
}

} // namespace tovik::platform::keypositions
