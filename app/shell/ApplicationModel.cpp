#include "app/shell/ApplicationModel.h"

#include "app/model/AppModel.h"
#include "app/model/BackgroundJob.h"
#include "app/model/BackgroundServices.h"
#include "app/settings/HotKeySwitch.h"
#include "app/settings/SettingsWindow.h"
#include "app/shell/AppModelShell.h"
#include "core/engine/WindowCloser.h"
#include "core/engine/WorkspaceLauncher.h"
#include "core/model/WorkspaceStore.h"
#include "platform/applications/Applications.h"
#include "platform/desktop/autostart/LoginItemLinux.h"
#include "platform/desktop/hotkeys/GlobalHotKey.h"
#include "platform/desktop/notifications/NotificationsLinux.h"
#include "platform/desktop/seams/Beep.h"
#include "platform/windows/Windows.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QtQml/qqmlextensionplugin.h>

// The launcher's views are linked in statically.
Q_IMPORT_QML_PLUGIN(TovikPlugin)

namespace tovik {

namespace {

// The desktop's services the model and the Settings window share, living as long as the model.
struct DesktopServices final : QObject {
    explicit DesktopServices(const QDBusConnection& bus, QObject* parent)
        : QObject(parent), notifications(std::make_shared<platform::LinuxNotifications>(bus)),
          loginItem(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()) {}

    std::shared_ptr<platform::LinuxNotifications> notifications;
    platform::LinuxLoginItem loginItem;
};

const char* const desktopServicesName = "desktopServices";

// The launcher shortcut as the Settings recorder changes it: recording pauses every global
// shortcut, so the keys a person presses reach the recorder and nothing else.
class ModelLauncherHotKeys final : public LauncherHotKeys {
public:
    explicit ModelLauncherHotKeys(AppModel& model) : m_shortcuts(model.shortcuts()) {}
    void suspendHotKeys() override { m_shortcuts.suspendHotKeys(); }
    void resumeHotKeys() override { m_shortcuts.resumeHotKeys(); }
    std::optional<QString> setLauncherHotKey(const KeyCombo& combo) override {
        return m_shortcuts.setLauncherHotKey(combo);
    }

private:
    ShortcutManager& m_shortcuts;
};

struct SettingsDesktop final : QObject {
    SettingsDesktop(AppModel& model, QObject* parent) : QObject(parent), hotKeys(model) {}
    ModelLauncherHotKeys hotKeys;
    platform::QtBeep beep;
};

} // namespace

std::unique_ptr<AppModelShell> createApplicationModel(const QDBusConnection& bus) {
    auto* services = new DesktopServices(bus, nullptr);
    services->setObjectName(QString::fromLatin1(desktopServicesName));
    AppModelServices modelServices;
    modelServices.isLaunchAtLoginEnabled = [services] { return services->loginItem.isEnabled(); };
    modelServices.setLaunchAtLoginEnabled = [services](bool enabled) -> std::optional<QString> {
        const platform::LoginItemResult result =
            enabled ? services->loginItem.registerItem() : services->loginItem.unregisterItem();
        return result.succeeded ? std::nullopt : std::optional<QString>(result.reason);
    };
    // Global shortcuts are key grabs on the X server, or on a Wayland desktop the portal's.
    platform::HotKeys::useDesktopBackend(QStringLiteral("com.dorvane.dozadazazevav"));
    BackgroundServices::install(modelServices, bus);
    auto* model = new AppModel(std::make_shared<WorkspaceStore>(),
                               std::make_shared<const WorkspaceLauncher>(), modelServices);
    // Background work that failed without a handler of its own is told in the launcher's banner.
    BackgroundJob::setFailureReport([model = QPointer<AppModel>(model)](const QString& reason) {
        if (model)
            model->setLastFailure(AppModel::backgroundFailurePrefix + reason);
    });
    model->runs()->setNotifications(services->notifications);
    model->startUp();

    auto shell = std::make_unique<AppModelShell>(*model, [](const KeyCombo& combo) {
        return platform::GlobalHotKey::Combo{combo.keyCode, combo.modifiers}.displayString();
    });
    // Global shortcuts first, then the background work: the time log, keep-awake, the refresh.
    shell->backgroundServices = [model, bus] {
        model->shortcuts().registerHotKey();
        model->shortcuts().registerWorkspaceHotKeys();
        BackgroundServices::start(*model, bus, QDBusConnection::systemBus());
    };
    // The application model and the desktop services go with the shell's model, which outlives
    // every view and the panel.
    model->setParent(shell.get());
    services->setParent(shell.get());
    return shell;
}

std::unique_ptr<SettingsWindow> createSettingsWindow(AppModelShell& shellModel, QQmlEngine& engine) {
    AppModel& model = shellModel.appModel();
    auto* services = static_cast<DesktopServices*>(
        shellModel.findChild<QObject*>(QString::fromLatin1(desktopServicesName), Qt::FindDirectChildrenOnly));
    auto* desktop = new SettingsDesktop(model, &shellModel);
    SettingsServices settings;
    settings.hotKeys = &desktop->hotKeys;
    settings.beep = &desktop->beep;
    settings.reveal = [](const QString& path) { return platform::Applications::shared()->reveal(path); };
    settings.hasWindowAccess = [] { return WindowCloser::isTrusted(); };
    settings.missesNativeWindows = [] { return platform::Windows::shared()->missesNativeWindows(); };
    settings.notificationsAllowed = [services] {
        return services && services->notifications->isAuthorised();
    };
    return std::make_unique<SettingsWindow>(model, engine, settings);
}

QUrl applicationLauncherView() {
    return QUrl(QStringLiteral("qrc:/Tovik/LauncherView.qml"));
}

} // namespace tovik
