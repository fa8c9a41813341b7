#include "core/engine/PortScanner.h"

#include "core/engine/CommandRunner.h"
#include "platform/paths/UserFolders.h"
#include "platform/processes/Processes.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace tovik {

namespace {

// The home folder as a standardised path, compared with folders the same way.
QString standardizedHome() {
    return FileUrl::fromLocalPath(platform::UserFolders::home(), true).standardized().localPath();
}

} // namespace

bool isSharedFolder(const QString& path, const QString& home) {
    static const QStringList sharedRoots{
        QStringLiteral("/"),      QStringLiteral("/tmp"), QStringLiteral("/var/tmp"),
        QStringLiteral("/srv"),   QStringLiteral("/opt"), QStringLiteral("/mnt"),
        QStringLiteral("/media"), QStringLiteral("/run"), QStringLiteral("/run/media"),
        QStringLiteral("/usr"),   QStringLiteral("/var")};
    if (sharedRoots.contains(path) || path == home)
        return true;
    // The home folder's ancestors ("/home") hold everyone's folders.
    return home.startsWith(path + QLatin1Char('/'));
}

bool isSharedFolder(const QString& path) {
    return isSharedFolder(path, standardizedHome());
}

namespace {

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// The location a step names, if any.
std::optional<FileUrl> stepLocation(const Step& step) {
    return std::visit(Overloaded{
                          [](const kind::OpenApp& k) { return k.target; },
                          [](const kind::OpenPath& k) { return std::optional(k.path); },
                          [](const kind::RevealInFinder& k) { return std::optional(k.path); },
                          [](const kind::RunCommand& k) { return k.cwd; },
                          [](const kind::RunInTerminal& k) { return k.cwd; },
                          [](const kind::OpenLatest& k) { return std::optional(k.folder); },
                          [](const auto&) { return std::optional<FileUrl>(); },
                      },
                      step.kind);
}

// A folder URL is taken as it is. A URL without the folder mark is often a folder typed
// without "/": only the disk can tell, and taking its parent would let a workspace claim every
// process that runs beside it.
FileUrl folderOf(const FileUrl& url) {
    if (url.hasDirectoryPath())
        return url;
    if (url.isFileUrl() && QFileInfo(url.localPath()).isDir())
        return FileUrl::fromLocalPath(url.localPath(), true);
    return url.deletingLastPathComponent();
}

double boundedSeconds(double seconds) {
    // NaN and negative limits mean "no time at all"; a day is more than any caller means.
    if (!(seconds > 0))
        return 0;
    return std::min(seconds, 86400.0);
}

void collectDescendants(platform::Processes& processes, qint32 pid, QList<qint32>& result,
                        QSet<qint32>& seen) {
    for (qint32 child : processes.children(pid)) {
        // A pid reused while we walk could make the tree look cyclic; each process is taken once.
        if (seen.contains(child))
            continue;
        seen.insert(child);
        collectDescendants(processes, child, result, seen);
        result.append(child);
    }
}

} // namespace

bool ListeningProcess::isDevServer() const {
    if (!workingDirectory)
        return false;
    const QString path = workingDirectory->localPath();
    return path != QLatin1String("/") && !path.contains(QLatin1String(".app/")) &&
           workingDirectory->standardized().localPath() != standardizedHome();
}

bool ListeningProcess::belongs(const Workspace& workspace) const {
    const QList<qint64> waited = waitPorts(workspace);
    for (qint64 port : ports) {
        if (waited.contains(port))
            return true;
    }
    const QList<FileUrl> folders = stepFolders(workspace);
    // Most workspaces name no folder: the paths are worked out only for those that do.
    if (!workingDirectory || folders.isEmpty())
        return false;
    const QString path = workingDirectory->standardized().localPath();
    const QString home = standardizedHome();
    for (const FileUrl& folder : folders) {
        const QString stepPath = folder.standardized().localPath();
        if (isSharedFolder(stepPath, home))
            continue;
        if (path == stepPath || path.startsWith(stepPath + QLatin1Char('/')))
            return true;
    }
    return false;
}

size_t qHash(const ListeningProcess& process, size_t seed) {
    return qHashMulti(seed, process.pid, process.command, process.ports,
                      process.workingDirectory ? process.workingDirectory->text() : QString(),
                      process.workingDirectory.has_value(), process.uptime.value_or(-1.0),
                      process.uptime.has_value());
}

QList<ListeningProcess> portConflicts(const Workspace& workspace, const QList<ListeningProcess>& processes) {
    const QList<qint64> waited = waitPorts(workspace);
    if (waited.isEmpty())
        return {};
    // Without its port waits, what is left of the workspace decides by folder alone: every
    // process on a waited-for port would otherwise count as the workspace's own.
    Workspace folders = workspace;
    folders.steps.removeIf([](const Step& step) {
        const auto* wait = std::get_if<kind::WaitFor>(&step.kind);
        return wait && std::holds_alternative<Condition::Port>(wait->condition.value);
    });
    QList<ListeningProcess> conflicts;
    for (const ListeningProcess& process : processes) {
        const bool holdsWaitedPort = std::any_of(process.ports.begin(), process.ports.end(),
                                                 [&waited](qint64 port) { return waited.contains(port); });
        if (holdsWaitedPort && !process.belongs(folders))
            conflicts.append(process);
    }
    return conflicts;
}

