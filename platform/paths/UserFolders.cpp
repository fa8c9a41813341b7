#include "platform/paths/UserFolders.h"

#include <QDir>

#include <pwd.h>

namespace tovik::platform::UserFolders {

QString home() {
    return QDir::homePath();
}

QString dataHome() {
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (QDir::isAbsolutePath(xdg))
        return xdg;
    return home() + QStringLiteral("/.local/share");
}

std::optional<QString> homeOf(const QString& userName) {
    const QByteArray name = userName.toLocal8Bit();
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwnam_r(name.constData(), &entry, buffer, sizeof buffer, &found) != 0 || !found || !found->pw_dir)
        return std::nullopt;
    return QString::fromLocal8Bit(found->pw_dir);
}

} // namespace tovik::platform::UserFolders
