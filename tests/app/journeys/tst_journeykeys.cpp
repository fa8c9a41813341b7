// The launcher from the keyboard, as a person uses it: the shortcut opens the panel, typing finds
// a workspace, the arrows, Return, Alt+Return, Ctrl+K and Ctrl+digit act on the rows, Escape backs
// out one layer at a time, and Ctrl+Q quits from every screen of the panel.

#include "support/desktop/JourneyDesktop.h"

#include <QFile>
#include <QTest>

using namespace tovik;
using namespace tovik::test;

namespace {

const QString websiteId = QStringLiteral("6A1D2C3E-0000-4000-8000-000000000001");
const QString backendId = QStringLiteral("6A1D2C3E-0000-4000-8000-000000000002");
const QString docsId = QStringLiteral("6A1D2C3E-0000-4000-8000-000000000003");

// What a person does, in order: "type:<text>" types the text, anything else is a key.
void perform(const QStringList& actions) {
    for (const QString& action : actions) {
        if (action.startsWith(QLatin1String("type:")))
            input::type(action.mid(5));
        else
            input::key(action);
    }
}

// The slim panel's sizes: its header and footer alone, and with one row of results under them.
constexpr int headerOnlyHeight = 44 + 1 + 38;

} // namespace

class JourneyKeysTest : public QObject {
    Q_OBJECT

    XDesktop m_desktop;
    std::unique_ptr<JourneyApp> m_app;

    QString marker(const QString& name) const { return m_app->path(name + QStringLiteral("-ran")); }

    QByteArray markerWorkspaces() const {
        using namespace workspaceFile;
        const auto touch = [&](const QString& name) {
            return QJsonArray{command(QStringLiteral("touch '%1'").arg(marker(name)))};
        };
        return list({workspace(websiteId, QStringLiteral("Website"), touch(QStringLiteral("website"))),
                     workspace(backendId, QStringLiteral("Backend"), touch(QStringLiteral("backend"))),
                     workspace(docsId, QStringLiteral("Docs"), touch(QStringLiteral("docs")))});
    }

    bool panelShown() const { return windows::panel(m_desktop).has_value(); }

    // A first run has no workspace file yet.
    bool startApp(const QStringList& settings, bool firstRun = false) {
        m_app = std::make_unique<JourneyApp>();
        if (!m_app->isValid())
            return false;
        m_app->writeSettings(settings);
        if (!firstRun)
            m_app->writeWorkspaces(markerWorkspaces());
        return m_app->start();
    }

    // The launcher shortcut works once the application grabbed it after start-up: the first
    // press that shows the panel proves it.

    bool panelHasKeyboard() const {
        return waitFor([&] { return windows::hasKeyboard(m_desktop, windows::panel(m_desktop)); });
    }

    // The point of the footer's tab that shows `title` (Servers, History) in the panel.
    QPoint footerTab(const QString& title) const {
        const QRect panel = windows::panel(m_desktop)->geometry;
        // The footer's tabs from the left: Workspaces, Servers, History.
        const int x = title == QLatin1String("Servers") ? 158 : 240;
        return QPoint(panel.left() + x, panel.bottom() - 18);
    }

private Q_SLOTS:
    void initTestCase() { TOVIK_REQUIRE_TEST_DESKTOP(m_desktop); }

    void cleanupTestCase() {
        if (m_app && m_app->isRunning())
            QVERIFY(m_app->stop());
    }

    void searchAndKeys_data() {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("launched"); // the workspace whose step ran; empty for none
        QTest::addColumn<int>("panelHeight");  // the panel's height afterwards; 0 when hidden

        // First the keys that launch nothing: a launch leaves its progress over the panel's bottom
        // for a few seconds, and the panel grows for it.
        QTest::newRow("Ctrl+9 beyond the rows is used up")
            << QStringList{"Down", "ctrl+9"} << "" << headerOnlyHeight + 3 * 35 + 12 + 1;
        QTest::newRow("Escape clears the search first")
            << QStringList{"type:web", "Escape"} << "" << headerOnlyHeight;
        QTest::newRow("Escape closes the action panel first")
            << QStringList{"type:web", "ctrl+k", "Escape"} << "" << headerOnlyHeight + 35 + 12 + 1;
        QTest::newRow("Escape backs out layer by layer")
            << QStringList{"type:web", "ctrl+k", "Escape", "Escape", "Escape"} << "" << 0;
        QTest::newRow("typed name and Return") << QStringList{"type:back", "Return"} << "backend" << 0;
        QTest::newRow("arrows then Return") << QStringList{"Down", "Down", "Return"} << "backend" << 0;
        QTest::newRow("up wraps to the last row") << QStringList{"Down", "Up", "Return"} << "docs" << 0;
        QTest::newRow("Ctrl+3 launches the third row") << QStringList{"Down", "ctrl+3"} << "docs" << 0;
        QTest::newRow("Alt+Return switches to the selection")
            << QStringList{"type:web", "alt+Return"} << "website" << 0;
        QTest::newRow("Ctrl+K and Return launch from the action panel")
            << QStringList{"type:docs", "ctrl+k", "Return"} << "docs" << 0;
    }

