// The launcher while workspaces are open: a tab for each, the "Projects" button and the project
// list over the detail. Whatever the person clicks there, typing goes on into the search field.

#include "support/desktop/JourneyDesktop.h"

#include <QFile>
#include <QTest>

using namespace tovik;
using namespace tovik::test;

namespace {

const QString alphaId = QStringLiteral("7B2E3D4F-0000-4000-8000-00000000000A");
const QString betaId = QStringLiteral("7B2E3D4F-0000-4000-8000-00000000000B");
const QString backendId = QStringLiteral("7B2E3D4F-0000-4000-8000-00000000000C");

// The open-workspace view: a tall main area under the header, the footer under it.
constexpr int openViewHeight = 461 + 1 + 38;

// The tiles of the two open workspaces: orange and purple, as the tab strip draws them.
bool isOrange(QRgb pixel) {
    return qRed(pixel) > 170 && qGreen(pixel) > 90 && qGreen(pixel) < 170 && qBlue(pixel) < 70;
}

bool isPurple(QRgb pixel) {
    return qRed(pixel) > 120 && qBlue(pixel) > 150 && qGreen(pixel) < 110;
}

} // namespace

class JourneyOpenTabsTest : public QObject {
    Q_OBJECT

    XDesktop m_desktop;
    JourneyApp m_app;
    PortListener m_alphaServer;
    PortListener m_betaServer;

    QString marker() const { return m_app.path(QStringLiteral("backend-ran")); }

    bool panelShown() const { return windows::panel(m_desktop).has_value(); }

    // The open workspaces' header: the left of the panel's top bar, where the tabs are.
    QRect header() const {
        const QRect panel = windows::panel(m_desktop)->geometry;
        return QRect(panel.left(), panel.top(), 360, 44);
    }

    // The detail's button that saves the window layout, between Edit and Close at its top right.
    static QPoint layoutButton(const QRect& panel) { return panel.topLeft() + QPoint(485, 81); }

    QPoint tabOf(bool (*colour)(QRgb)) const {
        const QRect tile = regionMatching(m_desktop.grabScreen(), header(), colour, 40);
        return tile.isEmpty() ? QPoint() : tile.center();
    }

private Q_SLOTS:
    void initTestCase() {
        TOVIK_REQUIRE_TEST_DESKTOP(m_desktop);
        QVERIFY(m_app.isValid());
        // Alpha and Beta look open: a server listens on the port each waits for.
        QVERIFY(m_alphaServer.start());
        QVERIFY(m_betaServer.start());
        using namespace workspaceFile;
        m_app.writeWorkspaces(
            list({workspace(alphaId, QStringLiteral("Alpha"), {waitForPort(m_alphaServer.port(), 1)},
                            QStringLiteral("orange")),
                  workspace(betaId, QStringLiteral("Beta"), {waitForPort(m_betaServer.port(), 1)},
                            QStringLiteral("purple")),
                  workspace(backendId, QStringLiteral("Backend"),
                            {command(QStringLiteral("touch '%1'").arg(marker()))})}));
        m_app.writeSettings({QStringLiteral("hasSeenWelcome=true"), QStringLiteral("launcherLayout=slim")});
        QVERIFY(m_app.start());
    }

    void cleanupTestCase() {
        if (m_app.isRunning())
            QVERIFY(m_app.stop());
    }

    void clicksLeaveTheKeyboardInTheSearchField_data() {
        QTest::addColumn<QString>("click");
        QTest::newRow("a tab") << "tab";
        QTest::newRow("the Projects button") << "projects";
        QTest::newRow("Projects, then the dimmed detail") << "backdrop";
        QTest::newRow("a tab while the project list shows") << "tab over list";
        QTest::newRow("a button of the detail") << "detail button";
    }

    void clicksLeaveTheKeyboardInTheSearchField() {
        QFETCH(QString, click);
        QFile::remove(marker());
        QVERIFY2(windows::showWithShortcut(m_desktop), "the launcher shortcut never showed the panel");
        // The status refresh finds the two servers: the panel turns to the open workspaces.
        QVERIFY2(
            waitFor([&] { return windows::panel(m_desktop)->geometry.height() == openViewHeight; }, 10'000),
            "the open workspaces were not shown");
        QVERIFY(waitFor([&] { return !tabOf(isPurple).isNull() && !tabOf(isOrange).isNull(); }));
        const QRect panel = windows::panel(m_desktop)->geometry;
        const QPoint projects(panel.left() + 50, panel.top() + 22);

        if (click == QLatin1String("tab")) {
            input::click(tabOf(isPurple));
        } else if (click == QLatin1String("projects")) {
            input::click(projects);
        } else if (click == QLatin1String("backdrop")) {
            input::click(projects);
            QTest::qWait(300); // the list slides in
            // Right of the 360-point list, over the dimmed detail.
            input::click(QPoint(panel.left() + 460, panel.top() + 250));
        } else if (click == QLatin1String("tab over list")) {
            input::click(projects);
            QTest::qWait(300);
            input::click(tabOf(isOrange));
        } else {
            input::click(layoutButton(panel));
        }
        QTest::qWait(300);
        saveScreenshot(m_desktop, QStringLiteral("clicked"));
        QVERIFY(windows::hasKeyboard(m_desktop, windows::panel(m_desktop)));

        // Typing finds the closed workspace in the project list; Return launches it.
        input::type(QStringLiteral("back"));
        QTest::qWait(300);
        saveScreenshot(m_desktop, QStringLiteral("typed"));
        input::key(QStringLiteral("Return"));
        QVERIFY2(waitFor([&] { return QFile::exists(marker()); }, 10'000),
                 "the typed search did not launch Backend");
        QVERIFY(waitFor([&] { return !panelShown(); }));
    }

    // Last: it ends the application.
    void ctrlQQuitsAfterAClickMovedTheKeyboard() {
        QVERIFY(windows::showWithShortcut(m_desktop));
        QVERIFY(
            waitFor([&] { return windows::panel(m_desktop)->geometry.height() == openViewHeight; }, 10'000));
        input::click(layoutButton(windows::panel(m_desktop)->geometry));
        QVERIFY(windows::hasKeyboard(m_desktop, windows::panel(m_desktop)));
        input::key(QStringLiteral("ctrl+q"));
        QVERIFY2(m_app.waitForExit(10'000), "Ctrl+Q did not quit the application");
    }
};

QTEST_GUILESS_MAIN(JourneyOpenTabsTest)
#include "tst_journeyopentabs.moc"
