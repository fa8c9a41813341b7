// The real application on a Wayland desktop: the Wayland test desktop (scripts/with-sway.sh), with
// the application's windows on XWayland as on any Wayland desktop, and a desktop portal of the
// test's own on a private session bus. The launcher shortcut is bound through the portal, so the
// desktop's key press reaches the application while a native Wayland window has the focus, which
// no X key grab could see.

#include "platform/tst_windows_waylandwindow.h"
#include "platform/windows/WindowsWayland.h"
#include "support/TestPortal.h"
#include "support/TestSupport.h"
#include "support/desktop/JourneyDesktop.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace tovik;
using platform::WaylandWindows;

namespace {

const QString launcher = QStringLiteral("launcher");
const QString nativeTitle = QStringLiteral("native editor");

// The frame of the application's window bigger than a tray icon: the launcher panel.
std::optional<QRect> panelFrame() {
    const QList<QRect> frames = test::visibleAppWindows();
    const auto panel =
        std::find_if(frames.begin(), frames.end(), [](const QRect& frame) { return frame.width() > 100; });
    return panel == frames.end() ? std::nullopt : std::optional<QRect>(*panel);
}

bool panelShown() {
    return panelFrame().has_value();
}

bool swaymsg(const QStringList& arguments) {
    return test::runProgram(QStringLiteral("swaymsg"), arguments).exitCode == 0;
}

// The whole output as the compositor shows it, saved under the build's screenshots for a person to
// look at; a null image when grim is not installed.
QImage screenshot(const QString& name) {
    const QString folder = QStringLiteral(TOVIK_TEST_BIN_DIR "/../screenshots");
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (QStandardPaths::findExecutable(QStringLiteral("grim")).isEmpty() || !QDir().mkpath(folder) ||
        test::runProgram(QStringLiteral("grim"), {path}).exitCode != 0)
        return {};
    return QImage(path);
}

// The title of the window the compositor has given the focus; empty when none has it.
QString focusedTitle(const WaylandWindows& windows) {
    const QList<WaylandWindows::Toplevel> toplevels = windows.toplevels();
    const auto active =
        std::find_if(toplevels.cbegin(), toplevels.cend(),
                     [](const WaylandWindows::Toplevel& toplevel) { return toplevel.activated; });
    return active == toplevels.cend() ? QString() : active->title;
}

} // namespace

class WaylandDesktopTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<test::TestPortal> m_portal;
    QProcess m_app;
    qulonglong m_time = 1000;

    // One press and release of the launcher shortcut, as the desktop tells them.
    void pressLauncher() {
        m_portal->press(launcher, m_time += 10);
        m_portal->release(launcher, m_time += 80);
    }

private Q_SLOTS:
    void initTestCase() {
        const QByteArray xDisplay = qgetenv("TOVIK_XWAYLAND_DISPLAY");
        if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || xDisplay.isEmpty() ||
            qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs the Wayland test desktop with XWayland and a bus (scripts/with-sway.sh)");
        QVERIFY(m_home.isValid());
        // The application's windows are XWayland's, and so is what this test looks at.
        qputenv("DISPLAY", xDisplay);
        m_portal = std::make_unique<test::TestPortal>();
        QVERIFY(m_portal->appear());

        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("data"))));
        QFile list(m_home.filePath(QStringLiteral("data/workspaces.json")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(R"([{"id":"5B1D2C3E-0000-4000-8000-000000000001","name":"Website","steps":[]}])");
        list.close();
        m_app.setProcessEnvironment(test::privateHomeEnvironment(m_home.path()));
        m_app.setProcessChannelMode(QProcess::ForwardedChannels);
        m_app.start(test::appExecutable(), {});
        QVERIFY(m_app.waitForStarted());
        // The stored combination is the trigger the application prefers.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(m_portal->binds.cbegin(), m_portal->binds.cend(),
                                             [](const test::TestPortal::Bind& bind) {
                                                 return bind.preferred.value(launcher) ==
                                                        QLatin1String("CTRL+ALT+LOGO+k");
                                             }),
                                 20'000);
    }

    void cleanupTestCase() {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.terminate();
            if (!m_app.waitForFinished(5000)) {
                m_app.kill();
                m_app.waitForFinished();
            }
        }
        m_portal.reset();
    }

    void launcherShortcutOverANativeWindow() {
        test::NativeWindow editor(QStringLiteral("org.tovik.Editor"), {nativeTitle});
        QVERIFY(editor.waitReady());
        const WaylandWindows windows;
        QTRY_COMPARE_WITH_TIMEOUT(focusedTitle(windows), nativeTitle, 10'000);
        QVERIFY(!panelShown());
        // The pointer near the top right corner, where a bar's tray would be: the panel opens at
        // the pointer when no tray says where its icon is.
        QVERIFY(swaymsg({QStringLiteral("seat"), QStringLiteral("seat0"), QStringLiteral("cursor"),
                         QStringLiteral("set"), QStringLiteral("1100"), QStringLiteral("60")}));

        // Twice round: the second showing proves the first hiding left everything as it was.
        for (int round = 1; round <= 2; ++round) {
            pressLauncher();
            QTRY_VERIFY2_WITH_TIMEOUT(panelShown(), qPrintable(QStringLiteral("round %1").arg(round)),
                                      10'000);
            // The panel takes the focus, so typing goes to it.
            QTRY_VERIFY_WITH_TIMEOUT(focusedTitle(windows) != nativeTitle, 5000);
            if (round == 1) {
                QTest::qWait(500);
                const std::optional<QRect> frame = panelFrame();
                QVERIFY(frame);
                QVERIFY2(QRect(0, 0, 1280, 800).contains(*frame),
                         qPrintable(QStringLiteral("panel at %1,%2 %3x%4")
                                        .arg(frame->x())
                                        .arg(frame->y())
                                        .arg(frame->width())
                                        .arg(frame->height())));
                const QImage shot = screenshot(QStringLiteral("wayland-panel"));
                // The compositor draws the dark panel where it says the panel is, over the
                // native window's white.
                if (!shot.isNull())
                    QVERIFY(shot.pixelColor(frame->center()).lightness() < 100);
            }
            QTest::qWait(300);
            pressLauncher();
            QTRY_VERIFY2_WITH_TIMEOUT(!panelShown(), qPrintable(QStringLiteral("round %1").arg(round)),
                                      10'000);
            QTRY_COMPARE_WITH_TIMEOUT(focusedTitle(windows), nativeTitle, 5000);
        }
        QVERIFY(editor.isRunning());
        QCOMPARE(m_app.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(WaylandDesktopTest)
#include "tst_waylanddesktop.moc"
