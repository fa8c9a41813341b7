#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// The rules of the shared view pieces and the workspace rows: what shows, in which colour, with
// which words. The QML files only lay these out.
namespace tovik::views {

// One swatch of the colour picker: "Automatic" first, then the twelve colours in their order.
struct ColorSwatch {
    std::optional<QString> value; // what choosing it stores; none for "Automatic"
    QString help;
    QColor fill; // invalid for "Automatic", which draws a dashed outline instead
};
const QList<ColorSwatch>& colorSwatches();
// The swatch that carries the ring for a stored colour: "Automatic" for none, the colour whose
// raw value matches exactly, and no swatch for any other text (a capitalised name, "").
std::optional<int> selectedSwatch(const std::optional<QString>& storedColor);

struct PillMetrics {
    int fontPixelSize;
    int horizontalPadding;
    int verticalPadding;
};
PillMetrics pillMetrics(bool small);
// A press outranks hover, so a pill under a pressed pointer shows the pressed fill.
double pillFillOpacity(bool pressed, bool hovered);
double pillLabelOpacity(bool hovered);

// A row's background: accent when selected, a faint white under the pointer, else nothing.
QColor rowBackground(bool selected, bool hovering);

// What a workspace row shows besides its tile and name.
struct RowParts {
    bool missingWarning = false;
    bool openDot = false;
    double openDotRingOpacity = 0; // the white ring that keeps the green dot apart from the accent
    bool keyHint = false;
    bool buttons = false;    // DockRow's two pill buttons
    QString openButtonLabel; // DockRow: "Open" or "Bring to Front"
    QString openButtonHelp;
    bool operator==(const RowParts&) const = default;
};
RowParts workspaceRowParts(bool selected, bool open, const std::optional<QString>& hint,
                           bool hasMissingPaths);
RowParts dockRowParts(bool selected, bool open, bool hovering);

QString missingPathsHelp();
QString openDotHelp();
QString switchButtonLabel();
QString switchButtonHelp();
QString backButtonHelp();
// The advice under a message that names window access. Nothing on Linux can grant it or open a
// settings page for it, so only the explanation is shown.
QString accessibilityNote();

} // namespace tovik::views
