/*
 * Exposes the panel's palette, system colours, symbol font, colour swatches, help texts and view
 * rules to QML through one singleton. Each getter forwards to Palette, WorkspaceColor, symbols,
 * views or text and converts the result into a Qt type QML can read. Optional texts arrive as
 * QVariant and pass through qml::optionalText before they reach the rules. Structured results are
 * flattened into QVariantMap or QVariantList with fixed keys that the QML reads by name.
 */
#include "app/launcher/Look.h"

#include "app/launcher/Symbols.h"
#include "app/launcher/ViewRules.h"
#include "app/launcher/WorkspaceColor.h"
#include "app/model/QmlValues.h"
#include "core/common/Text.h"
#include "core/common/Uuid.h"

namespace tovik {

namespace {

// Flattens a row's parts into the same seven keys for both workspace rows and dock rows, so one
// QML delegate can read either result the same way.
QVariantMap toMap(const views::RowParts& parts) {
    return {{QStringLiteral("missingWarning"), parts.missingWarning},
            {QStringLiteral("openDot"), parts.openDot},
            {QStringLiteral("openDotRingOpacity"), parts.openDotRingOpacity},
            {QStringLiteral("keyHint"), parts.keyHint},
            {QStringLiteral("buttons"), parts.buttons},
            {QStringLiteral("openButtonLabel"), parts.openButtonLabel},
            {QStringLiteral("openButtonHelp"), parts.openButtonHelp}};
}

} // namespace

Look::Look(QObject* parent) : QObject(parent) {}

QColor Look::panelBackground() const {
    return Palette::panelBackground();
}
QColor Look::deepBackground() const {
    return Palette::deepBackground();
}
QColor Look::cardBackground() const {
    return Palette::cardBackground();
}
QColor Look::separator() const {
    return Palette::separator();
}
QColor Look::primaryText() const {
    return Palette::primaryText();
}
QColor Look::secondaryText() const {
    return Palette::secondaryText();
}
QColor Look::tertiaryText() const {
    return Palette::tertiaryText();
}
QColor Look::accent() const {
    return accentColor();
}
QColor Look::green() const {
    return color(WorkspaceColor::green);
}
QColor Look::yellow() const {
    return color(WorkspaceColor::yellow);
}
QColor Look::red() const {
    return color(WorkspaceColor::red);
}
QColor Look::blue() const {
    return color(WorkspaceColor::blue);
}
QColor Look::indigo() const {
    return color(WorkspaceColor::indigo);
}
QColor Look::purple() const {
    return color(WorkspaceColor::purple);
}
QColor Look::pink() const {
    return color(WorkspaceColor::pink);
}
QColor Look::orange() const {
    return color(WorkspaceColor::orange);
}
QColor Look::mint() const {
    return color(WorkspaceColor::mint);
}
QColor Look::teal() const {
    return color(WorkspaceColor::teal);
}
QColor Look::brown() const {
    return color(WorkspaceColor::brown);
}
QColor Look::gray() const {
    return color(WorkspaceColor::gray);
}
QColor Look::white() const {
    return QColor(Qt::white);
}
QColor Look::black() const {
    return QColor(Qt::black);
}
QColor Look::hoverFill() const {
    return Palette::hoverFill();
}
QColor Look::subtleFill() const {
    return Palette::subtleFill();
}
QColor Look::scrim() const {
    return Palette::scrim();
}
QColor Look::onAccentSecondaryText() const {
    return Palette::onAccentSecondaryText();
}
QString Look::symbolFont() const {
    return symbols::fontFamily();
}

// A swatch with no value is the automatic choice: its value becomes a QVariant holding nullptr, so
// QML sees null, and automatic is true. An invalid fill becomes transparent, so QML never receives
// an invalid colour.
QVariantList Look::colorSwatches() const {
    QVariantList list;
    for (const views::ColorSwatch& swatch : views::colorSwatches())
        list.append(QVariantMap{
            {QStringLiteral("value"), swatch.value ? QVariant(*swatch.value) : QVariant::fromValue(nullptr)},
            {QStringLiteral("help"), swatch.help},
            {QStringLiteral("fill"), swatch.fill.isValid() ? swatch.fill : QColor(Qt::transparent)},
            {QStringLiteral("automatic"), !swatch.value.has_value()}});
    return list;
}

QString Look::missingPathsHelp() const {
    return views::missingPathsHelp();
}
QString Look::openDotHelp() const {
    return views::openDotHelp();
}
QString Look::switchButtonLabel() const {
    return views::switchButtonLabel();
}
QString Look::switchButtonHelp() const {
    return views::switchButtonHelp();
}
QString Look::backButtonHelp() const {
    return views::backButtonHelp();
}
QString Look::accessibilityNote() const {
    return views::accessibilityNote();
}

// Replaces the alpha outright rather than scaling the existing one: a colour with alpha 0.5 faded
// to 0.2 ends at alpha 0.2, not 0.1. QColor::setAlphaF takes values from 0 to 1.
QColor Look::faded(const QColor& color, double opacity) const {
    QColor faded = color;
    faded.setAlphaF(float(opacity));
    return faded;
}

// An id text that does not parse becomes the null QUuid, so tovik::tint still gets an id and a bad
// id still yields a colour.
QColor Look::tint(const QVariant& storedColor, const QString& workspaceId) const {
    // Ids reach QML in whatever case the caller had; the colour must not depend on that.
    const std::optional<QUuid> id = parseUuid(workspaceId);
    return tovik::tint(qml::optionalText(storedColor), id.value_or(QUuid()));
}

QString Look::glyph(const QVariant& symbolName) const {
    const std::optional<QString> name = qml::optionalText(symbolName);
    // A missing name becomes the default workspace symbol's name before the lookup, so the
    // fallback glyph comes from the same lookup as every other glyph.
    return symbols::glyph(name.value_or(QString::fromLatin1(symbols::defaultWorkspaceSymbol)));
}

double Look::symbolPixelSize(double textPixelSize) const {
    return symbols::symbolPixelSize(textPixelSize);
}

int Look::selectedSwatch(const QVariant& storedColor) const {
    // views::selectedSwatch gives no index when no swatch matches the stored colour; that becomes
    // -1, which QML reads as no swatch ringed.
    return views::selectedSwatch(qml::optionalText(storedColor)).value_or(-1);
}

// Returns the pill's font size and paddings under fixed keys, for either the small or the regular
// pill.
QVariantMap Look::pillMetrics(bool small) const {
    const views::PillMetrics metrics = views::pillMetrics(small);
    return {{QStringLiteral("fontPixelSize"), metrics.fontPixelSize},
            {QStringLiteral("horizontalPadding"), metrics.horizontalPadding},
            {QStringLiteral("verticalPadding"), metrics.verticalPadding}};
}

double Look::pillFillOpacity(bool pressed, bool hovered) const {
    return views::pillFillOpacity(pressed, hovered);
}
double Look::pillLabelOpacity(bool hovered) const {
    return views::pillLabelOpacity(hovered);
}
QColor Look::rowBackground(bool selected, bool hovering) const {
    return views::rowBackground(selected, hovering);
}

QVariantMap Look::workspaceRowParts(bool selected, bool open, const QVariant& hint,
                                    bool hasMissingPaths) const {
    // The hint passes through qml::optionalText, so null or undefined from QML reaches the rule as
    // no hint rather than as an empty string.
    return toMap(views::workspaceRowParts(selected, open, qml::optionalText(hint), hasMissingPaths));
}

QVariantMap Look::dockRowParts(bool selected, bool open, bool hovering) const {
    return toMap(views::dockRowParts(selected, open, hovering));
}

namespace {

// The most of one text a view lays out: a screenful of lines, far more than any banner or row
// shows, and little enough that laying it out takes no time.
constexpr qsizetype shownLength = 16'384;

} // namespace

// Wraps the name in a directional isolate only; unlike the line forms, it is neither clipped nor
// stripped of marks.
QString Look::shownName(const QString& name) const {
    return text::isolated(name);
}

QString Look::shownLine(const QString& line) const {
    // Clipping comes first so that the later passes work on at most shownLength of text. Marks
    // that reorder text are made visible next, and towers of combining marks are thinned last.
    return text::withFewMarks(text::visible(text::clipped(line, shownLength)));
}

QString Look::shownLines(const QString& text) const {
    // Same order as shownLine, but visibleLines keeps the line breaks that visible would turn into
    // escapes.
    return text::withFewMarks(text::visibleLines(text::clipped(text, shownLength)));
}

QString Look::escaped(const QString& text) const {
    // QString::toHtmlEscaped writes <, >, & and double quotes as entities.
    return text.toHtmlEscaped();
}

} // namespace tovik
