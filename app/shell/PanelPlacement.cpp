/*
 * Computes the launcher panel's frame from geometry alone, with no state kept between calls.
 * place() picks the available area under the anchor (the tray icon when valid, else the pointer,
 * and always the pointer when centred), sets the frame below, above or centred, and hands it to
 * clampedInside(). resized() keeps the top edge and horizontal centre and clamps the same way.
 */
#include "app/shell/PanelPlacement.h"

#include <algorithm>
#include <cmath>

namespace tovik::PanelPlacement {

namespace {

int upperLimit(int length, int areaStart, int areaLength) {
    // The largest x or y that keeps the far edge a margin inside: width 360 in an area at 0 and
    // 1920 wide gives 1920 − 360 − 8 = 1552.
    return areaStart + areaLength - length - screenMargin;
}

// Across, the right-hand limit wins when the panel is wider than the area (the tray sits at the
// right); down, the top limit wins, so that a panel taller than the area keeps its search field
// on screen.
QRect clampedInside(const QRect& frame, const QRect& area) {
    if (!area.isValid())
        return frame;
    const int x = std::min(std::max(frame.x(), area.x() + screenMargin),
                           upperLimit(frame.width(), area.x(), area.width()));
    const int y = std::max(std::min(frame.y(), upperLimit(frame.height(), area.y(), area.height())),
                           area.y() + screenMargin);
    return QRect(QPoint(x, y), frame.size());
}

const QRect* areaContaining(const QList<QRect>& areas, const QPoint& point) {
    for (const QRect& area : areas) {
        if (area.contains(point))
            return &area;
    }
    // A point outside every area falls back to the first, the primary; no areas gives null, which
    // place() turns into nullopt.
    return areas.isEmpty() ? nullptr : &areas.first();
}

int centredX(int middle, int width) {
    return middle - width / 2;
}

} // namespace

std::optional<QRect> place(const Request& request) {
    const QSize size = request.size;
    if (request.centred) {
        const QRect* area = areaContaining(request.availableAreas, request.pointer);
        if (!area)
            return std::nullopt;
        const int top = area->y() + static_cast<int>(std::lround(area->height() * centredTopFraction));
        const int middle = area->x() + area->width() / 2;
        return clampedInside(QRect(QPoint(centredX(middle, size.width()), top), size), *area);
    }

    const QRect anchor = request.trayIcon && request.trayIcon->isValid()
                             ? *request.trayIcon
                             : QRect(request.pointer, QSize(1, 1));
    const QRect* area = areaContaining(request.availableAreas, anchor.center());
    if (!area)
        return std::nullopt;
    // An anchor centre above the area's middle means a top panel, so the panel opens below it.
    const bool opensDownward = anchor.center().y() < area->y() + area->height() / 2;
    const int top =
        opensDownward ? anchor.y() + anchor.height() + anchorGap : anchor.y() - anchorGap - size.height();
    const int middle = anchor.x() + anchor.width() / 2;
    return clampedInside(QRect(QPoint(centredX(middle, size.width()), top), size), *area);
}

QRect resized(const QRect& current, QSize size, const QRect& available) {
    const int middle = current.x() + current.width() / 2;
    return clampedInside(QRect(QPoint(centredX(middle, size.width()), current.y()), size), available);
}

} // namespace tovik::PanelPlacement
