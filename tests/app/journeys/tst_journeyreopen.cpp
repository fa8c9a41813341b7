// The panel closed the way the window manager closes any window (Alt+F4), then asked for again
// in each way a person or another program asks: it must show at once, every time. Also the
// panel as a window: dragged by its background it follows the pointer.

#include "support/desktop/JourneyDesktop.h"

#include <QElapsedTimer>
#include <QTest>

using namespace tovik;
using namespace tovik::test;

namespace {

enum class Way { Link, Tool, Shortcut, TrayIcon, SecondStart, DesktopAction };

} // namespace

Q_DECLARE_METATYPE(Way)

class JourneyReopenTest : public QObject {
    Q_OBJECT

    XDesktop m_desktop;
    JourneyApp m_app;

    bool panelShown() const { return windows::panel(m_desktop).has_value(); }

    void ask(Way way) {
        switch (way) {
        case Way::Link:
            QCOMPARE(m_app.startAgain({QStringLiteral("dozadazazevav://show")}).exitCode, 0);
            break;
        case Way::Tool:
            QCOMPARE(m_app.tool({QStringLiteral("open")}).exitCode, 0);
            break;
        case Way::Shortcut:
            input::key(launcherShortcut);
            break;
        case Way::TrayIcon:
            input::click(windows::trayIcon(m_desktop)->geometry.center());
            break;
        case Way::SecondStart:
            QCOMPARE(m_app.startAgain({}).exitCode, 0);
            break;
        case Way::DesktopAction: {
            const ProgramResult called =
                m_app.call(QStringLiteral("org.freedesktop.Application.ActivateAction"),
                           {QStringLiteral("show-launcher"), QStringLiteral("[]"), QStringLiteral("{}")});
            QVERIFY2(called.exitCode == 0, qPrintable(called.output));
            break;
        }
        }
    }

private Q_SLOTS:
    void initTestCase() {
        TOVIK_REQUIRE_TEST_DESKTOP(m_desktop);
        QVERIFY(m_app.isValid());
        m_app.writeSettings({QStringLiteral("hasSeenWelcome=true"), QStringLiteral("launcherLayout=slim")});
        m_app.writeWorkspaces(R"([{"id":"0B7C2E4A-1D3F-4A5B-8C6D-7E8F9A0B1C2D","name":"Notes","steps":[]}])");
        QVERIFY(m_app.start());
        // Once the icon shows, the application answers its shortcut: the first press counts.
        input::key(launcherShortcut);
        QVERIFY2(waitFor([&] { return panelShown(); }, 5000),
                 "the first press of the launcher shortcut after the icon showed did nothing");
        QVERIFY(windows::closeWithEscape(m_desktop));
    }

    void cleanupTestCase() {
        if (m_app.isRunning())
            QVERIFY(m_app.stop());
    }

    // A journey that failed half-way can leave the panel shown; the next one starts from a hidden
    // panel, as each expects.
    void cleanup() {
        if (QTest::currentTestFailed())
            windows::closeWithEscape(m_desktop);
    }

    void showsAgainAfterTheWindowManagerClosedIt_data() {
        QTest::addColumn<Way>("way");
        QTest::newRow("link") << Way::Link;
        QTest::newRow("tool open") << Way::Tool;
        QTest::newRow("launcher shortcut") << Way::Shortcut;
        QTest::newRow("tray icon") << Way::TrayIcon;
        QTest::newRow("second start") << Way::SecondStart;
        QTest::newRow("desktop action") << Way::DesktopAction;
    }

    void showsAgainAfterTheWindowManagerClosedIt() {
        QFETCH(Way, way);
        input::key(launcherShortcut);
        QVERIFY(waitFor([&] { return panelShown(); }));
        QVERIFY(waitFor([&] { return windows::hasKeyboard(m_desktop, windows::panel(m_desktop)); }));

        input::key(QStringLiteral("alt+F4"));
        QVERIFY2(waitFor([&] { return !panelShown(); }), "the window manager did not close the panel");
        saveScreenshot(m_desktop, QStringLiteral("closed"));

        ask(way);
        // At once: the first request shows it, and it takes the keyboard.
        QVERIFY2(waitFor([&] { return panelShown(); }, 3000), "the panel stayed hidden");
        QVERIFY(waitFor([&] { return windows::hasKeyboard(m_desktop, windows::panel(m_desktop)); }));
        const ShownWindow panel = *windows::panel(m_desktop);
        QVERIFY2(m_desktop.workArea().contains(panel.frame), qPrintable(QStringLiteral("panel at %1,%2 %3x%4")
                                                                            .arg(panel.frame.x())
                                                                            .arg(panel.frame.y())
                                                                            .arg(panel.frame.width())
                                                                            .arg(panel.frame.height())));
        saveScreenshot(m_desktop, QStringLiteral("shown-again"));

        QVERIFY(windows::closeWithEscape(m_desktop));
    }

