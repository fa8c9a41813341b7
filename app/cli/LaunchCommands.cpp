/*
 * Implements the commands that act on one workspace named on the command line. Both first load the
 * workspaces and resolve the typed query. On an ambiguous or unmatched query they print a hint and
 * return 2. launch runs the steps in this process and prints each outcome as it finishes; before
 * that it warns about occupied ports, and afterwards it tells a running application about the
 * launch. sendToApp builds an application link carrying the workspace's id and leaves the work to
 * the application. Exit codes are 0 on success, 1 when the file couldn't be loaded or something
 * failed, and 2 for a missing or unmatched query.
 */
#include "app/cli/AppBridge.h"
#include "app/cli/ToolFormatting.h"
#include "app/cli/ToolLogging.h"
#include "app/cli/TovikCLI.h"

#include "core/common/Text.h"
#include "core/common/Uuid.h"
#include "core/engine/PortScanner.h"
#include "core/engine/StepOutcome.h"
#include "core/engine/WorkspaceLauncher.h"
#include "core/model/WorkspaceMatcher.h"

#include <QDir>

#include <algorithm>

namespace tovik::TovikCLI {

// verbPrefix goes into the suggestion so it repeats the command the person typed. With "close "
// the hint reads "`tovik close website`"; launch passes an empty prefix, which gives "`tovik
// website`". Every failure path prints its message before returning nullopt.
std::optional<Workspace> resolveWorkspace(const QString& query, const QList<Workspace>& workspaces,
                                          const QString& verbPrefix) {
    const WorkspaceMatcher::Resolution resolution = WorkspaceMatcher::resolve(query, workspaces);
    if (const auto* match = std::get_if<WorkspaceMatcher::Resolution::Match>(&resolution.value))
        return match->workspace;
    // An Ambiguous result with no candidates gets no candidate list; it falls through to the
    // not-found message below.
    if (const auto* several = std::get_if<WorkspaceMatcher::Resolution::Ambiguous>(&resolution.value);
        several && !several->workspaces.isEmpty()) {
        QStringList lines{
            QStringLiteral("\u201C%1\u201D matches more than one workspace:").arg(visible(query))};
        for (const Workspace& candidate : several->workspaces)
            lines.append(QStringLiteral("  ") + visible(text::trimmed(candidate.name)));
        // The hint suggests the first candidate's trimmed, lowercased name. For example, query
        // "web" matching "Website" and "Website API" prints both names, then "Be more specific,
        // e.g. `tovik website`."
        lines.append(QStringLiteral("Be more specific, e.g. `tovik ") + verbPrefix +
                     visible(text::lowercased(text::trimmed(several->workspaces.first().name))) +
                     QStringLiteral("`."));
        printError(lines.join(QLatin1Char('\n')));
        return std::nullopt;
    }
    printError(QStringLiteral("No workspace matches \u201C%1\u201D. Try `tovik list`.").arg(visible(query)));
    return std::nullopt;
}

// Each process that portConflicts reports is named by the first of its ports that this workspace's
// waitFor steps wait on. *held is dereferenced without a check, so each reported process must hold
// at least one port in waited.
QStringList portWarnings(const Workspace& workspace, const QList<ListeningProcess>& processes) {
    const QList<qint64> waited = waitPorts(workspace);
    QStringList warnings;
    for (const ListeningProcess& process : portConflicts(workspace, processes)) {
        const auto held = std::find_if(process.ports.begin(), process.ports.end(),
                                       [&waited](qint64 port) { return waited.contains(port); });
        // One pass over the pattern: a command name may itself hold "%1".
        QString warning =
            QStringLiteral("warning: port %1 is in use by %2 (PID %3)")
                .arg(QString::number(*held), visible(process.command), QString::number(process.pid));
        // The working directory is optional. When it is known, it lets the person tell another
        // project's server apart from this one's, e.g. " from ~/Projects/Other".
        if (process.workingDirectory)
            warning += QStringLiteral(" from ") +
                       visible(abbreviatingWithTilde(process.workingDirectory->localPath()));
        // The suggested stop uses the port number, e.g. "Run `tovik stop 5174` first if that's not
        // this project."
        warning += QStringLiteral(". Run `tovik stop %1` first if that's not this project.").arg(*held);
        warnings.append(warning);
    }
    return warnings;
}

// Each status gets its own mark. A success shows "✓" with its detail after a dash when the detail
// is non-empty. A failure shows "✗" and a didNotRun shows "!", both with the status text. A
// skipped step falls out of the switch to the "–" line.
QString stepOutcomeLine(const StepOutcome& outcome) {
    // Names, paths and what commands printed may hold terminal controls; a failure's message
    // keeps its own line breaks (the last lines of the command's output).
    const QString summary = visible(outcome.summary);
    switch (outcome.status.kind()) {
    case StepStatus::Kind::succeeded:
        if (outcome.detail && !outcome.detail->isEmpty())
            return QStringLiteral("  \u2713 ") + summary + QStringLiteral(" \u2014 ") +
                   visible(*outcome.detail);
        return QStringLiteral("  \u2713 ") + summary;
    case StepStatus::Kind::failed:
        return QStringLiteral("  \u2717 ") + summary + QStringLiteral(" \u2014 ") +
               visibleLines(outcome.status.text());
    case StepStatus::Kind::didNotRun:
        return QStringLiteral("  ! ") + summary + QStringLiteral(" didn't run \u2014 ") +
               visibleLines(outcome.status.text());
    case StepStatus::Kind::skipped:
        break;
    }
    return QStringLiteral("  \u2013 ") + summary + QStringLiteral(" (skipped)");
}

// Passed to the launcher as the per-step callback, so output appears step by step and not only
// once the whole run is over.
void printStepOutcome(const StepOutcome& outcome) {
    printLine(stepOutcomeLine(outcome));
}

int launch(const QString& query) {
    // A blank or whitespace-only query is rejected before the file is read, with the usage code 2.
    if (text::trimmed(query).isEmpty()) {
        printError(QStringLiteral("Which workspace? Try `tovik list`."));
        return 2;
    }
    const auto workspaces = loadWorkspaces();
    if (!workspaces)
        return 1;
    const auto workspace = resolveWorkspace(query, *workspaces, QString());
    if (!workspace)
        return 2;

    // Listing the processes only happens when some step waits on a port; with no waited ports no
    // warning could apply.
    if (!waitPorts(*workspace).isEmpty()) {
        QList<ListeningProcess> processes;
        try {
            processes = PortScanner().listeningProcesses();
        } catch (const std::exception& error) {
            // Without a process listing there is nothing to warn about; the launch goes on.
            qCInfo(toolLog, "Couldn't list the listening processes: %s", error.what());
        }
        // Warnings go to error output, and the launch continues whatever they say.
        for (const QString& warning : portWarnings(*workspace, processes))
            printError(warning);
    }

    printLine(QStringLiteral("Launching ") + visible(text::trimmed(workspace->name)));
    // The tool has nothing else to do meanwhile, so the steps run right here; each line is out
    // before the next step begins.
    const QList<StepOutcome> outcomes = WorkspaceLauncher().run(*workspace, &printStepOutcome);
    // The notice is posted once every step has run, whether or not some failed.
    AppBridge::postDidLaunch(workspace->id);
    // Only failed outcomes make the exit code 1. A step that didn't run, such as a pull on a
    // branch that was never pushed, or one that was skipped still leaves 0.
    const bool failed = std::any_of(outcomes.begin(), outcomes.end(),
                                    [](const StepOutcome& outcome) { return outcome.status.isFailed(); });
    return failed ? 1 : 0;
}

// action serves both as the link's host and in the usage and ambiguity hints; verb only opens the
// confirmation line.
int sendToApp(const QString& action, const QString& verb, const QString& query) {
    if (text::trimmed(query).isEmpty()) {
        printError(QStringLiteral("Which workspace? Try `tovik %1 <name>` or `tovik status`.").arg(action));
        return 2;
    }
    const auto workspaces = loadWorkspaces();
    if (!workspaces)
        return 1;
    const auto workspace = resolveWorkspace(query, *workspaces, action + QLatin1Char(' '));
    if (!workspace)
        return 2;
    // The link names the workspace by its id, not its name, so the application gets the exact
    // workspace that was resolved here.
    const QString link = QStringLiteral("dozadazazevav://%1?id=%2").arg(action, uuidText(workspace->id));
    // Whatever code openAppURL returns becomes the exit code. The confirmation line is printed
    // only when it is 0.
    const int code = openAppURL(link);
    if (code == 0)
        printLine(verb + QLatin1Char(' ') + visible(text::trimmed(workspace->name)) +
                  QStringLiteral(" (see the notification for results)"));
    return code;
}

} // namespace tovik::TovikCLI
