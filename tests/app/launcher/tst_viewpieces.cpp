/*
 * Tests the launcher's QML view pieces (colour picker, pill button, key hint, workspace and dock
 * rows, icon tile, empty state, spinner) and the C++ soft-shadow image. Each test loads a small
 * QML snippet into its own ViewShot, then reads properties, spies on signals, moves or clicks the
 * mouse, or samples pixels. The helpers in the anonymous namespace build that QML text: panel pads
 * content on the panel background, row fills in fixture data, and pickerWithHolder wires a picker
 * to a property that stores its choices. The screenshot tests save images for a person to look
 * over, and check only that the images are not blank and that a few colours appear where expected.
 */
#include "app/launcher/SoftShadow.h"
#include "app/launcher/Symbols.h"
#include "app/launcher/WorkspaceColor.h"
#include "support/views/ViewShot.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

using namespace tovik;
using namespace tovik::test;

namespace {

// Fixed workspace id that every fixture row and tile in this file is given; it is only pasted into
// QML text and never read back.
const QByteArray greenId = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";

// A WorkspaceRow or DockRow with fixture data; extra is more QML properties.
QByteArray row(const QByteArray& type, const QByteArray& name, const QByteArray& extra) {
    // The name is pasted between quotes without escaping, so it must not contain a double quote.
    // extra is pasted verbatim before the closing brace, so it must be QML assignments separated
    // by semicolons; an empty extra gives a row with only the fixture data. For example,
    // row("WorkspaceRow", "Open", "isOpen: true") gives a WorkspaceRow with width, workspaceId,
    // name "Open" and isOpen set.
    return type + " { width: parent.width; workspaceId: \"" + greenId + "\"; name: \"" + name + "\"; " +
           extra + " }\n";
}

// The column is inset 8 px on every side: it is width − 16 wide at (8, 8), and the rectangle's
// implicit height is the column's plus 16, so the panel grows with its content. For example,
// panel(340, …) lays rows out in a 324 px column.
QByteArray panel(int width, const QByteArray& content, int spacing = 4) {
    return "import QtQuick\nimport Tovik\n"
           "Rectangle { color: Look.panelBackground; width: " +
           QByteArray::number(width) + "; implicitHeight: column.implicitHeight + 16\n" +
           "Column { id: column; x: 8; y: 8; width: parent.width - 16; spacing: " +
           QByteArray::number(spacing) + "\n" + content + "} }\n";
}

// A picker as the editor holds it: the holder stores each choice, and the picker shows what the
// holder stores (`stored` is its first value, as QML).
QByteArray pickerWithHolder(const QByteArray& stored) {
    // stored is pasted as QML, so a string must arrive with its own quotes ("\"blue\"") and null
    // stays bare. The picker's value is bound to holder.stored, and onChosen writes into the
    // holder rather than the picker, so a pick reaches the picker's value through the holder, as
    // it does in the editor.
    return "import QtQuick\nimport Tovik\n"
           "Row { id: holder; property var stored: " +
           stored +
           "\n"
           "WorkspaceColorPicker { objectName: \"picker\"; value: holder.stored\n"
           "  onChosen: value => holder.stored = value } }\n";
}

// A child that cannot be found counts as not shown instead of failing. isVisible is also false
// when any ancestor is hidden, so this reports what would actually be drawn.
bool shown(ViewShot& shot, QQuickItem* within, const char* objectName) {
    QQuickItem* found = shot.item(within, QString::fromLatin1(objectName));
    return found && found->isVisible();
}

// Opacities in hundredths: colours keep 16 bits a channel, so 0.08 comes back as 0.0800031.
int percent(const QColor& colour) {
    // alphaF runs from 0 to 1, so scaling by 100 and rounding gives whole percents: 0.0800031
    // gives 8.
    return qRound(colour.alphaF() * 100);
}

int fillPercent(QQuickItem* item) {
    // Reads the item's "color" property, such as a Rectangle's fill, and reduces it to its opacity
    // in percent.
    return percent(item->property("color").value<QColor>());
}

} // namespace

// Each private slot is one Qt Test case; a slot ending in _data fills the rows that the slot of
// the same name reads with QFETCH, and runs once per row.
class ViewPiecesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pickerStoresAndRings();
    void pickerShowsNoRingForAStoredTextThatIsNoColour();
    void ringFollowsTheHolderAfterAPick_data();
    void ringFollowsTheHolderAfterAPick();
    void pillFillFollowsPointer();
    void keyHintWithoutLabelIsOnlyTheChip();
    void workspaceRowStates_data();
    void workspaceRowStates();
    void dockRowButtonsFollowSelectionAndPointer();
    void longNameKeepsTheRowHeight();
    void tileDrawsDefaultAndUnknownSymbols();
    void emptyStateSitsInTheMiddle_data();
    void emptyStateSitsInTheMiddle();
    void softShadowImage_data();
    void softShadowImage();
    void spinnerTurnsOnlyWhileSeen_data();
    void spinnerTurnsOnlyWhileSeen();
    void screenshotRows();
    void screenshotTiles();
    void screenshotPicker();
    void screenshotPieces();
    void screenshotSymbols();
};

