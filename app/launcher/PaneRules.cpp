/*
 * Turns the launcher's state into the texts, flags and sizes the panes show. These are free
 * functions with no state of their own: each takes everything it needs, including the current
 * time, time zone and locale, as arguments, so the same input always gives the same result. Date
 * texts share dateIn and weekdayMonthDay, so "today" and "yesterday" are judged in the given zone.
 * Step counts share stepCount, and durations go through SessionLog::format. The request question
 * and the failure banner's expiry read the limits requestStepLines and failureShowSeconds declared
 * with them.
 */
#include "app/launcher/PaneRules.h"
#include "core/common/Text.h"
#include "core/model/WorkspaceQueries.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tovik::panes {

namespace {

// The separator between the parts of a status line, spaces included, as in "Open · 25m".
const QString dot = QStringLiteral(" · ");

// Converts before taking the date, so a moment near midnight falls on the day it has in the given
// zone.
QDate dateIn(const QDateTime& moment, const QTimeZone& zone) {
    return moment.toTimeZone(zone).date();
}

// The locale's long date without its year, with the month shortened and the weekday long or
// short: the fields keep the locale's order and punctuation ("Friday, Dec 5", "Freitag, 5. Dez.").
QString weekdayMonthDay(const QDate& date, const QLocale& locale, bool longWeekday) {
    // Starts from the locale's long format so the field order and punctuation stay the locale's;
    // only the year is dropped and the widths of the month and weekday are changed.
    QString format = locale.dateFormat(QLocale::LongFormat);
    // The year goes with its separator: the one after it when it leads, else the one before it.
    static const QRegularExpression leadingYear(QStringLiteral("^y+[^dMy]*"));
    static const QRegularExpression year(QStringLiteral("[^dMy]*y+"));
    // The leading form takes the separator after the year, so "yyyy-MM-dd" becomes "MM-dd".
    // Otherwise the year goes with the separator before it, so "dddd, MMMM d, yyyy" becomes "dddd,
    // MMMM d".
    if (leadingYear.match(format).hasMatch())
        format.remove(leadingYear);
    else
        format.remove(year);
    // Four or more M are the full month name and three are the short one, so "dddd, MMMM d"
    // becomes "dddd, MMM d".
    static const QRegularExpression longMonth(QStringLiteral("M{4,}"));
    format.replace(longMonth, QStringLiteral("MMM"));
    // Three or more d are a weekday name; d and dd are the day number and are left alone.
    static const QRegularExpression weekday(QStringLiteral("d{3,}"));
    format.replace(weekday, longWeekday ? QStringLiteral("dddd") : QStringLiteral("ddd"));
    // Trimmed so that whitespace left at either end by the removals does not reach the label.
    return locale.toString(date, format.trimmed());
}

} // namespace

// Only exactly one takes the singular: 1 gives "1 step failed", while 0 and 2 give "0 steps …" and
// "2 steps …".
QString stepCount(int count, const QString& rest) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" step ") : QStringLiteral(" steps ")) +
           rest;
}

QString openText(const std::optional<QDateTime>& sessionStart, const QDateTime& now) {
    if (!sessionStart)
        return QStringLiteral("Open");
    // msecsTo is negative when the start lies after now; the clamp shows such a session as open
    // for 0 s.
    const double elapsed = std::max(0.0, double(sessionStart->msecsTo(now)) / 1000.0);
    return QStringLiteral("Open") + dot + SessionLog::format(elapsed);
}

// The leading separator is part of the text, so the view can put it straight after the status
// text.
QString todayText(const std::optional<double>& todaySeconds) {
    if (!todaySeconds)
        return {};
    return QStringLiteral("· today ") + SessionLog::format(*todaySeconds);
}

