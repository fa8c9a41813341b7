// The application's entry, run by the executable in place of main when it is not the tool.

#include "app/launcher/EngineModel.h"
#include "app/launcher/LauncherController.h"
#include "app/launcher/ViewEngine.h"
#include "app/model/AppModel.h"
#include "app/model/BackgroundJob.h"
#include "app/model/DesktopActions.h"
#include "app/settings/SettingsWindow.h"
#include "app/settings/editor/EditorDialogs.h"
#include "app/shell/AppShell.h"
#include "app/shell/ApplicationModel.h"
#include "app/shell/ApplicationService.h"
#include "app/shell/CaretBlink.h"
#include "app/shell/DisplayCheck.h"
#include "app/shell/InstanceLock.h"
#include "app/shell/LinkRouter.h"
#include "app/shell/PanelWindow.h"
#include "app/shell/icons/ApplicationIcon.h"
#include "core/model/WorkspaceStore.h"
#include "platform/desktop/power/QuitOnSignals.h"
#include "platform/system/Process.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QThread>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace tovik;

void printLine(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Without an address the bus library would fall back to X11 auto-launching, which leaves a stray
// bus daemon behind; a session with neither address nor socket has no bus.
QDBusConnection sessionBus() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
        (runtime.isEmpty() || !QFileInfo::exists(runtime + QStringLiteral("/bus"))))
        return QDBusConnection(QString());
    return QDBusConnection::sessionBus();
}

// Steps still running get as long to end as the tool gives them on Ctrl+C: SIGTERM to their
// process groups, then SIGKILL.
constexpr std::chrono::seconds commandGrace{2};
// What other background work gets to end once it is told to stop.
constexpr std::chrono::seconds jobsGrace{3};

// After the event loop: a launch under way is told to stop and the commands it runs end, and
// every other job gets a moment. A job still running then may use what the teardown destroys,
// so the process then ends without tearing down (the time log was written on the way out).
int finishBackgroundWork(int code) {
    BackgroundJob::finishAll(std::chrono::milliseconds(0));
    platform::process::endRunningCommands(commandGrace);
    if (BackgroundJob::finishAll(jobsGrace))
        return code;
    qCWarning(jobsLog, "%d background jobs did not end in time; ending without them.",
              BackgroundJob::runningCount());
    std::fflush(nullptr);
    std::_Exit(code);
}

// The model the exit handler closes up: exit handlers take no argument.
QPointer<AppModel> modelToCloseUp;

// Set while the event loop runs: an exit() meanwhile comes from a library that gave up, such as
// Qt's X11 connection when the X server goes away (it prints its one line and exits).
std::atomic<bool> runningLoop{false};

// Closes up as quitting would (the time log's open sessions end, a launch's commands end), and
// ends the process without tearing down the objects the loop still uses. The model is touched
// only on the GUI thread, the one Qt exits on.
void closeUpOnUnexpectedExit() {
    if (!runningLoop.exchange(false))
        return;
    if (modelToCloseUp && QThread::currentThread() == modelToCloseUp->thread())
        modelToCloseUp->pauseTracking();
    finishBackgroundWork(1);
    std::fflush(nullptr);
    std::_Exit(1);
}

// Returns false after printing why, when there is nothing to show windows on.
bool prepareDisplay() {
    const DisplayCheck::Environment environment = DisplayCheck::current();
    switch (DisplayCheck::choose(environment)) {
    case DisplayCheck::Choice::NoDisplay:
        printLine(DisplayCheck::noDisplayText());
        return false;
    case DisplayCheck::Choice::Xcb:
        qputenv("QT_QPA_PLATFORM", "xcb");
        break;
    case DisplayCheck::Choice::Wayland:
        qputenv("QT_QPA_PLATFORM", "wayland");
        return true;
    case DisplayCheck::Choice::PersonsChoice:
        if (!environment.platform.startsWith(QLatin1String("xcb")))
            return true;
        break;
    }
    if (!DisplayCheck::canReachX11(environment.display)) {
        printLine(DisplayCheck::unreachableDisplayText(environment.display));
        return false;
    }
    return true;
}

} // namespace

