// A workspace's menu, opened with a right click on a row of the short slim panel or on the tab of
// an open workspace: all of it lies on the screen, whatever room the panel has; Escape or a click
// elsewhere closes only the menu; its entries act.

#include "support/desktop/JourneyDesktop.h"

#include <QFile>
#include <QTest>

using namespace tovik;
using namespace tovik::test;

namespace {

const QString websiteId = QStringLiteral("8C3F4E5A-0000-4000-8000-000000000001");
const QString backendId = QStringLiteral("8C3F4E5A-0000-4000-8000-000000000002");
const QString alphaId = QStringLiteral("8C3F4E5A-0000-4000-8000-00000000000A");
const QString betaId = QStringLiteral("8C3F4E5A-0000-4000-8000-00000000000B");

// The menu: 24-pixel entries, a 9-pixel divider before "Edit…", 4 pixels of border all round.
// A closed workspace has Launch, Switch to, Close and Edit…; an open one also Bring to Front and
// Save Window Layout first.
constexpr QSize closedMenu(228, 4 * 24 + 9 + 8);
constexpr QSize openMenu(228, 6 * 24 + 9 + 8);

bool isPurple(QRgb pixel) {
    return qRed(pixel) > 120 && qBlue(pixel) > 150 && qGreen(pixel) < 110;
}

} // namespace

class JourneyMenusTest : public QObject {
    Q_OBJECT

    XDesktop m_desktop;
    std::unique_ptr<JourneyApp> m_app;
    std::unique_ptr<PortListener> m_alphaServer;
    std::unique_ptr<PortListener> m_betaServer;
    bool m_withOpenWorkspaces = false;

    QString marker(const QString& name) const { return m_app->path(name + QStringLiteral("-ran")); }

    bool panelShown() const { return windows::panel(m_desktop).has_value(); }

    // One application for each arrangement: nothing open (the short slim panel), or two
    // workspaces open (their tabs).
    bool startFor(bool withOpenWorkspaces) {
        if (m_app && m_app->isRunning() && withOpenWorkspaces == m_withOpenWorkspaces)
            return true;
        if (m_app && m_app->isRunning() && !m_app->stop())
            return false;
        m_withOpenWorkspaces = withOpenWorkspaces;
        m_app = std::make_unique<JourneyApp>();
        using namespace workspaceFile;
        QJsonArray workspaces{
            workspace(websiteId, QStringLiteral("Website"),
                      {command(QStringLiteral("touch '%1'").arg(marker(QStringLiteral("website"))))}),
            workspace(backendId, QStringLiteral("Backend"),
                      {command(QStringLiteral("touch '%1'").arg(marker(QStringLiteral("backend"))))})};
        if (withOpenWorkspaces) {
            m_alphaServer = std::make_unique<PortListener>();
            m_betaServer = std::make_unique<PortListener>();
            if (!m_alphaServer->start() || !m_betaServer->start())
                return false;
            workspaces.append(workspace(alphaId, QStringLiteral("Alpha"),
                                        {waitForPort(m_alphaServer->port(), 1)}, QStringLiteral("orange")));
            workspaces.append(workspace(betaId, QStringLiteral("Beta"),
                                        {waitForPort(m_betaServer->port(), 1)}, QStringLiteral("purple")));
        }
        m_app->writeWorkspaces(list(workspaces));
        m_app->writeSettings({QStringLiteral("hasSeenWelcome=true"), QStringLiteral("launcherLayout=slim")});
        return m_app->start();
    }

private Q_SLOTS:
    void initTestCase() { TOVIK_REQUIRE_TEST_DESKTOP(m_desktop); }

    void cleanupTestCase() {
        if (m_app && m_app->isRunning())
            QVERIFY(m_app->stop());
    }

    void wholeMenuOnScreenAndEscapeClosesOnlyIt_data() {
        QTest::addColumn<bool>("open");  // two workspaces open: the menu of a tab
        QTest::addColumn<int>("across"); // where on the row, from the panel's left edge
        QTest::addColumn<QSize>("menuSize");
        QTest::addColumn<QString>("closeBy"); // Escape, or a click outside the menu

        QTest::newRow("row of the short slim panel") << false << 120 << closedMenu << "Escape";
        QTest::newRow("right end of a row, near the screen's edge") << false << 545 << closedMenu << "Escape";
        QTest::newRow("row, closed by a click elsewhere") << false << 300 << closedMenu << "click";
        QTest::newRow("tab of an open workspace") << true << 0 << openMenu << "Escape";
    }

