/*
 * Reads the kernel's /proc links to find the program file of this process or of another one.
 */
#include "platform/system/OwnExecutable.h"

#include <QFileInfo>

#include <climits>
#include <unistd.h>

namespace tovik::platform {

QString ownExecutable() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString executableOf(qint64 pid) {
    if (pid <= 0)
        return {};
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    char target[PATH_MAX + 1];
    // readlink() writes no terminating zero, so the returned length builds the string; 0 or -1
    // means the link could not be read.
    const ssize_t length = ::readlink(link.constData(), target, PATH_MAX);
    if (length <= 0)
        return {};
    QString path = QString::fromLocal8Bit(target, length);
    const QLatin1String deleted(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path;
}

} // namespace tovik::platform
