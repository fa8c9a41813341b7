#include "app/shell/ApplicationModel.h"

#include "app/model/AppModel.h"
#include "app/shell/AppModelShell.h"
#include "core/engine/WorkspaceLauncher.h"
#include "core/model/WorkspaceStore.h"

namespace tovik {

std::unique_ptr<ShellModel> createApplicationModel() {
    auto* model =
        new AppModel(std::make_shared<WorkspaceStore>(), std::make_shared<const WorkspaceLauncher>());
    AppModel::setShared(model);
    model->startUp();
    auto shell = std::make_unique<AppModelShell>(*model, AppModelShell::ComboText());
    // The shell's model outlives every view and the panel; the application model goes with it.
    model->setParent(shell.get());
    return shell;
}

QUrl applicationLauncherView() {
    return QUrl(QStringLiteral("qrc:/tovik/shell/PanelPlaceholder.qml"));
}

} // namespace tovik
