/*
 * Turns how a run ended into one desktop notification each time, and posts it through the
 * Notifications service given at construction, which is held by reference and so must outlive the
 * notifier. A launch and a close both sort their outcomes by status kind. If any step failed, the
 * title names a problem, the body lists one "summary — status text" line per failed step, and a
 * sound is requested. Otherwise the body lists the lines worth reading, or falls back to a step
 * count or a fixed sentence. Window-access advice tags the notification with the accessibility
 * category. Nothing is kept between calls.
 */
#include "app/model/RunNotifier.h"

#include "core/model/WorkspaceQueries.h"
#include "platform/desktop/notifications/Notifications.h"

#include <QStringList>

#include <algorithm>

namespace tovik {

namespace {

// Set as the category only when the body carries window-access advice.
const QString accessibilityCategory = QStringLiteral("accessibility");

QString failedLine(const StepOutcome& outcome) {
    return outcome.summary + QStringLiteral(" \u2014 ") + outcome.status.text();
}

// Keeps the input order; an empty list or no match gives an empty list.
QList<StepOutcome> withStatus(const QList<StepOutcome>& outcomes, StepStatus::Kind kind) {
    QList<StepOutcome> matching;
    for (const StepOutcome& outcome : outcomes) {
        if (outcome.status.kind() == kind)
            matching.append(outcome);
    }
    return matching;
}

// A failure that came from missing window access; the first word is the one failures from
// other systems' wording may still carry.
bool needsWindowAccess(const StepOutcome& outcome) {
    // The match is case-sensitive, and either phrase is enough.
    const QString& message = outcome.status.text();
    return message.contains(QLatin1String("Accessibility")) ||
           message.contains(QLatin1String("window access"));
}

} // namespace

RunNotifier::RunNotifier(platform::Notifications& notifications) : m_notifications(notifications) {}

QString RunNotifier::windowAccessAdvice() {
    return QStringLiteral("Window access needs an X11 session with a window manager.");
}

void RunNotifier::notifyLaunch(const Workspace& workspace, const QList<StepOutcome>& outcomes,
                               const std::optional<QString>& note) {
    platform::Notification notification;
    const QList<StepOutcome> failed = withStatus(outcomes, StepStatus::Kind::failed);
    // Once a single step failed, only the failed steps are listed: skipped steps and details are
    // left out.
    if (!failed.isEmpty()) {
        notification.title = workspace.name + QStringLiteral(" had a problem");
        QStringList lines;
        for (const StepOutcome& outcome : failed)
            lines.append(failedLine(outcome));
        notification.body = lines.join(QLatin1Char('\n'));
        notification.withSound = true;
    } else {
        notification.title = workspace.name + QStringLiteral(" is ready");
        QStringList lines;
        // Steps that did not run are explained, and succeeded steps appear only when they carry a
        // detail.
        for (const StepOutcome& outcome : outcomes) {
            if (outcome.status.kind() == StepStatus::Kind::didNotRun)
                lines.append(outcome.summary + QStringLiteral(" didn't run: ") + outcome.status.text());
            else if (outcome.detail)
                lines.append(outcome.summary + QStringLiteral(": ") + *outcome.detail);
        }
        if (!lines.isEmpty()) {
            notification.body = lines.join(QLatin1Char('\n'));
        } else {
            // Reached when no step was skipped and none has a detail: two plain successes give "2
            // steps done", and no outcomes at all give "0 steps done".
            const qsizetype done = withStatus(outcomes, StepStatus::Kind::succeeded).size();
            notification.body =
                done == 1 ? QStringLiteral("1 step done") : QStringLiteral("%1 steps done").arg(done);
        }
    }
    // The note goes on its own last line, after failures too, and marks the notification for
    // accessibility.
    if (note) {
        if (!notification.body.isEmpty())
            notification.body += QLatin1Char('\n');
        notification.body += *note;
        notification.category = accessibilityCategory;
    }
    m_notifications.post(notification);
}

void RunNotifier::notifyClose(const Workspace& workspace, const QList<StepOutcome>& outcomes) {
    platform::Notification notification;
    QStringList lines;
    const QList<StepOutcome> failed = withStatus(outcomes, StepStatus::Kind::failed);
    if (!failed.isEmpty()) {
        notification.title = workspace.name + QStringLiteral(" didn't fully close");
        for (const StepOutcome& outcome : failed)
            lines.append(failedLine(outcome));
        // The advice is added once, however many failed steps mention window access.
        if (std::any_of(failed.begin(), failed.end(), needsWindowAccess)) {
            lines.append(windowAccessAdvice());
            notification.category = accessibilityCategory;
        }
        notification.withSound = true;
    } else {
        notification.title = workspace.name + QStringLiteral(" closed");
        // A success with a detail reads as summary followed by the detail in parentheses.
        for (const StepOutcome& outcome : withStatus(outcomes, StepStatus::Kind::succeeded))
            lines.append(outcome.detail
                             ? outcome.summary + QStringLiteral(" (") + *outcome.detail + QLatin1Char(')')
                             : outcome.summary);
        // Also reached when outcomes exist but none succeeded or failed.
        if (lines.isEmpty())
            lines.append(QStringLiteral("Nothing was open."));
    }
    notification.body = lines.join(QLatin1Char('\n'));
    m_notifications.post(notification);
}

void RunNotifier::notifyAdded(const std::optional<Workspace>& workspace) {
    if (!workspace)
        return;
    QStringList summaries;
    // The steps' summaries keep step order, and are joined by arrows into the body; a workspace
    // with no steps gets an empty body.
    for (const Step& step : workspace->steps)
        summaries.append(summary(step.kind));
    m_notifications.post(
        {QStringLiteral("Added ") + workspace->name, summaries.join(QStringLiteral(" \u2192 ")), false, {}});
}

void RunNotifier::notifyLayoutSaved(const Workspace& workspace, qint64 windowCount) {
    // Only exactly one gives the singular; zero reads "0 windows".
    const QString windows =
        windowCount == 1 ? QStringLiteral("1 window") : QStringLiteral("%1 windows").arg(windowCount);
    m_notifications.post({QStringLiteral("Saved ") + workspace.name + QStringLiteral("'s layout"),
                          windows + QStringLiteral(" will go back to these spots on every launch."),
                          false,
                          {}});
}

} // namespace tovik