    // The panel grows in steps over a fifth of a second when its page needs more room; every step
    // is the panel's colour at once, never a flash of something else. Only the panel's own window
    // counts: under load the window manager can grow its frame a few steps ahead of the window
    // inside, and what shows in that gap is the frame's.
    void growingShowsOnlyThePanel() {
        QVERIFY(windows::showWithShortcut(m_desktop));
        const ShownWindow shown = *windows::settledPanel(m_desktop);
        const QRect before = shown.geometry;
        int flash = 0;
        QString seen;
        // A few times over: each growth shows only some of its steps to a picture of the screen.
        for (int round = 0; round < 3 && flash == 0; ++round) {
            // The footer's History tab: its page makes the panel tall.
            input::click(QPoint(before.left() + 240, before.bottom() - 18));
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 500 && flash == 0) {
                const std::optional<XDesktop::ScreenAndWindow> taken = m_desktop.grabScreenWith(shown.id);
                if (!taken)
                    break;
                // Below the first page nothing was drawn before the growth.
                const QRect panel = taken->window;
                const QRect grown(panel.left(), before.bottom() + 1, panel.width(),
                                  panel.bottom() - before.bottom());
                const QRect white = largestPatch(
                    taken->screen, grown,
                    [](QRgb pixel) { return qRed(pixel) > 230 && qGreen(pixel) > 230 && qBlue(pixel) > 230; },
                    400);
                if (!white.isEmpty()) {
                    flash = white.width() * white.height();
                    seen = QStringLiteral("%1x%2 at %3,%4 in the panel at %5,%6 %7x%8")
                               .arg(white.width())
                               .arg(white.height())
                               .arg(white.x() - panel.x())
                               .arg(white.y() - panel.y())
                               .arg(panel.x())
                               .arg(panel.y())
                               .arg(panel.width())
                               .arg(panel.height());
                    saveScreenshot(taken->screen, QStringLiteral("flash"));
                }
            }
            // Escape leaves the History page: the panel shrinks back.
            input::key(QStringLiteral("Escape"));
            if (!waitFor([&] {
                    const std::optional<ShownWindow> panel = windows::panel(m_desktop);
                    return panel && panel->geometry.height() == before.height();
                })) {
                // What shows instead, for whoever reads the failure.
                saveScreenshot(m_desktop.grabScreen(), QStringLiteral("not-shrunk"));
                const std::optional<ShownWindow> panel = windows::panel(m_desktop);
                QFAIL(qPrintable(QStringLiteral("after Escape in round %1 the panel %2 (picture: not-shrunk)")
                                     .arg(round + 1)
                                     .arg(panel ? QStringLiteral("is %1 high, not %2")
                                                      .arg(panel->geometry.height())
                                                      .arg(before.height())
                                                : QStringLiteral("is not shown"))));
            }
        }
        QVERIFY2(flash == 0,
                 qPrintable(QStringLiteral("a white area of %1 pixels showed while the panel grew: %2")
                                .arg(flash)
                                .arg(seen)));
        QVERIFY(windows::closeWithEscape(m_desktop));
    }

    void draggingTheBackgroundMovesThePanel() {
        input::key(launcherShortcut);
        QVERIFY(waitFor([&] { return panelShown(); }));
        const QRect before = windows::panel(m_desktop)->geometry;
        // The footer between the product's title and the Settings button: nothing there takes a
        // click.
        const QPoint grip(before.left() + 465, before.bottom() - 18);
        const QPoint offset(-180, 140);
        input::drag(grip, grip + offset);
        QVERIFY2(waitFor([&] {
                     const auto panel = windows::panel(m_desktop);
                     return panel && panel->geometry.topLeft() == before.topLeft() + offset;
                 }),
                 qPrintable(QStringLiteral("the panel stayed at %1,%2")
                                .arg(windows::panel(m_desktop)->geometry.x())
                                .arg(windows::panel(m_desktop)->geometry.y())));
        saveScreenshot(m_desktop, QStringLiteral("moved"));
        // Moving it is not leaving it: it keeps the keyboard.
        QVERIFY(windows::hasKeyboard(m_desktop, windows::panel(m_desktop)));
        QVERIFY(windows::closeWithEscape(m_desktop));
    }
};

QTEST_GUILESS_MAIN(JourneyReopenTest)
#include "tst_journeyreopen.moc"
