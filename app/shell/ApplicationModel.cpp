#include "app/shell/ApplicationModel.h"

#include "app/model/AppModel.h"
#include "app/model/RunNotifier.h"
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

#include <QCoreApplication>
#include <QFileInfo>

namespace tovik {

namespace {

// The notification service and the notifier live as long as the model that posts through them.
struct DesktopServices final : QObject {
    explicit DesktopServices(const QDBusConnection& bus, QObject* parent)
        : QObject(parent), notifications(new platform::LinuxNotifications(bus, this)),
          notifier(*notifications),
          loginItem(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()) {}

    platform::LinuxNotifications* notifications;
    RunNotifier notifier;
    platform::LinuxLoginItem loginItem;
};

const char* const desktopServicesName = "desktopServices";

// The launcher shortcut as the Settings recorder changes it. The model does not switch its global
// shortcuts off and on yet, so the pause has nothing to pause and a recorded combination becomes
// the model's shortcut as it stands.
class ModelLauncherHotKeys final : public QObject, public LauncherHotKeys {
public:
    ModelLauncherHotKeys(AppModel& model, QObject* parent) : QObject(parent), m_model(model) {}
    void suspendHotKeys() override {}
    void resumeHotKeys() override {}
    std::optional<QString> setLauncherHotKey(const KeyCombo& combo) override {
        m_model.setHotKeyCombo(combo);
        return std::nullopt;
    }

private:
    AppModel& m_model;
};

struct SettingsDesktop final : QObject {
    SettingsDesktop(AppModel& model, QObject* parent) : QObject(parent), hotKeys(model, this) {}
    ModelLauncherHotKeys hotKeys;
    platform::QtBeep beep;
};

} // namespace

std::unique_ptr<ShellModel> createApplicationModel(const QDBusConnection& bus) {
    auto* services = new DesktopServices(bus, nullptr);
    services->setObjectName(QString::fromLatin1(desktopServicesName));
    AppModelServices modelServices;
    modelServices.isLaunchAtLoginEnabled = [services] { return services->loginItem.isEnabled(); };
    modelServices.setLaunchAtLoginEnabled = [services](bool enabled) -> std::optional<QString> {
        const platform::LoginItemResult result =
            enabled ? services->loginItem.registerItem() : services->loginItem.unregisterItem();
        return result.succeeded ? std::nullopt : std::optional<QString>(result.reason);
    };
    auto* model = new AppModel(std::make_shared<WorkspaceStore>(),
                               std::make_shared<const WorkspaceLauncher>(), modelServices);
    AppModel::setShared(model);
    model->startUp();

    auto shell = std::make_unique<AppModelShell>(*model, [](const KeyCombo& combo) {
        return platform::GlobalHotKey::Combo{combo.keyCode, combo.modifiers}.displayString();
    });
    shell->operations.notifyAdded = [services](const Workspace& workspace) {
        services->notifier.notifyAdded(workspace);
    };
    // The application model and the desktop services go with the shell's model, which outlives
    // every view and the panel.
    model->setParent(shell.get());
    services->setParent(shell.get());
    return shell;
}

std::unique_ptr<SettingsWindow> createSettingsWindow(ShellModel& shellModel, QQmlEngine& engine) {
    AppModel& model = *AppModel::shared();
    auto* services = static_cast<DesktopServices*>(
        shellModel.findChild<QObject*>(QString::fromLatin1(desktopServicesName), Qt::FindDirectChildrenOnly));
    auto* desktop = new SettingsDesktop(model, &shellModel);
    SettingsServices settings;
    settings.hotKeys = &desktop->hotKeys;
    settings.beep = &desktop->beep;
    settings.reveal = [](const QString& path) { platform::Applications::shared().reveal(path); };
    settings.hasWindowAccess = [] { return WindowCloser::isTrusted(); };
    settings.notificationsAllowed = [services] {
        return services && services->notifications->isAuthorised();
    };
    return std::make_unique<SettingsWindow>(model, engine, settings);
}

QUrl applicationLauncherView() {
    return QUrl(QStringLiteral("qrc:/tovik/shell/PanelPlaceholder.qml"));
}

} // namespace tovik