    void wholeMenuOnScreenAndEscapeClosesOnlyIt() {
        QFETCH(bool, open);
        QFETCH(int, across);
        QFETCH(QSize, menuSize);
        QFETCH(QString, closeBy);
        QVERIFY(startFor(open));
        QVERIFY2(windows::showWithShortcut(m_desktop), "the launcher shortcut never showed the panel");

        QPoint at;
        if (open) {
            QVERIFY2(
                waitFor([&] { return windows::panel(m_desktop)->geometry.height() == 461 + 1 + 38; }, 10'000),
                "the open workspaces were not shown");
            QVERIFY(waitFor([&] {
                const QRect panel = windows::panel(m_desktop)->geometry;
                at = regionMatching(m_desktop.grabScreen(), QRect(panel.topLeft(), QSize(360, 44)), isPurple,
                                    40)
                         .center();
                return !at.isNull();
            }));
        } else {
            // "e" finds both workspaces: two rows under the search field.
            input::type(QStringLiteral("e"));
            QVERIFY(waitFor(
                [&] { return windows::panel(m_desktop)->geometry.height() == 44 + 1 + 82 + 1 + 38; }));
            const QRect panel = windows::panel(m_desktop)->geometry;
            at = QPoint(panel.left() + across, panel.top() + 45 + 6 + 35 + 17); // the second row
        }
        const QRect panelBefore = windows::panel(m_desktop)->geometry;
        input::click(at, 3);
        QVERIFY2(waitFor([&] { return windows::popupMenu(m_desktop).has_value(); }), "no menu window showed");
        const ShownWindow menu = *windows::popupMenu(m_desktop);
        saveScreenshot(m_desktop, QStringLiteral("menu"));
        QCOMPARE(menu.geometry.size(), menuSize);
        QVERIFY2(m_desktop.screen().contains(menu.geometry),
                 qPrintable(QStringLiteral("menu at %1,%2").arg(menu.geometry.x()).arg(menu.geometry.y())));
        // It opens where the pointer is, or turned back from the screen's edge.
        QVERIFY(menu.geometry.left() == at.x() || menu.geometry.right() + 1 == at.x());
        QVERIFY(menu.geometry.top() == at.y() || menu.geometry.bottom() + 1 == at.y());

        if (closeBy == QLatin1String("Escape"))
            input::key(QStringLiteral("Escape"));
        else
            input::click(QPoint(panelBefore.left() + 400, panelBefore.bottom() + 150));
        QVERIFY2(waitFor([&] { return !windows::popupMenu(m_desktop); }), "the menu stayed");
        // Only the menu went: the panel shows as before and has the keyboard. (What Escape does to
        // the panel, it does at once.)
        QTest::qWait(150);
        QVERIFY2(panelShown(), "the panel went with the menu");
        QCOMPARE(windows::panel(m_desktop)->geometry, panelBefore);
        QVERIFY(waitFor([&] { return windows::hasKeyboard(m_desktop, windows::panel(m_desktop)); }));
        saveScreenshot(m_desktop, QStringLiteral("menu-closed"));

        QVERIFY(windows::closeWithEscape(m_desktop));
    }

    void entriesAct_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("entry"); // from the top
        QTest::addColumn<QString>("expected");

        QTest::newRow("Launch on a row") << false << 0 << "launched";
        QTest::newRow("Edit… on a tab") << true << 5 << "editor";
    }

    void entriesAct() {
        QFETCH(bool, open);
        QFETCH(int, entry);
        QFETCH(QString, expected);
        QVERIFY(startFor(open));
        QFile::remove(marker(QStringLiteral("website")));
        QVERIFY(windows::showWithShortcut(m_desktop));
        QPoint at;
        if (open) {
            QVERIFY(waitFor([&] { return windows::panel(m_desktop)->geometry.height() == 461 + 1 + 38; },
                            10'000));
            QVERIFY(waitFor([&] {
                const QRect panel = windows::panel(m_desktop)->geometry;
                at = regionMatching(m_desktop.grabScreen(), QRect(panel.topLeft(), QSize(360, 44)), isPurple,
                                    40)
                         .center();
                return !at.isNull();
            }));
        } else {
            input::type(QStringLiteral("web"));
            QVERIFY(waitFor(
                [&] { return windows::panel(m_desktop)->geometry.height() == 44 + 1 + 47 + 1 + 38; }));
            const QRect panel = windows::panel(m_desktop)->geometry;
            at = QPoint(panel.left() + 120, panel.top() + 45 + 6 + 17);
        }
        input::click(at, 3);
        QVERIFY(waitFor([&] { return windows::popupMenu(m_desktop).has_value(); }));
        const QRect menu = windows::popupMenu(m_desktop)->geometry;
        // The divider before "Edit…" moves the last entry down.
        const int y = menu.top() + 4 + entry * 24 + (entry == 5 ? 9 : 0) + 12;
        input::click(QPoint(menu.left() + 60, y));
        QVERIFY(waitFor([&] { return !windows::popupMenu(m_desktop); }));

        if (expected == QLatin1String("launched")) {
            QVERIFY2(waitFor([&] { return QFile::exists(marker(QStringLiteral("website"))); }, 10'000),
                     "Launch did not run the workspace");
            QVERIFY(waitFor([&] { return !panelShown(); }));
        } else {
            QVERIFY2(waitFor([&] { return windows::settings(m_desktop).has_value(); }),
                     "Edit… opened no editor");
            const ShownWindow settings = *windows::settings(m_desktop);
            QVERIFY(settings.title.startsWith(QLatin1String("Workspaces")));
            QVERIFY(!panelShown());
            saveScreenshot(m_desktop, QStringLiteral("editor"));
            input::key(QStringLiteral("alt+F4"));
            QVERIFY(waitFor([&] { return !windows::settings(m_desktop); }));
        }
    }
};

QTEST_GUILESS_MAIN(JourneyMenusTest)
#include "tst_journeymenus.moc"
