/*
 * Decides which workspaces look open, and reuses the same evidence to raise a workspace or to test
 * whether it is in front. Each public entry builds one WindowOwnership::Context over all
 * workspaces and the launched set. It then walks one workspace's enabled opening steps, judges
 * each application once, and turns its running instances and owned windows into Signals. The
 * listening processes that belong to the workspace add one more Signal at the end. A Pass carries
 * that context plus a trust flag asked at most once, so one detect call shares both across every
 * workspace it examines.
 */
#include "core/engine/WorkspaceStatusDetector.h"

#include "core/engine/StepTargets.h"

#include <QHash>

#include <algorithm>

namespace tovik {

namespace {

// Only these four kinds name an application whose instances and windows can show the workspace;
// commands, waits and other kinds never yield an application signal.
bool opensSomething(const StepKind& kind) {
    return std::holds_alternative<kind::OpenApp>(kind) || std::holds_alternative<kind::OpenPath>(kind) ||
           std::holds_alternative<kind::RevealInFinder>(kind) ||
           std::holds_alternative<kind::OpenLatest>(kind);
}

// ":3000 :5173": every port of the processes once, ascending.
QString portsLabel(const QList<const ListeningProcess*>& processes) {
    // Ports are gathered from every process, sorted, then deduplicated (unique needs the sort to
    // make duplicates adjacent): processes with {5173, 3000} and {3000} give ":3000 :5173".
    QList<qint64> ports;
    for (const ListeningProcess* process : processes)
        ports += process->ports;
    std::sort(ports.begin(), ports.end());
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    QStringList parts;
    parts.reserve(ports.size());
    for (qint64 port : std::as_const(ports))
        parts.append(QLatin1Char(':') + QString::number(port));
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Hashes the same three fields that the defaulted operator== compares, so equal statuses hash
// alike and OpenStatus can key a QSet or QHash.
size_t qHash(const OpenStatus& status, size_t seed) {
    return qHashMulti(seed, status.workspaceID, status.items, status.isVerified);
}

// What one call looks up once and shares between the workspaces it examines.
struct WorkspaceStatusDetector::Pass {
    // Borrowed, not owned: the context must outlive the Pass, and it caches lookups across every
    // workspace of one call.
    WindowOwnership::Context& context;
    // Empty until first needed; isTrusted then asks WindowCloser once and reuses the answer for
    // the rest of the pass.
    std::optional<bool> trusted;

    bool isTrusted() {
        if (!trusted)
            trusted = WindowCloser::isTrusted();
        return *trusted;
    }
};

// The resolver is handed to each Context built per call; the detector itself keeps nothing else
// between calls.
WorkspaceStatusDetector::WorkspaceStatusDetector(ApplicationResolver resolver) : m_resolver(resolver) {}

QString WorkspaceStatusDetector::label(const QString& bundleIdentifier,
                                       const std::optional<platform::RunningApplication>& firstInstance) {
    // The editors' own names are long ("Visual Studio Code - Insiders"); the launcher's rows are
    // narrow. Their identifiers from other systems and their desktop ids here give one label.
    static const QHash<QString, QString> known{
        {QStringLiteral("com.microsoft.VSCode"), QStringLiteral("VS Code")},
        {QStringLiteral("code"), QStringLiteral("VS Code")},
        {QStringLiteral("com.microsoft.VSCodeInsiders"), QStringLiteral("VS Code Insiders")},
        {QStringLiteral("code-insiders"), QStringLiteral("VS Code Insiders")},
        {StepTargets::fileManagerIdentifier, QStringLiteral("File Manager")},
    };
    // A known identifier wins over the instance's own name; otherwise a non-empty instance name,
    // and only then the raw identifier, so the label is never empty when the identifier is not.
    if (auto found = known.constFind(bundleIdentifier); found != known.constEnd())
        return *found;
    if (firstInstance && !firstInstance->name.isEmpty())
        return firstInstance->name;
    return bundleIdentifier;
}

QList<WorkspaceStatusDetector::Signal>
WorkspaceStatusDetector::signals(const Workspace& workspace, const QList<ListeningProcess>& listening,
                                 WindowOwnership::Context& context) const {
    // A fresh Pass per call, so trust is asked again on every call but at most once within it.
    Pass pass{context, std::nullopt};
    return signals(workspace, listening, pass);
}

QList<WorkspaceStatusDetector::Signal>
WorkspaceStatusDetector::signals(const Workspace& workspace, const QList<ListeningProcess>& listening,
                                 Pass& pass) const {
    QList<Signal> found;
    // Whether this workspace was launched since the application started changes how unprovable
    // applications are judged below.
    const bool launched = pass.context.launched().contains(workspace.id);
    // Only the first enabled opening step of an application is judged: if an OpenApp without a
    // document precedes an OpenPath in the same application, the application counts as opened
    // without a document.
    QSet<QString> considered;
    for (const Step& step : workspace.steps) {
        if (!step.enabled || !opensSomething(step.kind))
            continue;
        // A step whose target cannot be found gives no signal and does not mark its application
        // considered, so a later step of that application can still be judged.
        const std::optional<StepTarget> target = pass.context.target(step);
        if (!target || considered.contains(target->bundleIdentifier))
            continue;
        considered.insert(target->bundleIdentifier);
        const WindowOwnership::AppWindows application =
            WindowOwnership::windows(target->bundleIdentifier, pass.context);
        // An application with no running instance gives no signal, whatever the workspace's
        // history.
        if (application.apps.isEmpty())
            continue;
        const QString name = label(target->bundleIdentifier, application.apps.constFirst());
        if (!target->url) {
            // An application opened without a document shows nothing of the workspace's own;
            // it counts only for a workspace that launched it.
            if (launched)
                found.append({name, {}, application.apps, true});
            continue;
        }
        // Windows the context attributes to this workspace id; found ones make a verified signal
        // carrying those windows.
        const QList<WindowCloser::Window> owned = application.owned.value(workspace.id);
        if (!owned.isEmpty())
            found.append({name, owned, application.apps, true});
        else if (launched && !pass.isTrusted())
            found.append({name, {}, application.apps, false});
    }

    // Pointers into `listening`, valid only while the caller's list lives, which covers this call.
    QList<const ListeningProcess*> servers;
    for (const ListeningProcess& process : listening) {
        if (process.belongs(workspace))
            servers.append(&process);
    }
    // All servers collapse into a single signal with no windows or apps, always after the
    // application signals.
    if (!servers.isEmpty())
        found.append({portsLabel(servers), {}, {}, true});
    return found;
}

// One context and one Pass serve every workspace, so each application's lookups and the trust
// question happen once for the whole list.
QList<OpenStatus> WorkspaceStatusDetector::detect(const QList<Workspace>& workspaces,
                                                  const QList<ListeningProcess>& listening,
                                                  const QSet<QUuid>& launched) const {
    WindowOwnership::Context context(workspaces, launched, m_resolver);
    Pass pass{context, std::nullopt};
    QList<OpenStatus> statuses;
    for (const Workspace& workspace : workspaces) {
        const QList<Signal> found = signals(workspace, listening, pass);
        if (found.isEmpty())
            continue;
        // isVerified starts false and becomes true as soon as any signal is verified; items keep
        // signal order.
        OpenStatus status{workspace.id, {}, false};
        for (const Signal& signal : found) {
            status.items.append(signal.label);
            status.isVerified = status.isVerified || signal.isVerified;
        }
        statuses.append(std::move(status));
    }
    return statuses;
}

// Passes no listening processes, so only application signals are considered; servers have nothing
// to raise.
bool WorkspaceStatusDetector::bringToFront(const Workspace& workspace, const QList<Workspace>& workspaces,
                                           const QSet<QUuid>& launched) const {
    WindowOwnership::Context context(workspaces, launched, m_resolver);
    const std::shared_ptr<platform::Applications> applications = platform::Applications::shared();
    // Shared across all signals so an instance listed by two applications' signals is activated
    // only once.
    QSet<qint64> activated;
    bool any = false;
    for (const Signal& signal : signals(workspace, {}, context)) {
        // Per signal: the pids whose windows were just raised, which then skip activation.
        QSet<qint64> raised;
        for (const WindowCloser::Window& window : signal.windows) {
            WindowCloser::raise(window);
            raised.insert(window.pid);
        }
        for (const platform::RunningApplication& instance : signal.apps) {
            if (activated.contains(instance.pid))
                continue;
            activated.insert(instance.pid);
            // Raising a window makes its application the active one. Activating the instance as
            // well would raise whatever the window manager still lists as its top window, which
            // it may not have updated yet: another workspace's window could end up in front.
            if (raised.contains(instance.pid))
                any = true;
            else
                any = applications->activate(instance) || any;
        }
    }
    // False when the workspace has no running application or every activation failed.
    return any;
}

bool WorkspaceStatusDetector::isFrontmost(const Workspace& workspace, const QList<Workspace>& workspaces,
                                          const QSet<QUuid>& launched) const {
    // With no known frontmost process nothing can be in front, and no window lookup is done.
    const std::optional<qint32> frontmost = WindowCloser::frontmostProcess();
    if (!frontmost)
        return false;
    WindowOwnership::Context context(workspaces, launched, m_resolver);
    // The first signal whose instances include the frontmost pid decides the answer; later signals
    // are never examined.
    for (const Signal& signal : signals(workspace, {}, context)) {
        const bool ofFrontmost = std::any_of(
            signal.apps.cbegin(), signal.apps.cend(),
            [&](const platform::RunningApplication& instance) { return instance.pid == *frontmost; });
        if (!ofFrontmost)
            continue;
        // The workspace's windows that belong to the frontmost process.
        QList<platform::WindowId> kept;
        for (const WindowCloser::Window& window : signal.windows) {
            if (window.pid == *frontmost)
                kept.append(window.element);
        }
        // No known window of that process (an application opened without a document, or an
        // unverified one) means the application being in front is enough.
        if (kept.isEmpty())
            return true;
        const std::optional<platform::WindowId> focused = WindowCloser::focusedWindow(*frontmost);
        // An unreadable focused window is given the benefit of the doubt and counts as the
        // workspace's.
        return !focused || kept.contains(*focused);
    }
    return false;
}

} // namespace tovik