QList<qint64> waitPorts(const Workspace& workspace) {
    QList<qint64> ports;
    for (const Step& step : workspace.steps) {
        if (const auto* wait = std::get_if<kind::WaitFor>(&step.kind)) {
            if (const auto* port = std::get_if<Condition::Port>(&wait->condition.value))
                ports.append(port->port);
        }
    }
    return ports;
}

QList<FileUrl> stepFolders(const Workspace& workspace) {
    QList<FileUrl> folders;
    QSet<QString> seen;
    for (const Step& step : workspace.steps) {
        const auto location = stepLocation(step);
        if (!location || location->isEmpty())
            continue;
        FileUrl folder = folderOf(*location);
        const QString key = folder.standardized().path();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        folders.append(std::move(folder));
    }
    return folders;
}

PortScanner::PortScanner(std::shared_ptr<platform::Processes> processes)
    : m_processes(std::move(processes)) {}

std::shared_ptr<platform::Processes> PortScanner::backend() const {
    return m_processes ? m_processes : platform::Processes::shared();
}

QList<ListeningProcess> PortScanner::listeningProcesses() const {
    const auto processes = backend();
    const auto owners = processes->listeningSocketOwners();
    if (!owners)
        throw CommandError::launchFailed(QStringLiteral("the listening sockets can't be read"));

    QList<ListeningProcess> result;
    for (const platform::ListeningSocketOwner& owner : *owners) {
        ListeningProcess process;
        process.pid = owner.pid;
        process.command = owner.command;
        process.ports = owner.ports;
        std::sort(process.ports.begin(), process.ports.end());
        process.ports.erase(std::unique(process.ports.begin(), process.ports.end()), process.ports.end());
        if (process.ports.isEmpty())
            continue;
        if (const auto folder = processes->workingDirectory(owner.pid))
            process.workingDirectory = FileUrl::fromLocalPath(*folder, true);
        process.uptime = processes->uptime(owner.pid);
        result.append(std::move(process));
    }
    std::stable_sort(result.begin(), result.end(), [](const ListeningProcess& a, const ListeningProcess& b) {
        return a.ports.value(0, 0) < b.ports.value(0, 0);
    });
    return result;
}

QList<qint32> PortScanner::descendants(qint32 pid) const {
    QList<qint32> result;
    if (pid <= 0)
        return result;
    const auto processes = backend();
    QSet<qint32> seen{pid};
    collectDescendants(*processes, pid, result, seen);
    return result;
}

PortScanner::StopResult PortScanner::terminate(qint32 pid, double timeoutSeconds) const {
    using platform::Processes;
    using platform::ProcessSignal;
    if (!Processes::isSignallable(pid))
        return StopResult::Refused;
    const auto processes = backend();

    // Each target is remembered with its start mark: a pid that ends and is handed to a new
    // process during the wait must never receive the kill meant for the old one.
    struct Target {
        qint32 pid;
        std::optional<quint64> mark;
    };
    QList<Target> targets;
    QList<qint32> order = descendants(pid);
    order.append(pid);
    for (qint32 target : order) {
        if (Processes::isSignallable(target))
            targets.append({target, processes->startMark(target)});
    }
    const auto isAlive = [&](const Target& target) {
        if (!processes->isAlive(target.pid))
            return false;
        const auto mark = processes->startMark(target.pid);
        return !target.mark || !mark || *mark == *target.mark;
    };
    const auto anyAlive = [&] { return std::any_of(targets.cbegin(), targets.cend(), isAlive); };

    for (const Target& target : targets)
        processes->sendSignal(target.pid, ProcessSignal::Terminate);

    // The waits pass on the process table's clock: a fake table, whose processes end only when
    // signalled, has nothing to wait for.
    using std::chrono::milliseconds;
    const auto grace = std::chrono::duration_cast<milliseconds>(
        std::chrono::duration<double>(boundedSeconds(timeoutSeconds)));
    for (milliseconds waited{0}; waited < grace;) {
        if (!anyAlive())
            return StopResult::Stopped;
        const milliseconds step = std::min(stopPollInterval, grace - waited);
        processes->pause(step);
        waited += step;
    }
    if (!anyAlive())
        return StopResult::Stopped;

    for (const Target& target : targets) {
        if (isAlive(target))
            processes->sendSignal(target.pid, ProcessSignal::Kill);
    }
    // SIGKILL takes effect at once, but the process is only gone once the kernel has torn it
    // down; a short wait tells a killed tree from one that could not be killed.
    constexpr milliseconds killWait{1000};
    constexpr milliseconds killPoll{10};
    for (milliseconds waited{0}; anyAlive(); waited += killPoll) {
        if (waited >= killWait)
            return StopResult::StillRunning;
        processes->pause(killPoll);
    }
    return StopResult::Killed;
}

} // namespace tovik
