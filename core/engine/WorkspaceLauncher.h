#pragma once

#include "core/engine/ApplicationResolver.h"
#include "core/engine/Cancellation.h"
#include "core/engine/CommandRunner.h"
#include "core/engine/ConditionEvaluator.h"
#include "core/engine/StepOutcome.h"
#include "core/model/Condition.h"
#include "core/model/StepKind.h"
#include "core/model/Workspace.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tovik {

// True for the kinds whose failure ends a launch (runCommand and waitFor): the steps after them
// count on what they set up.
bool stopsRunOnFailure(const StepKind& kind);

// Runs a workspace's steps top to bottom. Every problem becomes the status of one outcome, so a
// launch never throws; only a failed command or wait ends it early, and every later step is then
// reported skipped.
//
// run() blocks for as long as the steps take (commands up to 10 minutes each): the tool calls it
// from its own thread, the application from a worker thread. The launcher keeps no state, so one
// instance may run several launches at once.
class WorkspaceLauncher final {
public:
    using Progress = std::function<void(const StepOutcome&)>;

    // Limits of the children the steps start, in seconds.
    static constexpr double commandTimeLimit = 600;
    static constexpr double shortcutTimeLimit = 120;
    // How often waitFor asks its condition again.
    static constexpr std::chrono::milliseconds pollInterval{500};
    // The depth below an openLatest folder searched for the newest file.
    static constexpr int latestFileDepth = 2;

    // Without an evaluator, conditions run their commands on the same runner.
    explicit WorkspaceLauncher(CommandRunner commandRunner = {}, ApplicationResolver resolver = {},
                               std::optional<ConditionEvaluator> conditions = std::nullopt);

    // Exactly one outcome per step, in step order. progress, when given, is called on the calling
    // thread with each outcome right after it exists. Once `cancellation` is raised, a pause in
    // progress ends (its step fails with "Cancelled") and the steps not begun yet are skipped.
    QList<StepOutcome> run(const Workspace& workspace, const Progress& progress = {},
                           const Cancellation& cancellation = {}) const;

    // Carries out one step kind: the detail of its success, or throws why it failed (LaunchError,
    // StepDidNotRun, CommandError, ApplicationResolutionError, TerminalScriptError,
    // AudioDevices::Failure, platform::OpenError, CancellationError).
    std::optional<QString> perform(const StepKind& kind, const Cancellation& cancellation = {}) const;

    // Asks the condition at once and then every half second until it holds; the first answer that
    // comes after the deadline is the last one. Throws LaunchError::conditionTimedOut with the
    // condition's summary and the time-out as given, or CancellationError.
    void waitFor(const Condition& condition, double timeout, const Cancellation& cancellation = {}) const;

    // The reason a failed "git pull" had nothing to do (a branch without upstream, a detached
    // HEAD); none for any other command or failure.
    static std::optional<QString> gitPullHint(const QString& command, const QString& output);

    const CommandRunner& commandRunner() const { return m_commandRunner; }
    const ApplicationResolver& resolver() const { return m_resolver; }
    const ConditionEvaluator& conditions() const { return m_conditions; }

private:
    CommandRunner m_commandRunner;
    ApplicationResolver m_resolver;
    ConditionEvaluator m_conditions;
};

} // namespace tovik
