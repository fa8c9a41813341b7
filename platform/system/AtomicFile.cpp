#include "platform/system/AtomicFile.h"

#include "platform/system/DataFile.h"
#include "platform/system/FileDescriptor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovik {

FileError::FileError(QString message, QString reason)
    : m_message(std::move(message)), m_reason(std::move(reason)), m_what(m_message.toUtf8()) {}

namespace {

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void failWrite(const QString& path, int error) {
    throw FileError(QStringLiteral("Couldn't write %1: %2").arg(path, systemReason(error)),
                    systemReason(error));
}

[[noreturn]] void failNotRegular(const QString& path) {
    const QString reason = QStringLiteral("it is not a regular file");
    throw FileError(QStringLiteral("Couldn't write %1: %2").arg(path, reason), reason);
}

// A device, a FIFO or a socket: a file moved over one would take its name for good (for a
// program run as root, the name of /dev/null itself when a link leads there).
bool isSpecial(mode_t mode) {
    return !S_ISREG(mode) && !S_ISDIR(mode) && !S_ISLNK(mode);
}

// Where a write through links lands: the final target of a chain of links, relative targets
// taken from the link's own folder. A dangling link names the file to create.
QString resolvedTarget(const QString& path) {
    QString current = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        const QString target = info.symLinkTarget();
        if (target.isEmpty())
            return current;
        current = target;
    }
    return current;
}

// A name beside the file that nobody else uses.
QString temporaryName(const QString& path) {
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
           QString::number(QRandomGenerator::global()->generate64(), 36) + QStringLiteral(".part");
}

void writeAll(int fd, const QByteArray& bytes, const QString& path) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failWrite(path, errno);
        written += n;
    }
}

// What moving the new file into place came to: 0 or the errno of the failure, and the bytes of
// the regular file it replaced when they were asked for.
struct Moved {
    int error = 0;
    std::optional<QByteArray> replaced;
    bool special = false;
};

// Moves the new file into place and hands back what it replaced, in one step where the file
// system can exchange two names: the old file ends up under the temporary name and is read from
// there. Elsewhere a plain rename, and nothing is handed back.
Moved moveIntoPlace(const QByteArray& from, const QByteArray& to, const AtomicWrite& how) {
    const auto renamed = [&] {
        return Moved{::rename(from.constData(), to.constData()) == 0 ? 0 : errno, {}};
    };
    if (!how.keepReplaced)
        return renamed();
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
            struct stat info {};
            const bool known = ::lstat(from.constData(), &info) == 0;
            if (known && (S_ISDIR(info.st_mode) || isSpecial(info.st_mode))) {
                // A folder or a special file took the name meanwhile: it goes back, and the
                // write fails as it would have before.
                ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE);
                return S_ISDIR(info.st_mode) ? Moved{EISDIR, {}} : Moved{0, {}, true};
            }
            Moved moved;
            if (known && S_ISREG(info.st_mode)) {
                try {
                    moved.replaced = dataFile::read(QFile::decodeName(from));
                } catch (const FileError&) {
                    // Too big to be anything a person could merge.
                }
            }
            if (moved.replaced && how.putsBackReplaced && how.putsBackReplaced(*moved.replaced))
                ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE);
            ::unlink(from.constData());
            return moved;
        }
        if (errno == ENOENT) {
            // No file yet: the name is taken only while it stays free.
            if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
                return {};
            if (errno == EEXIST)
                continue;
        }
        if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
            return renamed();
        return {errno, {}};
    }
    return renamed();
}

} // namespace

void makeFolders(const QString& path, mode_t mode) {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    qsizetype at = 0;
    for (;;) {
        at = clean.indexOf(QLatin1Char('/'), at + 1);
        const QString part = at < 0 ? clean : clean.left(at);
        if (!part.isEmpty() && ::mkdir(QFile::encodeName(part).constData(), mode) != 0 && errno != EEXIST) {
            const int error = errno;
            throw FileError(
                QStringLiteral("Couldn't create the folder %1: %2").arg(part, systemReason(error)),
                systemReason(error));
        }
        if (at < 0)
            break;
    }
    if (!QFileInfo(clean).isDir())
        throw FileError(QStringLiteral("Couldn't create the folder %1: %2").arg(clean, systemReason(ENOTDIR)),
                        systemReason(ENOTDIR));
}

std::optional<QByteArray> writeFileAtomically(const QString& path, const QByteArray& bytes,
                                              const AtomicWrite& how) {
    const QString target = how.followLinks ? resolvedTarget(path) : path;
    if (how.createFolders)
        makeFolders(QFileInfo(target).absolutePath(), how.newFolderMode);
    const QByteArray native = QFile::encodeName(target);

    // What is there now decides the new file's permissions; a folder cannot be replaced.
    mode_t mode = how.newFileMode;
    struct stat existing {};
    if (::lstat(native.constData(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            failWrite(path, EISDIR);
        if (isSpecial(existing.st_mode))
            failNotRegular(path);
        if (S_ISREG(existing.st_mode))
            mode = existing.st_mode & 07777;
    }

    const QByteArray temporary = QFile::encodeName(temporaryName(target));
    {
        // Created with the final permissions (or fewer, through the umask), so the content is
        // never readable by more people than the old file allowed.
        const platform::FileDescriptor file(
            ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!file.isOpen())
            failWrite(path, errno);
        try {
            writeAll(file.get(), bytes, path);
            if (S_ISREG(existing.st_mode) && ::fchmod(file.get(), mode) != 0)
                failWrite(path, errno);
            // On disk before the name points at it: a crash must not leave an empty file.
            if (::fsync(file.get()) != 0)
                failWrite(path, errno);
        } catch (...) {
            ::unlink(temporary.constData());
            throw;
        }
    }
    Moved moved = moveIntoPlace(temporary, native, how);
    if (moved.error != 0 || moved.special) {
        ::unlink(temporary.constData());
        if (moved.special)
            failNotRegular(path);
        failWrite(path, moved.error);
    }
    return std::move(moved.replaced);
}

} // namespace tovik
