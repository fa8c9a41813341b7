#pragma once

#include "core/engine/PortScanner.h"
#include "core/model/Workspace.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// The pieces of `tovik status`: reading the application's report, the tool's own view of
// running dev servers when there is no report, and the list both print.
namespace tovik::TovikCLI::statusReport {

// The report file is read at most this often, with this wait after each read that gave no
// fresh report: about 2.5 s for an application to answer.
inline constexpr int maximumReads = 50;
inline constexpr std::chrono::milliseconds readInterval{50};

// One line of the open list: a workspace's name and what of it is open.
struct OpenEntry {
    QString name;
    QString detail;
    bool operator==(const OpenEntry&) const = default;
};

struct FreshReport {
    QList<OpenEntry> entries;
    // The application said it cannot see windows ("canSeeWindows": false).
    bool windowsHidden = false;
};

// status.json in the data folder.
QString statusFilePath();

// The report in the bytes when they hold one written between the request time and the time
// of reading (seconds since 1970); none for anything else, which counts as no answer yet.
std::optional<FreshReport> freshReport(const QByteArray& bytes, double requestTime, double readTime);

// The workspaces, in file order, that own listening processes, each with the ports of those
// processes (":3000 :5173", ascending, each once).
QList<OpenEntry> devServerEntries(const QList<Workspace>& workspaces,
                                  const QList<ListeningProcess>& processes);

// The open list as printed: names trimmed and padded to one column, or the sentence for none.
QStringList openListLines(const QList<OpenEntry>& entries);

} // namespace tovik::TovikCLI::statusReport
