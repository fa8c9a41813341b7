/*
 * Captures and restores the frame of the window each step shows. window() links a step to a window
 * through a WindowOwnership::Context: the step's target comes from context.target, and the
 * application's windows from WindowOwnership::windows. capture() reads every frame once with one
 * context. apply() polls in passes, building a fresh context each pass, places each step's window
 * as soon as it is found, and removes that step from the pending list. applyInBackground() runs
 * apply() on the global thread pool and ties cancelling its future to the cancel check.
 */
#include "core/engine/WindowLayout.h"

#include "platform/windows/Windows.h"

#include <QDeadlineTimer>
#include <QPromise>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <limits>
#include <memory>

namespace tovik {

namespace {

// These are the only kinds that can have a window here; any other kind is skipped before ownership
// is asked.
bool showsWindow(const Step& step) {
    return std::holds_alternative<kind::OpenApp>(step.kind) ||
           std::holds_alternative<kind::OpenPath>(step.kind) ||
           std::holds_alternative<kind::RevealInFinder>(step.kind) ||
           std::holds_alternative<kind::OpenLatest>(step.kind);
}

QRectF rectOf(const WindowFrame& frame) {
    return QRectF(frame.x, frame.y, frame.width, frame.height);
}

// Sleeps up to the pause, waking early when the restore is cancelled.
void pause(int milliseconds, const std::function<bool()>& cancelled) {
    // Sleeps in slices of at most 50 ms, so cancellation is noticed within about that time: a 1000
    // ms pause checks about 20 times.
    QDeadlineTimer until(milliseconds);
    while (!until.hasExpired()) {
        if (cancelled && cancelled())
            return;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(50, until.remainingTime())));
    }
}

} // namespace

WindowLayout::WindowLayout(ApplicationResolver resolver) : m_resolver(resolver) {}

std::optional<WindowCloser::Window> WindowLayout::window(const Step& step, const Workspace& workspace,
                                                         WindowOwnership::Context& context) {
    if (!showsWindow(step))
        return std::nullopt;
    const std::optional<StepTarget> target = context.target(step);
    if (!target)
        return std::nullopt;
    const WindowOwnership::AppWindows appWindows =
        WindowOwnership::windows(target->bundleIdentifier, context);
    if (!target->url) {
        if (appWindows.apps.isEmpty())
            return std::nullopt;
        // Only the first instance is looked at, and from it the front window, since the list runs
        // front to back.
        const qint64 pid = appWindows.apps.first().pid;
        // The pid must fit the qint32 that WindowCloser takes; anything else gives none.
        if (pid <= 0 || pid > std::numeric_limits<qint32>::max())
            return std::nullopt;
        const QList<WindowCloser::Window> windows = WindowCloser::windows(static_cast<qint32>(pid));
        if (windows.isEmpty())
            return std::nullopt;
        return windows.first();
    }
    // Of the workspace's windows, the one that shows this step's folder: a workspace that opens
    // two folders in one editor owns both windows, and each step has its own. Until the step's
    // window opens it has none, so a restore keeps waiting for it rather than moving another.
    const auto owned = appWindows.owned.constFind(workspace.id);
    // If no window is owned by this workspace there is none, even when the application has windows
    // owned by other workspaces.
    if (owned == appWindows.owned.constEnd())
        return std::nullopt;
    for (const WindowCloser::Window& window : *owned) {
        if (WindowOwnership::windowShows(window, *target->url))
            return window;
    }
    return std::nullopt;
}

bool WindowLayout::isOnScreen(const WindowFrame& frame) {
    const QList<platform::Screen> screens = platform::Windows::shared()->screens();
    if (screens.isEmpty())
        return false;
    // Only the top of the window counts. Example: a 800x600 frame at y=-30 gives a strip from -30
    // to 10, of area 32000; a screen starting at y=0 overlaps 800x10=8000, which is below 16000,
    // so the frame is off screen.
    const double height = std::min(frame.height, topStripHeight);
    if (frame.width <= 0 || height <= 0)
        return false;
    const QRectF strip(frame.x, frame.y, frame.width, height);
    const double stripArea = strip.width() * strip.height();
    // The half must lie on a single screen; overlaps with several screens are not added together.
    for (const platform::Screen& screen : screens) {
        const QRectF overlap = screen.frame.intersected(strip);
        if (!overlap.isEmpty() && overlap.width() * overlap.height() >= stripArea / 2)
            return true;
    }
    return false;
}

