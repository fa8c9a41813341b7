/*
 * Answers read-only questions about steps and workspaces by handing each step kind or condition to
 * std::visit with an Overloaded set of lambdas, one per handled alternative, and a generic lambda
 * as the fallback where not every kind is listed. namedUrl is the shared lookup of a step's
 * location: folder() returns its first hit over all steps, while missingPaths() keeps only enabled
 * steps, drops repeated places and then checks the disk. The summary of a WaitFor step recurses
 * into the Condition overload, and truncatedInteger formats the numbers of Delay and SetAudio.
 * duplicate() returns a changed copy, and the other functions only read their arguments.
 */
#include "core/model/WorkspaceQueries.h"
#include "core/common/Overloaded.h"

#include <QFileInfo>
#include <QSet>

#include <cmath>
#include <variant>

namespace tovik {

namespace {

// Seconds and hertz are shown as whole numbers cut toward zero. A hand-edited file may hold
// a value no integer can take (NaN, 1e300); it is shown as written rather than converted,
// since the conversion itself would be undefined.
QString truncatedInteger(double value) {
    const double whole = std::trunc(value);
    // Both bounds are exact doubles (±2^63). The lower bound is inclusive because -2^63 fits in
    // qint64, and the upper is exclusive because 2^63 does not. Truncating first means the test is
    // made on the value that is cast: 48000.7 becomes 48000 and -2.9 becomes -2.
    if (std::isfinite(whole) && whole >= -9223372036854775808.0 && whole < 9223372036854775808.0)
        return QString::number(static_cast<qint64>(whole));
    // NaN and the infinities fail the isfinite test above, so they are caught here before the
    // fixed-notation fallback.
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // Only finite values outside qint64 reach this line, such as 1e300. They print in fixed
    // notation with no fraction digits, which gives the full digit string rather than an exponent.
    return QString::number(whole, 'f', 0);
}

// The URL a step names for the workspace's folder and for missing paths.
std::optional<FileUrl> namedUrl(const StepKind& kind) {
    // Kinds with no location fall to the generic lambda and give none, for example OpenURL, Delay
    // and SetAudio. OpenApp, RunCommand and RunInTerminal can also give none, because their target
    // or cwd is optional.
    return std::visit(Overloaded{
                          [](const kind::OpenApp& k) { return k.target; },
                          [](const kind::OpenPath& k) { return std::optional<FileUrl>(k.path); },
                          [](const kind::RevealInFinder& k) { return std::optional<FileUrl>(k.path); },
                          [](const kind::RunCommand& k) { return k.cwd; },
                          [](const kind::RunInTerminal& k) { return k.cwd; },
                          [](const kind::OpenLatest& k) { return std::optional<FileUrl>(k.folder); },
                          [](const auto&) { return std::optional<FileUrl>(); },
                      },
                      kind);
}

} // namespace

// Each alternative gives one line. OpenApp, OpenURL and OpenLatest mention the application or
// browser only when one is set, so an OpenApp without a target reads "Open " followed by the
// application's display name.
QString summary(const StepKind& stepKind) {
    return std::visit(
        Overloaded{
            [](const kind::OpenApp& k) {
                if (k.target)
                    return QStringLiteral("Open %1 in %2")
                        .arg(k.target->lastPathComponent(), k.application.displayName());
                return QStringLiteral("Open ") + k.application.displayName();
            },
            [](const kind::OpenPath& k) { return QStringLiteral("Open ") + k.path.lastPathComponent(); },
            [](const kind::RevealInFinder& k) {
                return QStringLiteral("Reveal %1 in the file manager").arg(k.path.lastPathComponent());
            },
            [](const kind::OpenURL& k) {
                if (k.browser)
                    return QStringLiteral("Open %1 in %2").arg(k.url.text(), k.browser->displayName());
                return QStringLiteral("Open ") + k.url.text();
            },
            [](const kind::RunShortcut& k) {
                return QStringLiteral("Run Shortcut \u201C") + k.name + QChar(0x201D);
            },
            [](const kind::RunCommand& k) { return QStringLiteral("Run ") + k.script; },
            [](const kind::RunInTerminal& k) {
                return QStringLiteral("Run ") + k.script + QStringLiteral(" in terminal");
            },
            [](const kind::WaitFor& k) { return QStringLiteral("Wait until ") + summary(k.condition); },
            [](const kind::Delay& k) {
                // Seconds are cut toward zero, so a delay of 2.9 reads "Wait 2s".
                return QStringLiteral("Wait ") + truncatedInteger(k.seconds) + QLatin1Char('s');
            },
            [](const kind::OpenLatest& k) {
                QString text =
                    QStringLiteral("Open latest %1 in %2").arg(k.pattern, k.folder.lastPathComponent());
                if (k.application)
                    text += QStringLiteral(" with ") + k.application->displayName();
                return text;
            },
            [](const kind::QuitApps& k) {
                // An empty list still gets a readable line instead of "Quit " with nothing after
                // it.
                if (k.applications.isEmpty())
                    return QStringLiteral("Quit apps");
                QStringList names;
                names.reserve(k.applications.size());
                for (const ApplicationRef& app : k.applications)
                    names.append(app.displayName());
                return QStringLiteral("Quit ") + names.join(QStringLiteral(", "));
            },
            [](const kind::SetAudio& k) {
                // Only the fields that are set are listed, in the order output, input, rate. With
                // only an input "Mic" set the text is "Sound: input → Mic", and with none set it
                // is "Sound: no change".
                QStringList parts;
                if (k.output)
                    parts.append(QStringLiteral("output \u2192 ") + *k.output);
                if (k.input)
                    parts.append(QStringLiteral("input \u2192 ") + *k.input);
                if (k.sampleRate)
                    parts.append(truncatedInteger(*k.sampleRate) + QStringLiteral(" Hz"));
                return QStringLiteral("Sound: ") +
                       (parts.isEmpty() ? QStringLiteral("no change") : parts.join(QStringLiteral(", ")));
            },
        },
        stepKind);
}

// The path conditions show only the last path component, so conditions on two different folders
// with the same name read alike.
QString summary(const Condition& condition) {
    return std::visit(
        Overloaded{
            [](const Condition::Port& c) { return QStringLiteral("localhost:%1 responds").arg(c.port); },
            [](const Condition::CommandSucceeds& c) {
                return QLatin1Char('`') + c.command + QStringLiteral("` succeeds");
            },
            [](const Condition::AppRunning& c) { return c.bundleIdentifier + QStringLiteral(" is running"); },
            [](const Condition::PortFree& c) { return QStringLiteral("port %1 is free").arg(c.port); },
            [](const Condition::AppNotRunning& c) {
                return c.bundleIdentifier + QStringLiteral(" isn't running");
            },
            [](const Condition::PathExists& c) {
                return c.path.lastPathComponent() + QStringLiteral(" exists");
            },
            [](const Condition::PathMissing& c) {
                return c.path.lastPathComponent() + QStringLiteral(" is missing");
            },
            [](const Condition::RepoClean& c) {
                return c.path.lastPathComponent() + QStringLiteral(" has no uncommitted changes");
            },
        },
        condition.value);
}

// An explicit onClose always wins, including Leave. Otherwise an OpenApp with a target closes its
// windows and an OpenApp without one quits the application. An OpenPath closes windows only when
// its URL ends in a slash.
Step::CloseAction effectiveCloseAction(const Step& step) {
    if (step.onClose)
        return *step.onClose;
    using Action = Step::CloseAction;
    return std::visit(
        Overloaded{
            [](const kind::OpenApp& k) { return k.target ? Action::CloseWindows : Action::Quit; },
            [](const kind::OpenPath& k) {
                // The text decides, not the disk: the step may be closed while
                // the folder is gone.
                return k.path.hasDirectoryPath() ? Action::CloseWindows : Action::Leave;
            },
            [](const kind::RevealInFinder&) { return Action::CloseWindows; },
            [](const kind::OpenLatest&) { return Action::CloseWindows; },
            [](const auto&) { return Action::Leave; },
        },
        step.kind);
}

// Built once, on the first call, as a function-local static, and returned by reference, so the
// reference stays valid for the rest of the program.
const ApplicationRef& defaultEditor() {
    static const ApplicationRef editor =
        ApplicationRef::bundleIdentifier(QStringLiteral("com.microsoft.VSCode"));
    return editor;
}

// Stops at the first step whose namedUrl is set. For example, the steps [Delay, RunCommand with
// cwd A, OpenPath B] give A.
std::optional<FileUrl> folder(const Workspace& workspace) {
    for (const Step& step : workspace.steps)
        if (auto url = namedUrl(step.kind))
            return url;
    return std::nullopt;
}

// Counts the same kinds that default to CloseWindows in effectiveCloseAction, with one difference:
// every OpenPath counts here, with or without a trailing slash. A step's own onClose choice is not
// looked at.
bool hasWindowSteps(const Workspace& workspace) {
    for (const Step& step : workspace.steps) {
        if (!step.enabled)
            continue;
        const bool opensWindows = std::visit(Overloaded{
                                                 [](const kind::OpenApp& k) { return k.target.has_value(); },
                                                 [](const kind::OpenPath&) { return true; },
                                                 [](const kind::RevealInFinder&) { return true; },
                                                 [](const kind::OpenLatest&) { return true; },
                                                 [](const auto&) { return false; },
                                             },
                                             step.kind);
        if (opensWindows)
            return true;
    }
    return false;
}

QList<FileUrl> missingPaths(const Workspace& workspace) {
    QList<FileUrl> missing;
    QSet<QString> seen;
    for (const Step& step : workspace.steps) {
        if (!step.enabled)
            continue;
        const auto url = namedUrl(step.kind);
        if (!url)
            continue;
        // "Site" and "Site/" are one place; so are "a/../Site" and "Site".
        const QString place = url->standardized().localPath();
        // Repeats are dropped before the existence check, so a place is reported at most once
        // whether or not it exists, and the URL reported is the first one seen for that place.
        if (seen.contains(place))
            continue;
        seen.insert(place);
        // Existence is checked on the path as written, not on the standardized form that was used
        // for matching repeats.
        if (!QFileInfo::exists(url->localPath()))
            missing.append(*url);
    }
    return missing;
}

// The copy gets fresh step ids as well as a fresh workspace id, so it shares no id with the
// original, and it does not take over the original's hot key.
Workspace duplicate(const Workspace& workspace, const QString& name) {
    Workspace copy = workspace;
    copy.id = QUuid::createUuid();
    copy.name = name;
    copy.hotKey.reset();
    for (Step& step : copy.steps)
        step.id = QUuid::createUuid();
    return copy;
}

} // namespace tovik
