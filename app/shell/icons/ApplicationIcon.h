#pragma once

#include <QIcon>
#include <QString>

// The application's one icon, drawn once (com.dorvane.dozadazazevav.svg beside this file) and
// rendered by the build at every size it is shown: the tray, every window's title bar and task
// switcher, the About tab, the welcome strip and the icon theme of the desktop entry. The views
// show the same pixmaps through their resource paths.
namespace tovik::ApplicationIcon {

// The side lengths the build renders, in pixels (TOVIK_ICON_SIDES in app/CMakeLists.txt).
inline constexpr int sides[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The rendered pixmap of one side (":/tovik/icon/<side>.png").
QString resourcePath(int side);

// Every size, at the given opacity (the tray dims it while a run is in progress); each size is
// dimmed as one layer, so its overlapping strokes do not add up.
QIcon icon(qreal opacity = 1.0);

} // namespace tovik::ApplicationIcon
