/*
 * Implements the log, ports, stop, check and completions commands and the text builders behind
 * them. The builders take every input, including the clock, time zone, locale and the tool's own
 * pid, as arguments and return lines. The command functions gather those inputs from the session
 * store, the workspace store, the port scanner and the process table, then print through printLine
 * or printError. Each command returns an exit code: 0 on success, 1 when something it needs fails,
 * and 2 for a usage mistake or, in stop, for a port nothing listens on.
 */
#include "app/cli/ToolCommands.h"

#include "app/cli/AppPresence.h"
#include "app/cli/ToolFormatting.h"
#include "app/cli/ToolLogging.h"
#include "app/cli/TovikCLI.h"
#include "app/install/Completions.h"
#include "core/common/Json.h"
#include "core/common/Text.h"
#include "core/engine/CommandRunner.h"
#include "core/model/WorkspaceJson.h"
#include "core/model/WorkspaceQueries.h"
#include "core/model/WorkspaceStore.h"
#include "core/tracking/SessionStore.h"
#include "platform/processes/Processes.h"

#include <QHash>

#include <algorithm>
#include <limits>

#include <unistd.h>

namespace tovik::TovikCLI {

namespace {

// Printed for every argument list parseStopArguments rejects, together with exit code 2.
const QString stopUsage = QStringLiteral("Usage: tovik stop <port>  or  tovik stop pid <pid>");

// A CommandError supplies its own description; any other exception falls back to its what() text,
// decoded as UTF-8.
QString errorDescription(const std::exception& error) {
    if (const auto* command = dynamic_cast<const CommandError*>(&error))
        return command->errorDescription();
    return QString::fromUtf8(error.what());
}

// A failed scan becomes an empty list, so devServerPorts prints no ports and stop reports that
// nothing listens; the reason reaches only the info log.
QList<ListeningProcess> scanOrNothing() {
    try {
        return PortScanner().listeningProcesses();
    } catch (const std::exception& error) {
        qCInfo(toolLog, "Couldn't list the listening processes: %s", qPrintable(errorDescription(error)));
        return {};
    }
}

// One piece of a date format: a run of one pattern letter, or literal text as written
// (quotes included), so the pieces join back into the same format.
struct FormatPiece {
    QChar letter; // null for literal text
    QString text;
};

// Splits a date format into pieces so fields can be removed along with their separators. For "d
// MMM 'de' yyyy" the pieces are d, " ", MMM, " 'de' ", yyyy, because adjacent literal text, quotes
// included, merges into one piece.
QList<FormatPiece> formatPieces(const QString& format) {
    QList<FormatPiece> pieces;
    // Merging keeps each separator a single piece, which is what lets the year removal drop
    // exactly one piece beside the year.
    auto appendLiteral = [&pieces](const QString& text) {
        if (!pieces.isEmpty() && pieces.last().letter.isNull())
            pieces.last().text += text;
        else
            pieces.append({QChar(), text});
    };
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            // An unclosed quote runs to the end of the format, and mid simply stops at the last
            // character.
            qsizetype end = i + 1;
            while (end < format.size() && format.at(end) != QLatin1Char('\''))
                ++end;
            appendLiteral(format.mid(i, end - i + 1));
            i = end + 1;
        } else if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                   (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))) {
            qsizetype end = i;
            // A run of the same letter is one field, so "yyyy" or "MMMM" becomes a single piece.
            while (end < format.size() && format.at(end) == c)
                ++end;
            pieces.append({c, format.mid(i, end - i)});
            i = end;
        } else {
            // Anything that is neither a letter nor a quote, such as a comma, space or dot, is
            // literal text.
            appendLiteral(QString(c));
            ++i;
        }
    }
    return pieces;
}

} // namespace

QString dayHeadingDate(const QDate& date, const QLocale& locale) {
    // The locale's long date, which spells the weekday and the month in full and arranges the
    // fields its own way, without the year and with the short month name.
    QList<FormatPiece> pieces = formatPieces(locale.dateFormat(QLocale::LongFormat));
    // Traced on "dddd, MMMM d, yyyy": the year at index 6 has fields before it and the literal ",
    // " at index 5, so both go. That leaves "dddd, MMMM d", and the month run then becomes "MMM".
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (pieces.at(i).letter != QLatin1Char('y'))
            continue;
        // The year takes its separator with it: the one before it when a field comes before
        // ("Friday, December 5, 2025"), else the one after it (a year-first "2025年12月5日").
        const bool fieldBefore = std::any_of(pieces.cbegin(), pieces.cbegin() + i,
                                             [](const FormatPiece& p) { return !p.letter.isNull(); });
        // After each removal i steps back so the loop's ++i lands on the piece that moved into the
        // removed slot. A year with no literal on either side is removed alone.
        if (fieldBefore && i > 0 && pieces.at(i - 1).letter.isNull()) {
            pieces.remove(i - 1, 2);
            i -= 2;
        } else if (i + 1 < pieces.size() && pieces.at(i + 1).letter.isNull()) {
            pieces.remove(i, 2);
            --i;
        } else {
            pieces.remove(i);
            --i;
        }
    }
    QString format;
    for (const FormatPiece& piece : pieces)
        format +=
            piece.letter == QLatin1Char('M') && piece.text.size() > 3 ? QStringLiteral("MMM") : piece.text;
    return locale.toString(date, format);
}