QString whenText(const QDateTime& date, const QDateTime& now, const QTimeZone& zone, const QLocale& locale) {
    const QDate day = dateIn(date, zone);
    const QDate today = dateIn(now, zone);
    // Today shows the clock time in the zone, in the locale's short format. The day before shows a
    // word. Any other date, a future one included, gets the short weekday, short month and day
    // without the year.
    if (day == today)
        return QStringLiteral("at ") + locale.toString(date.toTimeZone(zone).time(), QLocale::ShortFormat);
    if (day == today.addDays(-1))
        return QStringLiteral("yesterday");
    return weekdayMonthDay(day, locale, false);
}

QString closedText(const std::optional<SessionLog::Recent>& recent, const QDateTime& now,
                   const QTimeZone& zone, const QLocale& locale) {
    if (!recent)
        return QStringLiteral("Not open");
    return QStringLiteral("Last open ") + whenText(recent->endedAt, now, zone, locale) +
           QStringLiteral(" for ") + SessionLog::format(recent->duration);
}

// webPorts is keyed "pid:port", as in "412:3000", and a missing key reads as false. Ports are
// tried in the process's order, so the first one marked true wins.
std::optional<qint64> webPort(const ListeningProcess& process, const QHash<QString, bool>& webPorts) {
    for (qint64 port : process.ports) {
        if (webPorts.value(QString::number(process.pid) + QLatin1Char(':') + QString::number(port)))
            return port;
    }
    return std::nullopt;
}

GitLine gitLine(const GitStatus& status) {
    GitLine line;
    // A status with no branch name shows as detached HEAD.
    line.branch = status.branch.value_or(QStringLiteral("detached HEAD"));
    if (status.changedFiles >= 1)
        line.changed = QString::number(status.changedFiles) + QStringLiteral(" changed");
    if (status.ahead >= 1) {
        line.ahead = QStringLiteral("↑") + QString::number(status.ahead);
        line.aheadHelp = QString::number(status.ahead) + QStringLiteral(" commit(s) to push");
    }
    if (status.behind >= 1) {
        line.behind = QStringLiteral("↓") + QString::number(status.behind);
        line.behindHelp =
            QString::number(status.behind) + QStringLiteral(" commit(s) to pull (as of the last fetch)");
    }
    // Clean only when all three counts are zero; changes with nothing to push still show the
    // changed count and are not clean.
    line.clean = status.changedFiles == 0 && status.ahead == 0 && status.behind == 0;
    return line;
}

// Failures come before steps that did not run. (2, 1) gives "2 steps failed, 1 step didn't run",
// and (0, 0) gives an empty string.
QString lastLaunchSummary(int failed, int didNotRun) {
    QStringList pieces;
    if (failed > 0)
        pieces.append(stepCount(failed, QStringLiteral("failed")));
    if (didNotRun > 0)
        pieces.append(stepCount(didNotRun, QStringLiteral("didn't run")));
    return pieces.join(QStringLiteral(", "));
}

