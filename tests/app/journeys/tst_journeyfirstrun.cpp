// A person's first minutes: the application starts for the first time and shows its welcome
// under the tray icon by itself; the person leaves it ("Got it", or Escape typed into another
// program's window while the welcome waits), makes a first workspace from a folder through the
// folder chooser, and finds it in the editor, in the launcher and in workspaces.json.

#include "support/TestSupport.h"
#include "support/desktop/JourneyDesktop.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

using namespace tovik;
using namespace tovik::test;

namespace {

// The welcome's "Got it" and the first project's "New from Folder…" are the panel's accent
// buttons.
const QColor accent(0x0A, 0x84, 0xFF);

// Whether a string of the JSON value, read as a file URL, names the folder.
bool namesFolder(const QJsonValue& value, const QString& folder) {
    if (value.isString())
        return QDir::cleanPath(QUrl(value.toString()).toLocalFile()) == QDir::cleanPath(folder);
    if (value.isArray()) {
        for (const QJsonValue& element : value.toArray())
            if (namesFolder(element, folder))
                return true;
    }
    if (value.isObject()) {
        for (const QJsonValue& member : value.toObject())
            if (namesFolder(member, folder))
                return true;
    }
    return false;
}

} // namespace

class JourneyFirstRunTest : public QObject {
    Q_OBJECT

    XDesktop m_desktop;

    bool panelShown() const { return windows::panel(m_desktop).has_value(); }

    QPoint accentButtonIn(const QRect& area) const {
        const QRect button = largestPatch(
            m_desktop.grabScreen(), area,
            [](QRgb pixel) {
                return std::abs(qRed(pixel) - accent.red()) <= 8 &&
                       std::abs(qGreen(pixel) - accent.green()) <= 8 &&
                       std::abs(qBlue(pixel) - accent.blue()) <= 8;
            },
            400);
        return button.isEmpty() ? QPoint() : button.center();
    }

private Q_SLOTS:
    void initTestCase() { TOVIK_REQUIRE_TEST_DESKTOP(m_desktop); }

    void firstWorkspaceFromAFolder_data() {
        QTest::addColumn<QString>("leaveWelcomeBy");
        QTest::addColumn<QStringList>("folderHolds");
        QTest::addColumn<QString>("symbol"); // of the template the folder's contents choose

        QTest::newRow("Got it, a plain folder") << "Got it" << QStringList() << "folder";
        QTest::newRow("Escape in another window, a repository")
            << "Escape elsewhere" << QStringList{".git/"} << "chevron.left.forwardslash.chevron.right";
    }

