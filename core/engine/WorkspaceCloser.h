#pragma once

#include "core/common/FileUrl.h"
#include "core/engine/ApplicationResolver.h"
#include "core/engine/CommandRunner.h"
#include "core/engine/PortScanner.h"
#include "core/engine/StepOutcome.h"
#include "core/engine/StepTargets.h"
#include "core/model/Workspace.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace tovik {

// Undoes a workspace: runs its teardown command, stops the processes that listen on ports on
// its behalf, then walks its steps from the last to the first and quits the applications they
// started or closes the windows of their folders, as each step's close action says. Every action
// becomes one StepOutcome; a close never throws and never stops early.
//
// Holds no state between calls, so one closer can serve the whole process. close() blocks for
// as long as the teardown command and the stops take: run it off the GUI thread.
class WorkspaceCloser final {
public:
    // Called once per outcome, in order, as soon as it exists, on the thread running close().
    using Progress = std::function<void(const StepOutcome&)>;

    static constexpr double teardownTimeLimit = 600;
    // How long a listening process and its descendants get to end before they are killed.
    static constexpr double stopTimeLimit = 3;

    // The resolver is kept for the step targets; the runner runs the teardown command and the
    // scanner lists and stops the listening processes.
    explicit WorkspaceCloser(CommandRunner commandRunner = {}, ApplicationResolver resolver = {},
                             PortScanner portScanner = {});

    const CommandRunner& commandRunner() const { return m_commandRunner; }
    const ApplicationResolver& resolver() const { return m_resolver; }
    const PortScanner& portScanner() const { return m_portScanner; }

    // Closes `workspace`. `workspaces` is the whole workspace list (the closed one included) and
    // `launched` the ids of the workspaces launched since the application started: window
    // ownership needs both to tell this workspace's windows from other workspaces' windows of
    // the same application. Returns the outcomes in the order the actions were taken.
    QList<StepOutcome> close(const Workspace& workspace, const QList<Workspace>& workspaces,
                             const QSet<QUuid>& launched, const Progress& progress = {}) const;

    // The application that shows what the step opened, and the folder it opened there: the one
    // answer the closer, window ownership, layouts and open-workspace detection all share.
    static std::optional<StepTarget> targets(const Step& step, const ApplicationResolver& resolver = {});

    // Where the teardown command runs: the workspace's folder, or the folder that holds it when
    // that URL names a file (a command cannot start in a file). None when the workspace names no
    // local place.
    static std::optional<FileUrl> teardownFolder(const Workspace& workspace);

private:
    CommandRunner m_commandRunner;
    ApplicationResolver m_resolver;
    PortScanner m_portScanner;
};

} // namespace tovik
