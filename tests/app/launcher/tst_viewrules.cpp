/*
 * Pins down the launcher's pure view rules with Qt data-driven tests. Each *_data slot builds a
 * table of named rows, and its paired slot fetches one row's columns with QFETCH and compares the
 * rule's answer. The rules covered are the colour swatch list and which swatch is ringed, pill
 * opacities and sizes, row backgrounds, and which parts a workspace row or a docked row shows. The
 * swatch tests lean on the workspace palette, so their order and values are checked against
 * allWorkspaceColors.
 */
#include "app/launcher/ViewRules.h"
#include "app/launcher/WorkspaceColor.h"

#include <QTest>

using namespace tovik;
using namespace tovik::views;

class ViewRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void swatches();
    void selectedSwatch_data();
    void selectedSwatch();
    void pillFill_data();
    void pillFill();
    void pillSizes();
    void rowBackground_data();
    void rowBackground();
    void workspaceRowParts_data();
    void workspaceRowParts();
    void dockRowParts_data();
    void dockRowParts();
};

void ViewRulesTest::swatches() {
    const QList<ColorSwatch>& all = colorSwatches();
    // Thirteen is the Automatic swatch in front of the twelve workspace colours, so every later
    // swatch index is one past its palette position.
    QCOMPARE(all.size(), 13);
    QCOMPARE(all.first().value, std::nullopt);
    QCOMPARE(all.first().help, QStringLiteral("Automatic"));
    QStringList helps;
    for (int i = 1; i < all.size(); ++i) {
        // Swatch i mirrors palette entry i - 1, both in its raw text and in its fill; for i = 10
        // that is palette entry 9, teal.
        QCOMPARE(all.at(i).value, rawValue(allWorkspaceColors().at(i - 1)));
        QCOMPARE(all.at(i).fill, color(allWorkspaceColors().at(i - 1)));
        helps.append(all.at(i).help);
    }
    // The help texts are capitalised display names, while the raw values the swatches carry stay
    // lower-case.
    QCOMPARE(helps, (QStringList{"Blue", "Indigo", "Purple", "Pink", "Red", "Orange", "Yellow", "Green",
                                 "Mint", "Teal", "Brown", "Gray"}));
}

void ViewRulesTest::selectedSwatch_data() {
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<std::optional<int>>("ringOn");
    // An absent stored colour rings swatch 0, Automatic. A known raw value rings its palette index
    // plus one, so teal, at palette index 9, rings 10.
    QTest::newRow("none selects Automatic") << std::optional<QString>() << std::optional<int>(0);
    QTest::newRow("blue") << std::optional<QString>("blue") << std::optional<int>(1);
    QTest::newRow("teal") << std::optional<QString>("teal") << std::optional<int>(10);
    QTest::newRow("gray") << std::optional<QString>("gray") << std::optional<int>(12);
    // Matching is exact: a wrong case, an empty text or an unknown name yields an empty optional,
    // so no swatch is ringed at all rather than falling back to Automatic.
    QTest::newRow("capitalised selects nothing") << std::optional<QString>("Teal") << std::optional<int>();
    QTest::newRow("empty text selects nothing") << std::optional<QString>("") << std::optional<int>();
    QTest::newRow("unknown selects nothing") << std::optional<QString>("magenta") << std::optional<int>();
}

void ViewRulesTest::selectedSwatch() {
    QFETCH(std::optional<QString>, stored);
    QFETCH(std::optional<int>, ringOn);
    QCOMPARE(views::selectedSwatch(stored), ringOn);
}

void ViewRulesTest::pillFill_data() {
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<double>("fill");
    QTest::addColumn<double>("label");
    // Fill opacity is decided by pressed first and hover second, while the label follows hover
    // only. A press dragged off the pill keeps the pressed fill of 0.2 but drops the label back to
    // 0.8.
    QTest::newRow("at rest") << false << false << 0.08 << 0.8;
    QTest::newRow("hovered") << false << true << 0.14 << 1.0;
    QTest::newRow("pressed while hovered") << true << true << 0.2 << 1.0;
    QTest::newRow("pressed, pointer dragged off") << true << false << 0.2 << 0.8;
}

void ViewRulesTest::pillFill() {
    QFETCH(bool, pressed);
    QFETCH(bool, hovered);
    QFETCH(double, fill);
    QFETCH(double, label);
    QCOMPARE(pillFillOpacity(pressed, hovered), fill);
    QCOMPARE(pillLabelOpacity(hovered), label);
}

void ViewRulesTest::pillSizes() {
    // The flag asks for the small pill: false gives 12 px text with 12 by 5 padding, true gives 10
    // px text with 7 by 2 padding.
    const PillMetrics large = pillMetrics(false);
    const PillMetrics small = pillMetrics(true);
    // The three fields are gathered into lists so that one comparison covers them and a failure
    // prints all three.
    QCOMPARE((QList<int>{large.fontPixelSize, large.horizontalPadding, large.verticalPadding}),
             (QList<int>{12, 12, 5}));
    QCOMPARE((QList<int>{small.fontPixelSize, small.horizontalPadding, small.verticalPadding}),
             (QList<int>{10, 7, 2}));
}

