#pragma once

#include "core/model/Workspace.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

namespace tovik {

// The twelve colours a workspace may carry. The declared order is stored meaning: it is the
// index the automatic colour picks and the order of the colour picker.
enum class WorkspaceColor { blue, indigo, purple, pink, red, orange, yellow, green, mint, teal, brown, gray };

const QList<WorkspaceColor>& allWorkspaceColors();
// The stored name ("teal").
QString rawValue(WorkspaceColor color);
// Exact, case-sensitive: "Teal", "" and unknown names are no colour.
std::optional<WorkspaceColor> workspaceColorFromRaw(const QString& raw);
// The dark-appearance system colour of that name.
QColor color(WorkspaceColor color);

// A 16-bit hash over Unicode scalars that is the same in every run and on every machine (Qt's
// string hash is seeded per process), so a workspace keeps its automatic colour across starts.
int stableHash(QStringView text);

// The colour a workspace without a valid colour of its own gets, from its id alone.
WorkspaceColor automaticColor(const QUuid& id);
// The colour a workspace is drawn in everywhere.
QColor tint(const std::optional<QString>& storedColor, const QUuid& id);
QColor tint(const Workspace& workspace);

// The fixed colours of the dark launcher panel; they never follow the desktop theme.
namespace Palette {
const QColor& panelBackground();
const QColor& deepBackground();
const QColor& cardBackground();
const QColor& separator();
const QColor& primaryText();
const QColor& secondaryText();
const QColor& tertiaryText();
// The faint border of the panel where its corners are rounded.
const QColor& panelOutline();
// A row or segment under the pointer.
const QColor& hoverFill();
// The faint fill of an unselected chip, a list toggle or an empty state's symbol.
const QColor& subtleFill();
// The dimming behind a sheet or an overlay.
const QColor& scrim();
// The second line of text on an accent or coloured button.
const QColor& onAccentSecondaryText();
} // namespace Palette

// The accent (selection) colour of the panel: system blue.
QColor accentColor();

} // namespace tovik
