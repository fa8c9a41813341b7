// What the launcher does for each kind of step once the launch has decided that it runs.

#include "core/common/Overloaded.h"
#include "core/common/Text.h"
#include "core/engine/AudioDevices.h"
#include "core/engine/ShellEnvironment.h"
#include "core/engine/TerminalScript.h"
#include "core/engine/WorkspaceLauncher.h"
#include "core/model/LatestFile.h"
#include "core/model/WorkspaceQueries.h"
#include "platform/applications/Applications.h"

#include <algorithm>
#include <chrono>

namespace tovik {

namespace {

std::shared_ptr<platform::Applications> applications() {
    return platform::Applications::shared();
}

// Opens the items with the application a resolver found (its desktop entry or executable).
void openWith(const FileUrl& application, const QList<QUrl>& items,
              const platform::OpenConfiguration& configuration = {}) {
    applications()->open(application.localPath(), items, configuration);
}

// A pause as the clock takes it: nothing for negative and NaN seconds, about 31 years at most
// for absurd ones, whole nanoseconds otherwise.
std::chrono::nanoseconds pauseLength(double seconds) {
    if (!(seconds > 0))
        return std::chrono::nanoseconds::zero();
    return std::chrono::nanoseconds(static_cast<qint64>(std::min(seconds, 1e9) * 1e9));
}

// A failure shows the end of what the command said: that is where the reason usually is, and
// a step that printed millions of lines must still fit in a notification and a terminal line.
constexpr qsizetype failureLines = 5;

std::optional<QString> runCommand(const WorkspaceLauncher& launcher, const kind::RunCommand& step) {
    const CommandResult result =
        launcher.commandRunner().run(step.script, step.cwd, WorkspaceLauncher::commandTimeLimit);
    if (result.exitCode == 0)
        return result.lastLine();
    if (auto hint = WorkspaceLauncher::gitPullHint(step.script, result.message()))
        throw StepDidNotRun(*hint);
    throw LaunchError::commandFailed(result.exitCode, result.messageTail(failureLines));
}

std::optional<QString> runShortcut(const WorkspaceLauncher& launcher, const kind::RunShortcut& step) {
    const CommandResult result =
        launcher.commandRunner().run(QStringLiteral("shortcuts run ") + text::shellQuoted(step.name),
                                     std::nullopt, WorkspaceLauncher::shortcutTimeLimit);
    if (result.exitCode != 0)
        throw LaunchError::commandFailed(result.exitCode, result.messageTail(failureLines));
    return result.lastLine();
}

void runInTerminal(const WorkspaceLauncher& launcher, const kind::RunInTerminal& step) {
    // The identifier the application layer takes for the person's default terminal.
    const ApplicationRef terminal =
        step.terminal.value_or(ApplicationRef::bundleIdentifier(QStringLiteral("com.apple.Terminal")));
    const FileUrl application = launcher.resolver().resolve(terminal);
    const FileUrl script = TerminalScript::makeScript(step.script, step.cwd);
    try {
        openWith(application, {script.url()});
    } catch (...) {
        // No terminal will run it, so nothing else would remove it.
        TerminalScript::discardScript(script);
        throw;
    }
}

std::optional<QString> openLatest(const WorkspaceLauncher& launcher, const kind::OpenLatest& step) {
    const std::optional<FileUrl> file =
        LatestFile::find(step.folder, step.pattern, WorkspaceLauncher::latestFileDepth);
    if (!file)
        throw LaunchError::noMatchingFile(step.pattern, step.folder);
    FileUrl application;
    if (step.application) {
        application = launcher.resolver().resolve(*step.application);
    } else {
        const std::optional<platform::DesktopEntry> handler = applications()->defaultEntryFor(file->url());
        if (!handler)
            throw LaunchError::couldNotOpen(*file);
        application = FileUrl::fromLocalPath(handler->filePath, false);
    }
    openWith(application, {file->url()});
    return file->lastPathComponent();
}

QString quitApps(const WorkspaceLauncher& launcher, const kind::QuitApps& step) {
    QStringList names;
    for (const ApplicationRef& reference : step.applications) {
        std::optional<QString> id;
        try {
            id = launcher.resolver().bundleIdentifier(launcher.resolver().resolve(reference));
        } catch (const ApplicationResolutionError&) {
            continue; // an application that is not installed cannot be running
        }
        if (!id)
            continue;
        for (const platform::RunningApplication& instance : applications()->runningApplications(*id)) {
            // Polite, and not waited for: the application may first ask to save.
            applications()->terminate(instance);
            names.append(instance.name.isEmpty() ? reference.displayName() : instance.name);
        }
    }
    if (names.isEmpty())
        return QStringLiteral("nothing was running");
    std::sort(names.begin(), names.end(), text::lessThan);
    names.erase(std::unique(names.begin(), names.end(),
                            [](const QString& a, const QString& b) { return text::canonicallyEqual(a, b); }),
                names.end());
    return QStringLiteral("quit ") + names.join(QStringLiteral(", "));
}

} // namespace

std::optional<QString> WorkspaceLauncher::perform(const StepKind& kind,
                                                  const Cancellation& cancellation) const {
    return std::visit(
        Overloaded{
            [&](const kind::OpenApp& step) -> std::optional<QString> {
                const FileUrl application = m_resolver.resolve(step.application);
                // Started from a launcher, not from a terminal, the application would otherwise
                // miss the person's own PATH.
                platform::OpenConfiguration configuration{step.args,
                                                          m_commandRunner.environment()->environment()};
                QList<QUrl> items;
                if (step.target)
                    items.append(step.target->url());
                openWith(application, items, configuration);
                return std::nullopt;
            },
            [&](const kind::OpenPath& step) -> std::optional<QString> {
                if (!applications()->openWithDefault(step.path.url()).succeeded())
                    throw LaunchError::couldNotOpen(step.path);
                return std::nullopt;
            },
            [&](const kind::RevealInFinder& step) -> std::optional<QString> {
                if (!applications()->reveal(step.path.localPath()).succeeded())
                    throw LaunchError::couldNotOpen(step.path);
                return std::nullopt;
            },
            [&](const kind::OpenURL& step) -> std::optional<QString> {
                if (!step.browser) {
                    if (!applications()->openWithDefault(step.url.url()).succeeded())
                        throw LaunchError::couldNotOpen(step.url);
                    return std::nullopt;
                }
                openWith(m_resolver.resolve(*step.browser), {step.url.url()});
                return std::nullopt;
            },
            [&](const kind::RunShortcut& step) { return runShortcut(*this, step); },
            [&](const kind::RunCommand& step) { return runCommand(*this, step); },
            [&](const kind::RunInTerminal& step) -> std::optional<QString> {
                runInTerminal(*this, step);
                return std::nullopt;
            },
            [&](const kind::WaitFor& step) -> std::optional<QString> {
                waitFor(step.condition, step.timeout, cancellation);
                return std::nullopt;
            },
            [&](const kind::Delay& step) -> std::optional<QString> {
                if (!cancellation.pause(pauseLength(step.seconds)))
                    throw CancellationError();
                return std::nullopt;
            },
            [&](const kind::OpenLatest& step) { return openLatest(*this, step); },
            [&](const kind::QuitApps& step) -> std::optional<QString> { return quitApps(*this, step); },
            [&](const kind::SetAudio& step) -> std::optional<QString> {
                AudioDevices::apply(step.output, step.input, step.sampleRate);
                return std::nullopt;
            },
        },
        kind);
}

} // namespace tovik