// With nothing stored, swatch0 (automatic) carries the ring. Clicking swatch10 must store "teal",
// emit chosen exactly once with "teal" and move the ring. Clicking swatch0 again must store null
// and emit a second time.
void ViewPiecesTest::pickerStoresAndRings() {
    ViewShot shot;
    QVERIFY2(shot.load(pickerWithHolder("null")), qPrintable(shot.errors()));
    QQuickItem* picker = shot.item("picker");
    // The string-based SIGNAL form needs the signature as declared, here chosen with a single
    // QVariant argument.
    QSignalSpy chosen(picker, SIGNAL(chosen(QVariant)));
    QVERIFY(shown(shot, picker, "swatch0"));
    QVERIFY2(shown(shot, shot.item(picker, "swatch0"), "ring"),
             "Automatic is selected when nothing is stored");

    // windowCentre gives the item's centre in window coordinates, which is where QTest delivers
    // the click.
    QTest::mouseClick(shot.window(), Qt::LeftButton, {}, windowCentre(shot.item("swatch10")));
    QCOMPARE(picker->property("value").toString(), QStringLiteral("teal"));
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("teal"));
    QVERIFY(shown(shot, shot.item("swatch10"), "ring"));
    QVERIFY(!shown(shot, shot.item("swatch0"), "ring"));

    // Automatic stores nothing at all, not an empty text.
    QTest::mouseClick(shot.window(), Qt::LeftButton, {}, windowCentre(shot.item("swatch0")));
    const QVariant value = picker->property("value");
    // isNull alone would also pass for some string values, so the type check rules out text of any
    // kind; on failure the stored type's name is printed.
    QVERIFY2(value.isNull() && value.typeId() != QMetaType::QString, qPrintable(value.typeName()));
    QCOMPARE(chosen.size(), 2);
    QVERIFY(chosen.at(1).at(0).isNull());
    QVERIFY(shown(shot, shot.item("swatch0"), "ring"));
    QVERIFY(!shown(shot, shot.item("swatch10"), "ring"));
}

// "Teal" differs in case from the "teal" the picker stores, so no swatch may match it. Loading it
// directly, with no holder, shows what the picker does with such a value before anyone clicks.
void ViewPiecesTest::pickerShowsNoRingForAStoredTextThatIsNoColour() {
    ViewShot shot;
    // load returns the root item, or null when the QML fails, in which case errors() holds the
    // messages.
    QQuickItem* picker =
        shot.load("import QtQuick\nimport Tovik\nWorkspaceColorPicker { value: \"Teal\" }\n");
    QVERIFY2(picker, qPrintable(shot.errors()));
    // The loop covers swatch0 to swatch12, and the row number is printed to show which swatch
    // failed.
    for (int i = 0; i < 13; ++i)
        QVERIFY2(!shown(shot, shot.item(QStringLiteral("swatch%1").arg(i)), "ring"),
                 qPrintable(QString::number(i)));
    // The stored text stays as it was until the person picks a swatch.
    QCOMPARE(picker->property("value").toString(), QStringLiteral("Teal"));
}

// stored is the holder's first value as QML, picked is the swatch clicked, and ring is the swatch
// expected to be ringed afterwards, where −1 means none.
void ViewPiecesTest::ringFollowsTheHolderAfterAPick_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("picked");
    // What the holder stores next, as another workspace is selected: null for automatic.
    QTest::addColumn<QVariant>("next");
    QTest::addColumn<int>("ring");
    // Traced: the holder starts null, a click on swatch10 gives selectedIndex 10, and then the
    // holder switches to "blue", which must move the ring to swatch1.
    QTest::newRow("teal picked, then a blue workspace") << QByteArray("null") << 10 << QVariant("blue") << 1;
    QTest::newRow("automatic picked, then a teal workspace")
        << QByteArray("\"blue\"") << 0 << QVariant("teal") << 10;
    QTest::newRow("teal picked, then an automatic workspace")
        << QByteArray("null") << 10 << QVariant::fromValue(nullptr) << 0;
    QTest::newRow("teal picked, then a workspace with an unknown colour")
        << QByteArray("null") << 10 << QVariant("Teal") << -1;
}

// Checks that clicking a swatch does not cut the picker off from its holder: a later change to the
// holder must still move the ring.
void ViewPiecesTest::ringFollowsTheHolderAfterAPick() {
    QFETCH(QByteArray, stored);
    QFETCH(int, picked);
    QFETCH(QVariant, next);
    QFETCH(int, ring);
    ViewShot shot;
    QVERIFY2(shot.load(pickerWithHolder(stored)), qPrintable(shot.errors()));
    QQuickItem* picker = shot.item("picker");
    QTest::mouseClick(shot.window(), Qt::LeftButton, {},
                      windowCentre(shot.item(QStringLiteral("swatch%1").arg(picked))));
    // Before the holder changes, the click itself must have selected the clicked swatch.
    QCOMPARE(picker->property("selectedIndex").toInt(), picked);

    // Sets the root Row's stored property from C++, the way the editor changes it when another
    // workspace is selected. The picker's value follows it through the binding.
    shot.root()->setProperty("stored", next);
    QCOMPARE(picker->property("selectedIndex").toInt(), ring);
    // Exactly one swatch, the one at index ring, may show a ring; with ring −1 no index matches,
    // so all 13 must be bare.
    for (int i = 0; i < 13; ++i)
        QCOMPARE(shown(shot, shot.item(QStringLiteral("swatch%1").arg(i)), "ring"), i == ring);
}

