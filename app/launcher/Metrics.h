#pragma once

// The numbers every view shares, in logical pixels unless said otherwise. The QML reads them
// through `Look` and C++ that sizes a view reads them here, so the two cannot disagree. The
// launcher panel's own sizes (widths, row and bar heights) live with its rules in LauncherRules.h.
namespace tovik::metrics {

// ---- Sizes ----

// Buttons, tabs and the bars they sit in.
inline constexpr int controlHeight = 28;
// The step editor's fields, pickers and small buttons.
inline constexpr int fieldHeight = 24;
// The width of a page of the Settings window.
inline constexpr int settingsPageWidth = 420;
// How long the pointer rests on a control before its help shows, in milliseconds.
inline constexpr int toolTipDelay = 500;

// ---- Type scale ----

inline constexpr int bodySize = 13;
inline constexpr int calloutSize = 12;
inline constexpr int subheadlineSize = 11;
inline constexpr int captionSize = 10;
inline constexpr int caption2Size = 10;
// Set semibold.
inline constexpr int headlineSize = 13;
inline constexpr int title3Size = 15;
// The empty state's symbol.
inline constexpr int title1Size = 22;
inline constexpr int title2Size = 17;
inline constexpr int largeTitleSize = 26;
// Names of rows and the titles of cards, banners and the search text: 13.5 rounded up, since
// pixel sizes are whole numbers.
inline constexpr int prominentSize = 14;
// The name heading the open workspace's pane.
inline constexpr int paneTitleSize = 18;

// The symbols of the Settings window's tabs.
inline constexpr int tabSymbolSize = 18;
// The check mark inside a colour swatch.
inline constexpr int swatchMarkSize = 8;

// ---- Workspace tiles ----

// Beside a row's name.
inline constexpr int rowTileSize = 22;
// On a banner about one workspace.
inline constexpr int bannerTileSize = 28;
// In the action panel's header and the editor's sidebar.
inline constexpr int smallTileSize = 18;

// ---- Spacing, paddings and margins ----

inline constexpr int tinySpacing = 2;
inline constexpr int smallSpacing = 4;
inline constexpr int mediumSpacing = 6;
inline constexpr int spacing = 8;
inline constexpr int largeSpacing = 10;
// The inset of a row's or card's content from its edges.
inline constexpr int gutter = 12;
inline constexpr int wideSpacing = 14;

// ---- Corner radii ----

// Key caps and small marks.
inline constexpr int tinyRadius = 4;
// Segments and items inside a rounded control.
inline constexpr int innerRadius = 5;
// Tooltips, settings list rows and icon tiles.
inline constexpr int smallRadius = 6;
// Rows, buttons and tabs.
inline constexpr int controlRadius = 7;
// Form sections, menus and action tiles.
inline constexpr int groupRadius = 8;
// The detail pane's cards.
inline constexpr int cardRadius = 9;
// Banners, the welcome strip and sheets.
inline constexpr int sheetRadius = 10;
// The panel's corners where a compositing manager shows them.
inline constexpr int panelRadius = 12;

} // namespace tovik::metrics
