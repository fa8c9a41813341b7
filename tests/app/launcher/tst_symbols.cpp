/*
 * Checks that the icon names used by the launcher map to glyphs the embedded icon font can draw.
 * initTestCase reads the font resource into m_font once. The catalogue slot pins the picker's
 * names and their order, the font slot checks each mapped codepoint and the fallback against
 * m_font, and the distinct slot rejects shared glyphs. The views slot scans the QML for Look.glyph
 * names, and the data-driven slot checks which glyph Look().glyph gives for odd input.
 */
#include "app/launcher/Look.h"
#include "app/launcher/Symbols.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace tovik;

class SymbolsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyCatalogueNameIsMapped();
    void everyMappedGlyphIsInTheFont();
    void catalogueGlyphsAreDistinct();
    void everySymbolTheViewsNameIsMapped();
    void unknownNames_data();
    void unknownNames();

private:
    // Loaded in initTestCase; only everyMappedGlyphIsInTheFont reads it.
    QRawFont m_font;
};

void SymbolsTest::initTestCase() {
    QFile file(symbols::fontResourcePath());
    QVERIFY2(file.open(QIODevice::ReadOnly), "the icon font is not embedded");
    // 24 is the pixel size; the later checks only ask which characters the font covers.
    m_font.loadFromData(file.readAll(), 24, QFont::PreferDefaultHinting);
    QVERIFY(m_font.isValid());
    QVERIFY(!symbols::fontFamily().isEmpty());
}

void SymbolsTest::everyCatalogueNameIsMapped() {
    // The icon picker's candidates, in their stored order.
    const QStringList expected =
        QStringLiteral(
            "square.stack folder folder.fill doc doc.text terminal chevron.left.forwardslash.chevron.right "
            "curlybraces hammer wrench.and.screwdriver gearshape gearshape.2 cpu server.rack externaldrive "
            "network "
            "globe safari cloud icloud ladybug ant testtube.2 flask atom function square.grid.2x2 "
            "rectangle.3.group "
            "app app.badge apple.logo briefcase building.2 archivebox tray shippingbox paintbrush "
            "paintbrush.pointed "
            "paintpalette pencil pencil.and.ruler scribble photo camera film video music.note headphones mic "
            "speaker.wave.2 theatermasks wand.and.stars sparkles cube cube.transparent rotate.3d "
            "square.on.circle "
            "textformat gamecontroller puzzlepiece dice trophy crown star heart flame bolt balloon "
            "party.popper gift "
            "ticket figure.run sportscourt soccerball football basketball cart bag creditcard "
            "dollarsign.circle "
            "chart.bar chart.pie chart.line.uptrend.xyaxis megaphone envelope paperplane "
            "bubble.left.and.bubble.right phone newspaper book books.vertical graduationcap person person.2 "
            "person.3 house storefront tag flag bookmark link qrcode iphone ipad laptopcomputer "
            "desktopcomputer "
            "applewatch tv display keyboard printer visionpro cross.case heart.text.square stethoscope pills "
            "leaf "
            "tree sun.max moon cloud.sun drop snowflake mountain.2 globe.americas airplane car bicycle map "
            "mappin.and.ellipse location cat dog pawprint bird fish hare tortoise lizard lightbulb brain eye "
            "key "
            "lock shield bell clock calendar timer hourglass infinity circle.hexagongrid")
            .split(QLatin1Char(' '));
    // The count guards the long split string, where a missing space would merge two names.
    QCOMPARE(expected.size(), 152);
    QCOMPARE(symbols::iconCatalogue(), expected);
    for (const QString& name : expected)
        QVERIFY2(symbols::isMapped(name), qPrintable(name));
}

void SymbolsTest::everyMappedGlyphIsInTheFont() {
    QStringList missing;
    // Collects every name whose codepoint the font lacks, so a single failure lists them all.
    for (const symbols::SymbolGlyph& entry : symbols::table())
        if (!m_font.supportsCharacter(entry.codepoint))
            missing.append(QString::fromLatin1(entry.name));
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1String(", "))));
    // The fallback glyph drawn for unknown names must exist in the font too.
    QVERIFY(m_font.supportsCharacter(symbols::fallbackCodepoint()));
}

void SymbolsTest::catalogueGlyphsAreDistinct() {
    // Two picker tiles drawing the same glyph could not be told apart.
    QHash<char32_t, QString> seen;
    for (const QString& name : symbols::iconCatalogue()) {
        const char32_t point = symbols::codepoint(name);
        // The message names both catalogue entries that share the glyph.
        QVERIFY2(!seen.contains(point), qPrintable(name + QLatin1String(" looks like ") + seen.value(point)));
        seen.insert(point, name);
    }
}

void SymbolsTest::everySymbolTheViewsNameIsMapped() {
    // A misspelt name in a view would silently draw the fallback glyph.
    static const QRegularExpression named(QStringLiteral(R"re(Look\.glyph\("([^"]+)"\))re"));
    QStringList unmapped;
    int found = 0;
    QDirIterator files(test::sourcePath(QStringLiteral("app")), {QStringLiteral("*.qml")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = named.globalMatch(text); match.hasNext();) {
            const QString name = match.next().captured(1);
            ++found;
            if (!symbols::isMapped(name))
                unmapped.append(name);
        }
    }
    // Finding no calls at all would mean the scan read the wrong folder.
    QVERIFY(found > 0);
    QVERIFY2(unmapped.isEmpty(), qPrintable(unmapped.join(QLatin1String(", "))));
}

void SymbolsTest::unknownNames_data() {
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<QString>("drawnAs");
    QTest::newRow("unknown name") << QVariant(QStringLiteral("not.a.symbol")) << QString();
    // Names are matched case-sensitively: "Cat" draws the fallback while "cat" draws its own
    // glyph.
    QTest::newRow("known name in capitals") << QVariant(QStringLiteral("Cat")) << QString();
    QTest::newRow("empty name") << QVariant(QString()) << QString();
    // A null value draws the default square.stack, while an empty string draws the fallback
    // instead.
    QTest::newRow("no symbol draws the default")
        << QVariant::fromValue(nullptr) << QStringLiteral("square.stack");
    QTest::newRow("known name") << QVariant(QStringLiteral("cat")) << QStringLiteral("cat");
}

void SymbolsTest::unknownNames() {
    QFETCH(QVariant, name);
    QFETCH(QString, drawnAs);
    // An empty drawnAs stands for the fallback codepoint as a one-character string.
    const QString expected = drawnAs.isEmpty() ? [] {
        const char32_t point = symbols::fallbackCodepoint();
        return QString::fromUcs4(&point, 1);
    }()
                                               : symbols::glyph(drawnAs);
    QCOMPARE(Look().glyph(name), expected);
}

// QTEST_MAIN, unlike the guiless form, creates an application with GUI support.
QTEST_MAIN(SymbolsTest)
#include "tst_symbols.moc"