// Expected fills: 8% with the pointer away, 14% while hovered, 20% while pressed, and back to 14%
// on release because the pointer is still over the pill.
void ViewPiecesTest::pillFillFollowsPointer() {
    ViewShot shot;
    QQuickItem* root =
        shot.load("import QtQuick\nimport Tovik\n"
                  "Rectangle { width: 160; height: 60; color: Look.panelBackground\n"
                  "PillButtonStyle { objectName: \"pill\"; anchors.centerIn: parent; text: \"Open\" } }\n");
    QVERIFY2(root, qPrintable(shot.errors()));
    QQuickItem* pill = shot.item("pill");
    QQuickItem* fill = shot.item(pill, "fill");
    QVERIFY(fill);
    // (2, 2) is a corner of the 160×60 rectangle, well away from the centred pill, so this sets a
    // known not-hovered state. QTRY_COMPARE polls until its timeout, so a fill that changes over
    // time still passes once it settles.
    QTest::mouseMove(shot.window(), QPoint(2, 2));
    QTRY_COMPARE(fillPercent(fill), 8);
    QTest::mouseMove(shot.window(), windowCentre(pill));
    QTRY_COMPARE(fillPercent(fill), 14);
    // A press shows its own fill even with the pointer over the pill.
    QTest::mousePress(shot.window(), Qt::LeftButton, {}, windowCentre(pill));
    QTRY_COMPARE(fillPercent(fill), 20);
    QTest::mouseRelease(shot.window(), Qt::LeftButton, {}, windowCentre(pill));
    QTRY_COMPARE(fillPercent(fill), 14);
}

// Without a label, the hint must hide the label and be exactly as wide as its chip, with no gap
// kept for text. After a label is set, the hint must grow more than 4 px past the chip.
void ViewPiecesTest::keyHintWithoutLabelIsOnlyTheChip() {
    ViewShot shot;
    QQuickItem* hint = shot.load("import QtQuick\nimport Tovik\nKeyHint { keys: \"↵\" }\n");
    QVERIFY2(hint, qPrintable(shot.errors()));
    QVERIFY(!shown(shot, hint, "label"));
    // shot.item with only a name searches the whole scene by objectName.
    QCOMPARE(hint->implicitWidth(), shot.item("chip")->width());

    hint->setProperty("label", QStringLiteral("Open"));
    QVERIFY(shown(shot, hint, "label"));
    // Polled, because the implicit width updates after the label's text is laid out.
    QTRY_VERIFY(hint->implicitWidth() > shot.item("chip")->width() + 4);
}

// state is pasted into the row as QML. The other columns are what must show: the missing-folder
// warning, the open dot, the opacity of the dot's border ring, the key hint, and whether the name
// is pure white.
void ViewPiecesTest::workspaceRowStates_data() {
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<bool>("dot");
    QTest::addColumn<double>("ring");
    QTest::addColumn<bool>("keyHint");
    QTest::addColumn<bool>("whiteName");
    QTest::newRow("plain") << QByteArray() << false << false << 0.0 << false << false;
    QTest::newRow("selected in the full list")
        << QByteArray("isSelected: true") << false << false << 0.0 << false << true;
    QTest::newRow("selected in the slim list")
        << QByteArray("isSelected: true; hint: \"↵\"") << false << false << 0.0 << true << true;
    QTest::newRow("hint on an unselected row")
        << QByteArray("hint: \"↵\"") << false << false << 0.0 << false << false;
    QTest::newRow("open") << QByteArray("isOpen: true") << false << true << 0.0 << false << false;
    // Only open and selected gives the dot a visible border, at 0.8 opacity. Rows without a dot
    // skip the border check, so their 0.0 is never compared.
    QTest::newRow("open and selected")
        << QByteArray("isOpen: true; isSelected: true") << false << true << 0.8 << false << true;
    QTest::newRow("missing folder") << QByteArray("hasMissingPaths: true") << true << false << 0.0 << false
                                    << false;
}

void ViewPiecesTest::workspaceRowStates() {
    QFETCH(QByteArray, state);
    QFETCH(bool, warning);
    QFETCH(bool, dot);
    QFETCH(double, ring);
    QFETCH(bool, keyHint);
    QFETCH(bool, whiteName);
    ViewShot shot;
    // Every row is called "Open" in a 340 px panel, so only state differs between rows.
    QVERIFY2(shot.load(panel(340, row("WorkspaceRow", "Open", state))), qPrintable(shot.errors()));
    QCOMPARE(shown(shot, shot.root(), "missingWarning"), warning);
    QCOMPARE(shown(shot, shot.root(), "openDot"), dot);
    QCOMPARE(shown(shot, shot.root(), "keyHint"), keyHint);
    // The border is a grouped property object, so it is read as a QObject* before its color is
    // read; 0.8 becomes 80 percent.
    if (dot)
        QCOMPARE(percent(shot.item("openDot")
                             ->property("border")
                             .value<QObject*>()
                             ->property("color")
                             .value<QColor>()),
                 qRound(ring * 100));
    const QColor nameColour = shot.item("name")->property("color").value<QColor>();
    // Compared exactly with white, so any other tint, however light, counts as not white.
    QCOMPARE(nameColour == QColor(Qt::white), whiteName);
    // The name's grandparent must be 34 px high in every state, so no flag changes the row's
    // height.
    QCOMPARE(shot.item("name")->parentItem()->parentItem()->height(), 34.0);
    // A short name is never cut, whatever sits beside it.
    shot.grab();
    QVERIFY(!shot.item("name")->property("truncated").toBool());
}

