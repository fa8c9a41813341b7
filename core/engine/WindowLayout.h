#pragma once

#include "core/engine/ApplicationResolver.h"
#include "core/engine/WindowCloser.h"
#include "core/engine/WindowOwnership.h"
#include "core/model/Workspace.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <functional>
#include <optional>

namespace tovik {

// A workspace's saved window layout: the frame of the window each step shows, captured when the
// person saves the layout and put back after a launch, waiting for the windows to open. Frames
// are outer frames in root coordinates (origin top-left, y down), as WindowFrame stores them.
class WindowLayout final {
public:
    // Passes of a restore are this far apart, so windows that open late are found.
    static constexpr int passIntervalMilliseconds = 1000;
    // The part of a window's top that must lie on a screen for its frame to be restored: the
    // title bar, where the person can grab it.
    static constexpr double topStripHeight = 40;

    explicit WindowLayout(ApplicationResolver resolver = {});

    const ApplicationResolver& resolver() const { return m_resolver; }

    // The frames of the windows that the workspace's enabled steps show now, by step id. Steps
    // without a window are left out, and so are windows whose frame the desktop keeps to itself
    // (a Wayland compositor tells nobody where its native windows are): `withoutFrame`, when
    // given, counts those.
    QHash<QUuid, WindowFrame> capture(const Workspace& workspace, const QList<Workspace>& workspaces,
                                      const QSet<QUuid>& launched, int* withoutFrame = nullptr) const;

    // Puts each enabled step's window at its saved frame, in passes until every window has been
    // placed or the time limit (seconds) has passed. Frames no longer on any screen, and steps
    // of kinds that show no window, are dropped at the start. Blocks for up to the time limit
    // (run it off the GUI thread, e.g. with applyInBackground); `cancelled` is asked between
    // passes and during the pauses. Returns the number of windows moved.
    int apply(const Workspace& workspace, const QList<Workspace>& workspaces, const QSet<QUuid>& launched,
              double timeout, const std::function<bool()>& cancelled = {}) const;
    // apply() on the global thread pool; cancelling the future ends the restore at the next
    // check.
    QFuture<int> applyInBackground(Workspace workspace, QList<Workspace> workspaces, QSet<QUuid> launched,
                                   double timeout) const;

    // The window a step shows: for an application opened alone, the front window of its first
    // instance; for a folder, the first of the windows ownership gives the step's workspace that
    // shows that folder (none until such a window is open).
    static std::optional<WindowCloser::Window> window(const Step& step, const Workspace& workspace,
                                                      WindowOwnership::Context& context);
    // Whether the frame's top strip (at most topStripHeight tall) lies at least half on one of
    // the connected screens.
    static bool isOnScreen(const WindowFrame& frame);

private:
    ApplicationResolver m_resolver;
};

} // namespace tovik
