// The panel closed the way the window manager closes any window (Alt+F4), then asked for again
// in each way a person or another program asks: it must show at once, every time. Also the
// panel as a window: dragged by its background it follows the pointer.

#include "support/desktop/JourneyDesktop.h"

#include <QtTest>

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
                runProgram(QStringLiteral("gdbus"),
                           {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                            QStringLiteral("com.dorvane.dozadazazevav"), QStringLiteral("--object-path"),
                            QStringLiteral("/com/dorvane/dozadazazevav"), QStringLiteral("--method"),
                            QStringLiteral("org.freedesktop.Application.ActivateAction"),
                            QStringLiteral("show-launcher"), QStringLiteral("[]"), QStringLiteral("{}")},
                           m_app.environment());
            QVERIFY2(called.exitCode == 0, qPrintable(called.output));
            break;
        }
        }
    }

private Q_SLOTS:
    void initTestCase() {
        if (!m_desktop.isConnected() || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs the test desktop (scripts/with-desktop.sh)");
        QVERIFY(m_app.isValid());
        m_app.writeSettings({QStringLiteral("hasSeenWelcome=true"), QStringLiteral("launcherLayout=slim")});
        m_app.writeWorkspaces(R"([{"id":"0B7C2E4A-1D3F-4A5B-8C6D-7E8F9A0B1C2D","name":"Notes","steps":[]}])");
        QVERIFY(m_app.start());
        QVERIFY2(windows::showWithShortcut(m_desktop), "the launcher shortcut never showed the panel");
        QVERIFY(windows::closeWithEscape(m_desktop));
    }

    void cleanupTestCase() {
        if (m_app.isRunning())
            QVERIFY(m_app.stop());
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
