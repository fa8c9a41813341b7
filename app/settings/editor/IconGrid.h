#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace tovik {

// The icon picker's searchable grid over the symbol catalogue. The query is what the person typed;
// the tiles are the typed symbol (a name the icon table knows outside the catalogue) followed by
// the catalogue's matches.
class IconGrid final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // Each tile as {name, glyph}.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY queryChanged)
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
    QVariantList tiles() const;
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
    QString m_query;
};

} // namespace tovik
