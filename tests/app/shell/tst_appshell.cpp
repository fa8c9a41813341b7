// The shell around a real application model, in this process, on the test desktop's X server
// with its window manager and tray: presentation, keys, resizing, dismissal, the first run, the
// tray icon's state and what links do to the model.

#include "app/model/AppModel.h"
#include "app/shell/AppModelShell.h"
#include "app/shell/AppShell.h"
#include "app/shell/LinkRouter.h"
#include "app/shell/PanelPlacement.h"
#include "app/shell/PanelWindow.h"
#include "app/shell/TrayIcon.h"
#include "core/common/FileUrl.h"
#include "core/engine/WorkspaceLauncher.h"
#include "core/model/WorkspaceStore.h"
#include "platform/desktop/hotkeys/HotKeysFake.h"
#include "platform/desktop/notifications/NotificationsFake.h"
#include "support/TestSupport.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQmlEngine>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

using namespace tovik;

namespace {

// One application model with its shell, on a data folder of its own.
struct Fixture {
    explicit Fixture(bool firstRun = false) {
        QVERIFY(folder.isValid());
        if (!firstRun) {
            QFile list(folder.filePath(QStringLiteral("workspaces.json")));
            QVERIFY(list.open(QIODevice::WriteOnly));
            list.write("[]");
        }
        model = std::make_unique<AppModel>(std::make_shared<WorkspaceStore>(FileUrl::fromLocalPath(
                                               folder.filePath("workspaces.json"), false)),
                                           std::make_shared<const WorkspaceLauncher>());
        model->checkFirstRun(!firstRun);
        shellModel = std::make_unique<AppModelShell>(*model, [](const KeyCombo& combo) {
            return QStringLiteral("key %1/%2").arg(combo.keyCode).arg(combo.modifiers);
        });
        model->setNotifications(notifications);
        shell = std::make_unique<AppShell>(
            *shellModel, engine,
            QUrl::fromLocalFile(test::sourcePath(QStringLiteral("tests/app/shell/PanelPlaceholder.qml"))));
        shell->start();
    }

    ~Fixture() {
        shell.reset();
        shellModel.reset();
        model.reset();
        // The window manager hands the focus on after a window goes; that must not land in the
        // next test's panel.
        QTest::qWait(250);
    }

    PanelWindow& panel() const { return *shell->panel(); }

    QTemporaryDir folder;
    QQmlEngine engine;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<AppModelShell> shellModel;
    std::unique_ptr<AppShell> shell;
    std::shared_ptr<platform::FakeNotifications> notifications =
        std::make_shared<platform::FakeNotifications>();
};

Workspace workspaceNamed(const QString& name) {
    Workspace w;
    w.id = QUuid::createUuid();
    w.name = name;
    return w;
}

Step makeStep(const StepKind& stepKind) {
    Step step;
    step.id = QUuid::createUuid();
    step.enabled = true;
    step.kind = stepKind;
    return step;
}

int lineCount(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
}

// Another window takes the focus, as another program a person clicks would.
void takeTheFocus(QWindow& other) {
    other.resize(200, 100);
    other.show();
    other.requestActivate();
}

// Another window takes the focus from the shown panel. The window manager may still be busy
// with the panel's own activation and leave the focus with it, as after a click that came a
// moment too early; the click is repeated then, as a person would. True once the panel went.
bool focusElsewhereDismisses(Fixture& fixture, QWindow& other) {
    takeTheFocus(other);
    QDeadlineTimer deadline(5000);
    while (fixture.model->isMenuPresented() && !deadline.hasExpired()) {
        QTest::qWait(250);
        other.requestActivate();
    }
    return !fixture.model->isMenuPresented();
}

bool showAndActivate(Fixture& fixture) {
    fixture.model->setIsMenuPresented(true);
    if (!QTest::qWaitForWindowActive(&fixture.panel()))
        return false;
    // Qt can tell the panel's place inside the window manager's frame (the corner) for a moment
    // after the frame took it; the panel is always placed within the screen's margin.
    const int margin = PanelPlacement::screenMargin;
    return QTest::qWaitFor([&] {
        const QPoint at = fixture.panel().geometry().topLeft();
        return at.x() >= margin && at.y() >= margin;
    });
}

// Hides the panel and shows it again on the first focus event it is about to read.
struct ReopenOnFocus : QAbstractNativeEventFilter {
    explicit ReopenOnFocus(Fixture& fixture) : fixture(fixture) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (reopened || type != "xcb_generic_event_t" || (event->response_type & 0x7f) != XCB_FOCUS_IN)
            return false;
        const auto* focus = static_cast<const xcb_focus_in_event_t*>(message);
        if (focus->event != static_cast<xcb_window_t>(fixture.panel().winId()) ||
            focus->detail == XCB_NOTIFY_DETAIL_POINTER)
            return false;
        reopened = true;
        fixture.model->setIsMenuPresented(false);
        fixture.shell->reopen();
        return false;
    }

