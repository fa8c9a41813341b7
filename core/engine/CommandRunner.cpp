#include "core/engine/CommandRunner.h"

#include "core/common/Text.h"
#include "core/engine/ShellEnvironment.h"
#include "platform/system/Process.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <sys/stat.h>

namespace tovik {

namespace {

QString systemMessage(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The reason a start failed, naming what was missing: posix_spawn reports one errno for the
// folder change and the exec alike, so the folder is looked at again to tell them apart.
QString startFailureReason(int error, const QString& shell, const WorkingFolder& folder) {
    if (folder.isSet()) {
        struct stat info {};
        const QByteArray native = QFile::encodeName(folder.path());
        if (::stat(native.constData(), &info) != 0)
            return folder.path() + QStringLiteral(": ") + systemMessage(errno);
        if (!S_ISDIR(info.st_mode))
            return folder.path() + QStringLiteral(": ") + systemMessage(ENOTDIR);
    }
    return shell + QStringLiteral(": ") + systemMessage(error);
}

// NaN and negative limits end the command at once; absurdly large ones are capped so the
// deadline arithmetic cannot overflow (about 31 years).
std::chrono::nanoseconds limitDuration(double seconds) {
    if (!(seconds > 0))
        return std::chrono::nanoseconds(0);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(std::min(seconds, 1e9)));
}

// Not-trimmed pieces of a text between line breaks; CR LF counts as one break.
QStringList lines(const QString& s) {
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (!text::isLineBreak(s.at(i)))
            continue;
        out.append(s.mid(start, i - start));
        if (s.at(i) == QLatin1Char('\r') && i + 1 < s.size() && s.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    out.append(s.mid(start));
    return out;
}

std::optional<QString> lastNonEmptyLine(const QString& s) {
    const QStringList pieces = lines(s);
    for (auto it = pieces.crbegin(); it != pieces.crend(); ++it) {
        const QString line = text::trimmed(*it);
        if (!line.isEmpty())
            return line;
    }
    return std::nullopt;
}

} // namespace

QString CommandResult::message() const {
    const QString error = text::trimmedWhitespaceAndNewlines(standardError);
    return error.isEmpty() ? text::trimmedWhitespaceAndNewlines(standardOutput) : error;
}

QString CommandResult::messageTail(qsizetype maximumLines) const {
    const QString error = text::trimmedWhitespaceAndNewlines(standardError);
    const bool fromError = !error.isEmpty();
    const QString whole = fromError ? error : text::trimmedWhitespaceAndNewlines(standardOutput);
    const qint64 dropped = fromError ? droppedErrorLines : droppedOutputLines;
    const QStringList pieces = lines(whole);
    const qsizetype shown = std::min(pieces.size(), std::max<qsizetype>(maximumLines, 1));
    const qint64 leftOut = dropped + (pieces.size() - shown);
    if (leftOut == 0)
        return whole;
    return pieces.mid(pieces.size() - shown).join(QLatin1Char('\n')) +
           QStringLiteral("\n(%1 more lines)").arg(leftOut);
}

std::optional<QString> CommandResult::lastLine() const {
    if (std::optional<QString> line = lastNonEmptyLine(standardOutput))
        return line;
    return lastNonEmptyLine(standardError);
}

size_t qHash(const CommandResult& result, size_t seed) {
    return qHashMulti(seed, result.exitCode, result.standardOutput, result.standardError,
                      result.droppedOutputLines, result.droppedErrorLines);
}

CommandError::CommandError(Kind kind, QString reason, double after)
    : m_kind(kind), m_reason(std::move(reason)), m_after(after), m_what(errorDescription().toUtf8()) {}

CommandError CommandError::launchFailed(const QString& reason) {
    return {Kind::LaunchFailed, reason, 0};
}

CommandError CommandError::timedOut(double afterSeconds) {
    return {Kind::TimedOut, {}, afterSeconds};
}

QString CommandError::errorDescription() const {
    switch (m_kind) {
    case Kind::LaunchFailed:
        return QStringLiteral("Could not start the command: ") + m_reason;
    case Kind::TimedOut: {
        // The fraction is dropped: a limit of 0.5 s reads "0s".
        const double whole = std::isfinite(m_after) ? std::trunc(std::clamp(m_after, -9e18, 9e18)) : 0;
        return QStringLiteral("Command timed out after %1s").arg(static_cast<qint64>(whole));
    }
    }
    return {};
}

CommandRunner::CommandRunner(std::shared_ptr<ShellEnvironment> environment)
    : m_environment(std::move(environment)) {}

std::shared_ptr<ShellEnvironment> CommandRunner::environment() const {
    return m_environment ? m_environment : ShellEnvironment::shared();
}

CommandResult CommandRunner::run(const QString& command, const WorkingFolder& workingFolder,
                                 double timeoutSeconds, qsizetype keptBytes) const {
    const std::shared_ptr<ShellEnvironment> shell = environment();
    const QString loginShell = shell->loginShell();

    platform::process::Spawn spawn;
    spawn.program = QFile::encodeName(loginShell);
    spawn.arguments = {QByteArrayLiteral("-lc"), command.toUtf8()};
    // Until the login PATH is known, the command's login shell is started just as the PATH query
    // starts its own: its profile builds that same PATH. So the first such shell answers the
    // query itself, printing its PATH to a channel of its own before it runs the command, and no
    // shell is started for the query alone; where the shell cannot take the prefix, the query
    // runs beside the command. Either way the command waits for no answer.
    std::unique_ptr<ShellEnvironment::SharedQuery> sharedQuery;
    if (const std::optional<QString> loginPath = shell->knownPath()) {
        spawn.environment = platform::process::environmentWithPath(QFile::encodeName(*loginPath));
    } else {
        sharedQuery = shell->shareQuery();
        if (sharedQuery) {
            spawn.arguments.last().prepend(ShellEnvironment::sharedQueryPrefix());
            spawn.sideChannel = [query = sharedQuery.get()](const QByteArray& output) {
                query->answer(output);
            };
        } else {
            shell->startPathQuery();
        }
        spawn.environment = platform::process::currentEnvironment();
    }
    if (workingFolder.isSet())
        spawn.workingFolder = QFile::encodeName(workingFolder.path());
    spawn.keptBytes = keptBytes;

    platform::process::Result result;
    try {
        result = platform::process::run(spawn, limitDuration(timeoutSeconds));
    } catch (const platform::process::StartFailure& failure) {
        throw CommandError::launchFailed(startFailureReason(failure.error, loginShell, workingFolder));
    }
    if (result.timedOut)
        throw CommandError::timedOut(timeoutSeconds);

    // Invalid bytes become U+FFFD: one odd byte must not hide a whole listing or error message.
    return CommandResult{platform::process::exitCode(result.waitStatus),
                         QString::fromUtf8(result.standardOutput), QString::fromUtf8(result.standardError),
                         result.droppedOutputLines, result.droppedErrorLines};
}

} // namespace tovik
