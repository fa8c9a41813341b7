#pragma once

#include "app/launcher/LauncherRules.h"
#include "app/launcher/Metrics.h"

#include <QColor>
#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tovik {

// The panel's colours, symbols, texts and view rules as QML sees them. Optional texts arrive from
// QML as null/undefined (none) or a string.
class Look final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QColor panelBackground READ panelBackground CONSTANT)
    Q_PROPERTY(QColor deepBackground READ deepBackground CONSTANT)
    Q_PROPERTY(QColor cardBackground READ cardBackground CONSTANT)
    Q_PROPERTY(QColor separator READ separator CONSTANT)
    Q_PROPERTY(QColor primaryText READ primaryText CONSTANT)
    Q_PROPERTY(QColor secondaryText READ secondaryText CONSTANT)
    Q_PROPERTY(QColor tertiaryText READ tertiaryText CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    // The system colours.
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor yellow READ yellow CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor blue READ blue CONSTANT)
    Q_PROPERTY(QColor indigo READ indigo CONSTANT)
    Q_PROPERTY(QColor purple READ purple CONSTANT)
    Q_PROPERTY(QColor pink READ pink CONSTANT)
    Q_PROPERTY(QColor orange READ orange CONSTANT)
    Q_PROPERTY(QColor mint READ mint CONSTANT)
    Q_PROPERTY(QColor teal READ teal CONSTANT)
    Q_PROPERTY(QColor brown READ brown CONSTANT)
    Q_PROPERTY(QColor gray READ gray CONSTANT)
    Q_PROPERTY(QColor white READ white CONSTANT)
    Q_PROPERTY(QColor black READ black CONSTANT)
    // Fills and text drawn over the panel's colours.
    Q_PROPERTY(QColor hoverFill READ hoverFill CONSTANT)
    Q_PROPERTY(QColor subtleFill READ subtleFill CONSTANT)
    Q_PROPERTY(QColor scrim READ scrim CONSTANT)
    Q_PROPERTY(QColor onAccentSecondaryText READ onAccentSecondaryText CONSTANT)
    // The panel's sizes: the numbers its rules compute with.
    Q_PROPERTY(int fullWidth READ fullWidth CONSTANT)
    Q_PROPERTY(int slimWidth READ slimWidth CONSTANT)
    Q_PROPERTY(int wideContentHeight READ wideContentHeight CONSTANT)
    Q_PROPERTY(int searchRowHeight READ searchRowHeight CONSTANT)
    Q_PROPERTY(int footerHeight READ footerHeight CONSTANT)
    Q_PROPERTY(int listColumnWidth READ listColumnWidth CONSTANT)
    Q_PROPERTY(int rowHeight READ rowHeight CONSTANT)
    Q_PROPERTY(int rowSpacing READ rowSpacing CONSTANT)
    Q_PROPERTY(int listPadding READ listPadding CONSTANT)
    Q_PROPERTY(int slimListMaxHeight READ slimListMaxHeight CONSTANT)
    // The sizes, type scale, spacing and corner radii the views share.
    Q_PROPERTY(int controlHeight READ controlHeight CONSTANT)
    Q_PROPERTY(int fieldHeight READ fieldHeight CONSTANT)
    Q_PROPERTY(int settingsPageWidth READ settingsPageWidth CONSTANT)
    Q_PROPERTY(int toolTipDelay READ toolTipDelay CONSTANT)
    Q_PROPERTY(int bodySize READ bodySize CONSTANT)
    Q_PROPERTY(int calloutSize READ calloutSize CONSTANT)
    Q_PROPERTY(int subheadlineSize READ subheadlineSize CONSTANT)
    Q_PROPERTY(int captionSize READ captionSize CONSTANT)
    Q_PROPERTY(int caption2Size READ caption2Size CONSTANT)
    Q_PROPERTY(int headlineSize READ headlineSize CONSTANT)
    Q_PROPERTY(int title3Size READ title3Size CONSTANT)
    Q_PROPERTY(int title1Size READ title1Size CONSTANT)
    Q_PROPERTY(int title2Size READ title2Size CONSTANT)
    Q_PROPERTY(int largeTitleSize READ largeTitleSize CONSTANT)
    Q_PROPERTY(int prominentSize READ prominentSize CONSTANT)
    Q_PROPERTY(int paneTitleSize READ paneTitleSize CONSTANT)
    Q_PROPERTY(int tabSymbolSize READ tabSymbolSize CONSTANT)
    Q_PROPERTY(int swatchMarkSize READ swatchMarkSize CONSTANT)
    Q_PROPERTY(int rowTileSize READ rowTileSize CONSTANT)
    Q_PROPERTY(int bannerTileSize READ bannerTileSize CONSTANT)
    Q_PROPERTY(int smallTileSize READ smallTileSize CONSTANT)
    Q_PROPERTY(int tinySpacing READ tinySpacing CONSTANT)
    Q_PROPERTY(int smallSpacing READ smallSpacing CONSTANT)
    Q_PROPERTY(int mediumSpacing READ mediumSpacing CONSTANT)
    Q_PROPERTY(int spacing READ spacing CONSTANT)
    Q_PROPERTY(int largeSpacing READ largeSpacing CONSTANT)
    Q_PROPERTY(int gutter READ gutter CONSTANT)
    Q_PROPERTY(int wideSpacing READ wideSpacing CONSTANT)
    Q_PROPERTY(int tinyRadius READ tinyRadius CONSTANT)
    Q_PROPERTY(int innerRadius READ innerRadius CONSTANT)
    Q_PROPERTY(int smallRadius READ smallRadius CONSTANT)
    Q_PROPERTY(int controlRadius READ controlRadius CONSTANT)
    Q_PROPERTY(int groupRadius READ groupRadius CONSTANT)
    Q_PROPERTY(int cardRadius READ cardRadius CONSTANT)
    Q_PROPERTY(int sheetRadius READ sheetRadius CONSTANT)
    Q_PROPERTY(int panelRadius READ panelRadius CONSTANT)
    Q_PROPERTY(QString symbolFont READ symbolFont CONSTANT)
    Q_PROPERTY(QVariantList colorSwatches READ colorSwatches CONSTANT)
    Q_PROPERTY(QString missingPathsHelp READ missingPathsHelp CONSTANT)
    Q_PROPERTY(QString openDotHelp READ openDotHelp CONSTANT)
    Q_PROPERTY(QString switchButtonLabel READ switchButtonLabel CONSTANT)
    Q_PROPERTY(QString switchButtonHelp READ switchButtonHelp CONSTANT)
    Q_PROPERTY(QString backButtonHelp READ backButtonHelp CONSTANT)
    Q_PROPERTY(QString accessibilityNote READ accessibilityNote CONSTANT)

