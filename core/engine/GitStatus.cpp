#include "core/engine/GitStatus.h"

#include "core/common/Text.h"
#include "core/engine/CommandRunner.h"
#include "core/engine/PortScanner.h"

#include <QStringList>

namespace tovik {

namespace {

// Optional locks off: a status asked every few seconds must never hold the index lock while
// the person commits. The file-system monitor off: it is a command the repository's own config
// names, and merely listing workspaces must never run a cloned repository's code (the setting
// reaches submodules too). The options are git's own, so they work whatever the login shell is.
const QString statusCommand =
    QStringLiteral("git --no-optional-locks -c core.fsmonitor=false status --porcelain=v2 --branch");

// A status of a repository with many changes is long; this keeps every line of any sane one.
constexpr qsizetype keptStatusBytes = 32 * 1024 * 1024;

QStringList nonEmptyLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text::isLineBreak(text.at(i)))
            continue;
        if (i > start)
            lines.append(text.mid(start, i - start));
        // A carriage return and line feed are one break.
        if (text.at(i) == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

qint64 countAfterSign(const QString& piece) {
    bool ok = false;
    const qint64 value = piece.mid(1).toLongLong(&ok);
    return ok ? value : 0;
}

} // namespace

std::optional<GitStatus> GitStatus::read(const FileUrl& folder, const CommandRunner& runner) {
    try {
        const CommandResult result = runner.run(statusCommand, folder, timeLimitSeconds, keptStatusBytes);
        if (!result.succeeded())
            return std::nullopt;
        return parse(result.standardOutput);
    } catch (const CommandError&) {
        // No git, or a folder that is gone: like a folder outside a repository, it has no status.
        return std::nullopt;
    }
}

GitStatus GitStatus::parse(const QString& output) {
    static const QString headPrefix = QStringLiteral("# branch.head ");
    static const QString upstreamPrefix = QStringLiteral("# branch.upstream ");
    static const QString aheadBehindPrefix = QStringLiteral("# branch.ab ");

    GitStatus status;
    for (const QString& line : nonEmptyLines(output)) {
        if (line.startsWith(headPrefix)) {
            const QString rest = line.mid(headPrefix.size());
            status.branch = rest == QLatin1String("(detached)") ? std::nullopt : std::optional(rest);
        } else if (line.startsWith(upstreamPrefix)) {
            status.hasUpstream = true;
        } else if (line.startsWith(aheadBehindPrefix)) {
            const QStringList pieces =
                line.mid(aheadBehindPrefix.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (const QString& piece : pieces) {
                if (piece.startsWith(QLatin1Char('+')))
                    status.ahead = countAfterSign(piece);
                else if (piece.startsWith(QLatin1Char('-')))
                    status.behind = countAfterSign(piece);
            }
        } else {
            const QChar first = line.at(0);
            if (first == QLatin1Char('1') || first == QLatin1Char('2') || first == QLatin1Char('u') ||
                first == QLatin1Char('?'))
                ++status.changedFiles;
        }
    }
    return status;
}

QString GitStatus::summary() const {
    QStringList parts;
    parts.append(branch.value_or(QStringLiteral("detached HEAD")));
    if (changedFiles >= 1)
        parts.append(QString::number(changedFiles) + QStringLiteral(" changed"));
    if (ahead >= 1)
        parts.append(QString::number(ahead) + QStringLiteral(" ahead"));
    if (behind >= 1)
        parts.append(QString::number(behind) + QStringLiteral(" behind"));
    if (!hasUpstream)
        parts.append(QStringLiteral("no upstream"));
    return parts.join(QStringLiteral(" \u00B7 "));
}

size_t qHash(const GitStatus& status, size_t seed) {
    return qHashMulti(seed, status.branch.value_or(QString()), status.branch.has_value(), status.changedFiles,
                      status.ahead, status.behind, status.hasUpstream);
}

std::optional<GitStatus> gitStatus(const Workspace& workspace, const CommandRunner& runner) {
    for (const FileUrl& folder : stepFolders(workspace)) {
        if (auto status = GitStatus::read(folder, runner))
            return status;
    }
    return std::nullopt;
}

} // namespace tovik