    void firstWorkspaceFromAFolder() {
        QFETCH(QString, leaveWelcomeBy);
        QFETCH(QStringList, folderHolds);
        QFETCH(QString, symbol);

        JourneyApp app;
        QVERIFY(app.isValid());
        const QString folder = app.path(QStringLiteral("Projects/Garden Planner"));
        QVERIFY(QDir().mkpath(folder));
        for (const QString& entry : folderHolds) {
            if (entry.endsWith(u'/')) {
                QVERIFY(QDir(folder).mkpath(entry));
            } else {
                QFile file(QDir(folder).filePath(entry));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("{}");
            }
        }
        // Nothing stored yet: the first run.
        QVERIFY(QFile::remove(app.workspacesFile()) || !QFile::exists(app.workspacesFile()));
        QVERIFY(app.start());

        // The welcome shows by itself, under the tray icon, with the keyboard.
        QVERIFY2(waitFor([&] { return panelShown(); }, 10'000), "the welcome did not show");
        const ShownWindow icon = *windows::trayIcon(m_desktop);
        ShownWindow panel = *windows::settledPanel(m_desktop);
        QCOMPARE(panel.geometry.top(), icon.geometry.bottom() + 1 + 6);
        QCOMPARE(panel.geometry.right() + 1, m_desktop.screen().right() + 1 - 8);
        QCOMPARE(panel.geometry.width(), 560);
        QVERIFY(m_desktop.workArea().contains(panel.frame));
        QVERIFY(waitFor([&] { return windows::hasKeyboard(m_desktop, windows::panel(m_desktop)); }));
        saveScreenshot(m_desktop, QStringLiteral("welcome"));
        const int welcomeHeight = panel.geometry.height();

        QProcess other;
        if (leaveWelcomeBy == QLatin1String("Got it")) {
            const QPoint gotIt = accentButtonIn(panel.geometry);
            QVERIFY(!gotIt.isNull());
            input::click(gotIt);
        } else {
            // The welcome keeps the panel open while the person works in another program.
            other.start(helperPath(QStringLiteral("windows_testwindow")),
                        {QStringLiteral("--title"), QStringLiteral("Another program")});
            QVERIFY(other.waitForReadyRead(5000));
            const QString id = QString::fromLatin1(other.readLine()).section(u' ', 1).trimmed();
            runProgram(QStringLiteral("xdotool"),
                       {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
            QVERIFY(waitFor([&] { return m_desktop.focusedTitle() == QLatin1String("Another program"); }));
            // Past the time the application takes to see that it lost the focus.
            QTest::qWait(600);
            QVERIFY(panelShown());
            input::key(QStringLiteral("Escape"));
        }
        // The first project's page replaces the welcome; the panel stays.
        QVERIFY2(waitFor([&] {
                     const auto now = windows::panel(m_desktop);
                     return now && now->geometry.height() != welcomeHeight;
                 }),
                 "the welcome stayed");
        panel = *windows::settledPanel(m_desktop);
        saveScreenshot(m_desktop, QStringLiteral("first-project"));

        QPoint newFromFolder;
        QVERIFY(waitFor([&] { return !(newFromFolder = accentButtonIn(panel.geometry)).isNull(); }));
        input::click(newFromFolder);
        QVERIFY2(waitFor([&] {
                     const auto focused = m_desktop.focusedWindow();
                     return focused && focused->title.startsWith(QLatin1String("Choose a Folder"));
                 }),
                 qPrintable(QStringLiteral("the folder chooser did not take the keyboard; it is in \"%1\"")
                                .arg(m_desktop.focusedTitle())));
        const ShownWindow chooser = *m_desktop.focusedWindow();
        QVERIFY(m_desktop.screen().contains(chooser.frame));
        // The picture shows what the person sees once the panel that asked for the chooser has gone.
        waitFor([&] { return !windows::panel(m_desktop); }, 1000);
        saveScreenshot(m_desktop, QStringLiteral("chooser"));
        input::type(folder);
        input::key(QStringLiteral("Return"));

        // The editor opens on the new workspace, and the file holds it.
        QVERIFY2(waitFor([&] { return windows::settings(m_desktop).has_value(); }, 10'000),
                 "no editor opened");
        const ShownWindow editor = *windows::settings(m_desktop);
        QVERIFY(editor.title.startsWith(QLatin1String("Workspaces")));
        QCOMPARE(editor.geometry.width(), 760);
        QVERIFY(m_desktop.screen().contains(editor.frame));
        QJsonArray stored;
        QVERIFY2(waitFor([&] {
                     stored = QJsonDocument::fromJson(app.workspacesJson()).array();
                     return stored.size() == 1;
                 }),
                 app.workspacesJson().constData());
        const QJsonObject workspace = stored.first().toObject();
        QCOMPARE(workspace.value(QStringLiteral("name")).toString(), QStringLiteral("Garden Planner"));
        QCOMPARE(workspace.value(QStringLiteral("symbol")).toString(), symbol);
        QVERIFY2(namesFolder(workspace.value(QStringLiteral("steps")), folder),
                 app.workspacesJson().constData());
        saveScreenshot(m_desktop, QStringLiteral("editor"));

        // The launcher lists it too: with a workspace, the panel takes its full layout, the list
        // on the left with the workspace selected.
        input::key(QStringLiteral("alt+F4"));
        QVERIFY(waitFor([&] { return !windows::settings(m_desktop); }));
        QVERIFY(windows::showWithShortcut(m_desktop));
        input::type(QStringLiteral("garden"));
        QVERIFY(waitFor([&] { return windows::panel(m_desktop)->geometry.width() == 720; }));
        panel = *windows::settledPanel(m_desktop);
        const QRect listColumn(panel.geometry.topLeft() + QPoint(0, 45), QSize(250, 100));
        QVERIFY2(waitFor([&] { return !accentButtonIn(listColumn).isNull(); }),
                 "the new workspace is not in the list");
        saveScreenshot(m_desktop, QStringLiteral("listed"));

        if (other.state() != QProcess::NotRunning) {
            other.kill();
            other.waitForFinished();
        }
        QVERIFY(app.stop());
    }
};

QTEST_GUILESS_MAIN(JourneyFirstRunTest)
#include "tst_journeyfirstrun.moc"
