// The read-only views of the time log: latest sessions, day totals, the CSV export and the
// duration text.
#include "core/tracking/InternetDate.h"
#include "core/tracking/SessionLog.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tovik {

namespace {

// "%.1f" as the C locale writes it. The application sets a locale for the whole process, and
// printf would then write "1,5"; a CSV column must not change with the person's language.
QString oneDecimal(double value) {
    // Fixed notation writes every integer digit, so a value too large for the buffer, around
    // 1e200, makes to_chars fail and the text becomes "0.0".
    char buffer[128];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    if (result.ec != std::errc())
        return QStringLiteral("0.0");
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString csvQuoted(QString text) {
    // Doubling each quote and wrapping the field keeps commas, quotes and line breaks of a name
    // inside one column: a"b becomes "a""b".
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QList<SessionLog::Recent> SessionLog::recent(qsizetype limit, const QSet<QUuid>& excluding) const {
    QList<const WorkspaceSession*> closed;
    for (const WorkspaceSession& session : sessions)
        if (!session.isOpen())
            closed.append(&session);
    // The stable sort keeps log order among equal ends, so the earlier-created session wins a tie.
    std::stable_sort(closed.begin(), closed.end(),
                     [](const WorkspaceSession* a, const WorkspaceSession* b) { return *a->end > *b->end; });

    QList<Recent> rows;
    QSet<QUuid> seen;
    for (const WorkspaceSession* session : closed) {
        // Checked before adding, so a limit of zero or less returns no rows.
        if (rows.size() >= limit)
            break;
        // Sessions arrive newest first, so the first one seen per workspace is its latest.
        if (excluding.contains(session->workspaceID) || seen.contains(session->workspaceID))
            continue;
        seen.insert(session->workspaceID);
        rows.append(
            {session->workspaceID, session->workspaceName, session->duration(*session->end), *session->end});
    }
    return rows;
}

QList<SessionLog::Day> SessionLog::dayTotals(int days, const QDateTime& now,
                                             const QTimeZone& timeZone) const {
    QList<Day> result;
    if (days <= 0)
        return result;
    const QDate today = now.toTimeZone(timeZone).date();
    const qint64 nowMSecs = now.toMSecsSinceEpoch();
    for (int offset = 0; offset < days; ++offset) {
        // Calendar days, not 24-hour steps: a day with a daylight-saving change lasts 23 or 25
        // hours.
        const QDate date = today.addDays(-offset);
        const QDateTime dayStart = date.startOfDay(timeZone);
        const QDateTime dayEnd = date.addDays(1).startOfDay(timeZone);
        // Days whose start or end cannot be placed in the zone are skipped, not reported empty.
        if (!dayStart.isValid() || !dayEnd.isValid())
            continue;
        const qint64 startMSecs = dayStart.toMSecsSinceEpoch();
        const qint64 endMSecs = dayEnd.toMSecsSinceEpoch();

        QList<DayTotal> totals;
        QList<qint64> totalMSecs;
        QHash<QUuid, qsizetype> indexOf;
        for (const WorkspaceSession& session : sessions) {
            const qint64 sessionEnd = session.end ? session.end->toMSecsSinceEpoch() : nowMSecs;
            // The session clipped to the day: one from 23:00 to 01:30 adds 60 minutes to the first
            // day and 90 to the next; no overlap gives zero or less.
            const qint64 overlap =
                std::min(sessionEnd, endMSecs) - std::max(session.start.toMSecsSinceEpoch(), startMSecs);
            if (overlap <= 0)
                continue;
            auto it = indexOf.constFind(session.workspaceID);
            if (it == indexOf.cend()) {
                // indexOf holds each workspace's row in totals and totalMSecs, which grow
                // together, so the first overlapping session in log order gives the name.
                it = indexOf.insert(session.workspaceID, totals.size());
                totals.append({session.workspaceID, session.workspaceName, 0});
                totalMSecs.append(0);
            }
            totalMSecs[*it] += overlap;
        }
        if (totals.isEmpty())
            continue;
        for (qsizetype i = 0; i < totals.size(); ++i)
            totals[i].duration = double(totalMSecs.at(i)) / 1000.0;
        // Equal totals keep their order of first appearance in the log.
        std::stable_sort(totals.begin(), totals.end(),
                         [](const DayTotal& a, const DayTotal& b) { return a.duration > b.duration; });
        result.append({dayStart, totals});
    }
    return result;
}

QString SessionLog::csv(const QDateTime& now) const {
    QList<const WorkspaceSession*> ordered;
    ordered.reserve(sessions.size());
    for (const WorkspaceSession& session : sessions)
        ordered.append(&session);
    // Stable, so sessions with the same start keep log order.
    std::stable_sort(
        ordered.begin(), ordered.end(),
        [](const WorkspaceSession* a, const WorkspaceSession* b) { return a->start < b->start; });

    QTimeZone zone = QTimeZone::systemTimeZone();
    // A system zone Qt cannot resolve falls back to UTC.
    if (!zone.isValid())
        zone = QTimeZone::utc();
    QString text = QStringLiteral("workspace,start,end,minutes\n");
    for (const WorkspaceSession* session : ordered) {
        text += csvQuoted(session->workspaceName);
        text += QLatin1Char(',');
        text += internetDate::text(session->start, zone);
        text += QLatin1Char(',');
        // An open session leaves the end column empty.
        if (session->end)
            text += internetDate::text(*session->end, zone);
        text += QLatin1Char(',');
        // Example: a duration of 90 writes "1.5".
        text += oneDecimal(session->duration(now) / 60.0);
        text += QLatin1Char('\n');
    }
    return text;
}

QString SessionLog::format(double duration) {
    // std::round takes halves away from zero. The clamp only keeps the conversion defined for
    // absurd inputs.
    const double rounded = std::isfinite(duration) ? std::clamp(std::round(duration), -1e15, 1e15) : 0.0;
    // Example: 3725.4 rounds to 3725, written "1h 2m" as 3725 / 3600 = 1 and 125 / 60 = 2; any
    // negative value lands in the seconds branch, so -90 gives "-90s".
    const qint64 s = qint64(rounded);
    if (s <= 59)
        return QString::number(s) + QLatin1Char('s');
    // Minutes are truncated: 3599 seconds show as "59m", and 59.5 rounds up to 60, shown as "1m".
    if (s <= 3599)
        return QString::number(s / 60) + QLatin1Char('m');
    return QString::number(s / 3600) + QStringLiteral("h ") + QString::number(s % 3600 / 60) +
           QLatin1Char('m');
}

} // namespace tovik