extern "C" Q_DECL_EXPORT int tovik_application_main(int argc, char** argv) {
    if (!prepareDisplay())
        return 1;

    PanelWindow::chooseRenderer();
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("dorvane"));
    QApplication::setApplicationName(QStringLiteral("dozadazazevav"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tovik Launcher"));
    QApplication::setDesktopFileName(QStringLiteral("com.dorvane.dozadazazevav"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Numbers in files never follow the person's locale.
    std::setlocale(LC_NUMERIC, "C");
    // The application's background work; it outlives everything that hands work to it.
    JobRunner jobs;

    QStringList items;
    const QStringList arguments = QApplication::arguments().mid(1);
    for (const QString& argument : arguments)
        items.append(LinkRouter::openedItemFromArgument(argument, QDir::currentPath()));

    ApplicationService service(sessionBus());
    if (service.claim() == ApplicationService::Claim::AlreadyOwned) {
        if (ApplicationService::handOver(sessionBus(), items))
            return 0;
        printLine(QStringLiteral("Tovik Launcher is already running but did not answer."));
        return 1;
    }
    // The name on the bus decides between starts that share a bus; the data folder's lock also
    // between starts without one (or on different ones), which cannot reach each other.
    const InstanceLock instanceLock(WorkspaceStore::dataDirectory().localPath());
    if (instanceLock.state() == InstanceLock::State::HeldElsewhere) {
        printLine(items.isEmpty()
                      ? QStringLiteral("Tovik Launcher is already running.")
                      : QStringLiteral("Tovik Launcher is already running but can't be reached."));
        return items.isEmpty() ? 0 : 1;
    }

    // Every window (the panel, Settings, dialogs) shows the application's icon in title bars and
    // task switchers.
    QApplication::setWindowIcon(ApplicationIcon::icon());
    // Logging out, Ctrl+C and a closed terminal quit as the menu's Quit does. Should the main
    // thread be stuck, no command of a launch under way is left behind when the process is
    // ended without it.
    platform::QuitOnSignals quitOnSignals;
    quitOnSignals.setBeforeForcedEnd([] { platform::process::endRunningCommands(commandGrace); });
    std::unique_ptr<AppModelShell> model = createApplicationModel(sessionBus());
    service.serve(*new DesktopActions(model->appModel(), model.get()));
    const CaretBlink caretBlink;
    QQmlApplicationEngine engine;
    // The views' module lies in the resources, where Qt 6.4 does not look by itself.
    engine.addImportPath(QStringLiteral("qrc:/"));
    ViewEngine::prepare(engine);
    EngineModel::set(engine, &model->appModel());
    AppShell shell(*model, engine, applicationLauncherView());
    shell.start();
    const std::unique_ptr<SettingsWindow> settings = createSettingsWindow(*model, engine);
    shell.setSettingsOpener([&settings] { settings->open(); });
    // The launcher leaves for Settings and quits through the shell, and asks for folders through
    // the desktop's dialog.
    LauncherController::setEnvironment({[&shell] { shell.openSettings(); }, [] { QCoreApplication::quit(); },
                                        std::make_shared<DesktopEditorDialogs>()});
    QObject::connect(&service, &ApplicationService::openRequested, &shell, &AppShell::openItems);
    QObject::connect(&service, &ApplicationService::activateRequested, &shell, &AppShell::reopen);
    // Nothing could reach this instance any more, and the next start would be refused by the
    // data folder's lock: quitting lets that start take over.
    QObject::connect(&service, &ApplicationService::busLost, &application, [] {
        printLine(QStringLiteral("Tovik Launcher lost its session bus and quits."));
        QCoreApplication::quit();
    });
    shell.openItems(items);
    modelToCloseUp = &model->appModel();
    std::atexit(closeUpOnUnexpectedExit);
    runningLoop = true;
    const int code = QApplication::exec();
    runningLoop = false;
    return finishBackgroundWork(code);
}
