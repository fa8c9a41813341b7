#pragma once

#include "core/engine/ApplicationResolver.h"
#include "core/engine/PortScanner.h"
#include "core/engine/WindowCloser.h"
#include "core/engine/WindowOwnership.h"
#include "core/model/Workspace.h"
#include "platform/applications/Applications.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace tovik {

// One open workspace, as the launcher, the tool's status and the application model show it.
struct OpenStatus {
    QUuid workspaceID;
    // One label per signal, in signal order: an application ("VS Code", "File Manager") or the
    // ports of the workspace's servers (":3000 :5173", always last). Never empty in a result.
    QStringList items;
    // True when at least one signal is the workspace's own (its window, its server, an
    // application it launched without a document); false when it only looks open because its
    // application runs and its windows cannot be seen.
    bool isVerified = false;

    bool operator==(const OpenStatus&) const = default;
};

size_t qHash(const OpenStatus& status, size_t seed = 0);

// Tells which workspaces are open by looking: the applications their steps opened, those
// applications' windows that belong to them, and the servers that listen in their folders. The
// same signals bring a workspace to the front and tell whether its window is the active one.
//
// Holds no state: every call looks afresh, and within one call each application's instances
// and windows are looked up once and each step's target found once, however many workspaces
// ask. Quick enough for the GUI thread's periodic refresh; the port scan is the caller's.
class WorkspaceStatusDetector final {
public:
    // One reason why a workspace looks open.
    struct Signal {
        QString label;
        // The workspace's own windows of the application.
        QList<WindowCloser::Window> windows;
        // The application's running instances; none for a server.
        QList<platform::RunningApplication> apps;
        bool isVerified = false;

        bool operator==(const Signal&) const = default;
    };

    explicit WorkspaceStatusDetector(ApplicationResolver resolver = {});

    const ApplicationResolver& resolver() const { return m_resolver; }

    // An OpenStatus for each workspace with at least one signal, in workspace order. `listening`
    // is the caller's latest port scan; `launched` the ids of the workspaces launched since the
    // application started.
    QList<OpenStatus> detect(const QList<Workspace>& workspaces, const QList<ListeningProcess>& listening,
                             const QSet<QUuid>& launched) const;

    // Raises the workspace's own windows and activates its running applications, each instance
    // once. True when at least one application came to the front.
    bool bringToFront(const Workspace& workspace, const QList<Workspace>& workspaces,
                      const QSet<QUuid>& launched) const;

    // Whether the active window belongs to the workspace: the frontmost application is one of
    // the workspace's, and its focused window is one of the workspace's windows (or the
    // workspace knows no window of it, as for an application opened without a document).
    bool isFrontmost(const Workspace& workspace, const QList<Workspace>& workspaces,
                     const QSet<QUuid>& launched) const;

    // The workspace's signals: its applications in step order (each judged once, by its first
    // step), then its servers. The launched set is the context's.
    QList<Signal> signals(const Workspace& workspace, const QList<ListeningProcess>& listening,
                          WindowOwnership::Context& context) const;

    // What the person sees for an application: a short name for a few well-known ones, else the
    // name of its first running instance, else its bundle identifier.
    static QString label(const QString& bundleIdentifier,
                         const std::optional<platform::RunningApplication>& firstInstance);

private:
    struct Pass;
    QList<Signal> signals(const Workspace& workspace, const QList<ListeningProcess>& listening,
                          Pass& pass) const;

    ApplicationResolver m_resolver;
};

} // namespace tovik
