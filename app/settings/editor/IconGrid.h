#pragma once

#include "app/model/KeyedListModel.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace tovik {

// A tile of the icon picker.
struct IconTileRow {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString glyph MEMBER glyph)

public:
    QString key() const { return name; }

    QString name;
    QString glyph;
    bool operator==(const IconTileRow&) const = default;
};

// The icon picker's searchable grid over the symbol catalogue. The query is what the person typed;
// the tiles are the typed symbol (a name the icon table knows outside the catalogue) followed by
// the catalogue's matches.
class IconGrid final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // IconTileRow, keyed by the symbol's name: a tile that still matches keeps its delegate as
    // the search is typed.
    Q_PROPERTY(QObject* tiles READ tilesObject CONSTANT)
    Q_PROPERTY(bool showsNoMatch READ showsNoMatch NOTIFY queryChanged)
    Q_PROPERTY(QString noMatchText READ noMatchText CONSTANT)
    Q_PROPERTY(QString defaultHelp READ defaultHelp CONSTANT)

public:
    // The catalogue entries the query finds, in catalogue order.
    static QStringList filteredSymbols(const QString& query, const QStringList& catalogue);
    // The query as a symbol name when it names one outside the catalogue; none otherwise.
    static std::optional<QString> typedSymbol(const QString& query, const QStringList& catalogue);
    // What a tile stores: nothing for the default symbol, else its name.
    static std::optional<QString> storedChoice(const QString& tileName);
    // The tile that shows as chosen for a stored symbol (none stored: the default one).
    static QString chosenTile(const std::optional<QString>& stored);

    explicit IconGrid(QObject* parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString& query);
    QStringList tileNames() const;
    const QList<IconTileRow>& tiles() const { return m_tiles.rows(); }
    QObject* tilesObject() { return &m_tiles; }
    bool showsNoMatch() const;
    QString noMatchText() const;
    QString defaultHelp() const;

    // Whether the tile shows as chosen for the stored symbol (null or a text from QML).
    Q_INVOKABLE bool isChosen(const QString& tileName, const QVariant& stored) const;
    // The value a tile stores, as QML writes it: null for the default symbol.
    Q_INVOKABLE QVariant choiceFor(const QString& tileName) const;

Q_SIGNALS:
    void queryChanged();

private:
    void updateTiles();

    QString m_query;
    RowListModel<IconTileRow> m_tiles;
};

} // namespace tovik
