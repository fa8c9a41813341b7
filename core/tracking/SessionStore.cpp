#include "core/tracking/SessionStore.h"

#include "core/model/WorkspaceStore.h"
#include "core/tracking/InternetDate.h"
#include "platform/system/DataFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTimeZone>

namespace tovik {

namespace {

enum class FileState { Missing, Empty, Decodes, Unreadable };

std::optional<QList<WorkspaceSession>> decoded(const QByteArray& bytes) {
    try {
        return coding::decodeSessions(json::parse(bytes));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Far beyond any real log: a bigger "file" is a device or a mistake, and reading it whole would
// exhaust memory.
constexpr qint64 largestLog = 256 * 1024 * 1024;

// What a load of the file would find, the sessions when it decodes, and why it could not be read.
FileState inspect(const QString& path, QList<WorkspaceSession>* sessions = nullptr,
                  QString* failure = nullptr) {
    auto unreadable = [failure](const QString& why) {
        if (failure)
            *failure = why;
        return FileState::Unreadable;
    };
    std::optional<QByteArray> read;
    try {
        read = dataFile::read(path, largestLog);
    } catch (const FileError& error) {
        return unreadable(error.reason());
    }
    if (!read)
        return FileState::Missing;
    const QByteArray& bytes = *read;
    if (bytes.trimmed().isEmpty())
        return FileState::Empty;
    auto result = decoded(bytes);
    if (!result)
        return unreadable(QStringLiteral("it isn't a valid time log"));
    if (sessions)
        *sessions = std::move(*result);
    return FileState::Decodes;
}

} // namespace

SessionStore::SessionStore()
    : SessionStore(
          WorkspaceStore::dataDirectory().appendingPathComponent(QString::fromLatin1(fileName), false)) {}

SessionStore::SessionStore(FileUrl fileURL) : m_fileURL(std::move(fileURL)) {}

QList<WorkspaceSession> SessionStore::load() const {
    QMutexLocker locker(&m_lock);
    QList<WorkspaceSession> sessions;
    if (inspect(m_fileURL.localPath(), &sessions) != FileState::Decodes)
        return {};
    return sessions;
}

std::optional<QList<WorkspaceSession>> SessionStore::load(QString* failure) const {
    QMutexLocker locker(&m_lock);
    QList<WorkspaceSession> sessions;
    if (inspect(m_fileURL.localPath(), &sessions, failure) == FileState::Unreadable)
        return std::nullopt;
    return sessions;
}

void SessionStore::save(const QList<WorkspaceSession>& sessions) const {
    QMutexLocker locker(&m_lock);
    const QString path = m_fileURL.localPath();
    setAsideIfUnreadable(path);
    // The command-line tool may read while the application writes, and must see the old log
    // or the new one whole.
    writeFileAtomically(path, encoded(sessions), privateData);
}

// Loading a file that does not decode yields an empty log, which the next save would write
// over the person's whole history; one bad hand edit must not cost that, so the old file is
// kept under another name.
void SessionStore::setAsideIfUnreadable(const QString& path) const {
    const QFileInfo info(path);
    if (info.isDir() || inspect(path) != FileState::Unreadable)
        return;
    QString stamp = internetDate::text(QDateTime::currentDateTimeUtc(), QTimeZone::utc());
    stamp.remove(QLatin1Char('-')).remove(QLatin1Char(':'));
    const QString base = path + QStringLiteral(".unreadable-") + stamp;
    QString aside = base;
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = base + QLatin1Char('-') + QString::number(n);
    QFile file(path);
    if (!file.rename(aside))
        throw FileError(
            QStringLiteral("Couldn't move the unreadable %1 aside: %2").arg(path, file.errorString()));
}

QByteArray SessionStore::encoded(const QList<WorkspaceSession>& sessions) {
    return json::write(coding::encode(sessions));
}

} // namespace tovik
