#include "core/engine/TerminalScript.h"

#include "core/common/Text.h"
#include "core/common/Uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovik {

TerminalScriptError::TerminalScriptError(QString description)
    : m_description(std::move(description)), m_what(m_description.toUtf8()) {}

namespace TerminalScript {

namespace {

class Descriptor final {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

[[noreturn]] void fail(const QString& path, int error) {
    throw TerminalScriptError(path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}

[[noreturn]] void refuse(const QString& folder, const QString& reason) {
    throw TerminalScriptError(
        QStringLiteral("Refusing to write terminal scripts to %1: %2").arg(folder, reason));
}

// Opens the script folder, creating it when absent, and makes sure nobody else can put or swap
// files in it: /tmp is shared by every user of the machine, and a terminal runs whatever file
// it finds under the name we hand it.
int openPrivateFolder(const QString& folder) {
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        fail(folder, errno);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        struct stat info {};
        if (::lstat(native.constData(), &info) == 0 && S_ISLNK(info.st_mode))
            refuse(folder, QStringLiteral("it is a symbolic link"));
        if (errno == ENOTDIR)
            refuse(folder, QStringLiteral("it is not a folder"));
        fail(folder, errno);
    }
    Descriptor guard(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        fail(folder, errno);
    if (!S_ISDIR(info.st_mode))
        refuse(folder, QStringLiteral("it is not a folder"));
    if (info.st_uid != ::geteuid())
        refuse(folder, QStringLiteral("it belongs to another user"));
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        refuse(folder, QStringLiteral("other users can write to it"));
    return guard.release();
}

} // namespace

QString scriptText(const QString& command, const std::optional<FileUrl>& cwd) {
    QStringList lines{QStringLiteral("#!/bin/sh")};
    if (cwd && !cwd->isEmpty())
        lines.append(QStringLiteral("cd ") + text::shellQuoted(cwd->localPath()) +
                     QStringLiteral(" || exit 1"));
    lines.append(command);
    // With SHELL unset the window still ends in a usable shell.
    lines.append(QStringLiteral("exec \"${SHELL:-/bin/sh}\" -l"));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString scriptFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(QLatin1Char('/')) && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(QStringLiteral("DozadAzazevav"));
    return QStringLiteral("/tmp/DozadAzazevav-%1").arg(::getuid());
}

FileUrl makeScript(const QString& command, const std::optional<FileUrl>& cwd) {
    const QString folder = scriptFolder();
    const Descriptor dir(openPrivateFolder(folder));

    const QString name =
        QStringLiteral("launch-") + uuidText(QUuid::createUuid()) + QStringLiteral(".command");
    const QString path = QDir(folder).filePath(name);
    // Written under a temporary name and moved into place, so a terminal never sees half a script.
    const QByteArray temporary = QFile::encodeName(QLatin1Char('.') + name + QStringLiteral(".part"));
    const QByteArray final = QFile::encodeName(name);
    const QByteArray content = scriptText(command, cwd).toUtf8();

    {
        // Exclusive, and executable by us alone from the first byte.
        const Descriptor file(::openat(dir.get(), temporary.constData(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700));
        if (file.get() < 0)
            fail(path, errno);
        qsizetype written = 0;
        while (written < content.size()) {
            const ssize_t n =
                ::write(file.get(), content.constData() + written, size_t(content.size() - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                const int error = errno;
                ::unlinkat(dir.get(), temporary.constData(), 0);
                fail(path, error);
            }
            written += n;
        }
        // The umask may have taken bits away at creation.
        if (::fchmod(file.get(), 0700) != 0) {
            const int error = errno;
            ::unlinkat(dir.get(), temporary.constData(), 0);
            fail(path, error);
        }
    }
    int moved = ::renameat2(dir.get(), temporary.constData(), dir.get(), final.constData(), RENAME_NOREPLACE);
    if (moved != 0 && errno == EINVAL) {
        // A file system without no-replace renames: a hard link refuses an existing name too.
        moved = ::linkat(dir.get(), temporary.constData(), dir.get(), final.constData(), 0);
        if (moved == 0)
            ::unlinkat(dir.get(), temporary.constData(), 0);
    }
    if (moved != 0) {
        const int error = errno;
        ::unlinkat(dir.get(), temporary.constData(), 0);
        fail(path, error);
    }
    return FileUrl::fromLocalPath(path, false);
}

} // namespace TerminalScript

} // namespace tovik
