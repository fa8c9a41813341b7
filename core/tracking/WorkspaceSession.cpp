/*
 * Implements the session record's constructor, its duration and hash, and its JSON coding for
 * sessions.json. decodeSession reads each member through json::Object's required and optional
 * lookups and parses dates as internet date-time text; decodeSessions applies it to every element
 * of the top-level array. encode writes the same keys back, with dates as UTC text, and leaves out
 * end and resumable when they are absent, so a decode of encoded output keeps their absence.
 */
#include "core/tracking/WorkspaceSession.h"

#include "core/common/Uuid.h"
#include "core/tracking/InternetDate.h"

#include <QTimeZone>

#include <algorithm>
#include <limits>

namespace tovik {

using namespace Qt::Literals::StringLiterals;

WorkspaceSession::WorkspaceSession(QUuid id, QUuid workspaceID, QString workspaceName, QDateTime start,
                                   std::optional<QDateTime> end, std::optional<QDateTime> lastSeen,
                                   std::optional<bool> resumable)
    : id(id), workspaceID(workspaceID), workspaceName(std::move(workspaceName)), start(start),
      end(std::move(end)), lastSeen(lastSeen.value_or(start)), resumable(resumable) {}

double WorkspaceSession::duration(const QDateTime& now) const {
    // A clock set back, or a hand-edited file, can put the end before the start: that is no
    // time at all, never time owed.
    return double(std::max<qint64>(start.msecsTo(end.value_or(now)), 0)) / 1000.0;
}

size_t qHash(const WorkspaceSession& session, size_t seed) {
    // Absent values get their own markers so that states operator== tells apart hash apart: an
    // open session hashes the smallest qint64 as its end, and resumable hashes as -1, 0 or 1 for
    // absent, false and true.
    const qint64 end = session.end ? session.end->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    const int resumable = session.resumable ? int(*session.resumable) : -1;
    return qHashMulti(seed, session.id, session.workspaceID, session.workspaceName, session.start, end,
                      session.lastSeen, resumable);
}

namespace coding {

namespace {

// Any text that internetDate::parse rejects is reported through value.throwCorrupted with the ISO
// 8601 message, so decoding stops at the first bad date.
QDateTime decodeDate(const json::Value& value) {
    const QString text = value.toString();
    if (auto date = internetDate::parse(text))
        return *date;
    value.throwCorrupted(QStringLiteral("Expected date string to be ISO8601-formatted."));
}

QString encodeDate(const QDateTime& date) {
    return internetDate::text(date, QTimeZone::utc());
}

} // namespace

// Members are read in a fixed order and a missing or mistyped one stops decoding there. lastSeen
// is required in the file even though the constructor would default it to start, and a stored
// resumable false is kept as false, not turned into absent.
WorkspaceSession decodeSession(const json::Value& value) {
    const json::Object o = value.toObject();
    WorkspaceSession session;
    session.id = o.required("id"_L1).toUuid();
    session.workspaceID = o.required("workspaceID"_L1).toUuid();
    session.workspaceName = o.required("workspaceName"_L1).toString();
    session.start = decodeDate(o.required("start"_L1));
    if (auto end = o.optional("end"_L1))
        session.end = decodeDate(*end);
    session.lastSeen = decodeDate(o.required("lastSeen"_L1));
    if (auto resumable = o.optional("resumable"_L1))
        session.resumable = resumable->toBool();
    return session;
}

// An error in any element leaves the map, so a file with one bad session yields no list at all.
QList<WorkspaceSession> decodeSessions(const json::Value& value) {
    return value.toArray().map([](const json::Value& element) { return decodeSession(element); });
}

QJsonObject encode(const WorkspaceSession& session) {
    QJsonObject o;
    o.insert(QStringLiteral("id"), uuidText(session.id));
    o.insert(QStringLiteral("workspaceID"), uuidText(session.workspaceID));
    o.insert(QStringLiteral("workspaceName"), session.workspaceName);
    o.insert(QStringLiteral("start"), encodeDate(session.start));
    if (session.end)
        o.insert(QStringLiteral("end"), encodeDate(*session.end));
    o.insert(QStringLiteral("lastSeen"), encodeDate(session.lastSeen));
    if (session.resumable)
        o.insert(QStringLiteral("resumable"), *session.resumable);
    return o;
}

QJsonArray encode(const QList<WorkspaceSession>& sessions) {
    QJsonArray array;
    for (const WorkspaceSession& session : sessions)
        array.append(encode(session));
    return array;
}

} // namespace coding

} // namespace tovik
