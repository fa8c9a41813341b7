/*
 * Maps the twelve workspace colours to their stored names and fixed colours, and picks a colour
 * for a workspace from its stored text or, when that does not parse, from a hash of its id that is
 * the same in every run. tint is the entry point for drawing: a stored name that parses wins, and
 * anything else falls back to automaticColor. The Palette functions and accentColor hand out fixed
 * panel colours. Each Palette colour is built on its first call and returned by reference after
 * that.
 */
#include "app/launcher/WorkspaceColor.h"

#include "core/common/Uuid.h"

namespace tovik {

const QList<WorkspaceColor>& allWorkspaceColors() {
    // automaticColor indexes into this list and the colour picker shows it in this order, so
    // inserting or reordering entries changes the automatic colour of existing workspaces.
    static const QList<WorkspaceColor> all{
        WorkspaceColor::blue, WorkspaceColor::indigo, WorkspaceColor::purple, WorkspaceColor::pink,
        WorkspaceColor::red,  WorkspaceColor::orange, WorkspaceColor::yellow, WorkspaceColor::green,
        WorkspaceColor::mint, WorkspaceColor::teal,   WorkspaceColor::brown,  WorkspaceColor::gray};
    return all;
}

QString rawValue(WorkspaceColor color) {
    switch (color) {
    case WorkspaceColor::blue:
        return QStringLiteral("blue");
    case WorkspaceColor::indigo:
        return QStringLiteral("indigo");
    case WorkspaceColor::purple:
        return QStringLiteral("purple");
    case WorkspaceColor::pink:
        return QStringLiteral("pink");
    case WorkspaceColor::red:
        return QStringLiteral("red");
    case WorkspaceColor::orange:
        return QStringLiteral("orange");
    case WorkspaceColor::yellow:
        return QStringLiteral("yellow");
    case WorkspaceColor::green:
        return QStringLiteral("green");
    case WorkspaceColor::mint:
        return QStringLiteral("mint");
    case WorkspaceColor::teal:
        return QStringLiteral("teal");
    case WorkspaceColor::brown:
        return QStringLiteral("brown");
    case WorkspaceColor::gray:
        return QStringLiteral("gray");
    }
    // Reached only for a value outside the declared enumerators, which then has no name and no
    // colour.
    return {};
}

std::optional<WorkspaceColor> workspaceColorFromRaw(const QString& raw) {
    // A linear search that compares each colour's name exactly, so case matters.
    for (WorkspaceColor color : allWorkspaceColors())
        if (rawValue(color) == raw)
            return color;
    return std::nullopt;
}

QColor color(WorkspaceColor color) {
    switch (color) {
    case WorkspaceColor::blue:
        return QColor(0x0A, 0x84, 0xFF);
    case WorkspaceColor::indigo:
        return QColor(0x5E, 0x5C, 0xE6);
    case WorkspaceColor::purple:
        return QColor(0xBF, 0x5A, 0xF2);
    case WorkspaceColor::pink:
        return QColor(0xFF, 0x37, 0x5F);
    case WorkspaceColor::red:
        return QColor(0xFF, 0x45, 0x3A);
    case WorkspaceColor::orange:
        return QColor(0xFF, 0x9F, 0x0A);
    case WorkspaceColor::yellow:
        return QColor(0xFF, 0xD6, 0x0A);
    case WorkspaceColor::green:
        return QColor(0x30, 0xD1, 0x58);
    case WorkspaceColor::mint:
        return QColor(0x66, 0xD4, 0xCF);
    case WorkspaceColor::teal:
        return QColor(0x40, 0xC8, 0xE0);
    case WorkspaceColor::brown:
        return QColor(0xAC, 0x8E, 0x68);
    case WorkspaceColor::gray:
        return QColor(0x98, 0x98, 0x9D);
    }
    return {};
}

int stableHash(QStringView text) {
    // Taking the remainder each step keeps h below 65536, so 31 * h plus any scalar up to U+10FFFF
    // stays within 32 bits. Example: "AB" gives 65, then 31 * 65 + 66 = 2081.
    quint32 h = 0;
    for (char32_t scalar : text.toUcs4())
        h = (31 * h + scalar) % 65536;
    return static_cast<int>(h);
}

// The hash is reduced modulo the twelve colours. A hash of 2081 picks index 2081 % 12 = 5, which
// is orange.
WorkspaceColor automaticColor(const QUuid& id) {
    // The upper-case canonical text is part of the rule: Qt's own form is lower-case and braced,
    // and hashing it would give every existing workspace another colour.
    return allWorkspaceColors().at(stableHash(uuidText(id)) % allWorkspaceColors().size());
}

QColor tint(const std::optional<QString>& storedColor, const QUuid& id) {
    // A stored name that does not parse, such as "Teal", falls through to the automatic colour
    // just as a missing name does.
    if (storedColor)
        if (const std::optional<WorkspaceColor> chosen = workspaceColorFromRaw(*storedColor))
            return color(*chosen);
    return color(automaticColor(id));
}

QColor tint(const Workspace& workspace) {
    return tint(workspace.color, workspace.id);
}

namespace Palette {

const QColor& panelBackground() {
    static const QColor value = QColor::fromRgbF(0.11f, 0.114f, 0.129f);
    return value;
}

const QColor& deepBackground() {
    static const QColor value = QColor::fromRgbF(0.086f, 0.09f, 0.102f);
    return value;
}

const QColor& cardBackground() {
    static const QColor value = QColor::fromRgbF(0.149f, 0.153f, 0.173f);
    return value;
}

const QColor& separator() {
    static const QColor value = QColor::fromRgbF(1, 1, 1, 0.08f);
    return value;
}

const QColor& primaryText() {
    static const QColor value = QColor::fromRgbF(1, 1, 1, 0.94f);
    return value;
}

const QColor& secondaryText() {
    static const QColor value = QColor::fromRgbF(1, 1, 1, 0.66f);
    return value;
}

const QColor& tertiaryText() {
    static const QColor value = QColor::fromRgbF(1, 1, 1, 0.42f);
    return value;
}

const QColor& panelOutline() {
    static const QColor value = QColor::fromRgbF(1, 1, 1, 0.12f);
    return value;
}

const QColor& hoverFill() {
    static const QColor value = QColor::fromRgbF(1, 1, 1, 0.06f);
    return value;
}

const QColor& subtleFill() {
    static const QColor value = QColor::fromRgbF(1, 1, 1, 0.07f);
    return value;
}

const QColor& scrim() {
    static const QColor value = QColor::fromRgbF(0, 0, 0, 0.45f);
    return value;
}

const QColor& onAccentSecondaryText() {
    static const QColor value = QColor::fromRgbF(1, 1, 1, 0.7f);
    return value;
}

} // namespace Palette

QColor accentColor() {
    // The accent is the blue workspace colour itself, so a blue tile matches the selection
    // background.
    return color(WorkspaceColor::blue);
}

} // namespace tovik
