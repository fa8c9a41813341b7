#include "app/settings/editor/IconGrid.h"

#include "app/launcher/Symbols.h"

#include <algorithm>

namespace tovik {

namespace {

// Spaces and tabs only, then lower case; both lookups read the query this way.
QString normalised(const QString& query) {
    qsizetype begin = 0;
    qsizetype end = query.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(query.at(begin)))
        ++begin;
    while (end > begin && blank(query.at(end - 1)))
        --end;
    return query.mid(begin, end - begin).toLower();
}

std::optional<QString> storedText(const QVariant& value) {
    if (value.isNull() || !value.isValid() || value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

QStringList IconGrid::filteredSymbols(const QString& query, const QStringList& catalogue) {
    const QString text = normalised(query);
    if (text.isEmpty())
        return catalogue;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList found;
    for (const QString& name : catalogue) {
        if (name == text) {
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
    const QString text = normalised(query);
    if (text.isEmpty() || catalogue.contains(text) || !symbols::isMapped(text))
        return std::nullopt;
    return text;
}

std::optional<QString> IconGrid::storedChoice(const QString& tileName) {
    if (tileName == QLatin1String(symbols::defaultWorkspaceSymbol))
        return std::nullopt;
    return tileName;
}

QString IconGrid::chosenTile(const std::optional<QString>& stored) {
    return stored.value_or(QString::fromLatin1(symbols::defaultWorkspaceSymbol));
}

IconGrid::IconGrid(QObject* parent) : QObject(parent) {}

void IconGrid::setQuery(const QString& query) {
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
}

QStringList IconGrid::tileNames() const {
    const QStringList& catalogue = symbols::iconCatalogue();
    QStringList names;
    if (const std::optional<QString> typed = typedSymbol(m_query, catalogue))
        names.append(*typed);
    names += filteredSymbols(m_query, catalogue);
    return names;
}

QVariantList IconGrid::tiles() const {
    QVariantList result;
    for (const QString& name : tileNames())
        result.append(
            QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("glyph"), symbols::glyph(name)}});
    return result;
}

bool IconGrid::showsNoMatch() const {
    return tileNames().isEmpty();
}

QString IconGrid::noMatchText() const {
    return QStringLiteral("No icons match. Any SF Symbol name works if typed exactly.");
}

QString IconGrid::defaultHelp() const {
    return QStringLiteral("Use ") + QLatin1String(symbols::defaultWorkspaceSymbol);
}

bool IconGrid::isChosen(const QString& tileName, const QVariant& stored) const {
    return chosenTile(storedText(stored)) == tileName;
}

QVariant IconGrid::choiceFor(const QString& tileName) const {
    const std::optional<QString> choice = storedChoice(tileName);
    return choice ? QVariant(*choice) : QVariant();
}

} // namespace tovik
