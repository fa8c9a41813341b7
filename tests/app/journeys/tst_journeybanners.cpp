// The news laid over the launcher's bottom: a workspace whose step fails leaves its failure on
// the short slim panel, and a workspace whose port another program holds asks first. The panel
// grows to room for each, so the card never covers the search field, and Return gives the answer
// the question marks as its default.

#include "support/desktop/JourneyDesktop.h"

#include <QFile>
#include <QTest>

using namespace tovik;
using namespace tovik::test;

namespace {

const QString brokenId = QStringLiteral("9D4A5B6C-0000-4000-8000-000000000001");
const QString busyId = QStringLiteral("9D4A5B6C-0000-4000-8000-000000000002");

constexpr int headerOnlyHeight = 44 + 1 + 38;

// The cards' borders: red for a failure, orange for a question (over the dark card).
bool isRedBorder(QRgb pixel) {
    return qRed(pixel) > 150 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
}

bool isOrangeBorder(QRgb pixel) {
    return qRed(pixel) > 150 && qGreen(pixel) > 80 && qGreen(pixel) < 150 && qBlue(pixel) < 60;
}

} // namespace

class JourneyBannersTest : public QObject {
    Q_OBJECT

    XDesktop m_desktop;
    JourneyApp m_app;

    QString marker() const { return m_app.path(QStringLiteral("busy-ran")); }

    bool panelShown() const { return windows::panel(m_desktop).has_value(); }

    QRect settledPanel() const { return windows::settledPanel(m_desktop)->geometry; }

    // The panel's height is the rule's minimum for the news it shows, or more while other news
    // stacks up over its bottom: a launch leaves its progress there for a few seconds, arriving
    // just before or after its failure. Whether the panel settles at `height` shows only once it
    // held it for a while.
    bool settlesAt(int height, int timeoutMs = 10'000) const {
        QElapsedTimer held;
        return waitFor(
            [&] {
                const auto panel = windows::panel(m_desktop);
                if (!panel || panel->geometry.height() != height) {
                    held.invalidate();
                    return false;
                }
                if (!held.isValid())
                    held.start();
                return held.elapsed() >= 1000;
            },
            timeoutMs);
    }

    int panelHeight() const {
        const auto panel = windows::panel(m_desktop);
        return panel ? panel->geometry.height() : 0;
    }

    bool applicationKnows(const QString& name) const {
        const ProgramResult listed = m_app.call(QStringLiteral("com.dorvane.dozadazazevav.Workspaces.List"));
        return listed.output.contains(QLatin1Char('\'') + name + QLatin1Char('\''));
    }

    // The card drawn with `border` in the panel.
    QRect cardIn(const QRect& panel, bool (*border)(QRgb)) const {
        return regionMatching(m_desktop.grabScreen(), panel, border, 60);
    }

private Q_SLOTS:
    void initTestCase() {
        TOVIK_REQUIRE_TEST_DESKTOP(m_desktop);
        QVERIFY(m_app.isValid());
        using namespace workspaceFile;
        m_app.writeWorkspaces(
            list({workspace(brokenId, QStringLiteral("Broken"),
                            {command(QStringLiteral("echo 'no such thing' >&2; exit 3"))})}));
        m_app.writeSettings({QStringLiteral("hasSeenWelcome=true"), QStringLiteral("launcherLayout=slim")});
        QVERIFY(m_app.start());
    }

    void cleanupTestCase() {
        if (m_app.isRunning())
            QVERIFY(m_app.stop());
    }

    void failureOnTheShortSlimPanel_data() {
        QTest::addColumn<QString>("cause");
        QTest::newRow("a step that fails") << "step";
        QTest::newRow("a link naming no workspace, while the panel shows") << "link";
    }

