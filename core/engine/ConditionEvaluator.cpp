/*
 * Answers a Condition by dispatching on its variant alternative: port kinds probe the loopback
 * address, app kinds ask the shared Applications list, path kinds check the local file system, and
 * command and repository kinds run through the struct's CommandRunner with commandTimeLimit. Each
 * negated kind calls the same helper as its positive twin and inverts the answer. A CommandError
 * from a run is caught and becomes false.
 */
#include "core/engine/ConditionEvaluator.h"

#include "core/common/Text.h"
#include "platform/applications/Applications.h"
#include "platform/system/LoopbackPort.h"

#include <QFileInfo>

namespace tovik {

namespace {

// An empty URL gives false without touching the disk.
bool pathExists(const FileUrl& url) {
    // QFileInfo follows symbolic links, so a dangling link counts as missing.
    return !url.isEmpty() && QFileInfo::exists(url.localPath());
}

bool isRunning(const QString& bundleIdentifier) {
    return !platform::Applications::shared()->runningApplications(bundleIdentifier).isEmpty();
}

} // namespace

bool ConditionEvaluator::isListening(qint64 port) {
    // Checked before narrowing to quint16: port 70000 would otherwise wrap to 4464 and probe an
    // unrelated port.
    if (port < 1 || port > 65535)
        return false;
    return platform::LoopbackPort::accepts(static_cast<quint16>(port), connectTimeLimit);
}

bool ConditionEvaluator::evaluate(const Condition& condition) const {
    return std::visit(
        [this](const auto& c) -> bool {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Condition::Port>) {
                return isListening(c.port);
            } else if constexpr (std::is_same_v<C, Condition::PortFree>) {
                // Plain negation, so an out-of-range port such as 0 counts as free.
                return !isListening(c.port);
            } else if constexpr (std::is_same_v<C, Condition::CommandSucceeds>) {
                try {
                    // Runs in this process's current folder; any nonzero exit code means the
                    // condition does not hold.
                    return commandRunner.run(c.command, std::nullopt, commandTimeLimit).exitCode == 0;
                } catch (const CommandError&) {
                    return false;
                }
            } else if constexpr (std::is_same_v<C, Condition::AppRunning>) {
                return isRunning(c.bundleIdentifier);
            } else if constexpr (std::is_same_v<C, Condition::AppNotRunning>) {
                return !isRunning(c.bundleIdentifier);
            } else if constexpr (std::is_same_v<C, Condition::PathExists>) {
                return pathExists(c.path);
            } else if constexpr (std::is_same_v<C, Condition::PathMissing>) {
                return !pathExists(c.path);
            } else {
                // Makes a new Condition alternative a compile error here instead of being checked
                // as a repository.
                static_assert(std::is_same_v<C, Condition::RepoClean>);
                // A status check must never take the repository's index lock: the person may be
                // committing in it right now. `env` sets the variable whatever the login shell.
                try {
                    const CommandResult result =
                        commandRunner.run(QStringLiteral("env GIT_OPTIONAL_LOCKS=0 git status --porcelain"),
                                          c.path, commandTimeLimit);
                    // Clean needs both a zero exit and no porcelain lines, so an untracked file or
                    // a folder outside a repository gives false.
                    return result.exitCode == 0 &&
                           text::trimmedWhitespaceAndNewlines(result.standardOutput).isEmpty();
                } catch (const CommandError&) {
                    return false;
                }
            }
        },
        condition.value);
}

} // namespace tovik
