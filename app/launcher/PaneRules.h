#pragma once

#include "app/model/AppModelTypes.h"
#include "core/engine/GitStatus.h"
#include "core/engine/PortScanner.h"
#include "core/tracking/SessionLog.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

// The words and numbers of the launcher's panes (detail, last launch, banners, history, servers,
// welcome): every text that follows a rule is made here, so the QML files only lay them out.
namespace tovik::panes {

// "<n> step" or "<n> steps", then the rest ("1 step failed", "3 steps didn't run").
QString stepCount(int count, const QString& rest);

// ---- The detail pane's status line ----

// "Open · 25m" from the session's start to now, a start in the future counting as 0s; "Open"
// without a start.
QString openText(const std::optional<QDateTime>& sessionStart, const QDateTime& now);
// "· today 1h 5m"; empty without a value.
QString todayText(const std::optional<double>& todaySeconds);
// When a session ended: "at 3:41 PM" today, "yesterday", else weekday, month and day.
QString whenText(const QDateTime& date, const QDateTime& now, const QTimeZone& zone, const QLocale& locale);
// "Last open yesterday for 1h 5m", or "Not open" without a closed session.
QString closedText(const std::optional<SessionLog::Recent>& recent, const QDateTime& now,
                   const QTimeZone& zone, const QLocale& locale);

// The first port of the process that answered over HTTP; none when none did.
std::optional<qint64> webPort(const ListeningProcess& process, const QHash<QString, bool>& webPorts);

// The git card's pieces.
struct GitLine {
    QString branch;
    QString changed; // empty when nothing changed
    QString ahead, aheadHelp;
    QString behind, behindHelp;
    bool clean = false;
    bool operator==(const GitLine&) const = default;
};
GitLine gitLine(const GitStatus& status);

// ---- The last launch card and the banners ----

// "1 step failed, 2 steps didn't run"; empty when nothing went wrong.
QString lastLaunchSummary(int failed, int didNotRun);
// True when the text speaks of window access (or of Accessibility, as older texts do), in any
// letter case.
bool mentionsWindowAccess(const QString& text);
// A run's rows that failed or did not run mention window access.
bool runNeedsWindowAccess(const RunProgress& run);
// The second line under a step of the last launch; empty when the state gives none.
QString stepSecondLine(const RunProgress::Row& row);

enum class ProgressMark { spinner, failed, warning, done };
struct ProgressLine {
    ProgressMark mark = ProgressMark::spinner;
    QString text;
    bool operator==(const ProgressLine&) const = default;
};
ProgressLine progressLine(const RunProgress& progress);
// One line per row: "✓ summary", "✗ summary: message", …
QString progressTooltip(const RunProgress& progress);

QString portQuestionTitle(const QString& workspaceName);
// ":3000 :3001 — node in ~/web"
QString portQuestionLine(const ListeningProcess& process, const QString& home);

// The question about another program's request.
struct RequestQuestion {
    QString title;       // "Launch <name>?", "Add <folder> as a workspace?"
    QString explanation; // who asked, and why the panel asks
    QStringList lines;   // what the steps would do, one line each
    QString confirm;     // the confirming button's label
    bool operator==(const RequestQuestion&) const = default;
};
// The most step lines the question lists; the rest are counted in one more line.
inline constexpr int requestStepLines = 4;
// Names and paths as the views show them: made visible, the name isolated, the home folder "~".
RequestQuestion requestQuestion(const OutsideRequest& request, const QString& home);

// How long the failure banner shows a message.
inline constexpr int failureShowSeconds = 8;
// The banner's message clears itself 8 s after it appeared, unless it is the refusal to save over
// a broken workspaces.json, or has been replaced or dismissed in the meantime.
bool failureExpires(const QString& shown, const QDateTime& shownAt, const QString& current,
                    const QDateTime& now);
// The refusal to save over a broken workspaces.json: it stays until it is dismissed.
bool failureStays(const QString& shown);

// ---- History ----

// "TODAY", "YESTERDAY", else the weekday, month and day in the locale, in capitals.
QString dayLabel(const QDateTime& day, const QDateTime& now, const QTimeZone& zone, const QLocale& locale);
double dayTotal(const SessionLog::Day& day);
double weekTotal(const QList<SessionLog::Day>& days);
// The bar of one workspace in a day against the day's longest, at least 2 points.
double barWidth(double duration, double longest, double available);

// ---- The servers page ----

// "59s", "1m", "1h 0m", "1d 0h" from seconds, cut to whole seconds.
QString uptimeText(double seconds);

// ---- The open-workspace view ----

// A tab shows its name when it is active or when fewer than three workspaces are open.
bool tabShowsName(bool active, int openCount);
// The "Projects" button's tooltip.
QString projectsButtonHelp(bool listShown, const std::optional<QString>& activeName);

// ---- The detail pane's steps card ----

// The symbol of a step kind, by its position in the kinds (open app first, set audio last).
QString stepSymbol(std::size_t kindIndex);

// ---- The welcome strip ----

// "Brought over 3 projects from Tovik 1. 2 point to folders …"; empty when nothing was added.
QString importLine(const ImportReport& report);
// The login checkbox: on at the first run, else as the login item is now.
bool initialLoginChoice(bool firstRun, bool loginItemOn);

} // namespace tovik::panes
