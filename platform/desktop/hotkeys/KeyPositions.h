#pragma once

#include <QtGlobal>

#include <optional>

namespace tovik::platform::keypositions {

// One key of the keyboard, named three ways: the virtual key code that stored shortcuts keep
// (the position of the key, whatever it types), the X key code of the same position on a
// keyboard with evdev key codes (every X server on Linux: Xorg, Xwayland, Xvfb), and the key
// symbol and Qt key it has in the US layout. Recorded shortcuts go from an X key code or a Qt
// key to the stored code; registered ones go from the stored code to the X key code.
struct KeyPosition {
    quint32 keyCode = 0;
    quint32 xKeycode = 0;
    quint32 keysym = 0;
    int qtKey = 0;
    // Qt reports keypad keys as the main keys plus Qt::KeypadModifier.
    bool keypad = false;
};

std::optional<KeyPosition> fromKeyCode(quint32 keyCode);
std::optional<KeyPosition> fromXKeycode(quint32 xKeycode);
// The US layout's key symbol; a symbol other layouts put elsewhere still names the US position.
std::optional<KeyPosition> fromKeysym(quint32 keysym);
std::optional<KeyPosition> fromQtKey(int qtKey, bool keypad);

} // namespace tovik::platform::keypositions
