/*
 * Adapts Windows::shared() to InstanceWindows and gives windows that name no process an owner
 * through Applications::shared(). Both look up the shared object on every call rather than holding
 * one.
 */
#include "platform/windows/ApplicationWindows.h"

#include "platform/windows/Windows.h"

#include <limits>

namespace tovik::platform {

namespace {

class SharedInstanceWindows final : public InstanceWindows {
public:
    QList<quint64> windowsOf(qint64 pid) const override {
        // Pids that do not fit the qint32 the window layer takes, or are not positive, give an
        // empty list instead of a truncated pid.
        if (pid <= 0 || pid > std::numeric_limits<qint32>::max())
            return {};
        const QList<WindowInfo> frontToBack = Windows::shared()->windows(static_cast<qint32>(pid)).windows;
        QList<quint64> bottomToTop;
        bottomToTop.reserve(frontToBack.size());
        // Iterating in reverse turns front-to-back into bottom-to-top: [A front, B, C back]
        // becomes [C, B, A].
        for (auto it = frontToBack.crbegin(); it != frontToBack.crend(); ++it)
            bottomToTop.append(it->id);
        return bottomToTop;
    }
    bool raise(quint64 window) override {
        // An id too large for WindowId returns false without calling the backend, rather than
        // being cut down to another window's id.
        return window <= std::numeric_limits<WindowId>::max() &&
               Windows::shared()->raise(static_cast<WindowId>(window));
    }
    bool close(quint64 window) override {
        return window <= std::numeric_limits<WindowId>::max() &&
               Windows::shared()->close(static_cast<WindowId>(window)).delivered();
    }
};

} // namespace

std::shared_ptr<InstanceWindows> createInstanceWindows() {
    return std::make_shared<SharedInstanceWindows>();
}

WindowOwner windowOwnerByDesktopEntry() {
    return [](const QString& applicationId) -> std::optional<qint64> {
        const std::shared_ptr<Applications> applications = Applications::shared();
        const std::optional<QString> entry = applications->entryIdForWindowClass(applicationId);
        if (!entry)
            return std::nullopt;
        // Windows carry no process, so several instances of one application cannot be told
        // apart: the oldest gets them all, which keeps each window listed once.
        const QList<RunningApplication> running = applications->runningApplications(*entry);
        // An entry with no running instance owns nothing, so those windows get no pid.
        if (running.isEmpty())
            return std::nullopt;
        return running.first().pid;
    };
}

} // namespace tovik::platform