// The selected row shows its buttons with no pointer over it. The unselected open row shows them
// only while hovered, and its open button then reads "Bring to Front" instead of "Open". Clicks on
// each button must raise its own signal.
void ViewPiecesTest::dockRowButtonsFollowSelectionAndPointer() {
    ViewShot shot;
    QVERIFY2(shot.load(panel(400, row("DockRow", "Selected", "objectName: \"selected\"; isSelected: true") +
                                      row("DockRow", "Other", "objectName: \"other\"; isOpen: true"))),
             qPrintable(shot.errors()));
    QQuickItem* selected = shot.item("selected");
    QQuickItem* other = shot.item("other");
    // (1, 1) lies in the panel's padding, away from both rows, so neither row starts out hovered.
    QTest::mouseMove(shot.window(), QPoint(1, 1));
    QVERIFY(shown(shot, selected, "openButton"));
    QVERIFY(!shown(shot, other, "openButton"));
    QCOMPARE(shot.item(selected, "openButton")->property("text").toString(), QStringLiteral("Open"));

    // The row under the pointer shows its buttons too, both rows at once.
    QTest::mouseMove(shot.window(), windowCentre(shot.item(other, "name")));
    QTRY_VERIFY(shown(shot, other, "openButton"));
    QVERIFY(shown(shot, other, "switchButton"));
    QVERIFY(shown(shot, selected, "openButton"));
    QCOMPARE(shot.item(other, "openButton")->property("text").toString(), QStringLiteral("Bring to Front"));
    QCOMPARE(shot.item(other, "openButton")->property("help").toString(),
             QStringLiteral("Bring its windows forward (↵)"));

    // The spies are made after the hover, so they count only the clicks below.
    QSignalSpy opened(other, SIGNAL(open()));
    QSignalSpy switched(other, SIGNAL(switchTo()));
    // The buttons have just appeared; let the row lay them out before clicking at them.
    shot.grab();
    QTest::mouseClick(shot.window(), Qt::LeftButton, {}, windowCentre(shot.item(other, "switchButton")));
    QCOMPARE(switched.size(), 1);
    QCOMPARE(opened.size(), 0);
    // Far enough apart in time not to count as a double click.
    QTest::mouseClick(shot.window(), Qt::LeftButton, {}, windowCentre(shot.item(other, "openButton")),
                      QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    QCOMPARE(opened.size(), 1);
}

// In a 260 px panel with the dot and the hint both present, the long name must elide on one line
// while the row keeps its 34 px height.
void ViewPiecesTest::longNameKeepsTheRowHeight() {
    ViewShot shot;
    const QByteArray longName = "A workspace whose name goes on far longer than any row of the panel is wide";
    QVERIFY2(shot.load(panel(260, row("WorkspaceRow", longName,
                                      "objectName: \"row\"; isOpen: true; "
                                      "isSelected: true; hint: \"↵\""))),
             qPrintable(shot.errors()));
    QQuickItem* name = shot.item("name");
    QCOMPARE(shot.item("row")->height(), 34.0);
    QVERIFY(name->property("truncated").toBool());
    QCOMPARE(name->property("lineCount").toInt(), 1);
    // The name gives way; the dot and the hint keep their places inside the row.
    const QRect rowRect = windowRect(shot.item("row"));
    // The hint must end at least 7 px inside the row's right edge.
    QVERIFY(windowRect(shot.item("keyHint")).right() <= rowRect.right() - 7);
    // The name's right edge must lie left of the dot, so it is the name that elides and the dot is
    // not covered.
    QVERIFY(windowRect(name).right() < windowRect(shot.item("openDot")).left());
    ViewShot::save(shot.grab(), QStringLiteral("row-long-name"));
}

void ViewPiecesTest::tileDrawsDefaultAndUnknownSymbols() {
    ViewShot shot;
    QVERIFY2(
        shot.load("import QtQuick\nimport Tovik\nRow {\n"
                  "WorkspaceIconTile { objectName: \"none\" }\n"
                  "WorkspaceIconTile { objectName: \"unknown\"; symbol: \"not.a.symbol\"; size: 40 } }\n"),
        qPrintable(shot.errors()));
    // Returns the text of the tile's "symbol" child, which is the glyph actually drawn.
    const auto drawn = [&](const char* tile) {
        return shot.item(shot.item(QString::fromLatin1(tile)), QStringLiteral("symbol"))
            ->property("text")
            .toString();
    };
    // A tile with no symbol set draws the glyph for "square.stack".
    QCOMPARE(drawn("none"), symbols::glyph(QStringLiteral("square.stack")));
    // fromUcs4 with a length of 1 turns the single fallback code point into the string the tile
    // shows, even when it needs a surrogate pair.
    const char32_t fallback = symbols::fallbackCodepoint();
    QCOMPARE(drawn("unknown"), QString::fromUcs4(&fallback, 1));
    // The tile only reads the stored name; it never replaces it.
    QCOMPARE(shot.item("unknown")->property("symbol").toString(), QStringLiteral("not.a.symbol"));
    // Symbol and corners scale with the size.
    QQuickItem* face = shot.item(shot.item("unknown"), QStringLiteral("face"));
    // The corner radius is 0.27 of the size, so a 40 px tile has corners of 10.8.
    QCOMPARE(face->property("radius").toDouble(), 40 * 0.27);
    // The expected pixel size for a 40 px tile is symbolPixelSize at half that size, 20, rounded
    // the way the font stores it.
    QCOMPARE(shot.item(shot.item("unknown"), QStringLiteral("symbol"))
                 ->property("font")
                 .value<QFont>()
                 .pixelSize(),
             qRound(symbols::symbolPixelSize(20)));
}

// height 0 means no height is set. top is the expected y of the content, or an invalid QVariant
// when the content should be centred instead.
void ViewPiecesTest::emptyStateSitsInTheMiddle_data() {
    QTest::addColumn<int>("height");
    // Where the content's top is expected: null for the middle of the height.
    QTest::addColumn<QVariant>("top");
    QTest::newRow("a tall area: in the middle") << 460 << QVariant();
    QTest::newRow("just its own height: 28 from the top") << 0 << QVariant(28);
    QTest::newRow("less than its own height: still 28 from the top") << 60 << QVariant(28);
}

void ViewPiecesTest::emptyStateSitsInTheMiddle() {
    QFETCH(int, height);
    QFETCH(QVariant, top);
    // With height 0 the property is left out, so the view keeps its own implicit height.
    const QByteArray size = height > 0 ? "; height: " + QByteArray::number(height) : QByteArray();
    ViewShot shot;
    QVERIFY2(shot.load("import QtQuick\nimport Tovik\n"
                       "EmptyStateView { width: 560" +
                       size +
                       "; symbol: \"clock\"; title: \"No time tracked yet\"\n"
                       "  message: \"Nothing here yet.\" }\n"),
             qPrintable(shot.errors()));
    QQuickItem* content = shot.item("emptyContent");
    QVERIFY(content);
    // Rows with a fixed top stop here, before the centring check and the screenshot.
    if (top.isValid()) {
        QCOMPARE(content->y(), top.toReal());
        return;
    }
    const double middle = content->y() + content->height() / 2;
    // The content's centre must lie within 1 px of half the height: for 460 that is 230.
    QVERIFY2(qAbs(middle - height / 2.0) <= 1, qPrintable(QString::number(middle)));
    const QImage image = shot.grab();
    // save returns the path it wrote to, and an empty path means nothing was saved.
    QVERIFY(!ViewShot::save(image, QStringLiteral("empty-state-tall")).isEmpty());
}

// The rows cover square corners (radius 0), odd sizes that have no exact middle pixel, and
// fractional blur and radius.
void ViewPiecesTest::softShadowImage_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("blur");
    QTest::newRow("banner card") << QSize(568, 100) << 10.0 << 14.0;
    QTest::newRow("capsule") << QSize(228, 62) << 17.0 << 14.0;
    QTest::newRow("square list panel") << QSize(384, 440) << 0.0 << 12.0;
    QTest::newRow("odd sizes") << QSize(101, 57) << 3.0 << 5.0;
    QTest::newRow("tall and narrow") << QSize(90, 500) << 10.0 << 14.0;
    QTest::newRow("fractional blur and corners") << QSize(301, 90) << 6.5 << 9.5;
}

