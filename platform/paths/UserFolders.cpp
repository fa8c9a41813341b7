#include "platform/paths/UserFolders.h"

#include <QDir>

#include <pwd.h>
#include <unistd.h>

namespace tovik::platform::UserFolders {

QString home() {
    const QString variable = qEnvironmentVariable("HOME");
    if (!variable.isEmpty())
        return variable;
    // Without HOME every folder would hang off "/" ("//.local/share"): the password database
    // knows the home of the user this process runs as.
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return QString::fromLocal8Bit(found->pw_dir);
    return QDir::rootPath();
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