QHash<QUuid, WindowFrame> WindowLayout::capture(const Workspace& workspace,
                                                const QList<Workspace>& workspaces,
                                                const QSet<QUuid>& launched, int* withoutFrame) const {
    // One context for the whole capture, so all steps are judged against the same snapshot of
    // windows.
    WindowOwnership::Context context(workspaces, launched, m_resolver);
    QHash<QUuid, WindowFrame> frames;
    if (withoutFrame)
        *withoutFrame = 0;
    for (const Step& step : workspace.steps) {
        if (!step.enabled)
            continue;
        const std::optional<WindowCloser::Window> window = WindowLayout::window(step, workspace, context);
        if (!window)
            continue;
        const std::optional<QRectF> frame = WindowCloser::frame(window->element);
        // A step whose window was found but whose frame is not given is counted, not recorded.
        if (!frame) {
            if (withoutFrame)
                ++*withoutFrame;
            continue;
        }
        frames.insert(step.id, WindowFrame{frame->x(), frame->y(), frame->width(), frame->height()});
    }
    return frames;
}

int WindowLayout::apply(const Workspace& workspace, const QList<Workspace>& workspaces,
                        const QSet<QUuid>& launched, double timeout,
                        const std::function<bool()>& cancelled) const {
    // A step that shows no window could never be placed and would keep the restore polling to
    // its limit, so it is dropped here with the frames that lie off every screen.
    QList<Step> pending;
    for (const Step& step : workspace.steps) {
        if (step.enabled && step.windowFrame && showsWindow(step) && isOnScreen(*step.windowFrame))
            pending.append(step);
    }
    // A zero, negative or NaN timeout moves nothing, even when steps are pending.
    if (!(timeout > 0))
        return 0;
    // Clamped to 1e9 seconds so the conversion to milliseconds fits a qint64.
    const QDeadlineTimer deadline(static_cast<qint64>(std::min(timeout, 1e9) * 1000));
    int placed = 0;
    while (!pending.isEmpty() && !deadline.hasExpired() && !(cancelled && cancelled())) {
        // A fresh context each pass, so windows that opened since the last one are seen.
        WindowOwnership::Context context(workspaces, launched, m_resolver);
        for (auto step = pending.begin(); step != pending.end();) {
            const std::optional<WindowCloser::Window> window =
                WindowLayout::window(*step, workspace, context);
            if (!window) {
                ++step;
                continue;
            }
            // The step is dropped whether or not setFrame succeeds, so a refused move is never
            // retried; only successes count towards the result.
            if (WindowCloser::setFrame(window->element, rectOf(*step->windowFrame)))
                ++placed;
            step = pending.erase(step);
        }
        // The pause comes only when something is still pending; the deadline and cancellation are
        // checked again at the loop head.
        if (!pending.isEmpty())
            pause(passIntervalMilliseconds, cancelled);
    }
    return placed;
}

QFuture<int> WindowLayout::applyInBackground(Workspace workspace, QList<Workspace> workspaces,
                                             QSet<QUuid> launched, double timeout) const {
    // The promise is shared so the pool task can keep it alive after this call returns. start()
    // marks the future as running before the task begins.
    auto promise = std::make_shared<QPromise<int>>();
    QFuture<int> future = promise->future();
    promise->start();
    // The layout is copied into the task, so the restore does not depend on this object outliving
    // it.
    QThreadPool::globalInstance()->start([layout = *this, promise, workspace = std::move(workspace),
                                          workspaces = std::move(workspaces), launched = std::move(launched),
                                          timeout] {
        const int placed = layout.apply(workspace, workspaces, launched, timeout,
                                        [&promise] { return promise->isCanceled(); });
        promise->addResult(placed);
        promise->finish();
    });
    return future;
}

} // namespace tovik