// The shadow is the card's shape blurred: full under the card's middle, half on its edge, nothing
// at the item's corners, and the same on both sides of each axis.
void ViewPiecesTest::softShadowImage() {
    QFETCH(QSize, size);
    QFETCH(double, radius);
    QFETCH(double, blur);
    // At 0.45 opacity, a fully covered pixel has alpha qRound(0.45 × 255) = qRound(114.75) = 115.
    const QColor color = QColor::fromRgbF(0, 0, 0, 0.45f);
    const QImage image = SoftShadow::image(size, radius, blur, color);
    QCOMPARE(image.size(), size);
    const auto alpha = [&](int x, int y) { return qAlpha(image.pixel(x, y)); };
    const int full = qRound(0.45 * 255);
    const int w = size.width();
    const int h = size.height();
    // The centre pixel must be within 1 of that full alpha.
    QVERIFY(qAbs(alpha(w / 2, h / 2) - full) <= 1);
    QVERIFY2(alpha(0, 0) <= 2 && alpha(w - 1, h - 1) <= 2, "nothing at the item's corners");
    // The pixel sampled as the card's edge sits blur pixels in from the left, rounded: a blur of
    // 14 gives x = 14.
    const int edge = qRound(blur);
    // The edge must be near half of full, 57 after integer division, within full / 6 = 19, so
    // alphas from 38 to 76 pass.
    QVERIFY2(qAbs(alpha(edge, h / 2) - full / 2) <= full / 6,
             qPrintable(QString::number(alpha(edge, h / 2))));
    // Every third pixel in both directions is compared with its mirror across the vertical and the
    // horizontal centre line, within 1.
    for (int y = 0; y < h; y += 3) {
        for (int x = 0; x < w; x += 3) {
            QVERIFY(qAbs(alpha(x, y) - alpha(w - 1 - x, y)) <= 1);
            QVERIFY(qAbs(alpha(x, y) - alpha(x, h - 1 - y)) <= 1);
        }
    }
    // A zero width must give a null image instead of one of size 0×40.
    QVERIFY(SoftShadow::image(QSize(0, 40), radius, blur, color).isNull());
    // Worked out from the corners alone, it is the shadow worked out for every pixel.
    const QImage every = SoftShadow::blurredCard(size, radius, blur, color);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (qAbs(alpha(x, y) - qAlpha(every.pixel(x, y))) > 1)
                QFAIL(qPrintable(QStringLiteral("at %1,%2: %3 instead of %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(alpha(x, y))
                                     .arg(qAlpha(every.pixel(x, y)))));
        }
    }
}

