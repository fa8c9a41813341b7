// The real application under the test desktop, driven as a person would: the
// launcher shortcut opens the panel, a few typed letters find a workspace, Return runs its steps,
// and the panel grows and shrinks with its list while its top edge stays where it is.

#include "support/TestSupport.h"
#include "support/desktop/JourneyDesktop.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace tovik;

namespace {

// The launcher panel: the application's visible window as wide as the slim layout.
std::optional<QRect> panelFrame() {
    for (const QRect& frame : test::visibleAppWindows()) {
        if (frame.width() == 560)
            return frame;
    }
    return std::nullopt;
}

// Whether the keyboard goes to the panel: what is typed now reaches its search field. On a busy
// machine the window manager can hand the panel the keyboard a while after it appears.
bool panelHasTheKeyboard() {
    const auto focused = test::XDesktop().focusedWindow();
    return focused && focused->geometry.width() == 560;
}

// The default launcher shortcut: Control, Option and Command with K.
const QString launcherKeys = QStringLiteral("super+ctrl+alt+k");

} // namespace

class LauncherDesktopTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    QProcess m_app;

    QString marker() const { return m_home.filePath(QStringLiteral("backend-ran")); }

    bool waitForHeight(int height, QRect* frame) {
        return QTest::qWaitFor(
            [&] {
                const std::optional<QRect> panel = panelFrame();
                if (panel)
                    *frame = *panel;
                return panel && panel->height() == height;
            },
            15000);
    }

private Q_SLOTS:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs the test desktop (scripts/with-desktop.sh)");
        QVERIFY(m_home.isValid());
        m_environment = test::privateHomeEnvironment(m_home.path());

        // The slim layout, which grows with its list; two workspaces whose steps leave markers.
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral(".config/dorvane"))));
        QFile settings(m_home.filePath(QStringLiteral(".config/dorvane/dozadazazevav.conf")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[General]\nlauncherLayout=slim\nhasSeenWelcome=true\n");
        settings.close();
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("data"))));
        QFile list(m_home.filePath(QStringLiteral("data/workspaces.json")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(QStringLiteral(R"([
  {"id":"5B1D2C3E-0000-4000-8000-000000000001","name":"Website","steps":[
    {"id":"5B1D2C3E-0000-4000-8000-0000000000A1","kind":{"type":"runCommand","script":"touch '%1'"}}]},
  {"id":"5B1D2C3E-0000-4000-8000-000000000002","name":"Backend","steps":[
    {"id":"5B1D2C3E-0000-4000-8000-0000000000A2","kind":{"type":"runCommand","script":"touch '%2'"}}]}
])")
                       .arg(m_home.filePath(QStringLiteral("website-ran")), marker())
                       .toUtf8());
        list.close();

        m_app.setProcessEnvironment(m_environment);
        m_app.setProcessChannelMode(QProcess::ForwardedChannels);
        m_app.start(test::appExecutable(), {});
        QVERIFY(m_app.waitForStarted());
    }

    void cleanupTestCase() {
        if (m_app.state() == QProcess::NotRunning)
            return;
        m_app.terminate();
        if (!m_app.waitForFinished(5000)) {
            m_app.kill();
            m_app.waitForFinished();
        }
    }

    void typingAndReturnLaunchTheWorkspace() {
        // The application registers its launcher shortcut once its tray icon is up; the first
        // press that shows the panel proves it.
        QVERIFY2(QTest::qWaitFor(
                     [] {
                         test::input::key(launcherKeys);
                         return QTest::qWaitFor([] { return panelFrame().has_value(); }, 1000);
                     },
                     15'000),
                 "the launcher shortcut never showed the panel");
        QRect frame;
        // The header and the footer alone.
        QVERIFY2(waitForHeight(44 + 1 + 38, &frame),
                 qPrintable(QStringLiteral("panel: %1x%2").arg(frame.width()).arg(frame.height())));
        const int top = frame.top();
        QTRY_VERIFY_WITH_TIMEOUT(panelHasTheKeyboard(), 10'000);

        // Growing with the list keeps the top edge.
        test::input::type(QStringLiteral("bac"));
        QVERIFY2(waitForHeight(44 + 1 + 47 + 1 + 38, &frame), qPrintable(QString::number(frame.height())));
        QCOMPARE(frame.top(), top);

        // Shrinking back keeps it too.
        for (int i = 0; i < 3; ++i)
            test::input::key(QStringLiteral("BackSpace"));
        QVERIFY(waitForHeight(44 + 1 + 38, &frame));
        QCOMPARE(frame.top(), top);

        test::input::type(QStringLiteral("back"));
        QVERIFY(waitForHeight(44 + 1 + 47 + 1 + 38, &frame));
        test::input::key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(marker()); }, 10'000),
                 "the workspace's step ran");
        QVERIFY(!QFile::exists(m_home.filePath(QStringLiteral("website-ran"))));
        QVERIFY2(QTest::qWaitFor([] { return !panelFrame(); }, 5000), "launching hid the panel");
    }
};

QTEST_GUILESS_MAIN(LauncherDesktopTest)
#include "tst_launcherdesktop.moc"
