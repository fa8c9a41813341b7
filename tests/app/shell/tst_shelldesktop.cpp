// The real application under the test desktop (X server, window manager, XEmbed tray, session
// bus), driven as a person would: the tray icon, the panel, the menu, dismissal, the
// second start, opening an exported workspace from the desktop, and links, desktop actions and
// the command-line tool reaching the application's model.

#include "support/TestSupport.h"
#include "support/desktop/JourneyDesktop.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;

namespace {

using Result = test::ProgramResult;

Result run(const QString& program, const QStringList& arguments,
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    return test::runProgram(program, arguments, environment);
}

QList<QRect> visibleWindows() {
    return test::visibleAppWindows();
}

std::optional<QRect> windowOfSize(const QSize& size) {
    for (const QRect& frame : visibleWindows()) {
        if (frame.size() == size)
            return frame;
    }
    return std::nullopt;
}

// The launcher panel: as wide as its slim or its wide layout (the welcome strip and the detail
// pane of a listed workspace widen it), whatever height its content asks for.
std::optional<QRect> launcherPanel() {
    for (const QRect& frame : visibleWindows()) {
        if (frame.width() == 560 || frame.width() == 720)
            return frame;
    }
    return std::nullopt;
}

const QString markerWorkspaceId = QStringLiteral("5B0C7E6A-1F3D-4E8B-9A2C-6D4F8E1B3A57");
const QSize trayIconSize(22, 22);

} // namespace

class ShellDesktopTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    QProcess m_app;
    test::XDesktop m_desktop;

    QString markerPath() const { return m_home.filePath(QStringLiteral("marker")); }

    // The times the workspace ran, once the count reaches `runs` or after a wait.
    bool waitForRuns(int runs) {
        return QTest::qWaitFor(
            [&] {
                QFile marker(markerPath());
                return marker.open(QIODevice::ReadOnly) && marker.readAll().count('\n') == runs;
            },
            20'000);
    }

    Result gdbusCall(const QString& method, const QStringList& arguments) {
        return run(QStringLiteral("gdbus"),
                   QStringList{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                               QStringLiteral("com.dorvane.dozadazazevav"), QStringLiteral("--object-path"),
                               QStringLiteral("/com/dorvane/dozadazazevav"), QStringLiteral("--method"),
                               method} +
                       arguments,
                   m_environment);
    }

    bool waitForPanel(bool shown) {
        return QTest::qWaitFor([&] { return launcherPanel().has_value() == shown; }, 10000);
    }

    // Escape on the panel hides it. The window manager gives a panel shown at another program's
    // request the keyboard a moment after it shows, and a key pressed before then goes elsewhere.
    bool escapeHidesThePanel() {
        if (!QTest::qWaitFor(
                [&] { return test::windows::hasKeyboard(m_desktop, test::windows::panel(m_desktop)); },
                10000))
            return false;
        test::input::key(QStringLiteral("Escape"));
        return waitForPanel(false);
    }

private Q_SLOTS:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs the test desktop (scripts/with-desktop.sh)");
        QVERIFY(m_home.isValid());
        m_environment = test::privateHomeEnvironment(m_home.path());
        // Not a first run: the panel opens only when asked. The one workspace leaves a line in
        // its marker file each time it runs.
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("data"))));
        QFile list(m_home.filePath(QStringLiteral("data/workspaces.json")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        const QJsonObject step{
            {QStringLiteral("kind"),
             QJsonObject{{QStringLiteral("type"), QStringLiteral("runCommand")},
                         {QStringLiteral("script"),
                          QStringLiteral("echo ran >> '") + markerPath() + QStringLiteral("'")}}}};
        const QJsonObject workspace{{QStringLiteral("id"), markerWorkspaceId},
                                    {QStringLiteral("name"), QStringLiteral("Marker")},
                                    {QStringLiteral("steps"), QJsonArray{step}}};
        list.write(QJsonDocument(QJsonArray{workspace}).toJson());
        list.close();

        m_app.setProcessEnvironment(m_environment);
        m_app.setProcessChannelMode(QProcess::ForwardedChannels);
        m_app.start(test::appExecutable(), {});
        QVERIFY(m_app.waitForStarted());
    }

    void cleanupTestCase() {
        if (m_app.state() == QProcess::NotRunning)
            return;
        // Logging out sends SIGTERM: the application quits through its normal path.
        m_app.terminate();
        if (!m_app.waitForFinished(10'000)) {
            m_app.kill();
            m_app.waitForFinished();
        }
        QCOMPARE(m_app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_app.exitCode(), 0);
    }

    void trayIconAppearsInTheTray() {
        QVERIFY2(QTest::qWaitFor([] { return windowOfSize(trayIconSize).has_value(); }, 10000),
                 "no tray icon was embedded");
        QVERIFY(!launcherPanel());
    }

    void clickShowsThePanelUnderTheIconAndClickingAgainHidesIt() {
        const QRect icon = *windowOfSize(trayIconSize);
        test::input::click(icon.center(), 1);
        QVERIFY(waitForPanel(true));
        const QRect panel = *launcherPanel();
        // 6 px under the icon; the icon sits at the right end, so the right edge is 8 px inside.
        QCOMPARE(panel.top(), icon.bottom() + 1 + 6);
        QCOMPARE(panel.right() + 1, 1280 - 8);

        QTest::qWait(400);
        test::input::click(icon.center(), 1);
        QVERIFY(waitForPanel(false));
    }

    void rightClickShowsTheMenu() {
        const QRect icon = *windowOfSize(trayIconSize);
        const qsizetype before = visibleWindows().size();
        QTest::qWait(400);
        test::input::click(icon.center(), 3);
        QVERIFY(QTest::qWaitFor([&] { return visibleWindows().size() > before; }, 10000));
        QVERIFY(!launcherPanel());
        test::input::key(QStringLiteral("Escape"));
        QVERIFY(QTest::qWaitFor([&] { return visibleWindows().size() == before; }, 10000));
    }

    void activatingAnotherWindowHidesThePanel() {
        QTest::qWait(400);
        test::input::click(windowOfSize(trayIconSize)->center(), 1);
        QVERIFY(waitForPanel(true));

        QProcess other;
        other.start(test::helperPath(QStringLiteral("windows_testwindow")),
                    {QStringLiteral("--title"), QStringLiteral("Another program")});
        QVERIFY(other.waitForReadyRead(5000));
        const QString id = QString::fromLatin1(other.readLine()).section(QLatin1Char(' '), 1).trimmed();
        run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), id});
        QVERIFY(waitForPanel(false));
        other.kill();
        other.waitForFinished();
    }

    void secondStartHandsItsLinkOverAndEnds() {
        const Result second =
            run(test::appExecutable(), {QStringLiteral("dozadazazevav://show")}, m_environment);
        QCOMPARE(second.exitCode, 0);
        QVERIFY(waitForPanel(true));
        QCOMPARE(m_app.state(), QProcess::Running);
        QVERIFY(escapeHidesThePanel());
    }

    void secondStartWithNothingToOpenShowsThePanel() {
        QCOMPARE(run(test::appExecutable(), {}, m_environment).exitCode, 0);
        QVERIFY(waitForPanel(true));
        QVERIFY(escapeHidesThePanel());
    }

    void openingAnExportedWorkspaceFromTheDesktopImportsIt() {
        // The entry and the file type as the run command installs them for a person.
        QCOMPARE(run(QStringLiteral("bash"),
                     {test::sourcePath(QStringLiteral("scripts/register-desktop-entry.sh")),
                      test::appExecutable()},
                     m_environment)
                     .exitCode,
                 0);
        const QString file = m_home.filePath(QStringLiteral("Shared Site.tovik"));
        QFile exported(file);
        QVERIFY(exported.open(QIODevice::WriteOnly));
        exported.write(
            R"({"exportedFromHome":"/home/me","format":"tovik-workspace","version":1,)"
            R"("workspace":{"id":"8D4C1E1A-2B59-4C2A-9E57-2A0E8F1B6C3D","name":"Shared Site","steps":[]}})");
        exported.close();

        QProcessEnvironment desktop = m_environment;
        // A desktop whose file opener is GIO's, as GNOME's and most others are.
        desktop.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        const Result opened = run(QStringLiteral("xdg-open"), {file}, desktop);
        QVERIFY2(opened.exitCode == 0, qPrintable(opened.output));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         QFile list(m_home.filePath(QStringLiteral("data/workspaces.json")));
                         return list.open(QIODevice::ReadOnly) && list.readAll().contains("Shared Site");
                     },
                     10'000),
                 "the workspace was not imported");
    }

    void launchLinkRunsTheWorkspace() {
        const Result second =
            run(test::appExecutable(), {QStringLiteral("dozadazazevav://launch/") + markerWorkspaceId},
                m_environment);
        QCOMPARE(second.exitCode, 0);
        QVERIFY2(waitForRuns(1), "the linked workspace did not run");
    }

    void desktopActionsReachTheModel() {
        const Result launched =
            gdbusCall(QStringLiteral("org.freedesktop.Application.ActivateAction"),
                      {QStringLiteral("launch-workspace"), QStringLiteral("[<'%1'>]").arg(markerWorkspaceId),
                       QStringLiteral("{}")});
        QVERIFY2(launched.exitCode == 0, qPrintable(launched.output));
        QVERIFY2(waitForRuns(2), "the action's workspace did not run");

        const QString unknown = QStringLiteral("0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9");
        const Result missing = gdbusCall(QStringLiteral("org.freedesktop.Application.ActivateAction"),
                                         {QStringLiteral("close-workspace"),
                                          QStringLiteral("[<'%1'>]").arg(unknown), QStringLiteral("{}")});
        QVERIFY(missing.exitCode != 0);
        QVERIFY2(missing.output.contains(QStringLiteral("Tovik Launcher has no workspace called ") + unknown),
                 qPrintable(missing.output));

        const Result listed = gdbusCall(QStringLiteral("com.dorvane.dozadazazevav.Workspaces.List"), {});
        QVERIFY2(listed.exitCode == 0, qPrintable(listed.output));
        QVERIFY2(listed.output.contains(QStringLiteral("'Marker'")), qPrintable(listed.output));
    }

    void toolStatusIsAnsweredByTheApplication() {
        const Result status = run(QDir(test::appBinDir()).filePath(QStringLiteral("tovik")),
                                  {QStringLiteral("status")}, m_environment);
        QCOMPARE(status.exitCode, 0);
        QVERIFY(!status.output.isEmpty());
        QVERIFY2(!status.output.contains(QStringLiteral("isn't running")), qPrintable(status.output));
    }
};

QTEST_GUILESS_MAIN(ShellDesktopTest)
#include "tst_shelldesktop.moc"
