#pragma once

#include "core/tracking/WorkspaceSession.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <QUuid>

namespace tovik {

// The time log: turns repeated observations of which workspaces are open into sessions that
// start, continue, end, resume and vanish when too short. A plain value with no timer and no
// file; every time comes in as an argument, so the caller's clock decides.
struct SessionLog {
    // A closed session shorter than this many seconds is dropped.
    static constexpr int minimumDuration = 60;
    // A resumable session that ended at most this many seconds ago may be continued.
    static constexpr int resumeWindow = 600;

    // The latest closed session of one workspace.
    struct Recent {
        QUuid workspaceID;
        QString workspaceName;
        double duration = 0; // seconds
        QDateTime endedAt;
        bool operator==(const Recent&) const = default;
    };

    // The time one workspace was open on one calendar day.
    struct DayTotal {
        QUuid workspaceID;
        // The name in the first session (in log order) of the workspace that overlaps the day.
        QString workspaceName;
        double duration = 0; // seconds
        bool operator==(const DayTotal&) const = default;
    };

    // One calendar day of the day-total report.
    struct Day {
        // The moment the day starts, in the report's time zone.
        QDateTime day;
        // Longest first.
        QList<DayTotal> totals;
        bool operator==(const Day&) const = default;
    };

    // In the order the sessions were created; nothing ever reorders it.
    QList<WorkspaceSession> sessions;

    // With closingOpen, sessions a previous run left open end at their last-seen time and
    // become resumable, and closed sessions shorter than the minimum that are not resumable are
    // dropped. Without it, the log as it is.
    SessionLog recovered(bool closingOpen) const;

    // The sessions without an end, in log order.
    QList<WorkspaceSession> openSessions() const;

    // One tick: `openWorkspaces` maps the id of every workspace open at `now` to its name.
    // Continues, ends, resumes and starts sessions; true when a session ended, resumed or
    // started. Afterwards at most one session per workspace is open.
    bool update(const QHash<QUuid, QString>& openWorkspaces, const QDateTime& now);

    // Removes closed sessions shorter than the minimum; open sessions always stay.
    void prune();

    // Ends every open session at `at` and leaves nothing resumable, so that after a pause an
    // open workspace starts a new session.
    void closeAll(const QDateTime& at);

    // The most recently ended closed session of each workspace not excluded, newest end first,
    // at most `limit` rows.
    QList<Recent> recent(qsizetype limit, const QSet<QUuid>& excluding) const;

    // The time per workspace on each of the last `days` calendar days of the zone (today
    // first), with an open session counting up to `now`. Days on which nothing was open are
    // left out. Callers pass QTimeZone::systemTimeZone() for the user's calendar.
    QList<Day> dayTotals(int days, const QDateTime& now, const QTimeZone& timeZone) const;

    // The whole log as CSV, ordered by start, dates in the user's current time zone.
    QString csv(const QDateTime& now) const;

    // The short text for a duration in seconds ("45s", "12m", "3h 5m"): the one writer of
    // durations shown to people.
    static QString format(double duration);

    bool operator==(const SessionLog&) const = default;
};

} // namespace tovik
