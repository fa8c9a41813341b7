// The application's entry, run by the executable in place of main when it is not the tool.

#include "app/launcher/LauncherController.h"
#include "app/launcher/ViewEngine.h"
#include "app/model/AppModel.h"
#include "app/model/DesktopActions.h"
#include "app/settings/SettingsWindow.h"
#include "app/settings/editor/EditorDialogs.h"
#include "app/shell/AppShell.h"
#include "app/shell/ApplicationMain.h"
#include "app/shell/ApplicationModel.h"
#include "app/shell/ApplicationService.h"
#include "app/shell/DisplayCheck.h"
#include "app/shell/LinkRouter.h"
#include "app/shell/PanelWindow.h"
#include "app/shell/icons/ApplicationIcon.h"
#include "platform/DesktopBackends.h"
#include "platform/desktop/power/QuitOnSignals.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QQmlApplicationEngine>

#include <clocale>
#include <cstdio>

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

    // Every window (the panel, Settings, dialogs) shows the application's icon in title bars and
    // task switchers.
    QApplication::setWindowIcon(ApplicationIcon::icon());
    platform::installDesktopBackends();
    // Logging out, Ctrl+C and a closed terminal quit as the menu's Quit does.
    platform::QuitOnSignals quitOnSignals;
    std::unique_ptr<ShellModel> model = createApplicationModel(sessionBus());
    service.serve(*new DesktopActions(*AppModel::shared(), model.get()));
    QQmlApplicationEngine engine;
    // The views' module lies in the resources, where Qt 6.4 does not look by itself.
    engine.addImportPath(QStringLiteral("qrc:/"));
    ViewEngine::prepare(engine);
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
    shell.openItems(items);
    return QApplication::exec();
}
