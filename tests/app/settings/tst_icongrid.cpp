/*
 * Checks IconGrid, which filters the icon catalogue by a typed query and picks the stored icon.
 * Each case first checks the static helpers (filteredSymbols, typedSymbol), then a live grid given
 * the same query through setQuery, so both paths must agree. The last case loads the QML
 * IconGridView bound to a grid. It checks that refreshing the query reuses the tile delegates that
 * still match instead of rebuilding them. The tilesIn helper collects those delegates by name so
 * their identity can be compared between queries.
 */
#include "app/launcher/Symbols.h"
#include "app/settings/editor/IconGrid.h"
#include "support/views/ViewShot.h"

#include <QPointer>
#include <QQmlContext>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace tovik;

namespace {

// The grid's tiles by symbol name.
QHash<QString, QPointer<QQuickItem>> tilesIn(QQuickItem* within) {
    // Deletes the delegates the view queued for deferred deletion before the walk. A replaced tile
    // is then already gone, and its QPointer is null, rather than still being found among the
    // children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QHash<QString, QPointer<QQuickItem>> found;
    // A std::function lets the lambda call itself. It walks every descendant depth first and keys
    // each item named "tile_…" by the rest of its name; mid(5) drops the five-character prefix.
    const std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
        if (item->objectName().startsWith(QLatin1String("tile_")))
            found.insert(item->objectName().mid(5), item);
        for (QQuickItem* child : item->childItems())
            visit(child);
    };
    visit(within);
    return found;
}

} // namespace

class IconGridTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void filter_data();
    void filter();
    void typedNameComesFirst_data();
    void typedNameComesFirst();
    void choosingAndTheChosenTile_data();
    void choosingAndTheChosenTile();
    void noMatchShowsTheNote();
    void tilesKeepTheirDelegatesAsTheSearchIsTyped();
};

void IconGridTest::filter_data() {
    const QStringList& catalogue = symbols::iconCatalogue();
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    // A query that is empty or only whitespace filters nothing, so the expected result is the
    // whole catalogue in its own order.
    QTest::newRow("empty") << "" << catalogue;
    QTest::newRow("only spaces") << "  " << catalogue;
    QTest::newRow("spaces and a tab") << " \t " << catalogue;
    QTest::newRow("chart") << "chart" << QStringList{"chart.bar", "chart.pie", "chart.line.uptrend.xyaxis"};
    // Words match in either order and regardless of case, and spaces around the query are ignored.
    // Both orders of "person 2" find only person.2.
    QTest::newRow("person 2") << "person 2" << QStringList{"person.2"};
    QTest::newRow("2 person") << "2 person" << QStringList{"person.2"};
    QTest::newRow("PERSON.2") << "PERSON.2" << QStringList{"person.2"};
    QTest::newRow("exact name with spaces around") << "  person.2 " << QStringList{"person.2"};
    QTest::newRow("capitals match like lower case") << "CHART PIE" << QStringList{"chart.pie"};
    // "chart.b" is a single dotted word and must equal a whole name. By contrast, the loose word
    // "p" in "chart p" further down matches inside names.
    QTest::newRow("a dotted word matches only whole names") << "chart.b" << QStringList{};
    QTest::newRow("none") << "none" << QStringList{};
}

void IconGridTest::filter() {
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    // The static filter and a grid set to the same query must give the same list. The no-match
    // note shows exactly when that list is empty.
    QCOMPARE(IconGrid::filteredSymbols(query, symbols::iconCatalogue()), expected);
    IconGrid grid;
    grid.setQuery(query);
    QCOMPARE(grid.tileNames(), expected);
    QCOMPARE(grid.showsNoMatch(), expected.isEmpty());
}

void IconGridTest::typedNameComesFirst_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("typed");
    // A query naming a known symbol that is not in the catalogue is the typed symbol, after
    // trimming and lower-casing. A catalogue name or an unknown name gives none.
    QTest::newRow("a known name outside the catalogue") << "trash"
                                                        << "trash";
    QTest::newRow("typed in capitals with spaces") << " TRASH "
                                                   << "trash";
    QTest::newRow("a catalogue name is no typed symbol") << "folder"
                                                         << "";
    QTest::newRow("an unknown name") << "not.a.symbol"
                                     << "";
    QTest::newRow("empty") << ""
                           << "";
}

