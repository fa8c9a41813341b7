/*
 * Runs a workspace's steps in order and waits on conditions. run() reports each step's outcome
 * through progress as soon as it is made. Disabled steps, and steps whose onlyIf is false, are
 * skipped; a StepDidNotRun becomes didNotRun, and any other exception becomes failed with a
 * message from currentFailureMessage. A failed runCommand or waitFor step, or a cancellation,
 * marks every remaining step skipped. waitFor() polls a condition until it holds, its deadline
 * passes, or a cancellation ends the pause.
 */
#include "core/engine/WorkspaceLauncher.h"

#include "core/common/Text.h"
#include "core/engine/AudioDevices.h"
#include "core/engine/TerminalScript.h"
#include "core/model/WorkspaceQueries.h"
#include "platform/applications/Applications.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tovik {

namespace {

using Clock = std::chrono::steady_clock;

// The sentence shown for whatever a step action threw. Called only inside a catch block.
QString currentFailureMessage() {
    // Rethrows the exception being handled so the clauses below pick its message by type; with no
    // active exception the bare rethrow calls std::terminate.
    try {
        throw;
    } catch (const LaunchError& error) {
        return error.message();
    } catch (const CommandError& error) {
        return error.errorDescription();
    } catch (const ApplicationResolutionError& error) {
        return error.message();
    } catch (const TerminalScriptError& error) {
        return error.errorDescription();
    } catch (const AudioDevices::Failure& error) {
        return error.message();
    } catch (const platform::OpenError& error) {
        return error.message();
    } catch (const CancellationError& error) {
        return error.errorDescription();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// A time-out as a duration the clock can add without overflowing: NaN and negative values are
// none at all, anything beyond about 31 years waits that long.
Clock::duration boundedDuration(double seconds) {
    // Written as !(seconds > 0) so that NaN, which fails every comparison, also lands here.
    if (!(seconds > 0))
        return Clock::duration::zero();
    // Capping before the cast keeps the result inside the clock's duration range.
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::min(seconds, 1e9)));
}

} // namespace

bool stopsRunOnFailure(const StepKind& kind) {
    return std::holds_alternative<kind::RunCommand>(kind) || std::holds_alternative<kind::WaitFor>(kind);
}

WorkspaceLauncher::WorkspaceLauncher(CommandRunner commandRunner, ApplicationResolver resolver,
                                     std::optional<ConditionEvaluator> conditions)
    : m_commandRunner(std::move(commandRunner)), m_resolver(resolver),
      m_conditions(conditions ? std::move(*conditions) : ConditionEvaluator{m_commandRunner}) {}

QList<StepOutcome> WorkspaceLauncher::run(const Workspace& workspace, const Progress& progress,
                                          const Cancellation& cancellation) const {
    const QList<Step>& steps = workspace.steps;
    QList<StepOutcome> outcomes;
    outcomes.reserve(steps.size());
    // report appends first and passes the stored outcome, so the callback sees exactly what run()
    // returns.
    auto report = [&](StepOutcome outcome) {
        outcomes.append(std::move(outcome));
        if (progress)
            progress(outcomes.constLast());
    };
    // By position, not by id: steps copied by hand may share an id, and each of them still gets
    // its own outcome.
    auto skipFrom = [&](qsizetype first) {
        for (qsizetype i = first; i < steps.size(); ++i)
            report({steps.at(i).id, summary(steps.at(i).kind), StepStatus::skipped(), std::nullopt});
    };

    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step& step = steps.at(i);
        // Checked only between steps, so a step already running finishes and reports before the
        // rest are skipped.
        if (cancellation.isCancelled()) {
            skipFrom(i);
            break;
        }
        // Starts as skipped, so a disabled step keeps this status with no detail.
        StepOutcome outcome{step.id, summary(step.kind), StepStatus::skipped(), std::nullopt};
        bool stops = false;
        if (step.enabled) {
            try {
                if (step.onlyIf && !m_conditions.evaluate(*step.onlyIf)) {
                    // A false condition leaves the status skipped and records which condition it
                    // was.
                    outcome.detail = QStringLiteral("only if ") + summary(*step.onlyIf);
                } else {
                    outcome.detail = perform(step.kind, cancellation);
                    outcome.status = StepStatus::succeeded();
                }
            } catch (const StepDidNotRun& signal) {
                outcome.status = StepStatus::didNotRun(signal.reason());
                outcome.detail.reset();
            } catch (...) {
                outcome.status = StepStatus::failed(currentFailureMessage());
                outcome.detail.reset();
                // Only a failure, not didNotRun, can stop the run, and only for command and wait
                // steps.
                stops = stopsRunOnFailure(step.kind);
            }
        }
        report(std::move(outcome));
        if (stops) {
            // Example: with five steps, a failing runCommand at index 1 is reported failed and
            // indices 2 to 4 are reported skipped, giving five outcomes.
            skipFrom(i + 1);
            break;
        }
    }
    return outcomes;
}

void WorkspaceLauncher::waitFor(const Condition& condition, double timeout,
                                const Cancellation& cancellation) const {
    const Clock::time_point deadline = Clock::now() + boundedDuration(timeout);
    for (;;) {
        // Noted before the test, so that a slow test that ends past the deadline still counts
        // when it began in time.
        const bool inTime = Clock::now() < deadline;
        if (m_conditions.evaluate(condition))
            return;
        // Example: a timeout of 0 puts the deadline at the start, so the condition is tested
        // exactly once before the time-out error.
        if (!inTime)
            throw LaunchError::conditionTimedOut(summary(condition), timeout);
        // pause() returning false means the wait was cancelled between polls.
        if (!cancellation.pause(pollInterval))
            throw CancellationError();
    }
}

std::optional<QString> WorkspaceLauncher::gitPullHint(const QString& command, const QString& output) {
    // Only commands that start with "git pull" after trimming get a hint, and the output is
    // matched against fixed phrases.
    if (!text::trimmed(command).startsWith(QLatin1String("git pull")))
        return std::nullopt;
    if (output.contains(QLatin1String("no tracking information")))
        return QStringLiteral("This branch hasn't been pushed, so there's nothing to pull");
    if (output.contains(QLatin1String("not currently on a branch")))
        return QStringLiteral("Not on a branch (detached HEAD), so there's nothing to pull");
    return std::nullopt;
}

} // namespace tovik
