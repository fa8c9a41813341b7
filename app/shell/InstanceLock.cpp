#include "app/shell/InstanceLock.h"

#include "platform/system/RuntimeFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>

namespace tovik {

QString InstanceLock::fileName(const QString& dataFolder) {
    // The same folder under two spellings (a trailing slash, a link) is one folder.
    const QFileInfo info(dataFolder);
    const QString canonical =
        info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    const QByteArray digest = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("application-") + QString::fromLatin1(digest.toHex().left(16)) +
           QStringLiteral(".lock");
}

InstanceLock::InstanceLock(const QString& dataFolder) {
    const platform::RuntimeFolder::Opened folder =
        platform::RuntimeFolder::openPrivate(platform::RuntimeFolder::application());
    if (folder.refusal != platform::RuntimeFolder::Refusal::None)
        return;
    // Close-on-exec: a program a step starts must not keep the lock after the application ends.
    m_file.reset(::openat(folder.folder.get(), QFile::encodeName(fileName(dataFolder)).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!m_file.isOpen())
        return;
    int result = 0;
    do {
        result = ::flock(m_file.get(), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0)
        m_state = State::Held;
    else if (errno == EWOULDBLOCK)
        m_state = State::HeldElsewhere;
}

} // namespace tovik
