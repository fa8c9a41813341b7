#pragma once

#include "core/engine/PortScanner.h"
#include "core/model/Workspace.h"
#include "core/tracking/SessionLog.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// The pieces of `tovik log`, `ports`, `stop` and `check` that do not touch the machine, so the
// texts can be checked against a fixed clock, zone and locale.
namespace tovik::TovikCLI {

// The heading date of a day in the week view: weekday, abbreviated month and day of the month,
// arranged and spelled as the locale does ("Friday, Dec 5" in US English).
QString dayHeadingDate(const QDate& date, const QLocale& locale);

// The lines `tovik log` prints for the day totals of the last `days` days (1 or 7).
QStringList logLines(const SessionLog& log, int days, const QDateTime& now, const QTimeZone& zone,
                     const QLocale& locale);

// One row per process: its ports, command, pid and where it works (the workspace it belongs
// to, else its folder with "~" for the home folder), the first three cells padded to columns.
QStringList portRows(const QList<ListeningProcess>& processes, const QList<Workspace>& workspaces);

// What `tovik stop` was asked to stop: the processes listening on a port, or one process.
struct StopRequest {
    enum class Form { Port, Process };
    Form form = Form::Port;
    qint64 number = 0;
    bool operator==(const StopRequest&) const = default;
};

// The request in the words after "stop"; none when they are a usage mistake. A process must be
// a single real process other than init and the tool itself (`ownPid`): 0 and negative numbers
// would address process groups or every process, and larger ones wrap around to such pids.
std::optional<StopRequest> parseStopArguments(const QStringList& arguments, qint64 ownPid);

// The warnings of `tovik check`: names used twice (compared in lower case, in the order the
// names first appear), then every path an enabled step names that does not exist.
QStringList checkWarnings(const QList<Workspace>& workspaces);

} // namespace tovik::TovikCLI
