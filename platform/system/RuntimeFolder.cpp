/*
 * Finds the user's runtime folder, derives this application's folder inside it or under /tmp, and
 * opens that folder only as a private one. openPrivate() creates the folder if needed, opens it
 * without following links, and then checks the open descriptor rather than the name, so a swap of
 * the name after opening cannot change what was checked.
 */
#include "platform/system/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovik::platform::RuntimeFolder {

std::optional<QString> user() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A relative value or one naming no existing folder counts as unset, so application() falls
    // back to /tmp.
    if (runtime.startsWith(QLatin1Char('/')) && QFileInfo(runtime).isDir())
        return runtime;
    return std::nullopt;
}

QString application() {
    if (const std::optional<QString> runtime = user())
        return QDir(*runtime).filePath(QStringLiteral("DozadAzazevav"));
    return QStringLiteral("/tmp/DozadAzazevav-%1").arg(::getuid());
}

Opened openPrivate(const QString& folder) {
    const QByteArray native = QFile::encodeName(folder);
    Opened result;
    // Resetting the descriptor on each refusal keeps the rule that folder is open only when
    // refusal is None.
    const auto refuse = [&result](Refusal refusal, int error = 0) {
        result.folder.reset();
        result.refusal = refusal;
        result.error = error;
        return std::move(result);
    };
    // An existing entry is not an error: it goes through the same checks below as a fresh folder.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return refuse(Refusal::SystemError, errno);
    result.folder.reset(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!result.folder.isOpen()) {
        // errno is saved first because lstat() below may overwrite it.
        const int error = errno;
        struct stat info {};
        // O_NOFOLLOW makes open() fail on a link; lstat() tells that case apart from other
        // failures.
        if (::lstat(native.constData(), &info) == 0 && S_ISLNK(info.st_mode))
            return refuse(Refusal::SymbolicLink);
        if (error == ENOTDIR)
            return refuse(Refusal::NotAFolder);
        return refuse(Refusal::SystemError, error);
    }
    struct stat info {};
    if (::fstat(result.folder.get(), &info) != 0)
        return refuse(Refusal::SystemError, errno);
    if (!S_ISDIR(info.st_mode))
        return refuse(Refusal::NotAFolder);
    if (info.st_uid != ::geteuid())
        return refuse(Refusal::OtherOwner);
    // Group or other write permission refuses the folder even when its owner is the effective
    // user.
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return refuse(Refusal::WritableByOthers);
    return result;
}

} // namespace tovik::platform::RuntimeFolder
