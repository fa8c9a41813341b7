#include "core/engine/ConditionEvaluator.h"

#include "core/common/Text.h"
#include "platform/applications/Applications.h"

#include <QFileInfo>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tovik {

namespace {

// One connection attempt that never blocks for longer than the limit: a full backlog or a
// dropped packet must not hold a wait step for the minutes a blocking connect can take.
bool accepts(const sockaddr* address, socklen_t length, int family) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool connected = ::connect(fd, address, length) == 0;
    if (!connected && errno == EINPROGRESS) {
        pollfd pending{fd, POLLOUT, 0};
        int ready;
        do {
            ready = ::poll(&pending, 1, static_cast<int>(ConditionEvaluator::connectTimeLimit.count()));
        } while (ready < 0 && errno == EINTR);
        if (ready > 0) {
            int error = 0;
            socklen_t size = sizeof error;
            connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
    }
    ::close(fd);
    return connected;
}

bool pathExists(const FileUrl& url) {
    // QFileInfo follows symbolic links, so a dangling link counts as missing.
    return !url.isEmpty() && QFileInfo::exists(url.localPath());
}

bool isRunning(const QString& bundleIdentifier) {
    return !platform::Applications::shared().runningApplications(bundleIdentifier).isEmpty();
}

} // namespace

bool ConditionEvaluator::isListening(qint64 port) {
    if (port < 1 || port > 65535)
        return false;
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_port = htons(static_cast<quint16>(port));
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (accepts(reinterpret_cast<const sockaddr*>(&v4), sizeof v4, AF_INET))
        return true;
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(static_cast<quint16>(port));
    v6.sin6_addr = in6addr_loopback;
    return accepts(reinterpret_cast<const sockaddr*>(&v6), sizeof v6, AF_INET6);
}

bool ConditionEvaluator::evaluate(const Condition& condition) const {
    return std::visit(
        [this](const auto& c) -> bool {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Condition::Port>) {
                return isListening(c.port);
            } else if constexpr (std::is_same_v<C, Condition::PortFree>) {
                return !isListening(c.port);
            } else if constexpr (std::is_same_v<C, Condition::CommandSucceeds>) {
                try {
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
                static_assert(std::is_same_v<C, Condition::RepoClean>);
                // A status check must never take the repository's index lock: the person may be
                // committing in it right now. `env` sets the variable whatever the login shell.
                try {
                    const CommandResult result =
                        commandRunner.run(QStringLiteral("env GIT_OPTIONAL_LOCKS=0 git status --porcelain"),
                                          c.path, commandTimeLimit);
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
