/*
 * Keeps the process-wide Applications backend in one BackendSlot, whose fallback maker is
 * NoApplications; shared, setShared and useDesktopBackend all go through it. useDesktopBackend
 * only registers a maker, so the applications module is loaded through modules::make when a
 * backend is made from it, and a failed load gives NoApplications instead.
 */
#include "platform/applications/Applications.h"

#include "platform/applications/ApplicationsModule.h"
#include "platform/modules/BackendModule.h"
#include "platform/modules/BackendSlot.h"

namespace tovik::platform {

namespace {

std::shared_ptr<Applications> noApplications() {
    return std::make_shared<NoApplications>();
}

BackendSlot<Applications>& slot() {
    static BackendSlot<Applications> instance(noApplications);
    return instance;
}

} // namespace

// Program, then its run arguments, then the script: "/usr/bin/konsole" with {"-e"} and "/tmp/a.sh"
// gives {"/usr/bin/konsole", "-e", "/tmp/a.sh"}.
QStringList Terminal::commandLine(const QString& scriptPath) const {
    return QStringList{program} + runArguments + QStringList{scriptPath};
}

Outcome nothingOpens(const QUrl& item) {
    const QString name = item.isLocalFile() ? item.toLocalFile() : item.toDisplayString();
    return Outcome::failure(QStringLiteral("No application is set to open %1.").arg(name));
}

std::shared_ptr<Applications> Applications::shared() {
    return slot().get();
}

void Applications::setShared(std::shared_ptr<Applications> backend) {
    slot().set(std::move(backend));
}

void Applications::useDesktopBackend(std::shared_ptr<InstanceWindows> windows) {
    slot().setMaker([windows]() -> std::shared_ptr<Applications> {
        auto made = modules::make<Applications>(applicationsmodule::name, applicationsmodule::entry,
                                                "applications", windows);
        return made ? made : noApplications();
    });
}

} // namespace tovik::platform
