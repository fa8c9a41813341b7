#include "app/model/BackgroundServices.h"

#include "app/model/AppModel.h"
#include "app/model/ToolNotices.h"
#include "platform/desktop/power/KeepAwakeLinux.h"
#include "platform/desktop/power/SessionEventsLinux.h"

namespace tovik::BackgroundServices {

void install(AppModelServices& services, QDBusConnection sessionBus) {
    services.refreshStatus = [](AppModel& model, std::function<void()> done) {
        model.refreshStatus(std::move(done));
    };
    services.scanListeners = [](AppModel& model, std::function<void()> done) {
        model.scanListeners(std::move(done));
    };
    services.startPanelRefresh = &AppModel::startPanelRefreshLoop;
    services.observeToolNotices = [sessionBus](AppModel& model) {
        new ToolNotices(sessionBus, model, &model);
    };
}

void start(AppModel& model, QDBusConnection sessionBus, QDBusConnection systemBus) {
    model.setKeepAwake(std::make_shared<platform::LinuxKeepAwake>(sessionBus, systemBus));
    model.startBackgroundTracking(new platform::LinuxSessionEvents(systemBus, &model));
}

} // namespace tovik::BackgroundServices
