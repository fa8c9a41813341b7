#include "core/engine/TerminalScript.h"

#include "core/common/Text.h"
#include "core/common/Uuid.h"
#include "platform/system/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovik {

TerminalScriptError::TerminalScriptError(QString description)
    : m_description(std::move(description)), m_what(m_description.toUtf8()) {}

namespace TerminalScript {

namespace {

[[noreturn]] void fail(const QString& path, int error) {
    throw TerminalScriptError(path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}

[[noreturn]] void refuse(const QString& folder, const QString& reason) {
    throw TerminalScriptError(
        QStringLiteral("Refusing to write terminal scripts to %1: %2").arg(folder, reason));
}

// The script folder, created when absent and made sure to be private: a terminal runs whatever
// file it finds under the name we hand it.
platform::FileDescriptor openScriptFolder(const QString& folder) {
    using platform::RuntimeFolder::Refusal;
    platform::RuntimeFolder::Opened opened = platform::RuntimeFolder::openPrivate(folder);
    switch (opened.refusal) {
    case Refusal::None:
        return std::move(opened.folder);
    case Refusal::SystemError:
        fail(folder, opened.error);
    case Refusal::SymbolicLink:
        refuse(folder, QStringLiteral("it is a symbolic link"));
    case Refusal::NotAFolder:
        refuse(folder, QStringLiteral("it is not a folder"));
    case Refusal::OtherOwner:
        refuse(folder, QStringLiteral("it belongs to another user"));
    case Refusal::WritableByOthers:
        refuse(folder, QStringLiteral("other users can write to it"));
    }
    fail(folder, EINVAL);
}

// Scripts whose terminal never started them (it crashed, or was closed before it ran them):
// nothing else would remove them.
void removeLeftovers(int dir) {
    const int copy = ::dup(dir);
    if (copy < 0)
        return;
    DIR* listing = ::fdopendir(copy);
    if (!listing) {
        ::close(copy);
        return;
    }
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith("launch-") || !name.endsWith(".command"))
            continue;
        struct stat info {};
        if (::fstatat(dir, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            now - info.st_mtime > leftoverSeconds)
            ::unlinkat(dir, entry->d_name, 0);
    }
    ::closedir(listing);
}

} // namespace

QString scriptText(const QString& command, const std::optional<FileUrl>& cwd,
                   const std::optional<QString>& removing) {
    QStringList lines{QStringLiteral("#!/bin/sh")};
    // By its own path, not "$0": a shell fed the script on its input would take "$0" for its
    // own name and remove a file of that name in the current folder.
    if (removing)
        lines.append(QStringLiteral("rm -f -- ") + text::shellQuoted(*removing));
    if (cwd && !cwd->isEmpty())
        lines.append(QStringLiteral("cd ") + text::shellQuoted(cwd->localPath()) +
                     QStringLiteral(" || exit 1"));
    lines.append(command);
    // With SHELL unset the window still ends in a usable shell.
    lines.append(QStringLiteral("exec \"${SHELL:-/bin/sh}\" -l"));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString scriptFolder() {
    return platform::RuntimeFolder::application();
}

FileUrl makeScript(const QString& command, const std::optional<FileUrl>& cwd) {
    const QString folder = scriptFolder();
    const platform::FileDescriptor dir = openScriptFolder(folder);

    const QString name =
        QStringLiteral("launch-") + uuidText(QUuid::createUuid()) + QStringLiteral(".command");
    const QString path = QDir(folder).filePath(name);
    // Written under a temporary name and moved into place, so a terminal never sees half a script.
    const QByteArray temporary = QFile::encodeName(QLatin1Char('.') + name + QStringLiteral(".part"));
    const QByteArray final = QFile::encodeName(name);
    const QByteArray content = scriptText(command, cwd, path).toUtf8();
    removeLeftovers(dir.get());

    {
        // Exclusive, and executable by us alone from the first byte.
        const platform::FileDescriptor file(::openat(
            dir.get(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700));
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

void discardScript(const FileUrl& script) {
    // Only a script of ours, in our folder.
    if (script.deletingLastPathComponent().localPath() != scriptFolder() ||
        !script.lastPathComponent().startsWith(QLatin1String("launch-")))
        return;
    ::unlink(QFile::encodeName(script.localPath()).constData());
}

} // namespace TerminalScript

} // namespace tovik
