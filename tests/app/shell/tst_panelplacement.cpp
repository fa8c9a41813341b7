/*
 * Checks PanelPlacement::place, which takes the panel size, the available areas of the screens,
 * the tray icon's frame if known, the pointer and a centred flag, and returns the panel's frame,
 * or nothing when there is no screen. Off-centre, the panel is centred across the icon, or the
 * pointer, and opens 6 px below it in the upper half of the screen or 6 px above it in the lower
 * half. The result is then kept 8 px inside the available area. resized checks how a shown panel
 * keeps its top and horizontal centre when its size changes.
 */
#include "app/shell/PanelPlacement.h"

#include <QTest>

#include <optional>

using namespace tovik;

// Lets the optional icon frame be a QTest data column.
Q_DECLARE_METATYPE(std::optional<QRect>)

namespace {

// A 1280×800 screen: whole, with a tray strip reserved at its top or its bottom; and a second,
// larger screen to its right.
const QRect fullScreen(0, 0, 1280, 800);
// A 24 px tray strip at the top or at the bottom shrinks the available height from 800 to 776.
const QRect topTrayScreen(0, 24, 1280, 776);
const QRect bottomTrayScreen(0, 0, 1280, 776);
const QRect rightScreen(1280, 0, 1920, 1080);

} // namespace

class PanelPlacementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void place_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<std::optional<QRect>>("trayIcon");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<QRect>("expected");

        const QSize panel(360, 320);
        const std::optional<QRect> unknown;
        // The icon's centre is 600 + 11 = 611, so x = 611 − 180 = 431. Its bottom edge is 1 + 22 =
        // 23, so y = 23 + 6 = 29.
        QTest::newRow("icon known: centred under it, 6 px below")
            << panel << QList<QRect>{fullScreen} << std::optional<QRect>(QRect(600, 1, 22, 22))
            << QPoint(5, 5) << false << QRect(431, 29, 360, 320);
        QTest::newRow("icon near the right end: right edge 8 px inside")
            << panel << QList<QRect>{fullScreen} << std::optional<QRect>(QRect(1257, 1, 22, 22))
            << QPoint(5, 5) << false << QRect(1280 - 8 - 360, 29, 360, 320);
        QTest::newRow("icon near the left end: left edge 8 px inside")
            << panel << QList<QRect>{fullScreen} << std::optional<QRect>(QRect(2, 1, 22, 22)) << QPoint(5, 5)
            << false << QRect(8, 29, 360, 320);
        // 6 px below the icon would fall inside the reserved strip, so the 8 px margin from the
        // available top (24) wins: y = 32.
        QTest::newRow("icon over a strip the tray reserves: 8 px below the available top")
            << panel << QList<QRect>{topTrayScreen} << std::optional<QRect>(QRect(600, 1, 22, 22))
            << QPoint(5, 5) << false << QRect(431, 24 + 8, 360, 320);
        QTest::newRow("icon in the lower half: opens upward, 6 px above it")
            << panel << QList<QRect>{fullScreen} << std::optional<QRect>(QRect(1200, 700, 22, 22))
            << QPoint(5, 5) << false << QRect(1280 - 8 - 360, 700 - 6 - 320, 360, 320);
        QTest::newRow("icon in a bottom tray: upward, 8 px above the available bottom")
            << panel << QList<QRect>{bottomTrayScreen} << std::optional<QRect>(QRect(1200, 778, 22, 22))
            << QPoint(5, 5) << false << QRect(1280 - 8 - 360, 776 - 8 - 320, 360, 320);
        // The clamp uses the icon's screen, whose right end is at 1280 + 1920.
        QTest::newRow("icon on the second screen: placed and clamped there")
            << panel << QList<QRect>{fullScreen, rightScreen} << std::optional<QRect>(QRect(3170, 1, 22, 22))
            << QPoint(5, 5) << false << QRect(1280 + 1920 - 8 - 360, 29, 360, 320);
        // With no icon, the pointer plays its part: x = 700 − 180 = 520, and y = 10 + 1 + 6 = 17,
        // under the pointer's pixel.
        QTest::newRow("icon unknown, pointer in the upper half: downward from the pointer")
            << panel << QList<QRect>{fullScreen} << unknown << QPoint(700, 10) << false
            << QRect(520, 17, 360, 320);
        QTest::newRow("icon unknown, pointer in the lower half: upward from the pointer")
            << panel << QList<QRect>{fullScreen} << unknown << QPoint(700, 700) << false
            << QRect(520, 700 - 6 - 320, 360, 320);
        // Upward from the pointer gives 790 − 6 − 320 = 464, which runs past 776 − 8. So y is
        // clamped to 448.
        QTest::newRow("icon unknown, pointer in a bottom tray: upward, clamped")
            << panel << QList<QRect>{bottomTrayScreen} << unknown << QPoint(700, 790) << false
            << QRect(520, 776 - 8 - 320, 360, 320);
        // An empty QRect is treated like no icon, so the pointer at (700, 200) gives y = 207.
        QTest::newRow("icon geometry empty counts as unknown")
            << panel << QList<QRect>{topTrayScreen} << std::optional<QRect>(QRect()) << QPoint(700, 200)
            << false << QRect(520, 207, 360, 320);
        // Centred ignores the icon: x = (1280 − 360) / 2 = 460, and y = 24 + 20 % of 776 (155.2,
        // kept as 155) = 179.
        QTest::newRow("centred: top at 20 % of the available height, centred across")
            << panel << QList<QRect>{topTrayScreen} << std::optional<QRect>(QRect(1257, 1, 22, 22))
            << QPoint(100, 400) << true << QRect(460, 24 + 155, 360, 320);
        // On the right screen, x = 1280 + 960 − 180 = 2060 and y = 20 % of 1080 = 216.
        QTest::newRow("centred: on the screen under the pointer")
            << panel << QList<QRect>{topTrayScreen, rightScreen} << unknown << QPoint(2000, 500) << true
            << QRect(1280 + 960 - 180, 216, 360, 320);
        // A pointer outside every area falls back to the first area in the list.
        QTest::newRow("centred: pointer on no screen uses the primary one")
            << panel << QList<QRect>{topTrayScreen, rightScreen} << unknown << QPoint(-50, -50) << true
            << QRect(460, 24 + 155, 360, 320);
        // Below the icon, y = 29 would put the bottom at 509, so y is clamped to 500 − 8 − 480 =
        // 12.
        QTest::newRow("short screen: y clamped so the bottom stays 8 px inside")
            << QSize(360, 480) << QList<QRect>{QRect(0, 0, 1024, 500)}
            << std::optional<QRect>(QRect(600, 1, 22, 22)) << QPoint(5, 5) << false
            << QRect(431, 500 - 8 - 480, 360, 480);
        // 20 % of 560 is 112, and 112 + 500 runs past 552, so y is clamped to 52. x is (1024 −
        // 360) / 2 = 332.
        QTest::newRow("centred on a short screen: y clamped too")
            << QSize(360, 500) << QList<QRect>{QRect(0, 0, 1024, 560)} << unknown << QPoint(5, 5) << true
            << QRect(332, 560 - 8 - 500, 360, 500);
        // When the two margins conflict, the top margin wins over the bottom one and the right
        // margin wins over the left, giving x = −128 for a 1400 px panel.
        QTest::newRow("panel taller than the screen keeps its top inside")
            << QSize(360, 900) << QList<QRect>{topTrayScreen} << std::optional<QRect>(QRect(600, 1, 22, 22))
            << QPoint(5, 5) << false << QRect(431, 24 + 8, 360, 900);
        QTest::newRow("panel wider than the screen keeps its right edge inside")
            << QSize(1400, 320) << QList<QRect>{fullScreen} << std::optional<QRect>(QRect(600, 1, 22, 22))
            << QPoint(5, 5) << false << QRect(1280 - 8 - 1400, 29, 1400, 320);
    }

    void place() {
        QFETCH(QSize, size);
        QFETCH(QList<QRect>, areas);
        QFETCH(std::optional<QRect>, trayIcon);
        QFETCH(QPoint, pointer);
        QFETCH(bool, centred);
        QFETCH(QRect, expected);

        // The centred flag and the other inputs are passed as one aggregate in this field order.
        const std::optional<QRect> frame = PanelPlacement::place({size, areas, trayIcon, pointer, centred});
        QVERIFY(frame);
        QCOMPARE(*frame, expected);
    }

    // With no areas there is nowhere to place the panel, whether an icon is known or the panel is
    // centred.
    void noScreenNoPlace() {
        QVERIFY(!PanelPlacement::place({QSize(360, 320), {}, QRect(600, 1, 22, 22), QPoint(), false}));
        QVERIFY(!PanelPlacement::place({QSize(360, 320), {}, std::nullopt, QPoint(), true}));
    }

    // Resizing keeps the current top and horizontal centre, then applies the same 8 px margins.
    // Widening 360 → 560 around the centre 580 gives x = 300. At the right edge, 812 + 560 runs
    // past 1272, so x = 712. Growing to 900 tall from y = 500 moves the panel up to y = 392.
    void resized_data() {
        QTest::addColumn<QRect>("current");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("expected");

        QTest::newRow("grows downward keeping top and centre")
            << QRect(400, 100, 360, 320) << QSize(360, 500) << QRect(400, 100, 360, 500);
        QTest::newRow("widens about its centre")
            << QRect(400, 100, 360, 320) << QSize(560, 320) << QRect(300, 100, 560, 320);
        QTest::newRow("widening at the right edge stays 8 px inside")
            << QRect(912, 29, 360, 320) << QSize(560, 320) << QRect(1280 - 8 - 560, 29, 560, 320);
        QTest::newRow("growing past the bottom moves up to stay 8 px inside")
            << QRect(400, 500, 360, 200) << QSize(360, 400) << QRect(400, 800 - 8 - 400, 360, 400);
    }

    void resized() {
        QFETCH(QRect, current);
        QFETCH(QSize, size);
        QFETCH(QRect, expected);
        // Every row resizes within a 1280×800 area.
        QCOMPARE(PanelPlacement::resized(current, size, QRect(0, 0, 1280, 800)), expected);
    }
};

QTEST_GUILESS_MAIN(PanelPlacementTest)
#include "tst_panelplacement.moc"