QStringList logLines(const SessionLog& log, int days, const QDateTime& now, const QTimeZone& zone,
                     const QLocale& locale) {
    const QList<SessionLog::Day> totals = log.dayTotals(days, now, zone);
    // When the log has nothing for the period, one sentence replaces the list; its wording depends
    // only on whether days is 1.
    if (totals.isEmpty())
        return {days == 1 ? QStringLiteral("No time logged today.")
                          : QStringLiteral("No time logged in the last 7 days.")};

    // One width over every listed day, so the days line up with each other.
    QStringList names;
    // The name column's width comes from every workspace on every listed day, so names line up
    // across day blocks and not only within one.
    for (const SessionLog::Day& day : totals) {
        for (const SessionLog::DayTotal& total : day.totals)
            names.append(visible(total.workspaceName));
    }
    const qsizetype width = widestOf(names);

    QStringList lines;
    // A single day prints only its workspace rows, with no heading and no total.
    if (days == 1) {
        for (const SessionLog::DayTotal& total : totals.first().totals)
            lines.append(paddedCell(visible(total.workspaceName), width) +
                         SessionLog::format(total.duration));
        return lines;
    }
    double allDays = 0;
    for (const SessionLog::Day& day : totals) {
        double sum = 0;
        for (const SessionLog::DayTotal& total : day.totals)
            sum += total.duration;
        allDays += sum;
        // A blank line separates day blocks; none comes before the first.
        if (!lines.isEmpty())
            lines.append(QString());
        // The day is converted to the display zone before its date is taken, so the heading shows
        // the calendar date in that zone.
        lines.append(dayHeadingDate(day.day.toTimeZone(zone).date(), locale) + QStringLiteral("  ") +
                     SessionLog::format(sum));
        for (const SessionLog::DayTotal& total : day.totals)
            lines.append(QStringLiteral("  ") + paddedCell(visible(total.workspaceName), width) +
                         SessionLog::format(total.duration));
    }
    lines.append(QString());
    // The closing total adds up every day's sum; its label assumes the week view.
    lines.append(QStringLiteral("7 days: ") + SessionLog::format(allDays));
    return lines;
}

QStringList portRows(const QList<ListeningProcess>& processes, const QList<Workspace>& workspaces) {
    QList<QStringList> rows;
    for (const ListeningProcess& process : processes) {
        QString place;
        // The first workspace in list order that claims the process names it. With none, the
        // process's working folder is shown, and with neither the place stays empty.
        const auto owner = std::find_if(workspaces.cbegin(), workspaces.cend(),
                                        [&process](const Workspace& w) { return process.belongs(w); });
        if (owner != workspaces.cend())
            place = text::trimmed(owner->name);
        else if (process.workingDirectory)
            place = abbreviatingWithTilde(process.workingDirectory->localPath());
        rows.append({portsText(process.ports), visible(process.command), QString::number(process.pid),
                     visible(place)});
    }
    // Widths cover only the ports, command and pid columns; the place column is last and left
    // unpadded.
    qsizetype widths[3] = {0, 0, 0};
    for (const QStringList& row : rows) {
        for (int column = 0; column < 3; ++column)
            widths[column] = std::max(widths[column], characterCount(row.at(column)));
    }
    QStringList lines;
    for (const QStringList& row : rows)
        lines.append(paddedCell(row.at(0), widths[0]) + paddedCell(row.at(1), widths[1]) +
                     paddedCell(row.at(2), widths[2]) + row.at(3));
    return lines;
}

