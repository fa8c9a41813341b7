#pragma once

#include "core/common/FileUrl.h"
#include "core/tracking/SessionLog.h"
#include "core/tracking/WorkspaceSession.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <optional>

namespace tovik {

// Owns sessions.json, the time log on disk. The application reads it once at start and writes
// it while it runs; the command-line tool only reads it. Holds no copy of the sessions.
class SessionStore final {
public:
    static constexpr const char* fileName = "sessions.json";

    // The store on "sessions.json" in the data folder as it is at this moment; a later change
    // of the environment does not move it.
    SessionStore();
    explicit SessionStore(FileUrl fileURL);

    SessionStore(const SessionStore&) = delete;
    SessionStore& operator=(const SessionStore&) = delete;

    const FileUrl& fileURL() const { return m_fileURL; }

    // The sessions in file order. Never fails: a missing, empty, unreadable or undecodable
    // file is an empty list.
    QList<WorkspaceSession> load() const;
    // The same for a reader that must tell an empty log from a lost one: none, with the reason
    // in *failure, when the file is there but cannot be read or decoded (a folder, a FIFO or
    // device, a file too large to be a log, no permission, broken JSON).
    std::optional<QList<WorkspaceSession>> load(QString* failure) const;
    // Replaces the whole file atomically, creating its folders as needed. A file on disk that
    // does not decode is first renamed ("sessions.json.unreadable-<UTC time>") rather than
    // overwritten. Throws FileError; a failed write leaves the previous file whole (an
    // unreadable one under its new name).
    void save(const QList<WorkspaceSession>& sessions) const;
    void save(const SessionLog& log) const { save(log.sessions); }

    // The bytes the store writes for a list.
    static QByteArray encoded(const QList<WorkspaceSession>& sessions);

private:
    void setAsideIfUnreadable(const QString& path) const;

    FileUrl m_fileURL;
    mutable QMutex m_lock;
};

} // namespace tovik