// The item's visibility and the window's visibility are varied separately; the spinner should turn
// only when both are shown.
void ViewPiecesTest::spinnerTurnsOnlyWhileSeen_data() {
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("windowShown");
    QTest::addColumn<bool>("turning");
    QTest::newRow("shown in a shown window") << true << true << true;
    QTest::newRow("hidden item") << false << true << false;
    QTest::newRow("hidden window") << true << false << false;
}

void ViewPiecesTest::spinnerTurnsOnlyWhileSeen() {
    QFETCH(bool, shown);
    QFETCH(bool, windowShown);
    QFETCH(bool, turning);
    ViewShot shot;
    QVERIFY2(shot.load("import QtQuick\nimport Tovik\n"
                       "Rectangle { width: 40; height: 40; color: Look.panelBackground\n"
                       "  Spinner { objectName: \"spinner\"; anchors.centerIn: parent } }\n"),
             qPrintable(shot.errors()));
    QQuickItem* spinner = shot.item("spinner");
    QVERIFY(spinner);
    // Before anything is hidden, the spinner must already be turning.
    QVERIFY(spinner->property("turning").toBool());
    spinner->setVisible(shown);
    // Hiding the window leaves the item's own visible flag true, so this row tests the window on
    // its own.
    if (!windowShown)
        shot.window()->hide();
    QTRY_COMPARE(spinner->property("turning").toBool(), turning);
    // Shown again, it turns again.
    spinner->setVisible(true);
    shot.window()->show();
    QTRY_VERIFY(spinner->property("turning").toBool());
}

// Draws each workspace row state and each dock row state in one panel for a person to look over.
// It also checks the accent on the selected row, the workspace tints in the open and missing rows,
// and the hover fill.
void ViewPiecesTest::screenshotRows() {
    ViewShot shot;
    const QByteArray content =
        row("WorkspaceRow", "Plain", "symbol: \"folder\"") +
        row("WorkspaceRow", "Selected, slim list",
            "objectName: \"selected\"; isSelected: true; hint: \"↵\"; symbol: \"terminal\"; workspaceColor: "
            "\"purple\"") +
        row("WorkspaceRow", "Open",
            "objectName: \"open\"; isOpen: true; symbol: \"globe\"; workspaceColor: \"teal\"") +
        row("WorkspaceRow", "Open and selected",
            "isOpen: true; isSelected: true; symbol: \"cat\"; workspaceColor: \"orange\"") +
        row("WorkspaceRow", "Folders missing",
            "objectName: \"missing\"; hasMissingPaths: true; symbol: \"doc\"; workspaceColor: \"pink\"") +
        row("WorkspaceRow", "Hovered",
            "objectName: \"hovered\"; symbol: \"hammer\"; workspaceColor: \"brown\"") +
        row("WorkspaceRow", "A long name that cannot fit into the row at all",
            "isOpen: true; hasMissingPaths: true; workspaceColor: \"gray\"") +
        "Item { width: 1; height: 8 }\n" + row("DockRow", "Dock row", "symbol: \"music.note\"") +
        row("DockRow", "Dock row, selected", "isSelected: true; symbol: \"film\"; workspaceColor: \"red\"") +
        row("DockRow", "Dock row, open and selected",
            "isSelected: true; isOpen: true; symbol: \"cube\"; workspaceColor: \"green\"") +
        row("DockRow", "Dock row, hovered",
            "objectName: \"dockHovered\"; isOpen: true; symbol: \"gamecontroller\"");
    // A spacing of 2 keeps the eleven rows and the 8 px gap compact in one image.
    QVERIFY2(shot.load(panel(380, content, 2)), qPrintable(shot.errors()));
    QTest::mouseMove(shot.window(), windowCentre(shot.item("hovered")));
    // The screenshot waits for the row to report hovering, so that the grab shows the hover fill.
    QTRY_VERIFY(shot.item("hovered")->property("hovering").toBool());
    QImage image = shot.grab();
    const QString path = ViewShot::save(image, QStringLiteral("rows"));
    QVERIFY(!path.isEmpty());
    QVERIFY(!isBlank(image));
    // The selected row carries the accent; the others do not.
    QVERIFY(countNear(image, windowRect(shot.item("selected")), accentColor(), 4) > 300);
    QCOMPARE(countNear(image, windowRect(shot.item("open")), accentColor(), 4), 0);
    QVERIFY(containsNear(image, windowRect(shot.item("open")), color(WorkspaceColor::green), 24));
    QVERIFY(containsNear(image, windowRect(shot.item("missing")), color(WorkspaceColor::yellow), 24));
    // The hover fill lies over the panel inside the row's rounded rectangle.
    const QRect hovered = windowRect(shot.item("hovered"));
    // The expected hover fill is white at 0.06 opacity composited over the panel background. One
    // pixel, 40 px in from the row's right edge at its vertical centre, must match it within 2.
    const QColor hoverFill = over(QColor::fromRgbF(1, 1, 1, 0.06f), Palette::panelBackground());
    QCOMPARE(countNear(image, QRect(hovered.right() - 40, hovered.center().y(), 1, 1), hoverFill, 2), 1);

    // A second image shows the hover on a dock row, which the first grab leaves unhovered.
    QTest::mouseMove(shot.window(), windowCentre(shot.item("dockHovered")));
    QTRY_VERIFY(shot.item("dockHovered")->property("hovering").toBool());
    image = shot.grab();
    QVERIFY(!ViewShot::save(image, QStringLiteral("rows-dock-hovered")).isEmpty());
}