void IconGridTest::typedNameComesFirst() {
    QFETCH(QString, query);
    QFETCH(QString, typed);
    const std::optional<QString> found = IconGrid::typedSymbol(query, symbols::iconCatalogue());
    QCOMPARE(found.value_or(QString()), typed);
    IconGrid grid;
    grid.setQuery(query);
    const QStringList tiles = grid.tileNames();
    // When there is a typed symbol, its tile comes first and the filtered catalogue follows
    // unchanged, so the note is hidden. Rows without a typed symbol check only the static helper.
    if (!typed.isEmpty()) {
        QCOMPARE(tiles.first(), typed);
        QCOMPARE(tiles.mid(1), IconGrid::filteredSymbols(query, symbols::iconCatalogue()));
        QVERIFY(!grid.showsNoMatch());
    }
}

void IconGridTest::choosingAndTheChosenTile_data() {
    QTest::addColumn<QString>("tile");
    QTest::addColumn<QVariant>("stores");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("chosen");
    // The default tile stores an empty QVariant, and an empty stored value chooses it. Any other
    // tile stores its own name.
    QTest::newRow("the default tile stores nothing") << "square.stack" << QVariant() << QVariant() << true;
    QTest::newRow("another tile stores its name") << "folder" << QVariant("folder") << QVariant() << false;
    QTest::newRow("the stored name is chosen")
        << "folder" << QVariant("folder") << QVariant("folder") << true;
    // A stored symbol outside the catalogue leaves every tile unchosen, the default tile included.
    QTest::newRow("a symbol outside the catalogue chooses no tile")
        << "square.stack" << QVariant() << QVariant("trash") << false;
}

void IconGridTest::choosingAndTheChosenTile() {
    QFETCH(QString, tile);
    QFETCH(QVariant, stores);
    QFETCH(QVariant, stored);
    QFETCH(bool, chosen);
    IconGrid grid;
    QCOMPARE(grid.choiceFor(tile), stores);
    QCOMPARE(grid.isChosen(tile, stored), chosen);
}

void IconGridTest::noMatchShowsTheNote() {
    IconGrid grid;
    QSignalSpy changed(&grid, &IconGrid::queryChanged);
    grid.setQuery("zzz");
    // Setting one new query emits queryChanged exactly once.
    QCOMPARE(changed.size(), 1);
    QVERIFY(grid.tiles().isEmpty());
    QVERIFY(grid.showsNoMatch());
    QCOMPARE(grid.noMatchText(),
             QStringLiteral("No icons match. Any SF Symbol name works if typed exactly."));
    QCOMPARE(grid.defaultHelp(), QStringLiteral("Use square.stack"));
}

// Each key typed in the search refreshes the grid: a tile that still matches keeps its delegate
// (the one under the pointer keeps its hover and tooltip), and a tile that comes makes one.
void IconGridTest::tilesKeepTheirDelegatesAsTheSearchIsTyped() {
    IconGrid grid;
    grid.setQuery("chart pie");
    test::ViewShot shot;
    // The grid is published to QML as "fixture" and the view is bound to it, so later setQuery
    // calls drive the loaded view.
    shot.engine().rootContext()->setContextProperty("fixture", &grid);
    QQuickItem* view = shot.load("import QtQuick\nimport Tovik\nIconGridView { grid: fixture }\n");
    QVERIFY2(view, qPrintable(shot.errors()));
    const QHash<QString, QPointer<QQuickItem>> before = tilesIn(view);
    QCOMPARE(before.keys(), QStringList{"chart.pie"});

    for (const char* query : {"chart pie ", "CHART PIE"}) {
        grid.setQuery(query);
        // Comparing QPointers checks that the very same delegate objects survive. A trailing space
        // or capitals do not change the match, so no tile is rebuilt.
        QCOMPARE(tilesIn(view), before);
    }

    // "chart p" widens the match because "p" also occurs in chart.line.uptrend.xyaxis, which gets
    // a new tile while chart.pie keeps its old one. chart.bar has no "p" and stays out.
    grid.setQuery("chart p");
    const QHash<QString, QPointer<QQuickItem>> after = tilesIn(view);
    QCOMPARE(after.size(), 2);
    QCOMPARE(after.value("chart.pie"), before.value("chart.pie"));
    QVERIFY(after.value("chart.line.uptrend.xyaxis"));
}

QTEST_MAIN(IconGridTest)
#include "tst_icongrid.moc"