    Fixture& fixture;
    bool reopened = false;
};

} // namespace

class AppShellTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the test desktop (scripts/with-desktop.sh)");
    }

    void panelFollowsThePresentationAndIsCreatedOnce() {
        Fixture fixture;
        PanelWindow* panel = fixture.shell->panel();
        QVERIFY(!panel->isVisible());
        QVERIFY(panel->flags().testFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint));
        for (int round = 0; round < 2; ++round) {
            QVERIFY(showAndActivate(fixture));
            fixture.model->setIsMenuPresented(false);
            QTRY_VERIFY(!panel->isVisible());
        }
        QCOMPARE(fixture.shell->panel(), panel);
    }

    void activationRequestsFocus() {
        Fixture fixture;
        const int before = fixture.model->focusRequest();
        QVERIFY(showAndActivate(fixture));
        QTRY_VERIFY(fixture.model->focusRequest() > before);
    }

    void escapeBacksOutOneLayerThenCloses() {
        Fixture fixture;
        QVERIFY(showAndActivate(fixture));
        fixture.model->setQuery(QStringLiteral("web"));
        QTest::keyClick(&fixture.panel(), Qt::Key_Escape);
        QCOMPARE(fixture.model->query(), QString());
        QVERIFY(fixture.model->isMenuPresented());
        QTest::keyClick(&fixture.panel(), Qt::Key_Escape);
        QVERIFY(!fixture.model->isMenuPresented());
        QTRY_VERIFY(!fixture.panel().isVisible());
    }

    void returnConfirmsOnlyAPendingClose() {
        Fixture fixture;
        QVERIFY(showAndActivate(fixture));
        const Workspace site = workspaceNamed(QStringLiteral("Site"));
        fixture.model->setWorkspaces({site});
        fixture.model->recordLaunch(site.id);
        QTest::keyClick(&fixture.panel(), Qt::Key_Return);
        QVERIFY(fixture.model->isMenuPresented());
        QTest::qWait(200);
        QVERIFY(fixture.model->launchedSet().contains(site.id));

        fixture.model->setPendingClose(site);
        QTest::keyClick(&fixture.panel(), Qt::Key_Enter);
        QVERIFY(!fixture.model->pendingClose());
        QVERIFY(!fixture.model->isMenuPresented());
        // The close engine ran: the workspace no longer counts as launched.
        QTRY_VERIFY(!fixture.model->launchedSet().contains(site.id));
    }

    void growingWhileShownAnimatesDownwardKeepingTopAndCentre() {
        Fixture fixture;
        QVERIFY(showAndActivate(fixture));
        const QRect before = fixture.panel().geometry();
        QElapsedTimer clock;
        clock.start();
        fixture.model->setPanelSize(QSizeF(360, 499.2));
        QTest::qWait(90);
        const QRect during = fixture.panel().geometry();
        QVERIFY2(
            clock.elapsed() > PanelWindow::resizeAnimationMs ||
                (during.height() > 320 && during.height() < 500),
            qPrintable(QStringLiteral("height %1 after %2 ms").arg(during.height()).arg(clock.elapsed())));
        // Top and centre stay, within the screen's margins: where the window manager put the
        // shown panel is where it grows from.
        const QRect area = fixture.panel().screen()->availableGeometry();
        QTRY_COMPARE(fixture.panel().geometry(), PanelPlacement::resized(before, QSize(360, 500), area));
    }

    // Typing and Escape in quick succession on a slow machine: the size comes back before the
    // growth drew a step, and the panel must end at it, not where the growth was headed.
    void sizeAskedBackMidGrowthEndsThere() {
        Fixture fixture;
        QVERIFY(showAndActivate(fixture));
        const QRect before = fixture.panel().geometry();
        fixture.model->setPanelSize(QSizeF(before.width(), before.height() + 200));
        fixture.model->setPanelSize(QSizeF(before.size()));
        QTest::qWait(PanelWindow::resizeAnimationMs + 200);
        QTRY_COMPARE(fixture.panel().geometry(), before);
    }

    // A press on the background while the panel grows: the growth ends at once where it was
    // headed, so that it does not put the panel back while the window manager moves it.
    void moveDuringAResizeStartsFromItsEnd() {
        Fixture fixture;
        QVERIFY(showAndActivate(fixture));
        const QRect before = fixture.panel().geometry();
        fixture.model->setPanelSize(QSizeF(before.width(), before.height() + 200));
        const QRect headed = fixture.panel().targetFrame();
        QVERIFY(headed != fixture.panel().geometry());
        QVERIFY(QMetaObject::invokeMethod(fixture.panel().frameItem(), "moveRequested"));
        QCOMPARE(fixture.panel().geometry(), headed);
        QCOMPARE(fixture.panel().targetFrame(), headed);
    }

    void resizingWhileHiddenIsImmediate() {
        Fixture fixture;
        fixture.model->setPanelSize(QSizeF(400, 200));
        QCOMPARE(fixture.panel().size(), QSize(400, 200));
        fixture.model->setPanelSize(QSizeF(0, 300));
        QCOMPARE(fixture.panel().size(), QSize(400, 200));
    }

    void losingActivationDismisses() {
        Fixture fixture;
        QVERIFY(showAndActivate(fixture));
        QWindow other;
        QVERIFY(focusElsewhereDismisses(fixture, other));
        QTRY_VERIFY(!fixture.panel().isVisible());
    }

    // Qt learns that the hidden panel lost the focus only a while after Escape hid it; a second
    // start of the application inside that while shows the panel again, and that late news must
    // not dismiss the new showing.
    void reopeningJustAfterEscapeKeepsThePanel_data() {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("at once") << 0;
        QTest::newRow("after 100 ms") << 100;
        QTest::newRow("after 250 ms") << 250;
        QTest::newRow("after 350 ms") << 350;
    }

    void reopeningJustAfterEscapeKeepsThePanel() {
        QFETCH(int, delayMs);
        Fixture fixture;
        QVERIFY(showAndActivate(fixture));
        QTest::keyClick(&fixture.panel(), Qt::Key_Escape);
        QVERIFY(!fixture.panel().isVisible());
        QTest::qWait(delayMs);
        fixture.shell->reopen();
        QVERIFY(fixture.panel().isVisible());
        QTest::qWait(1000);
        QVERIFY(fixture.model->isMenuPresented());
        QVERIFY(fixture.panel().isVisible());
        QTRY_VERIFY(fixture.panel().isActive());

        // The reopened panel still leaves when another window takes the focus.
        QWindow other;
        QVERIFY(focusElsewhereDismisses(fixture, other));
        QTRY_VERIFY(!fixture.panel().isVisible());
    }

    // The panel is hidden and shown again just before the application reads the X server's word
    // that the window manager gave it the focus: that focus and its loss, read late, belong to the
    // earlier showing and do not dismiss this one.
    void lateFocusOfAnEarlierShowingKeepsThePanel() {
        Fixture fixture;
        ReopenOnFocus reopenOnFocus(fixture);
        qApp->installNativeEventFilter(&reopenOnFocus);
        fixture.model->setIsMenuPresented(true);
        QTRY_VERIFY(reopenOnFocus.reopened);
        qApp->removeNativeEventFilter(&reopenOnFocus);
        QVERIFY(fixture.panel().isVisible());
        QTest::qWait(1000);
        QVERIFY(fixture.model->isMenuPresented());
        QTRY_VERIFY(fixture.panel().isActive());
    }

    void welcomeStripKeepsThePanelOpen() {
        Fixture fixture(true);
        QVERIFY(fixture.model->showsWelcome());
        QTRY_VERIFY(fixture.model->isMenuPresented());
        QVERIFY(QTest::qWaitForWindowActive(&fixture.panel()));
        QWindow other;
        takeTheFocus(other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTest::qWait(200);
        QVERIFY(fixture.model->isMenuPresented());
        QVERIFY(fixture.panel().isVisible());
    }

    // The window manager's close (Alt+F4, a close button) is a way of hiding the panel like any
    // other: the model learns it, so the next request shows the panel again.
    void windowManagerCloseHidesThroughTheModel() {
        Fixture fixture;
        QVERIFY(showAndActivate(fixture));
        QSignalSpy closed(&fixture.panel(), &PanelWindow::closeRequested);
        fixture.panel().close();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!fixture.model->isMenuPresented());
        QTRY_VERIFY(!fixture.panel().isVisible());
        fixture.shell->reopen();
        QVERIFY(fixture.panel().isVisible());
        QVERIFY(QTest::qWaitForWindowActive(&fixture.panel()));
    }

    // Escape typed into another program while the welcome keeps the panel open reaches the model;
    // the key is taken from the other programs only then, never while the panel has the
    // keyboard or is hidden.
    void escapeElsewhereIsTakenOnlyWhileThePanelShowsUnfocused() {
        auto keys = std::make_shared<platform::FakeHotKeys>();
        platform::HotKeys::setShared(keys);
        const auto restore = qScopeGuard([] { platform::HotKeys::setShared(nullptr); });
        const auto escapeGrabbed = [&] {
            for (const auto& combination : keys->grabs())
                if (combination == platform::FakeHotKeys::Combination{0x35, 0})
                    return true;
            return false;
        };
        Fixture fixture(true);
        QTRY_VERIFY(fixture.model->isMenuPresented());
        QVERIFY(QTest::qWaitForWindowActive(&fixture.panel()));
        QVERIFY(!escapeGrabbed());

        // Another program's window takes the focus.
        QProcess other;
        other.start(test::helperPath(QStringLiteral("windows_testwindow")),
                    {QStringLiteral("--title"), QStringLiteral("Another program")});
        QVERIFY(other.waitForReadyRead(5000));
        const QString id = QString::fromLatin1(other.readLine()).section(u' ', 1).trimmed();
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), id});
        const auto stop = qScopeGuard([&] {
            other.kill();
            other.waitForFinished();
        });
        QTRY_VERIFY(escapeGrabbed());
        QVERIFY(fixture.panel().isVisible());
        QVERIFY(keys->send(0x35, 0, platform::HotKeys::Event::Pressed));
        QTRY_VERIFY(!fixture.model->showsWelcome());

        fixture.model->setIsMenuPresented(false);
        QTRY_VERIFY(!fixture.panel().isVisible());
        QVERIFY(!escapeGrabbed());
    }

    void firstRunOpensByItselfAfterADelay() {
        QElapsedTimer clock;
        clock.start();
        Fixture fixture(true);
        QVERIFY(!fixture.model->isMenuPresented());
        QTRY_VERIFY(fixture.model->isMenuPresented());
        QVERIFY(clock.elapsed() >= AppShell::firstRunDelayMs);
        QVERIFY(!fixture.model->openedFromHotKey());
    }

    void notFirstRunStaysHidden() {
        Fixture fixture;
        QTest::qWait(AppShell::firstRunDelayMs + 300);
        QVERIFY(!fixture.model->isMenuPresented());
    }

    void shortcutCentresButReopeningGoesUnderTheTray() {
        Fixture fixture;
        fixture.model->setCentersOnShortcut(true);
        fixture.model->setOpenedFromHotKey(true);
        fixture.model->setIsMenuPresented(true);
        QTRY_VERIFY(fixture.panel().isVisible());
        const QRect screen = fixture.panel().screen()->availableGeometry();
        QCOMPARE(fixture.panel().y(), screen.y() + qRound(screen.height() * 0.2));
        QCOMPARE(fixture.panel().x() + 180, screen.x() + screen.width() / 2);

        fixture.model->setIsMenuPresented(false);
        QTRY_VERIFY(!fixture.panel().isVisible());
        fixture.shell->reopen();
        QTRY_VERIFY(fixture.panel().isVisible());
        QVERIFY(!fixture.model->openedFromHotKey());
        const QRect icon = fixture.shell->trayIcon()->geometry();
        QVERIFY2(icon.isValid(), "the test desktop's tray tells where the icon is");
        QCOMPARE(fixture.panel().y(), icon.bottom() + 1 + 6);
    }

    void toolTipFollowsTheShortcut() {
        Fixture fixture;
        fixture.model->setHotKeyCombo(KeyCombo{40, 0x1900});
        QCOMPARE(fixture.shell->trayIcon()->toolTip(), QStringLiteral("Tovik Launcher 2 (key 40/6400)"));
        fixture.model->setHotKeyCombo(KeyCombo{0, 0x100});
        QCOMPARE(fixture.shell->trayIcon()->toolTip(), QStringLiteral("Tovik Launcher 2 (key 0/256)"));
    }

    void trayIconDimsWhileARunIsInProgress() {
        Fixture fixture;
        QVERIFY(!fixture.shell->trayIcon()->isDimmed());
        RunProgress progress;
        progress.workspaceName = QStringLiteral("Site");
        fixture.model->setRunProgress(progress);
        QVERIFY(fixture.shell->trayIcon()->isDimmed());
        progress.isFinished = true;
        fixture.model->setRunProgress(progress);
        // Finished: full strength again though the progress stays on show.
        QVERIFY(!fixture.shell->trayIcon()->isDimmed());
        fixture.model->setRunProgress(std::nullopt);
        QVERIFY(!fixture.shell->trayIcon()->isDimmed());
    }

    void dimmedSymbolIsTheSymbolAtReducedOpacity() {
        const QImage full = TrayIcon::symbol(1.0).pixmap(22).toImage();
        const QImage dimmed = TrayIcon::symbol(0.45).pixmap(22).toImage();
        int maxAlphaFull = 0;
        int maxAlphaDimmed = 0;
        for (int y = 0; y < 22; ++y) {
            for (int x = 0; x < 22; ++x) {
                maxAlphaFull = std::max(maxAlphaFull, qAlpha(full.pixel(x, y)));
                maxAlphaDimmed = std::max(maxAlphaDimmed, qAlpha(dimmed.pixel(x, y)));
            }
        }
        QCOMPARE(maxAlphaFull, 255);
        QVERIFY(qAbs(maxAlphaDimmed - qRound(255 * 0.45)) <= 2);
    }

    void linksActOnTheModel() {
        Fixture fixture;
        const QString marker = fixture.folder.filePath(QStringLiteral("web-ran"));
        Workspace web = workspaceNamed(QStringLiteral("Web"));
        web.steps.append(makeStep(
            kind::RunCommand{QStringLiteral("echo ran >> '") + marker + QStringLiteral("'"), std::nullopt}));
        // A port another process already holds: the launch asks before it starts anything.
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost));
        Workspace api = workspaceNamed(QStringLiteral("Api"));
        api.steps.append(makeStep(kind::WaitFor{Condition{Condition::Port{holder.serverPort()}}, 30.0}));
        fixture.model->setWorkspaces({web, api});
        fixture.model->setIsMenuPresented(true);

        fixture.shell->openItems({QStringLiteral("dozadazazevav://launch/web")});
        QVERIFY(!fixture.model->isMenuPresented());
        QTRY_COMPARE_WITH_TIMEOUT(lineCount(marker), 1, 20'000);
        QVERIFY(fixture.model->launchedSet().contains(web.id));

        fixture.shell->openItems({QStringLiteral("dozadazazevav://close?id=") + uuidTextOf(web)});
        QTRY_VERIFY(!fixture.model->launchedSet().contains(web.id));

        // Switching launches the workspace again once the others are closed.
        fixture.shell->openItems({QStringLiteral("dozadazazevav://switch?name=web")});
        QTRY_COMPARE_WITH_TIMEOUT(lineCount(marker), 2, 20'000);

        fixture.shell->openItems({QStringLiteral("dozadazazevav://launch/api")});
        QTRY_VERIFY(fixture.model->portConflict().has_value());
        QCOMPARE(fixture.model->portConflict()->workspace.id, api.id);
        QVERIFY(fixture.model->isMenuPresented());
        QVERIFY(!fixture.model->launchedSet().contains(api.id));

        fixture.shell->openItems({QStringLiteral("dozadazazevav://launch/nothing")});
        QCOMPARE(fixture.model->lastFailure(), QStringLiteral("No workspace matches \u201Cnothing\u201D."));
        QVERIFY(fixture.model->isMenuPresented());
    }

    // An add link saves nothing by itself: the panel asks, and the workspace is added, selected
    // in the editor and announced only on the person's answer.
    void addLinkAsksBeforeAdding() {
        Fixture fixture;
        QTemporaryDir project;
        QVERIFY(project.isValid());
        const QString folder = QDir(project.path()).canonicalPath();
        fixture.shell->openItems({QStringLiteral("dozadazazevav://add?path=") + folder});
        QTRY_VERIFY(fixture.model->pendingRequest().has_value());
        QCOMPARE(fixture.model->pendingRequest()->folder, folder);
        QVERIFY(fixture.model->isMenuPresented());
        QVERIFY(fixture.model->workspaces().isEmpty());
        QVERIFY(fixture.notifications->posted.isEmpty());

        fixture.model->answerRequest(true);
        QCOMPARE(fixture.model->workspaces().size(), 1);
        const Workspace added = fixture.model->workspaces().first();
        QCOMPARE(fixture.model->editingWorkspaceID(), std::optional<QUuid>(added.id));
        QCOMPARE(fixture.notifications->posted.size(), 1);
        QCOMPARE(fixture.notifications->posted.first().title, QStringLiteral("Added ") + added.name);
    }

    // The two links any web page can send once the scheme is allowed: add a planted project,
    // then launch it. Nothing runs; the panel asks. Even once the person has agreed to add it, a
    // launch link asks again before its steps run.
    void addThenLaunchLinksRunNothing() {
        Fixture fixture;
        QTemporaryDir planted;
        QVERIFY(planted.isValid());
        const QString folder = QDir(planted.path()).canonicalPath();
        QFile package(folder + QStringLiteral("/package.json"));
        QVERIFY(package.open(QIODevice::WriteOnly));
        package.write(R"({"scripts":{"dev":"touch ran"}})");
        package.close();
        const QString name = QFileInfo(folder).fileName();
        const QString launchLink = QStringLiteral("dozadazazevav://launch/") + name;

        fixture.shell->openItems({QStringLiteral("dozadazazevav://add?path=") + folder, launchLink});
        QTRY_VERIFY(fixture.model->pendingRequest().has_value());
        QVERIFY(fixture.model->isMenuPresented());
        QTest::qWait(500);
        QVERIFY(fixture.model->workspaces().isEmpty());
        QVERIFY(!fixture.model->runProgress());
        QVERIFY(fixture.model->pendingRequest().has_value());

        fixture.model->answerRequest(true);
        const Workspace added = fixture.model->workspaces().first();
        fixture.shell->openItems({launchLink});
        QVERIFY(fixture.model->pendingRequest().has_value());
        QCOMPARE(fixture.model->pendingRequest()->workspace.id, added.id);
        QCOMPARE(fixture.model->selectedWorkspace()->id, added.id);
        QTest::qWait(500);
        QVERIFY(!fixture.model->runProgress());
        QVERIFY(fixture.model->launchedSet().isEmpty());
    }

    // The root and the shared folders never become workspaces, and say why.
    void addLinkForASystemFolderAddsNothing_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("root") << "/";
        QTest::newRow("temporary files") << "/tmp";
        QTest::newRow("processes") << "/proc";
    }
    void addLinkForASystemFolderAddsNothing() {
        QFETCH(QString, folder);
        Fixture fixture;
        fixture.shell->openItems({QStringLiteral("dozadazazevav://add?path=") + folder});
        QCOMPARE(fixture.model->lastFailure(), LinkRouter::systemFolderText(folder));
        QVERIFY(fixture.model->isMenuPresented());
        QTest::qWait(300);
        QVERIFY(!fixture.model->pendingRequest());
        QVERIFY(fixture.model->workspaces().isEmpty());
    }

    void unreadableImportShowsTheLauncherWithTheReason() {
        Fixture fixture;
        const QString file = fixture.folder.filePath(QStringLiteral("Broken.TOVIK"));
        QFile broken(file);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a workspace");
        broken.close();
        fixture.shell->openItems({QUrl::fromLocalFile(file).toString()});
        QTRY_VERIFY(
            fixture.model->lastFailure().startsWith(QStringLiteral("Couldn't import Broken.TOVIK: ")));
        QVERIFY(fixture.model->isMenuPresented());
        QVERIFY(fixture.model->workspaces().isEmpty());
    }

    void panelScreenshot() {
        Fixture fixture;
        QVERIFY(showAndActivate(fixture));
        QTest::qWait(100);
        const QImage image = fixture.panel().grabWindow();
        QCOMPARE(image.size() / image.devicePixelRatio(), QSize(360, 320));
        const QString folder = test::appBinDir() + QStringLiteral("/../tests/screenshots");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(image.save(folder + QStringLiteral("/shell-panel.png")));
        // The panel's colour fills it, and its title is drawn in lighter text.
        const QColor corner = image.pixelColor(20, 20);
        QVERIFY(qAbs(corner.red() - 28) <= 3 && qAbs(corner.blue() - 33) <= 3);
        bool lighter = false;
        for (int x = 0; x < image.width() && !lighter; ++x)
            lighter = image.pixelColor(x, image.height() / 2).lightness() > 120;
        QVERIFY(lighter);
    }

private:
    static QString uuidTextOf(const Workspace& workspace) {
        return workspace.id.toString(QUuid::WithoutBraces).toUpper();
    }
};

int main(int argc, char** argv) {
    // The real desktop's window system when there is one, whatever the test run chose.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    PanelWindow::chooseRenderer();
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    AppShellTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_appshell.moc"
