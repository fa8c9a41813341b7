#include "app/shell/ApplicationModel.h"

#include "app/model/AppModel.h"
#include "app/model/RunNotifier.h"
#include "app/shell/AppModelShell.h"
#include "core/engine/WorkspaceLauncher.h"
#include "core/model/WorkspaceStore.h"
#include "platform/desktop/autostart/LoginItemLinux.h"
#include "platform/desktop/hotkeys/GlobalHotKey.h"
#include "platform/desktop/notifications/NotificationsLinux.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtQml/qqmlextensionplugin.h>

// The launcher's views are linked in statically.
Q_IMPORT_QML_PLUGIN(TovikPlugin)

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

} // namespace

std::unique_ptr<ShellModel> createApplicationModel(const QDBusConnection& bus) {
    auto* services = new DesktopServices(bus, nullptr);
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

QUrl applicationLauncherView() {
    return QUrl(QStringLiteral("qrc:/Tovik/LauncherView.qml"));
}

} // namespace tovik
