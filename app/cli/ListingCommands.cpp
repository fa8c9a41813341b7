#include "app/cli/AppBridge.h"
#include "app/cli/ToolFormatting.h"
#include "app/cli/TovikCLI.h"

#include "core/common/FileUrl.h"
#include "core/common/Json.h"
#include "core/common/Text.h"
#include "core/common/Uuid.h"
#include "core/engine/CommandRunner.h"
#include "core/engine/GitStatus.h"
#include "core/engine/PortScanner.h"
#include "core/engine/ShellEnvironment.h"
#include "core/model/WorkspaceExport.h"
#include "core/model/WorkspaceQueries.h"
#include "core/model/WorkspaceTemplate.h"
#include "platform/paths/UserFolders.h"
#include "platform/system/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace tovik::TovikCLI {

namespace {

const QString reachFailure = QStringLiteral("Couldn't reach Tovik Launcher. Is it installed?");

QStringList enabledSummaries(const Workspace& workspace) {
    QStringList summaries;
    for (const Step& step : workspace.steps) {
        if (step.enabled)
            summaries.append(summary(step.kind));
    }
    return summaries;
}

// Git runs once or more per workspace and each run waits on a child process: the repositories
// are asked side by side, each answer kept in its workspace's place.
QStringList gitSummaries(const QList<Workspace>& workspaces) {
    // The login shell's PATH is asked for once, before the workers would each ask at once.
    if (std::any_of(workspaces.begin(), workspaces.end(),
                    [](const Workspace& workspace) { return !stepFolders(workspace).isEmpty(); }))
        ShellEnvironment::shared()->path();
    std::vector<QString> summaries(static_cast<size_t>(workspaces.size()));
    std::atomic<qsizetype> next = 0;
    auto work = [&]() {
        for (qsizetype i = next++; i < workspaces.size(); i = next++)
            summaries[static_cast<size_t>(i)] = gitSummary(workspaces.at(i));
    };
    const qsizetype workers = std::min<qsizetype>(
        workspaces.size(), std::max(2u, std::min(8u, std::thread::hardware_concurrency())));
    std::vector<std::thread> threads;
    for (qsizetype i = 1; i < workers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
    return QStringList(summaries.begin(), summaries.end());
}

// The JSON listing: per workspace an object of "id", "name" and the summaries of the enabled
// "steps", written straight from the workspaces. None when a text is not serialisable: JSON can
// hold any Unicode text, but not half of a surrogate pair.
std::optional<QByteArray> jsonListing(const QList<Workspace>& workspaces) {
    json::TextWriter out;
    out.beginArray();
    for (const Workspace& workspace : workspaces) {
        const QString name = text::trimmed(workspace.name);
        if (!name.isValidUtf16())
            return std::nullopt;
        out.beginObject();
        out.key(u"id");
        out.string(uuidText(workspace.id));
        out.key(u"name");
        out.string(name);
        out.key(u"steps");
        out.beginArray();
        for (const QString& step : enabledSummaries(workspace)) {
            if (!step.isValidUtf16())
                return std::nullopt;
            out.string(step);
        }
        out.endArray();
        out.endObject();
    }
    out.endArray();
    return out.text();
}

// A path typed on the command line: relative to the current folder, "." and ".." resolved.
QString absolutePath(const QString& typed) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(typed));
}

QString lastComponent(const QString& absolute) {
    const QString name = QFileInfo(absolute).fileName();
    return name.isEmpty() ? absolute : name;
}

} // namespace

QString gitSummary(const Workspace& workspace) {
    const std::optional<GitStatus> status = gitStatus(workspace, CommandRunner());
    if (!status)
        return QString();
    QStringList parts;
    if (status->changedFiles >= 1)
        parts.append(QStringLiteral("\u2022%1").arg(status->changedFiles));
    if (status->behind >= 1)
        parts.append(QStringLiteral("\u2193%1").arg(status->behind));
    if (status->ahead >= 1)
        parts.append(QStringLiteral("\u2191%1").arg(status->ahead));
    return parts.join(QLatin1Char(' '));
}