// Builds one Row per workspace colour, each holding six tiles: two each at 22, 32 and 48 px, with
// i running from 0 to 5.
void ViewPiecesTest::screenshotTiles() {
    QByteArray rows;
    const QList<QByteArray> symbolNames{"cat", "terminal", "folder", "globe", "null", "\"not.a.symbol\""};
    for (WorkspaceColor each : allWorkspaceColors()) {
        rows += "Row { spacing: 10\n";
        int i = 0;
        for (int size : {22, 32, 48}) {
            for (int k = 0; k < 2; ++k, ++i) {
                // Adding the colour's enum value shifts the symbol sequence for each colour row.
                // Traced: for a colour whose value is 2, tile 0 gets index 2, "folder".
                const QByteArray symbol = symbolNames.at((i + int(each)) % symbolNames.size());
                // Entries that are already quoted, and the bare null, are pasted as they stand;
                // the others are wrapped in quotes. null leaves a tile with no symbol, and
                // "not.a.symbol" gives one with an unknown symbol.
                const QByteArray quoted =
                    symbol.startsWith('"') || symbol == "null" ? symbol : '"' + symbol + '"';
                // Each objectName is the colour's raw value followed by i, which is how the loop
                // below finds tile 5 of each colour.
                rows += "WorkspaceIconTile { objectName: \"" + rawValue(each).toLatin1() +
                        QByteArray::number(i) +
                        "\"; anchors.verticalCenter: parent.verticalCenter; workspaceId: \"" + greenId +
                        "\"; workspaceColor: \"" + rawValue(each).toLatin1() + "\"; symbol: " + quoted +
                        "; size: " + QByteArray::number(size) + " }\n";
            }
        }
        rows += "}\n";
    }
    ViewShot shot;
    QVERIFY2(shot.load(panel(330, rows, 8)), qPrintable(shot.errors()));
    const QImage image = shot.grab();
    QVERIFY(!ViewShot::save(image, QStringLiteral("tiles")).isEmpty());
    QVERIFY(!isBlank(image));
    // Near the top of each tile the gradient is the tint at 0.95 over the panel.
    for (WorkspaceColor each : allWorkspaceColors()) {
        // The expected colour is the tint at 0.93 opacity composited over the panel background.
        QColor top = color(each);
        top.setAlphaF(0.93f);
        // Tile 5 is the second 48 px tile, the largest in the row.
        const QRect tile = windowRect(shot.item(rawValue(each) + QLatin1String("5")));
        // The area checked is the top half of the tile, inset 4 px at the sides and 3 px at the
        // top. More than 50 of its pixels must be within 12 of that colour.
        QVERIFY2(countNear(image, tile.adjusted(4, 3, -4, -tile.height() / 2),
                           over(top, Palette::panelBackground()), 12) > 50,
                 qPrintable(rawValue(each)));
    }
}

// Draws three pickers: one unset, one holding "teal", and one holding "Teal", which matches no
// colour. It then checks which swatches have a ring drawn around them.
void ViewPiecesTest::screenshotPicker() {
    const QByteArray content =
        "Text { text: \"Automatic\"; color: Look.secondaryText; font.pixelSize: 11 }\n"
        "WorkspaceColorPicker { x: 4; objectName: \"automatic\" }\n"
        "Text { text: \"teal\"; color: Look.secondaryText; font.pixelSize: 11 }\n"
        "WorkspaceColorPicker { x: 4; objectName: \"teal\"; value: \"teal\" }\n"
        "Text { text: \"Teal (no such colour)\"; color: Look.secondaryText; font.pixelSize: 11 }\n"
        "WorkspaceColorPicker { x: 4; objectName: \"unknown\"; value: \"Teal\" }\n";
    ViewShot shot;
    QVERIFY2(shot.load(panel(300, content, 6)), qPrintable(shot.errors()));
    const QImage image = shot.grab();
    QVERIFY(!ViewShot::save(image, QStringLiteral("color-picker")).isEmpty());
    QVERIFY(!isBlank(image));
    // The ring colour is white at 0.7 opacity composited over the panel background.
    const QColor ring = over(QColor::fromRgbF(1, 1, 1, 0.7f), Palette::panelBackground());
    // Counts ring-coloured pixels in the swatch's rectangle grown by 3 px on each side, where a
    // ring would be drawn.
    const auto ringAround = [&](const char* picker, int swatch) {
        QQuickItem* item =
            shot.item(shot.item(QString::fromLatin1(picker)), QStringLiteral("swatch%1").arg(swatch));
        return countNear(image, windowRect(item).adjusted(-3, -3, 3, 3), ring, 8);
    };
    // The unset picker rings swatch0 and the teal picker rings swatch10, while the unknown value
    // rings none of the 13 swatches.
    QVERIFY(ringAround("automatic", 0) > 20);
    QVERIFY(ringAround("teal", 10) > 20);
    QCOMPARE(ringAround("teal", 0), 0);
    for (int i = 0; i < 13; ++i)
        QCOMPARE(ringAround("unknown", i), 0);
}

