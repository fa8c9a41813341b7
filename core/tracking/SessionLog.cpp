#include "core/tracking/SessionLog.h"

#include "core/common/Uuid.h"

#include <algorithm>

namespace tovik {

namespace {

constexpr qint64 minimumMSecs = qint64(SessionLog::minimumDuration) * 1000;
constexpr qint64 resumeWindowMSecs = qint64(SessionLog::resumeWindow) * 1000;

bool isTooShort(const WorkspaceSession& session) {
    return session.end && session.start.msecsTo(*session.end) < minimumMSecs;
}

// The ids in the order of their canonical text, so that sessions started by one tick are
// appended in the same order whatever order the map iterates in.
QList<QUuid> inTextOrder(const QSet<QUuid>& ids) {
    QList<std::pair<QString, QUuid>> keyed;
    keyed.reserve(ids.size());
    for (const QUuid& id : ids)
        keyed.append({uuidText(id), id});
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QUuid> result;
    result.reserve(keyed.size());
    for (const auto& entry : keyed)
        result.append(entry.second);
    return result;
}

} // namespace

SessionLog SessionLog::recovered(bool closingOpen) const {
    if (!closingOpen)
        return *this;
    SessionLog result;
    result.sessions.reserve(sessions.size());
    for (WorkspaceSession session : sessions) {
        if (session.isOpen()) {
            // Last seen before its start (a clock set back): the session ends where it began.
            session.end = std::max(session.lastSeen, session.start);
            session.resumable = true;
        }
        if (session.isResumable() || !isTooShort(session))
            result.sessions.append(std::move(session));
    }
    return result;
}

QList<WorkspaceSession> SessionLog::openSessions() const {
    QList<WorkspaceSession> result;
    for (const WorkspaceSession& session : sessions)
        if (session.isOpen())
            result.append(session);
    return result;
}

bool SessionLog::update(const QHash<QUuid, QString>& openWorkspaces, const QDateTime& now) {
    QSet<QUuid> remaining;
    remaining.reserve(openWorkspaces.size());
    for (auto it = openWorkspaces.cbegin(); it != openWorkspaces.cend(); ++it)
        remaining.insert(it.key());
    bool changed = false;

    // A later open session of a workspace whose earlier one just continued ends here too, so
    // at most one session per workspace stays open.
    for (WorkspaceSession& session : sessions) {
        if (!session.isOpen())
            continue;
        if (remaining.remove(session.workspaceID)) {
            session.lastSeen = now;
            session.workspaceName = openWorkspaces.value(session.workspaceID);
        } else {
            session.end = now;
            changed = true;
        }
    }

    const QSet<QUuid> newlyOpen = remaining;
    for (const QUuid& workspaceID : inTextOrder(newlyOpen)) {
        bool resumed = false;
        for (qsizetype i = sessions.size() - 1; i >= 0; --i) {
            WorkspaceSession& session = sessions[i];
            if (session.workspaceID != workspaceID || !session.isResumable() || !session.end ||
                session.end->msecsTo(now) > resumeWindowMSecs)
                continue;
            // The start stays, so the gap while the previous run was gone counts as open time.
            session.end.reset();
            session.resumable.reset();
            session.lastSeen = now;
            resumed = true;
            break;
        }
        if (!resumed)
            sessions.append(
                WorkspaceSession(QUuid::createUuid(), workspaceID, openWorkspaces.value(workspaceID), now));
        changed = true;
    }

    // The flag survives only where the workspace was opened again in this very tick without
    // resuming it (a gap too long), until the next tick clears it.
    for (WorkspaceSession& session : sessions)
        if (session.isResumable() && !newlyOpen.contains(session.workspaceID))
            session.resumable.reset();

    if (changed)
        prune();
    return changed;
}

void SessionLog::prune() {
    sessions.removeIf(isTooShort);
}

void SessionLog::closeAll(const QDateTime& at) {
    for (WorkspaceSession& session : sessions) {
        if (session.isOpen())
            session.end = at;
        session.resumable.reset();
    }
    prune();
}

} // namespace tovik
