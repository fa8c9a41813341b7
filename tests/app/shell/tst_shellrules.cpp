/*
 * Table-driven checks of three decision functions from the shell and of the tray tooltip text:
 * which display platform to use, what a tray click does, and where a key pressed in the panel
 * goes. Each `_data` slot adds one column per input plus the expected result. Its matching slot
 * fetches those columns, calls the function once and compares. Only static functions are called
 * and no window is made, so `QTEST_GUILESS_MAIN` is enough.
 */
#include "app/shell/DisplayCheck.h"
#include "app/shell/PanelWindow.h"
#include "app/shell/TrayIcon.h"

#include <QTest>

using namespace tovik;

// These declarations let the three enums be used as QTest columns and as QFETCH types.
Q_DECLARE_METATYPE(tovik::DisplayCheck::Choice)
Q_DECLARE_METATYPE(tovik::TrayClick::Action)
Q_DECLARE_METATYPE(tovik::PanelKeys::Action)

class ShellRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The inputs are, in order: the X display name, the Wayland display name, a platform the
    // person has set, and whether Qt has a Wayland plugin.
    void displayChoice_data() {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("waylandPlugin");
        QTest::addColumn<DisplayCheck::Choice>("expected");

        using C = DisplayCheck::Choice;
        QTest::newRow("X11") << ":0"
                             << ""
                             << "" << false << C::Xcb;
        // With both displays present and nothing set, X11 (through XWayland) is chosen over
        // Wayland.
        QTest::newRow("Wayland with XWayland uses X11") << ":0"
                                                        << "wayland-0"
                                                        << "" << true << C::Xcb;
        // A platform the person has set wins over both displays, as does `offscreen` in the next
        // row.
        QTest::newRow("the person's platform stays") << ":0"
                                                     << "wayland-0"
                                                     << "wayland" << true << C::PersonsChoice;
        QTest::newRow("offscreen chosen without a display") << ""
                                                            << ""
                                                            << "offscreen" << false << C::PersonsChoice;
        QTest::newRow("Wayland only") << ""
                                      << "wayland-0"
                                      << "" << true << C::Wayland;
        // A Wayland display alone is only usable when the plugin exists; without it the result is
        // the same as having no display at all.
        QTest::newRow("Wayland only, Qt cannot talk it") << ""
                                                         << "wayland-0"
                                                         << "" << false << C::NoDisplay;
        // The plugin alone does not help: with no display names, the result is NoDisplay.
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "" << true << C::NoDisplay;
    }

    void displayChoice() {
        QFETCH(QString, display);
        QFETCH(QString, wayland);
        QFETCH(QString, platform);
        QFETCH(bool, waylandPlugin);
        QFETCH(DisplayCheck::Choice, expected);
        // The brace list fills DisplayCheck's input in the same order as the columns.
        QCOMPARE(DisplayCheck::choose({display, wayland, platform, waylandPlugin}), expected);
    }

    void trayClick_data() {
        QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
        QTest::addColumn<bool>("menuModifier");
        QTest::addColumn<bool>("presented");
        // Milliseconds since the panel was last dismissed. The rows use -1 where the dismissal
        // time is not meant to affect the result.
        QTest::addColumn<qint64>("sinceDismissal");
        QTest::addColumn<TrayClick::Action>("expected");

        using A = TrayClick::Action;
        const auto left = QSystemTrayIcon::Trigger;
        QTest::newRow("click opens") << left << false << false << qint64(-1) << A::Toggle;
        QTest::newRow("click closes") << left << false << true << qint64(-1) << A::Toggle;
        QTest::newRow("right click shows the menu")
            << QSystemTrayIcon::Context << false << false << qint64(-1) << A::ShowMenu;
        QTest::newRow("right click while open shows the menu")
            << QSystemTrayIcon::Context << false << true << qint64(-1) << A::ShowMenu;
        // The menu modifier turns a left click into ShowMenu, even while the panel is presented.
        QTest::newRow("click with the menu key shows the menu")
            << left << true << true << qint64(-1) << A::ShowMenu;
        QTest::newRow("click right after a dismissal is ignored")
            << left << false << false << qint64(120) << A::Ignore;
        // Together with the next row, this pins the boundary: 299 ms is ignored and 300 ms
        // toggles.
        QTest::newRow("click just under 0.3 s is ignored")
            << left << false << false << qint64(299) << A::Ignore;
        QTest::newRow("click 0.3 s after a dismissal opens")
            << left << false << false << qint64(300) << A::Toggle;
        // The dismissal window only stops opening: with the panel presented, a click 10 ms after a
        // dismissal still toggles.
        QTest::newRow("closing is never ignored") << left << false << true << qint64(10) << A::Toggle;
    }

    void trayClick() {
        QFETCH(QSystemTrayIcon::ActivationReason, reason);
        QFETCH(bool, menuModifier);
        QFETCH(bool, presented);
        QFETCH(qint64, sinceDismissal);
        QFETCH(TrayClick::Action, expected);
        QCOMPARE(TrayClick::decide(reason, menuModifier, presented, sinceDismissal), expected);
    }

    void panelKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("pendingClose");
        QTest::addColumn<PanelKeys::Action>("expected");

        using A = PanelKeys::Action;
        // A default-constructed KeyboardModifiers is Qt::NoModifier.
        const Qt::KeyboardModifiers none;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << none << false << A::Escape;
        QTest::newRow("Escape with a close pending") << int(Qt::Key_Escape) << none << true << A::Escape;
        QTest::newRow("Return goes to the views") << int(Qt::Key_Return) << none << false << A::PassOn;
        // Return and keypad Enter confirm only while a close is pending; otherwise Return is
        // passed on.
        QTest::newRow("Return confirms a pending close")
            << int(Qt::Key_Return) << none << true << A::ConfirmClose;
        QTest::newRow("keypad Enter confirms it too")
            << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << true << A::ConfirmClose;
        QTest::newRow("Ctrl+Q quits")
            << int(Qt::Key_Q) << Qt::KeyboardModifiers(Qt::ControlModifier) << false << A::Quit;
        // Shift may be held along with Ctrl, but adding Alt or Meta (rows below) makes Ctrl+Q a
        // key for the views.
        QTest::newRow("Ctrl+Shift+Q quits")
            << int(Qt::Key_Q) << (Qt::ControlModifier | Qt::ShiftModifier) << false << A::Quit;
        QTest::newRow("Ctrl+Q with a close pending quits")
            << int(Qt::Key_Q) << Qt::KeyboardModifiers(Qt::ControlModifier) << true << A::Quit;
        // Escape and Ctrl+Q give the same action whether or not a close is pending.
        QTest::newRow("q alone types") << int(Qt::Key_Q) << none << false << A::PassOn;
        QTest::newRow("Ctrl+Alt+Q is not quitting")
            << int(Qt::Key_Q) << (Qt::ControlModifier | Qt::AltModifier) << false << A::PassOn;
        QTest::newRow("Meta+Ctrl+Q is not quitting")
            << int(Qt::Key_Q) << (Qt::ControlModifier | Qt::MetaModifier) << false << A::PassOn;
        QTest::newRow("Ctrl+K goes to the views")
            << int(Qt::Key_K) << Qt::KeyboardModifiers(Qt::ControlModifier) << false << A::PassOn;
    }

    void panelKeys() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, pendingClose);
        QFETCH(PanelKeys::Action, expected);
        QCOMPARE(PanelKeys::route(key, modifiers, pendingClose), expected);
    }

    // The shortcut text is shown in parentheses after the application's name.
    void toolTip() {
        QCOMPARE(TrayIcon::toolTipText(QStringLiteral("Meta+Ctrl+Alt+K")),
                 QStringLiteral("Tovik Launcher 2 (Meta+Ctrl+Alt+K)"));
    }
};

QTEST_GUILESS_MAIN(ShellRulesTest)
#include "tst_shellrules.moc"
