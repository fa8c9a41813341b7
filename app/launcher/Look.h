#pragma once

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
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor yellow READ yellow CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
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
