/*
 * Decides whether a path holds a readable regular file within a size limit, and reads it whole.
 * problem() only looks, with stat() and access(). read() looks, opens without blocking, checks the
 * open descriptor again, then reads into a growing buffer. Both share problemOf() for the rules,
 * and read() turns each reason into a FileError through fail().
 */
#include "platform/system/DataFile.h"

#include "platform/system/AtomicFile.h"
#include "platform/system/FileDescriptor.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovik::dataFile {

namespace {

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Uses the largest unit that divides the limit exactly: 67108864 gives "64 MB", 2048 gives "2 KB",
// 1536 gives "1536 bytes".
QString tooLarge(qint64 limit) {
    if (limit >= 1024 * 1024 && limit % (1024 * 1024) == 0)
        return QStringLiteral("it is larger than %1 MB").arg(limit / (1024 * 1024));
    if (limit >= 1024 && limit % 1024 == 0)
        return QStringLiteral("it is larger than %1 KB").arg(limit / 1024);
    return QStringLiteral("it is larger than %1 bytes").arg(limit);
}

// The folder test comes first so that a folder gets its own sentence rather than the general one
// for anything that is not regular.
std::optional<QString> problemOf(const struct stat& info, qint64 limit) {
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("it is a folder, not a file");
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("it is not a regular file");
    if (info.st_size > limit)
        return tooLarge(limit);
    return std::nullopt;
}

[[noreturn]] void fail(const QString& path, const QString& reason) {
    throw FileError(QStringLiteral("Couldn't read %1: %2").arg(path, reason), reason);
}

} // namespace

std::optional<QString> problem(const QString& path, qint64 limit) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    // stat() follows links, so a dangling link reports ENOENT and counts as nothing there.
    if (::stat(native.constData(), &info) != 0)
        return errno == ENOENT ? std::nullopt : std::optional(systemReason(errno));
    if (auto why = problemOf(info, limit))
        return why;
    if (::access(native.constData(), R_OK) != 0)
        return systemReason(errno);
    return std::nullopt;
}

std::optional<QByteArray> read(const QString& path, qint64 limit) {
    const QByteArray native = QFile::encodeName(path);
    // A look before opening: opening a device can itself do something (a new pseudo-terminal
    // for /dev/ptmx), and opening a FIFO for reading waits for a writer.
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        fail(path, systemReason(errno));
    }
    if (auto why = problemOf(info, limit))
        fail(path, *why);

    const platform::FileDescriptor file(
        ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isOpen()) {
        if (errno == ENOENT)
            return std::nullopt;
        fail(path, systemReason(errno));
    }
    if (::fstat(file.get(), &info) != 0)
        fail(path, systemReason(errno));
    if (auto why = problemOf(info, limit))
        fail(path, *why);

    // The file may grow while it is read: one byte past the limit is enough to know.
    QByteArray bytes;
    // For example, a 10-byte file with the default limit starts with 11 bytes; the read of 10 is
    // followed by a read of 0 that ends the loop without growing the buffer.
    bytes.resize(qsizetype(std::min<qint64>(info.st_size, limit) + 1));
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > limit)
                fail(path, tooLarge(limit));
            // Doubling is capped at limit + 1, so a buffer of that size filled to the brim can
            // only mean more than the limit, which the check above catches.
            bytes.resize(qsizetype(std::min<qint64>(qint64(bytes.size()) * 2, limit + 1)));
        }
        const ssize_t n = ::read(file.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(path, systemReason(errno));
        if (n == 0)
            break;
        filled += n;
    }
    if (filled > limit)
        fail(path, tooLarge(limit));
    // Drops the unused tail of the buffer: the spare byte, or more when the file shrank after
    // fstat().
    bytes.truncate(filled);
    return bytes;
}

} // namespace tovik::dataFile