void ViewRulesTest::rowBackground_data() {
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("hovering");
    QTest::addColumn<QColor>("expected");
    // Selection outranks hover. A selected row keeps the accent colour whether or not the pointer
    // is over it, and only an unselected hovered row gets the faint white wash at 6 % alpha.
    QTest::newRow("plain") << false << false << QColor(Qt::transparent);
    QTest::newRow("hovered") << false << true << QColor::fromRgbF(1, 1, 1, 0.06f);
    QTest::newRow("selected") << true << false << accentColor();
    QTest::newRow("selected and hovered stays accent") << true << true << accentColor();
}

void ViewRulesTest::rowBackground() {
    QFETCH(bool, selected);
    QFETCH(bool, hovering);
    QFETCH(QColor, expected);
    QCOMPARE(views::rowBackground(selected, hovering), expected);
}

void ViewRulesTest::workspaceRowParts_data() {
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("open");
    QTest::addColumn<std::optional<QString>>("hint");
    QTest::addColumn<bool>("missing");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<bool>("dot");
    QTest::addColumn<double>("ring");
    QTest::addColumn<bool>("keyHint");
    // The hint is the key glyph handed in for the slim list; none stands for the full list.
    const std::optional<QString> none;
    const std::optional<QString> enter(QStringLiteral("↵"));
    // Across these rows the key hint shows only when the row is selected and a hint is given. The
    // open dot mirrors open, the warning mirrors missing, and the ring reaches 0.8 only on a row
    // that is both open and selected.
    QTest::newRow("plain") << false << false << none << false << false << false << 0.0 << false;
    QTest::newRow("selected, full list") << true << false << none << false << false << false << 0.0 << false;
    QTest::newRow("selected, slim list") << true << false << enter << false << false << false << 0.0 << true;
    QTest::newRow("hint on an unselected row")
        << false << false << enter << false << false << false << 0.0 << false;
    QTest::newRow("open") << false << true << none << false << false << true << 0.0 << false;
    QTest::newRow("open and selected rings the dot")
        << true << true << enter << false << false << true << 0.8 << true;
    QTest::newRow("missing folder") << false << false << none << true << true << false << 0.0 << false;
    QTest::newRow("everything at once") << true << true << enter << true << true << true << 0.8 << true;
}

void ViewRulesTest::workspaceRowParts() {
    QFETCH(bool, selected);
    QFETCH(bool, open);
    QFETCH(std::optional<QString>, hint);
    QFETCH(bool, missing);
    // Starting from a default RowParts means the comparison also requires every field this test
    // does not set, such as the buttons and their texts, to keep its default.
    RowParts expected;
    QFETCH(bool, warning);
    QFETCH(bool, dot);
    QFETCH(double, ring);
    QFETCH(bool, keyHint);
    expected.missingWarning = warning;
    expected.openDot = dot;
    expected.openDotRingOpacity = ring;
    expected.keyHint = keyHint;
    QCOMPARE(views::workspaceRowParts(selected, open, hint, missing), expected);
}

void ViewRulesTest::dockRowParts_data() {
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("hovering");
    QTest::addColumn<bool>("dot");
    QTest::addColumn<bool>("buttons");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("help");
    const QString launch = QStringLiteral("Launch it alongside what's open (↵)");
    const QString front = QStringLiteral("Bring its windows forward (↵)");
    // Buttons appear when the row is selected or hovered. Open then picks the label and help:
    // Bring to Front for an open workspace, Open otherwise. Both texts stay empty while the
    // buttons are hidden.
    QTest::newRow("plain") << false << false << false << false << false << ""
                           << "";
    QTest::newRow("open, not selected") << false << true << false << true << false << ""
                                        << "";
    QTest::newRow("selected") << true << false << false << false << true << "Open" << launch;
    QTest::newRow("hovered") << false << false << true << false << true << "Open" << launch;
    QTest::newRow("selected and open") << true << true << false << true << true << "Bring to Front" << front;
    QTest::newRow("hovered and open") << false << true << true << true << true << "Bring to Front" << front;
}

void ViewRulesTest::dockRowParts() {
    QFETCH(bool, selected);
    QFETCH(bool, open);
    QFETCH(bool, hovering);
    // The expectation starts from defaults and sets only the four fields the dock rule varies.
    RowParts expected;
    QFETCH(bool, dot);
    QFETCH(bool, buttons);
    QFETCH(QString, label);
    QFETCH(QString, help);
    expected.openDot = dot;
    expected.buttons = buttons;
    expected.openButtonLabel = label;
    expected.openButtonHelp = help;
    // The docked row never warns about missing folders and never rings its dot.
    QCOMPARE(views::dockRowParts(selected, open, hovering), expected);
}

// QTEST_MAIN supplies main and runs every private slot in turn, feeding each data-driven slot its
// table. The moc include is needed because the class is declared in this source file.
QTEST_MAIN(ViewRulesTest)
#include "tst_viewrules.moc"