std::optional<StopRequest> parseStopArguments(const QStringList& arguments, qint64 ownPid) {
    if (arguments.isEmpty())
        return std::nullopt;
    // "pid" selects the process form, which needs a number after it; any other first word is read
    // as the port.
    const bool processForm = arguments.first() == QLatin1String("pid");
    if (processForm && arguments.size() < 2)
        return std::nullopt;
    const QString word = processForm ? arguments.at(1) : arguments.first();

    // An optional sign and decimal digits, nothing else: no blanks, no hexadecimal.
    const qsizetype digitsFrom =
        word.startsWith(QLatin1Char('+')) || word.startsWith(QLatin1Char('-')) ? 1 : 0;
    // The leading sign is skipped for the digit check, so "+" or "-" alone, spaces, "0x1F" and
    // "12a" are all usage mistakes.
    if (word.size() <= digitsFrom)
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < word.size(); ++i) {
        if (word.at(i) < QLatin1Char('0') || word.at(i) > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    // toLongLong still fails on a value beyond 64 bits, such as a twenty-digit number.
    const qint64 number = word.toLongLong(&ok);
    if (!ok)
        return std::nullopt;

    if (processForm) {
        // For example, "pid 1", "pid -5", "pid 2147483648" and the tool's own pid are refused,
        // while "pid 4242" becomes a Process request for 4242.
        if (number < 2 || number > std::numeric_limits<qint32>::max() || number == ownPid)
            return std::nullopt;
        return StopRequest{StopRequest::Form::Process, number};
    }
    return StopRequest{StopRequest::Form::Port, number};
}

QStringList checkWarnings(const QList<Workspace>& workspaces) {
    QStringList warnings;
    QStringList order;
    QHash<QString, int> counts;
    for (const Workspace& workspace : workspaces) {
        const QString name = text::lowercased(workspace.name);
        // The count before the increment is 0 only on a name's first sighting, so order lists each
        // lowercased name once, in first-appearance order.
        if (counts[name]++ == 0)
            order.append(name);
    }
    for (const QString& name : order) {
        // The warning quotes the lowercased form, since that is the key the duplicates share.
        if (counts.value(name) > 1)
            warnings.append(
                QStringLiteral("Two workspaces are named \u201C%1\u201D; launching by name will be ambiguous")
                    .arg(visible(name)));
    }
    for (const Workspace& workspace : workspaces) {
        for (const FileUrl& url : missingPaths(workspace))
            warnings.append(
                QStringLiteral("%1: %2 doesn't exist")
                    .arg(visible(text::trimmed(workspace.name)), visible(abbreviatingWithTilde(url.path()))));
    }
    return warnings;
}

int log(int days, bool csv) {
    const bool applicationRuns = AppPresence::isApplicationRunning();
    // While the application runs its open sessions go on up to now; otherwise they ended when
    // it last saw them.
    const SessionStore store;
    QString failure;
    const auto loaded = store.load(&failure);
    if (!loaded) {
        // An unreadable log is not an empty one: "No time logged" would be a wrong answer.
        printError(QStringLiteral("Couldn't read %1: %2")
                       .arg(visible(abbreviatingWithTilde(store.fileURL().localPath())), failure));
        return 1;
    }
    const SessionLog sessions = SessionLog{*loaded}.recovered(!applicationRuns);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // CSV output needs only the clock; the zone and locale are used only for the printed table.
    if (csv) {
        printRaw(sessions.csv(now));
        return 0;
    }
    // An unusable system zone falls back to UTC, so day boundaries stay defined.
    QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.isValid())
        zone = QTimeZone::utc();
    for (const QString& line : logLines(sessions, days, now, zone, QLocale::system()))
        printLine(line);
    return 0;
}

int ports(bool all) {
    QList<ListeningProcess> processes;
    try {
        processes = PortScanner().listeningProcesses();
    } catch (const std::exception& error) {
        printError(QStringLiteral("Couldn't list ports: ") + errorDescription(error));
        return 1;
    }
    // Without --all, only processes the scanner counts as dev servers remain; the empty-list
    // message depends on the same flag.
    if (!all)
        processes.removeIf([](const ListeningProcess& process) { return !process.isDevServer(); });
    if (processes.isEmpty()) {
        printLine(all ? QStringLiteral("Nothing is listening.")
                      : QStringLiteral("No dev servers running. (`tovik ports --all` shows everything.)"));
        return 0;
    }
    QList<Workspace> workspaces;
    try {
        // Not opened at all when it is no file to read (a FIFO would block): the place column
        // then shows folders only.
        if (!workspacesFileProblem())
            workspaces = WorkspaceStore().load();
    } catch (const std::exception& error) {
        // The place column then shows folders only.
        qCInfo(toolLog, "Couldn't read workspaces.json: %s", qPrintable(WorkspaceStore::describe(error)));
    }
    for (const QString& row : portRows(processes, workspaces))
        printLine(row);
    return 0;
}