public:
    explicit Look(QObject* parent = nullptr);

    QColor panelBackground() const;
    QColor deepBackground() const;
    QColor cardBackground() const;
    QColor separator() const;
    QColor primaryText() const;
    QColor secondaryText() const;
    QColor tertiaryText() const;
    QColor accent() const;
    QColor green() const;
    QColor yellow() const;
    QColor red() const;
    QColor blue() const;
    QColor indigo() const;
    QColor purple() const;
    QColor pink() const;
    QColor orange() const;
    QColor mint() const;
    QColor teal() const;
    QColor brown() const;
    QColor gray() const;
    QColor white() const;
    QColor black() const;
    QColor hoverFill() const;
    QColor subtleFill() const;
    QColor scrim() const;
    QColor onAccentSecondaryText() const;
    int fullWidth() const { return launcher::fullWidth; }
    int slimWidth() const { return launcher::slimWidth; }
    int wideContentHeight() const { return launcher::wideContentHeight; }
    int searchRowHeight() const { return launcher::searchRowHeight; }
    int footerHeight() const { return launcher::footerHeight; }
    int listColumnWidth() const { return launcher::listColumnWidth; }
    int rowHeight() const { return launcher::rowHeight; }
    int rowSpacing() const { return launcher::rowSpacing; }
    int listPadding() const { return launcher::listPadding; }
    int slimListMaxHeight() const { return launcher::slimListMaxHeight; }
    int controlHeight() const { return metrics::controlHeight; }
    int fieldHeight() const { return metrics::fieldHeight; }
    int settingsPageWidth() const { return metrics::settingsPageWidth; }
    int toolTipDelay() const { return metrics::toolTipDelay; }
    int bodySize() const { return metrics::bodySize; }
    int calloutSize() const { return metrics::calloutSize; }
    int subheadlineSize() const { return metrics::subheadlineSize; }
    int captionSize() const { return metrics::captionSize; }
    int caption2Size() const { return metrics::caption2Size; }
    int headlineSize() const { return metrics::headlineSize; }
    int title3Size() const { return metrics::title3Size; }
    int title1Size() const { return metrics::title1Size; }
    int title2Size() const { return metrics::title2Size; }
    int largeTitleSize() const { return metrics::largeTitleSize; }
    int prominentSize() const { return metrics::prominentSize; }
    int paneTitleSize() const { return metrics::paneTitleSize; }
    int tabSymbolSize() const { return metrics::tabSymbolSize; }
    int swatchMarkSize() const { return metrics::swatchMarkSize; }
    int rowTileSize() const { return metrics::rowTileSize; }
    int bannerTileSize() const { return metrics::bannerTileSize; }
    int smallTileSize() const { return metrics::smallTileSize; }
    int tinySpacing() const { return metrics::tinySpacing; }
    int smallSpacing() const { return metrics::smallSpacing; }
    int mediumSpacing() const { return metrics::mediumSpacing; }
    int spacing() const { return metrics::spacing; }
    int largeSpacing() const { return metrics::largeSpacing; }
    int gutter() const { return metrics::gutter; }
    int wideSpacing() const { return metrics::wideSpacing; }
    int tinyRadius() const { return metrics::tinyRadius; }
    int innerRadius() const { return metrics::innerRadius; }
    int smallRadius() const { return metrics::smallRadius; }
    int controlRadius() const { return metrics::controlRadius; }
    int groupRadius() const { return metrics::groupRadius; }
    int cardRadius() const { return metrics::cardRadius; }
    int sheetRadius() const { return metrics::sheetRadius; }
    int panelRadius() const { return metrics::panelRadius; }
    QString symbolFont() const;
    // Each swatch as {value: string or null, help, fill, automatic}.
    QVariantList colorSwatches() const;
    QString missingPathsHelp() const;
    QString openDotHelp() const;
    QString switchButtonLabel() const;
    QString switchButtonHelp() const;
    QString backButtonHelp() const;
    QString accessibilityNote() const;

    // The workspace's colour from its stored colour (null for none) and its id text (either case).
    // The colour with the given opacity, for fills and outlines drawn in a colour of the look.
    Q_INVOKABLE QColor faded(const QColor& color, double opacity) const;
    Q_INVOKABLE QColor tint(const QVariant& storedColor, const QString& workspaceId) const;
    // The glyph of a symbol name; null or undefined draws the default workspace symbol.
    Q_INVOKABLE QString glyph(const QVariant& symbolName) const;
    Q_INVOKABLE double symbolPixelSize(double textPixelSize) const;
    // The index of the swatch with the ring, or -1.
    Q_INVOKABLE int selectedSwatch(const QVariant& storedColor) const;
    Q_INVOKABLE QVariantMap pillMetrics(bool small) const;
    Q_INVOKABLE double pillFillOpacity(bool pressed, bool hovered) const;
    Q_INVOKABLE double pillLabelOpacity(bool hovered) const;
    Q_INVOKABLE QColor rowBackground(bool selected, bool hovering) const;
    Q_INVOKABLE QVariantMap workspaceRowParts(bool selected, bool open, const QVariant& hint,
                                              bool hasMissingPaths) const;
    Q_INVOKABLE QVariantMap dockRowParts(bool selected, bool open, bool hovering) const;
    // Data as the views show it. Names, paths, commands and their output come from files, links
    // and other programs: control characters and the marks that reorder text are shown as
    // escapes, so a line stays one line and reads in its own order; towers of combining marks
    // are cut, and a text no person could read is cut short. A name stands inside a directional isolate, so a
    // right-to-left name leaves the words around it in their order.
    Q_INVOKABLE QString shownName(const QString& name) const;
    Q_INVOKABLE QString shownLine(const QString& line) const;
    // Line breaks kept.
    Q_INVOKABLE QString shownLines(const QString& text) const;
    // A text placed inside one of the program's own styled sentences, with every character that
    // markup reacts to written as an entity, so it is shown as it is and can name no image.
    Q_INVOKABLE QString escaped(const QString& text) const;
};

} // namespace tovik
