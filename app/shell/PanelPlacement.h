#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Where the launcher panel goes on the screen. All rectangles are in Qt's global coordinates
// (y grows downward); the rules were first written for a desktop whose y axis grows upward and
// are converted here, once.
namespace tovik::PanelPlacement {

// The gap between the tray icon (or the click) and the panel's nearest edge.
inline constexpr int anchorGap = 6;
// How far inside the available area the panel always stays.
inline constexpr int screenMargin = 8;
// In centred mode the panel's top lies this fraction of the available height below its top.
inline constexpr double centredTopFraction = 0.20;
// Until the launcher view reports the size it needs.
inline constexpr QSize initialSize{360, 320};

struct Request {
    QSize size;                    // the panel's size
    QList<QRect> availableAreas;   // each screen's area free of panels and docks; primary first
    std::optional<QRect> trayIcon; // the tray icon's geometry, when the tray tells it
    QPoint pointer;                // where the pointer is (where the person clicked)
    bool centred = false;          // opened by the launcher shortcut with centring on
};

// The panel's frame, or none when there is no screen at all. Near the tray icon when its
// geometry is known, else at the pointer; downward from an anchor in the upper half of its
// screen and upward from one in the lower half (a bottom panel). Centred: the top at 20 % of the
// available height of the screen under the pointer, centred across it. Either way x and y are
// clamped 8 px inside the available area; a panel too large for it keeps its right and top
// edges inside.
std::optional<QRect> place(const Request& request);

// The new frame when the panel changes size: the top edge and the horizontal centre stay, then
// the frame is clamped inside the available area as above. An invalid area skips the clamp.
QRect resized(const QRect& current, QSize size, const QRect& available);

} // namespace tovik::PanelPlacement