int devServerPorts() {
    QList<qint64> ports;
    // Answers the hidden __ports word: every dev-server port once, ascending, one per line. A
    // failed or empty scan still prints one empty line and returns 0.
    for (const ListeningProcess& process : scanOrNothing()) {
        if (process.isDevServer())
            ports.append(process.ports);
    }
    std::sort(ports.begin(), ports.end());
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    QStringList texts;
    for (qint64 port : ports)
        texts.append(QString::number(port));
    printLine(texts.join(QLatin1Char('\n')));
    return 0;
}

int stop(const QStringList& arguments) {
    // The tool's own pid is passed in so the tool cannot be asked to stop itself.
    const auto request = parseStopArguments(arguments, ::getpid());
    if (!request) {
        printError(stopUsage);
        return 2;
    }

    struct Target {
        qint32 pid;
        QString command;
    };
    QList<Target> targets;
    if (request->form == StopRequest::Form::Process) {
        const auto pid = static_cast<qint32>(request->number);
        // A pid that is not alive is reported with exit code 1, unlike a free port, which gets 2.
        if (!platform::Processes::shared()->isAlive(pid)) {
            printError(QStringLiteral("There is no process with PID %1.").arg(pid));
            return 1;
        }
        targets.append({pid, QStringLiteral("PID %1").arg(pid)});
    } else {
        // Every process whose ports include the number becomes a target, so one port can name
        // several processes.
        for (const ListeningProcess& process : scanOrNothing()) {
            if (process.ports.contains(request->number))
                targets.append({process.pid, process.command});
        }
        if (targets.isEmpty()) {
            printError(QStringLiteral("Nothing is listening on port %1.").arg(request->number));
            return 2;
        }
    }

    // One tree after another: a tree that will not stop must not hold up the report of the
    // others, and each line tells what became of its own process.
    bool allStopped = true;
    const PortScanner scanner;
    for (const Target& target : targets) {
        // Each target is terminated on its own with the argument 3.0, and both Stopped and Killed
        // count as success.
        const PortScanner::StopResult result = scanner.terminate(target.pid, 3.0);
        if (result == PortScanner::StopResult::Stopped || result == PortScanner::StopResult::Killed) {
            printLine(QStringLiteral("Stopped %1 (PID %2)")
                          .arg(visible(target.command), QString::number(target.pid)));
        } else {
            printError(QStringLiteral("Couldn't stop %1 (PID %2).")
                           .arg(visible(target.command), QString::number(target.pid)));
            allStopped = false;
        }
    }
    // One failed target makes the exit code 1, even when the others stopped.
    return allStopped ? 0 : 1;
}

int check() {
    const WorkspaceStore store;
    const QString path = visible(abbreviatingWithTilde(store.fileURL().localPath()));
    // Only a missing file is "doesn't exist": a folder, a FIFO or an unreadable file where the
    // file should be is an error.
    if (const auto problem = workspacesFileProblem()) {
        printError(visible(*problem));
        return 1;
    }
    const auto bytes = store.rawData();
    // With the file's problems already ruled out, having no bytes is reported as a file that does
    // not exist yet, and the command exits 0.
    if (!bytes) {
        printLine(QStringLiteral("No workspaces yet (%1 doesn't exist).").arg(path));
        return 0;
    }
    QList<Workspace> workspaces;
    try {
        // Decoded here rather than through load(), which takes an empty file for an empty
        // list: a file someone emptied by hand is a mistake worth reporting.
        workspaces = coding::decodeWorkspaces(json::parse(*bytes));
    } catch (const std::exception& error) {
        // A parse or decode failure prints the path and the store's description of the error, then
        // exits 1.
        printError(QStringLiteral("\u2717 %1\n  %2").arg(path, WorkspaceStore::describe(error)));
        return 1;
    }
    qsizetype steps = 0;
    // Steps are counted across all workspaces for the summary line.
    for (const Workspace& workspace : workspaces)
        steps += workspace.steps.size();
    printLine(QStringLiteral("\u2713 %1 workspaces, %2 steps").arg(workspaces.size()).arg(steps));
    for (const QString& warning : checkWarnings(workspaces))
        printLine(QStringLiteral("  ! ") + warning);
    // Missing ids are only noted here; check never writes the file.
    if (WorkspaceStore::needsIDs(*bytes))
        printLine(QStringLiteral("  Some ids are missing; Tovik adds them when it next loads the file."));
    return 0;
}

int completions(const QString& shell) {
    const QString script = completionScript(shell, invokedName());
    // An unknown shell gives an empty script, which is treated as a usage mistake.
    if (script.isEmpty()) {
        printError(QStringLiteral("Usage: tovik completions <zsh|bash|fish>"));
        return 2;
    }
    printLine(script);
    return 0;
}

} // namespace tovik::TovikCLI