int list(bool json) {
    const auto workspaces = loadWorkspaces();
    if (!workspaces)
        return 1;

    if (json) {
        std::optional<QByteArray> listing = jsonListing(*workspaces);
        if (!listing) {
            printError(QStringLiteral("Couldn't write the list as JSON: a name isn't valid Unicode text."));
            return 1;
        }
        listing->append('\n');
        printRaw(*listing);
        return 0;
    }

    const QStringList git = gitSummaries(*workspaces);
    QStringList names;
    for (const Workspace& workspace : *workspaces)
        names.append(visible(text::trimmed(workspace.name)));
    const qsizetype nameWidth = widestOf(names);
    const qsizetype gitWidth = widestOf(git);
    const bool gitColumn = std::any_of(git.begin(), git.end(), [](const QString& g) { return !g.isEmpty(); });

    QString out;
    for (qsizetype i = 0; i < workspaces->size(); ++i) {
        out += paddedCell(names.at(i), nameWidth);
        if (gitColumn)
            out += paddedCell(git.at(i), gitWidth);
        out += visible(enabledSummaries(workspaces->at(i)).join(QStringLiteral(" \u2192 ")));
        out += QLatin1Char('\n');
    }
    printRaw(out);
    return 0;
}

int exportWorkspace(const QStringList& arguments) {
    const auto workspaces = loadWorkspaces();
    if (!workspaces)
        return 1;
    QStringList words = arguments;
    std::optional<QString> file;
    // Only a word with the export extension is taken as the file: anything else may be part of
    // a name with spaces.
    if (!words.isEmpty() &&
        words.last().endsWith(QLatin1Char('.') + QLatin1String(WorkspaceExport::fileExtension))) {
        file = words.takeLast();
    }
    const auto workspace =
        resolveWorkspace(words.join(QLatin1Char(' ')), *workspaces, QStringLiteral("export "));
    if (!workspace)
        return 2;

    const QString name = text::trimmed(workspace->name);
    // A name is no path: without a file given, the export lands in the current folder whatever
    // the name holds ("Frontend/Backend", "..", a leading "/" or ".").
    const QString target = file ? absolutePath(*file)
                                : QDir::current().absoluteFilePath(WorkspaceExport::suggestedFileName(name));
    const QByteArray bytes = WorkspaceExport(*workspace, platform::UserFolders::home()).encoded();
    try {
        writeFileAtomically(target, bytes, AtomicWrite{.createFolders = false});
    } catch (const FileError& error) {
        printError(QStringLiteral("Couldn't write ") + visible(target) + QStringLiteral(": ") +
                   error.reason());
        return 1;
    }
    printLine(QStringLiteral("Exported ") + visible(name) + QStringLiteral(" to ") + visible(target));
    return 0;
}

int importFile(const QString& path) {
    const QString usage = QStringLiteral("Usage: tovik import <file.tovik>");
    // An empty word must not stand for the current folder and be handed over as an import.
    if (path.isEmpty()) {
        printError(usage);
        return 2;
    }
    const QString file = absolutePath(path);
    if (!QFileInfo::exists(file)) {
        printError(usage);
        return 2;
    }
    switch (AppBridge::handToApplication(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded))) {
    case AppBridge::Handover::Delivered:
    case AppBridge::Handover::Started:
        printLine(QStringLiteral("Importing ") + visible(lastComponent(file)) +
                  QStringLiteral(". Edit it in Settings \u2192 Workspaces."));
        return 0;
    case AppBridge::Handover::NotInstalled:
        printError(QStringLiteral("Tovik Launcher 2 isn't installed."));
        return 1;
    case AppBridge::Handover::Unreachable:
        break;
    }
    printError(reachFailure);
    return 1;
}

int add(const QString& folder) {
    const QString path = absolutePath(folder);
    if (!QFileInfo(path).isDir()) {
        printError(visible(folder) + QStringLiteral(" isn't a folder."));
        return 2;
    }
    const WorkspaceTemplate detected = WorkspaceTemplate::detect(FileUrl::fromLocalPath(path, true));
    // Every reserved character is escaped, so "&", "+", "#", "%" and "=" in folder names survive
    // the query.
    const QString link =
        QStringLiteral("dozadazazevav://add?path=") + QString::fromLatin1(QUrl::toPercentEncoding(path));
    if (openAppURL(link) != 0)
        return 1;
    printLine(QStringLiteral("Adding ") + lastComponent(path) + QStringLiteral(" as a ") + detected.title() +
              QStringLiteral(" workspace. Edit it in Settings \u2192 Workspaces."));
    return 0;
}

int openAppURL(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (parsed.isValid() && !parsed.scheme().isEmpty()) {
        switch (AppBridge::handToApplication(url)) {
        case AppBridge::Handover::Delivered:
        case AppBridge::Handover::Started:
            return 0;
        case AppBridge::Handover::NotInstalled:
        case AppBridge::Handover::Unreachable:
            break;
        }
    }
    printError(reachFailure);
    return 1;
}

} // namespace tovik::TovikCLI
