#include "app/cli/AppBridge.h"

#include "app/cli/ToolLogging.h"
#include "core/common/Uuid.h"
#include "platform/applications/Applications.h"
#include "platform/bus/ApplicationBus.h"

#include <QUrl>

namespace tovik::AppBridge {

using platform::ApplicationBus;

Handover handToApplication(const QString& uri) {
    const ApplicationBus::OpenResult result = ApplicationBus::shared()->open({uri});
    if (result.delivery == ApplicationBus::Delivery::Delivered)
        return Handover::Delivered;

    // One that owns the name but refused would refuse its own second instance too.
    if (result.delivery == ApplicationBus::Delivery::Failed)
        return Handover::Unreachable;
    const std::shared_ptr<platform::Applications> applications = platform::Applications::shared();
    const auto entry = applications->entryForId(QLatin1String(desktopId));
    if (!entry)
        return Handover::NotInstalled;
    // Without a bus a second instance could not hand over to a first one.
    if (result.delivery == ApplicationBus::Delivery::NoBus)
        return Handover::Unreachable;
    try {
        applications->open(entry->filePath, {QUrl(uri, QUrl::StrictMode)}, {});
        return Handover::Started;
    } catch (const platform::OpenError& error) {
        qCInfo(toolLog, "Couldn't start the application: %s", error.what());
        return Handover::Unreachable;
    }
}

void postDidLaunch(const QUuid& workspaceID) {
    ApplicationBus::shared()->post(QLatin1String(platform::bus::didLaunch), uuidText(workspaceID));
}

} // namespace tovik::AppBridge
