#pragma once

#include "core/common/Json.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace tovik {

// One stretch of time during which a workspace was open. Dates are absolute points in time
// (kept to the millisecond in memory, to the whole second in the file).
struct WorkspaceSession {
    QUuid id;
    QUuid workspaceID;
    // The workspace's name as last seen while the session was open.
    QString workspaceName;
    QDateTime start;
    // Absent while the session is open.
    std::optional<QDateTime> end;
    // The last moment the workspace was seen open.
    QDateTime lastSeen;
    // Set only on a session that start-up recovery ended for a run that stopped without
    // ending it; a stored false means the same as absent.
    std::optional<bool> resumable;

    WorkspaceSession() = default;
    // An absent lastSeen becomes start.
    WorkspaceSession(QUuid id, QUuid workspaceID, QString workspaceName, QDateTime start,
                     std::optional<QDateTime> end = std::nullopt,
                     std::optional<QDateTime> lastSeen = std::nullopt,
                     std::optional<bool> resumable = std::nullopt);

    bool isOpen() const { return !end.has_value(); }
    bool isResumable() const { return resumable.value_or(false); }
    // The length in seconds: the end, or `now` while open, minus the start. Negative only for
    // hand-edited sessions that end before they start.
    double duration(const QDateTime& now) const;

    bool operator==(const WorkspaceSession&) const = default;
};

size_t qHash(const WorkspaceSession& session, size_t seed = 0);

namespace coding {

// The session object of sessions.json. Throws json::DecodingError for a missing or mistyped
// member, a malformed UUID or a date that is not in the internet date-time form.
WorkspaceSession decodeSession(const json::Value& value);
// A top-level array of sessions.
QList<WorkspaceSession> decodeSessions(const json::Value& value);

QJsonObject encode(const WorkspaceSession& session);
QJsonArray encode(const QList<WorkspaceSession>& sessions);

} // namespace coding

} // namespace tovik
