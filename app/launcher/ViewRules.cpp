/*
 * Turns view state into what the launcher's shared pieces and rows show: the colour picker's
 * swatches and which one carries the ring, pill sizes and opacities, row backgrounds, the parts a
 * workspace or dock row shows, and fixed help texts. The swatch list is built once from the
 * workspace colours and reused, so a swatch's index stays the same for the whole run.
 */
#include "app/launcher/ViewRules.h"

#include "app/launcher/Metrics.h"
#include "app/launcher/WorkspaceColor.h"

namespace tovik::views {

const QList<ColorSwatch>& colorSwatches() {
    // Built on the first call only. Index 0 is Automatic and index n+1 is entry n of
    // allWorkspaceColors, so teal, the tenth colour, is swatch 10.
    static const QList<ColorSwatch> swatches = [] {
        QList<ColorSwatch> list{{std::nullopt, QStringLiteral("Automatic"), QColor()}};
        for (WorkspaceColor each : allWorkspaceColors()) {
            const QString raw = rawValue(each);
            // The help text capitalises only the first letter of the raw value, so "teal" becomes
            // "Teal".
            list.append({raw, raw.left(1).toUpper() + raw.mid(1), color(each)});
        }
        return list;
    }();
    return swatches;
}

std::optional<int> selectedSwatch(const std::optional<QString>& storedColor) {
    const QList<ColorSwatch>& swatches = colorSwatches();
    // Compares the optionals whole: none matches only Automatic, whose value is empty.
    for (int i = 0; i < swatches.size(); ++i)
        if (swatches.at(i).value == storedColor)
            return i;
    return std::nullopt;
}

PillMetrics pillMetrics(bool small) {
    return small ? PillMetrics{metrics::caption2Size, 7, 2} : PillMetrics{metrics::calloutSize, 12, 5};
}

double pillFillOpacity(bool pressed, bool hovered) {
    if (pressed)
        return 0.2;
    return hovered ? 0.14 : 0.08;
}

double pillLabelOpacity(bool hovered) {
    return hovered ? 1.0 : 0.8;
}

QColor rowBackground(bool selected, bool hovering) {
    // Selection is tested first, so a selected row under the pointer keeps the accent.
    if (selected)
        return accentColor();
    if (hovering)
        return Palette::hoverFill();
    return Qt::transparent;
}

RowParts workspaceRowParts(bool selected, bool open, const std::optional<QString>& hint,
                           bool hasMissingPaths) {
    RowParts parts;
    parts.missingWarning = hasMissingPaths;
    parts.openDot = open;
    // The ring shows only on a row that is both open and selected. The dock-only fields keep their
    // defaults here.
    parts.openDotRingOpacity = open && selected ? 0.8 : 0;
    parts.keyHint = selected && hint.has_value();
    return parts;
}

RowParts dockRowParts(bool selected, bool open, bool hovering) {
    RowParts parts;
    parts.openDot = open;
    parts.buttons = selected || hovering;
    if (parts.buttons) {
        parts.openButtonLabel = open ? QStringLiteral("Bring to Front") : QStringLiteral("Open");
        parts.openButtonHelp = open ? QStringLiteral("Bring its windows forward (↵)")
                                    : QStringLiteral("Launch it alongside what's open (↵)");
    }
    return parts;
}

QString missingPathsHelp() {
    return QStringLiteral("Some of its folders are missing on this computer");
}

QString openDotHelp() {
    return QStringLiteral("Open");
}

QString switchButtonLabel() {
    return QStringLiteral("Switch to");
}

QString switchButtonHelp() {
    return QStringLiteral("Close what's open, then launch this (Alt+↵)");
}

QString backButtonHelp() {
    return QStringLiteral("Back (Esc)");
}

QString accessibilityNote() {
    return QStringLiteral("Window access needs an X11 session with a window manager.");
}

} // namespace tovik::views
