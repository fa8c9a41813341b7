#pragma once

#include "core/engine/StepOutcome.h"
#include "core/model/Workspace.h"

#include <QList>
#include <QString>

#include <optional>

namespace tovik::platform {
class Notifications;
}

namespace tovik {

// Tells the person how the application's long actions ended: a launch, a close, a workspace
// added from outside the launcher, a saved window layout. Every notification stands alone;
// nothing is replaced or withdrawn, and nothing is remembered.
class RunNotifier final {
public:
    explicit RunNotifier(platform::Notifications& notifications);

    // note: advice about window access, shown last.
    void notifyLaunch(const Workspace& workspace, const QList<StepOutcome>& outcomes,
                      const std::optional<QString>& note = std::nullopt);
    void notifyClose(const Workspace& workspace, const QList<StepOutcome>& outcomes);
    // Nothing is posted without a workspace.
    void notifyAdded(const std::optional<Workspace>& workspace);
    void notifyLayoutSaved(const Workspace& workspace, qint64 windowCount);

    // The advice a close gets when a step failed for want of window access.
    static QString windowAccessAdvice();

private:
    platform::Notifications& m_notifications;
};

} // namespace tovik
