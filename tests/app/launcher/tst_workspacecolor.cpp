/*
 * Checks the workspace colour rules: the fixed order of the twelve palette colours with their raw
 * names and fills, exact matching of raw names, and the stable text hash. It also checks how a
 * workspace's tint is chosen from its stored colour or, failing that, from its id. Tint is checked
 * both through the workspace value and through Look, which the views call with plain texts and
 * variants. The panel palette's channel values and the accent colour are pinned as well.
 */
#include "app/launcher/Look.h"
#include "app/launcher/WorkspaceColor.h"
#include "core/common/Uuid.h"

#include <QTest>

using namespace tovik;

class WorkspaceColorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namesOrderAndColours_data();
    void namesOrderAndColours();
    void rawValuesAreExact_data();
    void rawValuesAreExact();
    void stableHash_data();
    void stableHash();
    void tint_data();
    void tint();
    void automaticColourIgnoresTheCaseOfTheIdText();
    void paletteIsFixed();
};

void WorkspaceColorTest::namesOrderAndColours_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QColor>("colour");
    const QList<std::pair<QString, QColor>> expected{
        {"blue", QColor("#0A84FF")},   {"indigo", QColor("#5E5CE6")}, {"purple", QColor("#BF5AF2")},
        {"pink", QColor("#FF375F")},   {"red", QColor("#FF453A")},    {"orange", QColor("#FF9F0A")},
        {"yellow", QColor("#FFD60A")}, {"green", QColor("#30D158")},  {"mint", QColor("#66D4CF")},
        {"teal", QColor("#40C8E0")},   {"brown", QColor("#AC8E68")},  {"gray", QColor("#98989D")}};
    // Each row is named by its raw value and carries its position, so the slot checks order, the
    // raw round trip and the fill one colour at a time.
    for (int i = 0; i < expected.size(); ++i)
        QTest::newRow(qPrintable(expected[i].first)) << i << expected[i].first << expected[i].second;
}

void WorkspaceColorTest::namesOrderAndColours() {
    QFETCH(int, index);
    QFETCH(QString, raw);
    QFETCH(QColor, colour);
    QCOMPARE(allWorkspaceColors().size(), 12);
    const WorkspaceColor each = allWorkspaceColors().at(index);
    QCOMPARE(rawValue(each), raw);
    // Parsing the raw text back must give the same colour, so the raw values and the parser cannot
    // drift apart.
    QCOMPARE(workspaceColorFromRaw(raw), each);
    QCOMPARE(color(each), colour);
}

void WorkspaceColorTest::rawValuesAreExact_data() {
    QTest::addColumn<QString>("text");
    // None of these is trimmed, case-folded or taken as an alias, so each parses to no colour.
    QTest::newRow("capitalised") << "Teal";
    QTest::newRow("upper case") << "TEAL";
    QTest::newRow("empty") << "";
    QTest::newRow("unknown colour") << "magenta";
    QTest::newRow("surrounding space") << " teal";
    QTest::newRow("other spelling") << "grey";
}

void WorkspaceColorTest::rawValuesAreExact() {
    QFETCH(QString, text);
    QCOMPARE(workspaceColorFromRaw(text), std::nullopt);
}

void WorkspaceColorTest::stableHash_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("hash");
    // The two upper-case id rows reuse the ids of the tint tests below, whose automatic colours
    // are green and blue.
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("abc") << "abc" << 30818;
    QTest::newRow("latin letter beyond ASCII") << QStringLiteral("é") << 233;
    // One scalar above U+FFFF counts once with its full value, not as two UTF-16 units.
    QTest::newRow("scalar above the BMP") << QStringLiteral("\U0001F600") << 62976;
    QTest::newRow("scalar above the BMP between letters") << QStringLiteral("a\U0001F600b") << 13955;
    // Every step wraps at 65536, so long texts never overflow.
    QTest::newRow("ten thousand letters") << QString(10000, QLatin1Char('z')) << 6656;
    QTest::newRow("upper-case id") << "3F2504E0-4F89-11D3-9A0C-0305E82C3301" << 27667;
    QTest::newRow("all-zero id") << "00000000-0000-0000-0000-000000000000" << 20544;
    // The same id in lower case hashes to another value, so the automatic colour must be worked
    // out from one fixed spelling of the id.
    QTest::newRow("lower-case id hashes differently") << "3f2504e0-4f89-11d3-9a0c-0305e82c3301" << 33683;
}

