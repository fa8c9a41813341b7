#include "app/cli/StatusCommand.h"

#include "app/cli/AppPresence.h"
#include "app/cli/ToolFormatting.h"
#include "app/cli/ToolLogging.h"
#include "app/cli/TovikCLI.h"
#include "core/common/Text.h"
#include "core/model/WorkspaceStore.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/DataFile.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QThread>

#include <algorithm>

namespace tovik::TovikCLI {

namespace statusReport {

namespace {

const QString middleDotSeparator = QStringLiteral(" \u00B7 ");

// A report, however many workspaces are open, stays far below this.
constexpr qint64 largestReport = 16 * 1024 * 1024;

// The report the application wrote; nothing when it is no readable data file.
QByteArray readReport(const QString& path) {
    try {
        return dataFile::read(path, largestReport).value_or(QByteArray());
    } catch (const FileError& error) {
        qCInfo(toolLog, "%s", qUtf8Printable(error.message()));
        return {};
    }
}

double secondsSince1970() {
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// A report is written after the request and before it is read; one from later than the read
// is no answer (a planted or leftover file), with a second's allowance for the clock.
constexpr double clockAllowance = 1.0;

// The entries of "open". A member that is not a list of objects as a whole gives none; an
// entry's "items" that is not a list of strings as a whole gives an empty detail.
QList<OpenEntry> openEntries(const QJsonObject& report) {
    const QJsonValue open = report.value(QLatin1String("open"));
    if (!open.isArray())
        return {};
    const QJsonArray list = open.toArray();
    if (!std::all_of(list.begin(), list.end(), [](const QJsonValue& v) { return v.isObject(); }))
        return {};
    QList<OpenEntry> entries;
    for (const QJsonValue& value : list) {
        const QJsonObject object = value.toObject();
        const QJsonValue name = object.value(QLatin1String("name"));
        const QJsonValue items = object.value(QLatin1String("items"));
        QStringList labels;
        if (items.isArray()) {
            const QJsonArray array = items.toArray();
            if (std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return v.isString(); })) {
                for (const QJsonValue& label : array)
                    labels.append(label.toString());
            }
        }
        entries.append(
            {name.isString() ? name.toString() : QStringLiteral("?"), labels.join(middleDotSeparator)});
    }
    return entries;
}

} // namespace

QString statusFilePath() {
    return WorkspaceStore::dataDirectory()
        .appendingPathComponent(QStringLiteral("status.json"), false)
        .localPath();
}

std::optional<FreshReport> freshReport(const QByteArray& bytes, double requestTime, double readTime) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject report = document.object();
    const QJsonValue generated = report.value(QLatin1String("generated"));
    // A file left by an earlier request is never an answer to this one.
    if (!generated.isDouble() || !(generated.toDouble() >= requestTime) ||
        !(generated.toDouble() <= readTime + clockAllowance))
        return std::nullopt;
    const QJsonValue canSeeWindows = report.value(QLatin1String("canSeeWindows"));
    return FreshReport{openEntries(report), canSeeWindows.isBool() && !canSeeWindows.toBool()};
}

QList<OpenEntry> devServerEntries(const QList<Workspace>& workspaces,
                                  const QList<ListeningProcess>& processes) {
    QList<OpenEntry> entries;
    for (const Workspace& workspace : workspaces) {
        QList<qint64> ports;
        for (const ListeningProcess& process : processes) {
            if (process.belongs(workspace))
                ports.append(process.ports);
        }
        if (ports.isEmpty())
            continue;
        std::sort(ports.begin(), ports.end());
        ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
        entries.append({workspace.name, portsText(ports)});
    }
    return entries;
}

QStringList openListLines(const QList<OpenEntry>& entries) {
    if (entries.isEmpty())
        return {QStringLiteral("No workspaces are open.")};
    QStringList names;
    for (const OpenEntry& entry : entries)
        names.append(visible(text::trimmed(entry.name)));
    const qsizetype width = widestOf(names);
    QStringList lines;
    for (qsizetype i = 0; i < entries.size(); ++i)
        lines.append(paddedCell(names.at(i), width) + visible(entries.at(i).detail));
    return lines;
}

} // namespace statusReport

int status() {
    using namespace statusReport;
    const QString reportPath = statusFilePath();
    // Taken before anything else: a report written for an earlier request must look stale.
    const double requestTime = secondsSince1970();

    const bool running = AppPresence::isApplicationRunning();
    if (running) {
        AppPresence::requestStatus();
        for (int attempt = 0; attempt < maximumReads; ++attempt) {
            const QByteArray bytes = readReport(reportPath);
            if (const auto report = freshReport(bytes, requestTime, secondsSince1970())) {
                for (const QString& line : openListLines(report->entries))
                    printLine(line);
                if (report->windowsHidden)
                    printLine(
                        QStringLiteral("(Windows aren't visible until Tovik Launcher 2 has window access.)"));
                return 0;
            }
            QThread::msleep(static_cast<unsigned long>(readInterval.count()));
        }
    }

    const auto workspaces = loadWorkspaces();
    if (!workspaces)
        return 1;
    QList<ListeningProcess> processes;
    try {
        processes = PortScanner().listeningProcesses();
    } catch (const std::exception& error) {
        // Without a process table nothing is known to run; the note below says what is shown.
        qCInfo(toolLog, "Couldn't list the listening processes: %s", error.what());
    }
    for (const QString& line : openListLines(devServerEntries(*workspaces, processes)))
        printLine(line);
    // A running application that wrote no report (its data folder refused the file, or it is
    // busy) did not answer; saying it isn't running would send the person to start a second one.
    printLine(running ? QStringLiteral("(Tovik Launcher didn't answer, so only dev servers are shown.)")
                      : QStringLiteral("(Tovik Launcher isn't running, so only dev servers are shown.)"));
    return 0;
}

} // namespace tovik::TovikCLI
