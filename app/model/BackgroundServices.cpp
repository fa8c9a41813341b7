/*
 * Wires the model to its background operations in two steps: install only stores callables in the
 * services struct, most passing straight to the model's own methods, and start later gives the
 * model a keep-awake over both buses and a session-events source parented to it.
 */
#include "app/model/BackgroundServices.h"

#include "app/model/AppModel.h"
#include "app/model/ToolNotices.h"
#include "platform/desktop/power/KeepAwakeLinux.h"
#include "platform/desktop/power/SessionEventsLinux.h"

namespace tovik::BackgroundServices {

void install(AppModelServices& services, QDBusConnection sessionBus, const QString& toolExecutable) {
    services.refreshStatus = [](AppModel& model, std::function<void()> done) {
        model.refreshStatus(std::move(done));
    };
    services.scanListeners = [](AppModel& model, std::function<void()> done) {
        model.scanListeners(std::move(done));
    };
    services.startPanelRefresh = &AppModel::startPanelRefreshLoop;
    services.observeToolNotices = [sessionBus, toolExecutable](AppModel& model) {
        // An empty path takes the constructor without one; either way the observer is the model's
        // child.
        if (toolExecutable.isEmpty())
            new ToolNotices(sessionBus, model, &model);
        else
            new ToolNotices(sessionBus, model, toolExecutable, &model);
    };
}

void start(AppModel& model, QDBusConnection sessionBus, QDBusConnection systemBus) {
    model.setKeepAwake(std::make_shared<platform::LinuxKeepAwake>(sessionBus, systemBus));
    model.startBackgroundTracking(new platform::LinuxSessionEvents(systemBus, &model));
}

} // namespace tovik::BackgroundServices
