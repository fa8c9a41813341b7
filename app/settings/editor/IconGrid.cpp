/*
 * Feeds the icon picker: the query filters the symbol catalogue into tile rows, and an exactly
 * typed mapped name outside the catalogue is offered first. The stored choice and the tile name
 * differ only for the default symbol, which is stored as none; storedChoice and chosenTile convert
 * between them.
 */
#include "app/settings/editor/IconGrid.h"

#include "app/launcher/Symbols.h"
#include "core/common/Text.h"

#include <algorithm>

namespace tovik {

namespace {

// Trimmed of spaces and tabs, then lower case; both lookups read the query this way.
QString normalised(const QString& query) {
    return text::lowercased(text::trimmed(query));
}

// Only a valid, non-null QString counts; any other value reads as no stored choice.
std::optional<QString> storedText(const QVariant& value) {
    if (value.isNull() || !value.isValid() || value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

// An empty query gives the whole catalogue. Otherwise each name must contain every word: query
// Person 2 becomes person and 2, and person.2, read as person 2, holds both. A query equal to a
// name matches it directly, which is how a word with a dot, such as person.2, still finds itself.
QStringList IconGrid::filteredSymbols(const QString& query, const QStringList& catalogue) {
    const QString wanted = normalised(query);
    if (wanted.isEmpty())
        return catalogue;
    const QStringList words = wanted.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList found;
    for (const QString& name : catalogue) {
        if (name == wanted) {
            found.append(name);
            continue;
        }
        // Dots read as spaces so "person 2" finds person.2; a word with a dot only matches whole.
        QString spaced = name;
        spaced.replace(QLatin1Char('.'), QLatin1Char(' '));
        const bool all = std::all_of(words.begin(), words.end(),
                                     [&](const QString& word) { return spaced.contains(word); });
        if (all)
            found.append(name);
    }
    return found;
}

std::optional<QString> IconGrid::typedSymbol(const QString& query, const QStringList& catalogue) {
    const QString wanted = normalised(query);
    // Offered only when the catalogue lacks the name and symbols::isMapped knows it.
    if (wanted.isEmpty() || catalogue.contains(wanted) || !symbols::isMapped(wanted))
        return std::nullopt;
    return wanted;
}

std::optional<QString> IconGrid::storedChoice(const QString& tileName) {
    if (tileName == QLatin1String(symbols::defaultWorkspaceSymbol))
        return std::nullopt;
    return tileName;
}

QString IconGrid::chosenTile(const std::optional<QString>& stored) {
    return stored.value_or(QString::fromLatin1(symbols::defaultWorkspaceSymbol));
}

IconGrid::IconGrid(QObject* parent) : QObject(parent), m_tiles(this) {
    updateTiles();
}

void IconGrid::setQuery(const QString& query) {
    if (m_query == query)
        return;
    m_query = query;
    updateTiles();
    Q_EMIT queryChanged();
}

QStringList IconGrid::tileNames() const {
    const QStringList& catalogue = symbols::iconCatalogue();
    QStringList names;
    // The typed name, when there is one, comes before the filtered tiles.
    if (const std::optional<QString> typed = typedSymbol(m_query, catalogue))
        names.append(*typed);
    names += filteredSymbols(m_query, catalogue);
    return names;
}

void IconGrid::updateTiles() {
    QList<IconTileRow> tiles;
    for (const QString& name : tileNames())
        tiles.append({name, symbols::glyph(name)});
    m_tiles.setRows(tiles);
}

bool IconGrid::showsNoMatch() const {
    return m_tiles.rows().isEmpty();
}

QString IconGrid::noMatchText() const {
    return QStringLiteral("No icons match. Any SF Symbol name works if typed exactly.");
}

QString IconGrid::defaultHelp() const {
    return QStringLiteral("Use ") + QLatin1String(symbols::defaultWorkspaceSymbol);
}

// A missing or non-text stored value means the default tile is the chosen one.
bool IconGrid::isChosen(const QString& tileName, const QVariant& stored) const {
    return chosenTile(storedText(stored)) == tileName;
}

QVariant IconGrid::choiceFor(const QString& tileName) const {
    const std::optional<QString> choice = storedChoice(tileName);
    return choice ? QVariant(*choice) : QVariant();
}

} // namespace tovik