    void failureOnTheShortSlimPanel() {
        QFETCH(QString, cause);
        QVERIFY2(windows::showWithShortcut(m_desktop), "the launcher shortcut never showed the panel");
        QVERIFY2(settlesAt(headerOnlyHeight),
                 qPrintable(QStringLiteral("the panel is %1 high").arg(panelHeight())));
        if (cause == QLatin1String("link")) {
            // The failure comes while the panel shows, and nothing else in it changes.
            QCOMPARE(m_app.startAgain({QStringLiteral("dozadazazevav://launch/Nothing")}).exitCode, 0);
        } else {
            input::type(QStringLiteral("broken"));
            input::key(QStringLiteral("Return"));
            QVERIFY2(waitFor([&] { return !panelShown(); }), "launching did not hide the panel");
            // The run ends at once, its step failing: shown again, the panel carries the failure,
            // also when it arrives just after.
            QVERIFY(windows::showWithShortcut(m_desktop));
        }
        QVERIFY2(settlesAt(140), qPrintable(QStringLiteral("the panel is %1 high").arg(panelHeight())));
        const QRect panel = settledPanel();
        QCOMPARE(panel.height(), 140);
        QVERIFY(m_desktop.workArea().contains(panel));
        QRect card;
        QVERIFY2(waitFor([&] { return !(card = cardIn(panel, isRedBorder)).isEmpty(); }), "no failure card");
        saveScreenshot(m_desktop, QStringLiteral("failure"));
        // The card lies inside the panel, under the search field.
        QVERIFY2(panel.contains(card), "the card runs past the panel");
        QVERIFY2(
            card.top() >= panel.top() + 44,
            qPrintable(QStringLiteral("the card covers the search field: its top is %1 below the panel's")
                           .arg(card.top() - panel.top())));
        // The panel keeps the keyboard.
        QVERIFY(windows::hasKeyboard(m_desktop, windows::panel(m_desktop)));

        // The failure goes with its dismiss button (×, at the card's top right corner).
        input::click(QPoint(card.right() - 20, card.top() + 20));
        QVERIFY2(settlesAt(headerOnlyHeight),
                 qPrintable(
                     QStringLiteral("the panel kept its room for the failure: %1 high").arg(panelHeight())));
        QVERIFY(windows::closeWithEscape(m_desktop));
    }

    void portQuestionGrowsThePanelAndReturnStopsTheOtherProgram() {
        QFile::remove(marker());
        // Another program's server holds the port the workspace waits for.
        PortListener other;
        QVERIFY(other.start());
        using namespace workspaceFile;
        m_app.writeWorkspaces(
            list({workspace(brokenId, QStringLiteral("Broken"), {command(QStringLiteral("exit 3"))}),
                  workspace(busyId, QStringLiteral("Busy"),
                            {command(QStringLiteral("touch '%1'").arg(marker())),
                             waitForPort(other.port(), 0.2)})}));
        // The application reads the changed file by itself.
        QVERIFY(waitFor([&] { return applicationKnows(QStringLiteral("Busy")); }, 10'000));

        QCOMPARE(m_app.startAgain({QStringLiteral("dozadazazevav://launch/Busy")}).exitCode, 0);
        QVERIFY2(waitFor([&] { return panelShown(); }, 10'000), "the question did not show the panel");
        QVERIFY2(waitFor([&] { return windows::panel(m_desktop)->geometry.height() >= 200; }),
                 qPrintable(QStringLiteral("the panel stayed %1 high")
                                .arg(windows::panel(m_desktop)->geometry.height())));
        // The panel can grow once more while the question shows: the application may find the
        // workspace open by then, the other program's server on its port counted as its own, and
        // show its detail above the question. The card is looked for in the panel as it is then.
        QRect panel = settledPanel();
        QRect card;
        if (!waitFor([&] {
                const std::optional<ShownWindow> now = windows::settledPanel(m_desktop);
                if (!now)
                    return false;
                panel = now->geometry;
                return !(card = cardIn(panel, isOrangeBorder)).isEmpty();
            })) {
            // What the panel shows instead, for whoever reads the failure.
            saveScreenshot(m_desktop.grabScreen(), QStringLiteral("no-question"));
            QFAIL(
                qPrintable(QStringLiteral("no question card in the panel at %1,%2, %3 by %4; its picture is "
                                          "no-question")
                               .arg(panel.x())
                               .arg(panel.y())
                               .arg(panel.width())
                               .arg(panel.height())));
        }
        saveScreenshot(m_desktop, QStringLiteral("question"));
        QVERIFY(panel.height() >= 200);
        QVERIFY(m_desktop.workArea().contains(panel));
        QVERIFY2(panel.contains(card), "the card runs past the panel");
        QVERIFY2(card.top() >= panel.top() + 44, "the card covers the search field");
        QVERIFY(!QFile::exists(marker()));
        QVERIFY(waitFor([&] { return windows::hasKeyboard(m_desktop, windows::panel(m_desktop)); }));

        // Return: "Stop it and launch".
        input::key(QStringLiteral("Return"));
        QVERIFY2(waitFor([&] { return !other.isRunning(); }, 10'000), "the other program was not stopped");
        QVERIFY2(waitFor([&] { return QFile::exists(marker()); }, 10'000), "the workspace was not launched");
    }
};

QTEST_GUILESS_MAIN(JourneyBannersTest)
#include "tst_journeybanners.moc"