    void searchAndKeys() {
        QFETCH(QStringList, actions);
        QFETCH(QString, launched);
        QFETCH(int, panelHeight);
        if (!m_app || !m_app->isRunning())
            QVERIFY(startApp({QStringLiteral("hasSeenWelcome=true"), QStringLiteral("launcherLayout=slim")}));
        for (const QString& name :
             {QStringLiteral("website"), QStringLiteral("backend"), QStringLiteral("docs")})
            QFile::remove(marker(name));

        QVERIFY2(windows::showWithShortcut(m_desktop), "the launcher shortcut never showed the panel");
        QVERIFY(panelHasKeyboard());
        if (panelHeight != 0)
            QVERIFY(
                waitFor([&] { return windows::panel(m_desktop)->geometry.height() == headerOnlyHeight; }));
        perform(actions);

        if (panelHeight == 0) {
            QVERIFY2(waitFor([&] { return !panelShown(); }), "the panel stayed");
        } else {
            QVERIFY2(waitFor([&] {
                         const auto panel = windows::panel(m_desktop);
                         return panel && panel->geometry.height() == panelHeight;
                     }),
                     qPrintable(QStringLiteral("panel height %1")
                                    .arg(panelShown() ? windows::panel(m_desktop)->geometry.height() : 0)));
            QVERIFY(panelHasKeyboard());
        }
        saveScreenshot(m_desktop, QStringLiteral("after"));

        if (!launched.isEmpty())
            QVERIFY2(waitFor([&] { return QFile::exists(marker(launched)); }, 10'000),
                     qPrintable(launched + QStringLiteral(" did not run")));
        // Nothing else ran, the chosen workspace's step finished by now.
        for (const QString& name :
             {QStringLiteral("website"), QStringLiteral("backend"), QStringLiteral("docs")}) {
            if (name != launched)
                QVERIFY2(!QFile::exists(marker(name)), qPrintable(name + QStringLiteral(" ran too")));
        }

        QVERIFY(windows::closeWithEscape(m_desktop));
    }

    void ctrlQQuitsFromEveryScreen_data() {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("screen"); // the footer's tab that leads there, or "welcome"

        const QStringList seen{QStringLiteral("hasSeenWelcome=true"), QStringLiteral("launcherLayout=slim")};
        QTest::newRow("search field") << seen << "";
        QTest::newRow("history") << seen << "History";
        QTest::newRow("servers") << seen << "Servers";
        QTest::newRow("welcome") << QStringList{QStringLiteral("launcherLayout=slim")} << "welcome";
        // After a click moved the keyboard to a control: the open workspaces' journey.
    }

    void ctrlQQuitsFromEveryScreen() {
        QFETCH(QStringList, settings);
        QFETCH(QString, screen);
        if (m_app && m_app->isRunning())
            QVERIFY(m_app->stop());
        QVERIFY(startApp(settings, screen == QLatin1String("welcome")));

        if (screen == QLatin1String("welcome")) {
            // The first run opens the panel with its welcome by itself.
            QVERIFY(waitFor([&] { return panelShown(); }, 10'000));
            windows::settledPanel(m_desktop);
        } else {
            QVERIFY(windows::showWithShortcut(m_desktop));
        }
        QVERIFY(panelHasKeyboard());
        if (screen == QLatin1String("History") || screen == QLatin1String("Servers")) {
            const int before = windows::panel(m_desktop)->geometry.height();
            input::click(footerTab(screen));
            // Both pages make the panel tall.
            QVERIFY(waitFor([&] { return windows::panel(m_desktop)->geometry.height() > before; }));
            windows::settledPanel(m_desktop);
        }
        QVERIFY(panelHasKeyboard());
        saveScreenshot(m_desktop, QStringLiteral("before-quit"));

        input::key(QStringLiteral("ctrl+q"));
        QVERIFY2(m_app->waitForExit(10'000), "Ctrl+Q did not quit the application");
    }
};

QTEST_GUILESS_MAIN(JourneyKeysTest)
#include "tst_journeykeys.moc"