void WorkspaceColorTest::stableHash() {
    QFETCH(QString, text);
    QFETCH(int, hash);
    QCOMPARE(tovik::stableHash(text), hash);
}

void WorkspaceColorTest::tint_data() {
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("expected");
    const QString greenId = QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    const QString blueId = QStringLiteral("00000000-0000-0000-0000-000000000000");
    QTest::newRow("automatic green") << std::optional<QString>() << greenId << "green";
    QTest::newRow("automatic blue") << std::optional<QString>() << blueId << "blue";
    // A known stored colour wins over the id. A stored text that does not parse exactly counts as
    // no colour, and then the id decides.
    QTest::newRow("teal whatever the id") << std::optional<QString>("teal") << greenId << "teal";
    QTest::newRow("teal on the blue id") << std::optional<QString>("teal") << blueId << "teal";
    QTest::newRow("capitalised falls back") << std::optional<QString>("Teal") << greenId << "green";
    QTest::newRow("empty falls back") << std::optional<QString>("") << greenId << "green";
    QTest::newRow("unknown falls back") << std::optional<QString>("magenta") << blueId << "blue";
}

void WorkspaceColorTest::tint() {
    QFETCH(std::optional<QString>, stored);
    QFETCH(QString, id);
    QFETCH(QString, expected);
    Workspace workspace;
    workspace.id = *parseUuid(id);
    workspace.name = QStringLiteral("Site");
    workspace.color = stored;
    // The expected colour is looked up by raw name, so these rows depend on the raw names checked
    // above.
    const QColor want = color(*workspaceColorFromRaw(expected));
    QCOMPARE(tovik::tint(workspace), want);
    // A rename keeps the colour: only the id and the stored colour count.
    workspace.name = QStringLiteral("Renamed");
    QCOMPARE(tovik::tint(workspace), want);
    // The views ask with the texts they were handed.
    const QVariant storedForViews = stored ? QVariant(*stored) : QVariant::fromValue(nullptr);
    QCOMPARE(Look().tint(storedForViews, id), want);
}

void WorkspaceColorTest::automaticColourIgnoresTheCaseOfTheIdText() {
    // QUuid's own text is lower-case and braced; the colour must come from the upper-case form.
    const QUuid id = *parseUuid(QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301"));
    // Lower-case text gives green just like the upper-case text, even though its stable hash
    // differs. So Look does not hash the id text as it was handed.
    QCOMPARE(automaticColor(id), WorkspaceColor::green);
    Look look;
    QCOMPARE(look.tint(QVariant(), QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301")),
             color(WorkspaceColor::green));
    QCOMPARE(look.tint(QVariant(), QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301")),
             color(WorkspaceColor::green));
}

void WorkspaceColorTest::paletteIsFixed() {
    // Channels are gathered as integers, so an exact match is required and a failure prints all
    // four.
    const auto rgba = [](const QColor& c) { return QList<int>{c.red(), c.green(), c.blue(), c.alpha()}; };
    QCOMPARE(rgba(Palette::panelBackground()), (QList<int>{28, 29, 33, 255}));
    QCOMPARE(rgba(Palette::deepBackground()), (QList<int>{22, 23, 26, 255}));
    QCOMPARE(rgba(Palette::cardBackground()), (QList<int>{38, 39, 44, 255}));
    QCOMPARE(rgba(Palette::separator()), (QList<int>{255, 255, 255, 20}));
    QCOMPARE(rgba(Palette::primaryText()), (QList<int>{255, 255, 255, 240}));
    QCOMPARE(rgba(Palette::secondaryText()), (QList<int>{255, 255, 255, 168}));
    QCOMPARE(rgba(Palette::tertiaryText()), (QList<int>{255, 255, 255, 107}));
    // The accent is the blue workspace colour itself.
    QCOMPARE(accentColor(), color(WorkspaceColor::blue));
}

// The same test main as for the view rules; the moc include serves the class declared in this
// file.
QTEST_MAIN(WorkspaceColorTest)
#include "tst_workspacecolor.moc"