bool mentionsWindowAccess(const QString& text) {
    return text.contains(QLatin1String("accessibility"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("window access"), Qt::CaseInsensitive);
}

// Only rows that failed or did not run count; a finished or skipped step never asks for window
// access, whatever its text says.
bool runNeedsWindowAccess(const RunProgress& run) {
    return std::any_of(run.steps.cbegin(), run.steps.cend(), [](const RunProgress::Row& row) {
        const auto kind = row.state.kind;
        return (kind == RunProgress::State::Kind::failed || kind == RunProgress::State::Kind::didNotRun) &&
               mentionsWindowAccess(row.state.text);
    });
}

// Failed and did-not-run rows show their state's message, pending rows show nothing, finished rows
// show their detail, and skipped rows show the reason when there is one.
QString stepSecondLine(const RunProgress::Row& row) {
    using Kind = RunProgress::State::Kind;
    switch (row.state.kind) {
    case Kind::failed:
    case Kind::didNotRun:
        return row.state.text;
    case Kind::pending:
        return {};
    case Kind::done:
        return row.detailText();
    case Kind::skipped:
        return row.detail ? QStringLiteral("Skipped: ") + *row.detail : QStringLiteral("Skipped");
    }
    // Reached only for a kind value outside the enumerators, which gets no line.
    return {};
}

ProgressLine progressLine(const RunProgress& progress) {
    const QString& name = progress.workspaceName;
    // While the run goes on, every row that has left pending counts as done, whatever its result:
    // 5 steps with 2 finished and 1 failed read "Launching Web · 3/5".
    if (!progress.isFinished) {
        const auto done =
            std::count_if(progress.steps.cbegin(), progress.steps.cend(), [](const RunProgress::Row& row) {
                return row.state.kind != RunProgress::State::Kind::pending;
            });
        return {ProgressMark::spinner, QStringLiteral("Launching ") + name + dot + QString::number(done) +
                                           QLatin1Char('/') + QString::number(progress.steps.size())};
    }
    // Once the run is finished, a failure outranks steps that did not run, so a run with both
    // shows only the failed count, with the failed mark.
    if (const int failed = progress.failedCount(); failed > 0)
        return {ProgressMark::failed,
                name + QStringLiteral(": ") + stepCount(failed, QStringLiteral("failed"))};
    if (const int notRun = progress.didNotRunCount(); notRun > 0)
        return {ProgressMark::warning,
                QStringLiteral("Launched ") + name + dot + stepCount(notRun, QStringLiteral("didn't run"))};
    return {ProgressMark::done, QStringLiteral("Launched ") + name};
}

QString progressTooltip(const RunProgress& progress) {
    using Kind = RunProgress::State::Kind;
    QStringList lines;
    // One line per row in the run's step order. The mark gives the state, and only failed and
    // did-not-run lines carry the state's message.
    for (const RunProgress::Row& row : progress.steps) {
        switch (row.state.kind) {
        case Kind::failed:
            lines.append(QStringLiteral("✗ ") + row.summary + QStringLiteral(": ") + row.state.text);
            break;
        case Kind::didNotRun:
            lines.append(QStringLiteral("! ") + row.summary + QStringLiteral(" didn't run: ") +
                         row.state.text);
            break;
        case Kind::pending:
            lines.append(QStringLiteral("○ ") + row.summary);
            break;
        case Kind::done:
            lines.append(QStringLiteral("✓ ") + row.summary);
            break;
        case Kind::skipped:
            lines.append(QStringLiteral("– ") + row.summary + QStringLiteral(" (skipped)"));
            break;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QString portQuestionTitle(const QString& workspaceName) {
    return workspaceName + QStringLiteral(" needs a port that's in use");
}

// The ports lead, each with a colon, then the command, then the working directory with the home
// folder as "~" when the process has one.
QString portQuestionLine(const ListeningProcess& process, const QString& home) {
    QStringList ports;
    for (qint64 port : process.ports)
        ports.append(QLatin1Char(':') + QString::number(port));
    QString line = ports.join(QLatin1Char(' ')) + QStringLiteral(" — ") + process.command;
    if (process.workingDirectory)
        line += QStringLiteral(" in ") + text::withTilde(process.workingDirectory->localPath(), home);
    return line;
}

// Matched on the start of the shown text, so the message must keep that opening for the banner to
// stay.
bool failureStays(const QString& shown) {
    return shown.startsWith(QLatin1String("workspaces.json has a mistake"));
}

namespace {

// The longest step line the question shows; a command longer than that is cut.
constexpr qsizetype stepLineLength = 300;

// Only enabled steps are listed, each clipped to stepLineLength and made visible. Past
// requestStepLines, the last slot becomes a count: with 6 enabled steps and a limit of 4, three
// summaries stay and the fourth line reads "and 3 more steps".
QStringList stepLines(const Workspace& workspace) {
    QStringList summaries;
    for (const Step& step : workspace.steps) {
        if (step.enabled)
            summaries.append(text::visible(text::clipped(summary(step.kind), stepLineLength)));
    }
    if (summaries.size() <= requestStepLines)
        return summaries;
    const qsizetype more = summaries.size() - (requestStepLines - 1);
    summaries = summaries.mid(0, requestStepLines - 1);
    summaries.append(QStringLiteral("and %1 more steps").arg(more));
    return summaries;
}

} // namespace

RequestQuestion requestQuestion(const OutsideRequest& request, const QString& home) {
    // The name is trimmed and isolated once and shared by the launch, switch and close titles.
    const QString name = text::isolated(text::trimmed(request.workspace.name));
    const QString origin =
        QStringLiteral(" It came from a link or a shared file and hasn't been used here yet.");
    const QStringList steps = stepLines(request.workspace);
    // What follows the explanation: the steps, or that there are none.
    const QString stepsFollow =
        steps.isEmpty() ? QStringLiteral(" It has no steps.") : QStringLiteral(" Its steps:");
    switch (request.kind) {
    case OutsideRequest::Kind::add: {
        QString folder = request.folder;
        // Trailing slashes go but a lone "/" stays. "/a/b//" gives "/a/b" and the title name "b";
        // for "/" the last section is empty, so the title shows "/" itself.
        while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        const QString folderName = folder.section(QLatin1Char('/'), -1);
        return {QStringLiteral("Add ") + text::isolated(folderName.isEmpty() ? folder : folderName) +
                    QStringLiteral(" as a workspace?"),
                QStringLiteral("Another program asked to add ") +
                    text::visible(text::withTilde(folder, home)) +
                    (steps.isEmpty() ? QStringLiteral(". It would have no steps.")
                                     : QStringLiteral(". Its steps would be:")),
                steps, QStringLiteral("Add")};
    }
    case OutsideRequest::Kind::launch:
        return {QStringLiteral("Launch ") + name + QLatin1Char('?'),
                QStringLiteral("Another program asked to launch it.") + origin + stepsFollow, steps,
                QStringLiteral("Launch")};
    case OutsideRequest::Kind::switchTo:
        return {QStringLiteral("Switch to ") + name + QLatin1Char('?'),
                QStringLiteral("Another program asked to switch to it, closing the other open workspaces.") +
                    origin + stepsFollow,
                steps, QStringLiteral("Switch")};
    // Close lists no steps and its explanation has no sentence about steps.
    case OutsideRequest::Kind::close:
        return {QStringLiteral("Close ") + name + QLatin1Char('?'),
                QStringLiteral("Another program asked to close it: its windows close and its dev servers "
                               "stop.") +
                    origin,
                {},
                QStringLiteral("Close")};
    }
    // Reached only for a kind outside the enumerators; gives an empty question.
    return {};
}

bool failureExpires(const QString& shown, const QDateTime& shownAt, const QString& current,
                    const QDateTime& now) {
    // A message that was replaced or cleared, so that current differs, or the sticky one never
    // expires here. Otherwise it expires once failureShowSeconds have passed: shown at 10:00:00,
    // it has expired from 10:00:08 on.
    if (current != shown || failureStays(shown))
        return false;
    return shownAt.msecsTo(now) >= qint64(failureShowSeconds) * 1000;
}

// Follows the same day rules as whenText, but older dates keep the long weekday and the locale's
// rules upper-case the whole label.
QString dayLabel(const QDateTime& day, const QDateTime& now, const QTimeZone& zone, const QLocale& locale) {
    const QDate date = dateIn(day, zone);
    const QDate today = dateIn(now, zone);
    if (date == today)
        return QStringLiteral("TODAY");
    if (date == today.addDays(-1))
        return QStringLiteral("YESTERDAY");
    return locale.toUpper(weekdayMonthDay(date, locale, true));
}

// Sums each workspace's duration on the day, and an empty day totals 0; weekTotal adds up the
// totals of whatever days it is given.
double dayTotal(const SessionLog::Day& day) {
    double total = 0;
    for (const SessionLog::DayTotal& t : day.totals)
        total += t.duration;
    return total;
}

double weekTotal(const QList<SessionLog::Day>& days) {
    double total = 0;
    for (const SessionLog::Day& day : days)
        total += dayTotal(day);
    return total;
}

double barWidth(double duration, double longest, double available) {
    // The share is the duration over the day's longest, so the longest bar fills the space: 30 of
    // 120 on 200 points gives 50. With a longest of 1 or less, the duration itself is the share.
    // The result never falls below 2, so a zero duration still draws a sliver.
    const double share = longest <= 1 ? duration : duration / longest;
    return std::max(2.0, available * share);
}

QString uptimeText(double seconds) {
    // NaN and infinities read as 0. The value is truncated and clamped to ±1e15 before the integer
    // cast, so the cast stays in range.
    const qint64 s = std::isfinite(seconds) ? qint64(std::clamp(std::trunc(seconds), -1e15, 1e15)) : 0;
    // 59 gives "59s", 60 gives "1m", 3600 gives "1h 0m" and 90061 gives "1d 1h"; a negative value
    // such as -5 stays in the seconds form as "-5s".
    if (s <= 59)
        return QString::number(s) + QLatin1Char('s');
    if (s <= 3599)
        return QString::number(s / 60) + QLatin1Char('m');
    if (s < 86400)
        return QString::number(s / 3600) + QStringLiteral("h ") + QString::number(s % 3600 / 60) +
               QLatin1Char('m');
    return QString::number(s / 86400) + QStringLiteral("d ") + QString::number(s % 86400 / 3600) +
           QLatin1Char('h');
}

// With one or two workspaces open every tab shows its name; from three on, only the active tab
// does.
bool tabShowsName(bool active, int openCount) {
    return active || openCount < 3;
}

// With the list shown, the button leads back, naming the active workspace, or "the project" when
// there is none.
QString projectsButtonHelp(bool listShown, const std::optional<QString>& activeName) {
    if (!listShown)
        return QStringLiteral("Open or switch to another project");
    return QStringLiteral("Back to ") + activeName.value_or(QStringLiteral("the project")) +
           QStringLiteral(" (Esc)");
}

// The index is the step kind's position in the kinds; an index past the table's end gets the
// "circle" symbol.
QString stepSymbol(std::size_t kindIndex) {
    static const QStringList symbols{QStringLiteral("macwindow"),
                                     QStringLiteral("doc"),
                                     QStringLiteral("folder"),
                                     QStringLiteral("globe"),
                                     QStringLiteral("square.2.layers.3d"),
                                     QStringLiteral("terminal"),
                                     QStringLiteral("terminal"),
                                     QStringLiteral("hourglass"),
                                     QStringLiteral("pause"),
                                     QStringLiteral("doc.badge.clock"),
                                     QStringLiteral("xmark.app"),
                                     QStringLiteral("speaker.wave.2")};
    return kindIndex < std::size_t(symbols.size()) ? symbols.at(qsizetype(kindIndex))
                                                   : QStringLiteral("circle");
}

// Nothing added gives an empty line; one project is singular and any other count plural. The
// missing-folder sentence is added only when some folders are missing.
QString importLine(const ImportReport& report) {
    if (report.added <= 0)
        return {};
    QString line = QStringLiteral("Brought over ") + QString::number(report.added) +
                   QStringLiteral(" project") + (report.added == 1 ? QString() : QStringLiteral("s")) +
                   QStringLiteral(" from Tovik 1.");
    if (!report.missing.isEmpty())
        line += QLatin1Char(' ') + QString::number(report.missing.size()) +
                QStringLiteral(" point to folders that aren't on this computer, marked ⚠.");
    return line;
}

// True on the first run whatever the login item says; after that it follows the login item.
bool initialLoginChoice(bool firstRun, bool loginItemOn) {
    return firstRun || loginItemOn;
}

} // namespace tovik::panes