// A screenshot only: it checks that the image was saved and is not blank.
void ViewPiecesTest::screenshotPieces() {
    const QByteArray content =
        "Row { spacing: 8\n"
        "BackButton {}\n"
        "PillButtonStyle { text: \"Open\"; anchors.verticalCenter: parent.verticalCenter }\n"
        "PillButtonStyle { text: \"Switch to\"; small: true; anchors.verticalCenter: parent.verticalCenter "
        "}\n"
        "KeyHint { keys: \"↵\"; anchors.verticalCenter: parent.verticalCenter }\n"
        "KeyHint { keys: \"Ctrl+K\"; label: \"Search\"; anchors.verticalCenter: parent.verticalCenter } }\n"
        "EmptyStateView { width: parent.width; symbol: \"square.stack.3d.up\"; title: \"No workspaces yet\"\n"
        "  message: \"A workspace opens your editor, terminal, browser tabs and dev servers together. Add a "
        "folder "
        "to start one.\"\n"
        "  PillButtonStyle { text: \"Add Folder…\" } }\n"
        "Rectangle { width: parent.width; height: 1; color: Look.separator }\n"
        "AccessibilityHelp { width: parent.width }\n";
    ViewShot shot;
    QVERIFY2(shot.load(panel(440, content, 10)), qPrintable(shot.errors()));
    const QImage image = shot.grab();
    QVERIFY(!ViewShot::save(image, QStringLiteral("pieces")).isEmpty());
    QVERIFY(!isBlank(image));
}

void ViewPiecesTest::screenshotSymbols() {
    // Every symbol with its name, for a person to check that each glyph means its name: the
    // icon picker's catalogue on one sheet, the views' own symbols on another.
    QStringList chrome;
    // The views' own symbols are the table entries that are not in the icon catalogue.
    for (const symbols::SymbolGlyph& entry : symbols::table())
        if (!symbols::iconCatalogue().contains(QString::fromLatin1(entry.name)))
            chrome.append(QString::fromLatin1(entry.name));
    // Each pair is a file name and a list of symbol names, so both sheets are built by the same
    // loop body.
    for (const auto& [sheet, names] : {std::pair{QStringLiteral("symbols"), symbols::iconCatalogue()},
                                       std::pair{QStringLiteral("symbols-views"), chrome}}) {
        QByteArray cells;
        // Each name becomes an 86 px cell: its glyph at 24 px, drawn through Look.glyph and the
        // symbol font, and the name beneath it at 9 px, elided in the middle.
        for (const QString& name : names)
            cells += "Column { width: 86; spacing: 2\n"
                     "Text { anchors.horizontalCenter: parent.horizontalCenter; text: Look.glyph(\"" +
                     name.toLatin1() +
                     "\"); font.family: Look.symbolFont; font.pixelSize: 24; color: Look.primaryText }\n"
                     "Text { width: parent.width; horizontalAlignment: Text.AlignHCenter; elide: "
                     "Text.ElideMiddle; "
                     "text: \"" +
                     name.toLatin1() + "\"; font.pixelSize: 9; color: Look.secondaryText } }\n";
        ViewShot shot;
        // Ten 86 px columns take 860 px, which fits the 864 px left inside the 880 px sheet after
        // 8 px of padding on each side.
        QVERIFY2(
            shot.load("import QtQuick\nimport Tovik\nRectangle { color: Look.panelBackground; width: 880; "
                      "implicitHeight: grid.implicitHeight + 16\n"
                      "Grid { id: grid; x: 8; y: 8; columns: 10; rowSpacing: 8\n" +
                      cells + "} }\n"),
            qPrintable(shot.errors()));
        const QImage image = shot.grab();
        // Each sheet is saved under its own file name, and the second sheet's check runs only if
        // the first sheet passed.
        QVERIFY(!ViewShot::save(image, sheet).isEmpty());
        QVERIFY(!isBlank(image));
    }
}

// QTEST_MAIN creates the application object and runs the slots in the order they are declared. The
// moc include that follows supplies the meta-object for the Q_OBJECT class defined in this file.
QTEST_MAIN(ViewPiecesTest)
#include "tst_viewpieces.moc"
