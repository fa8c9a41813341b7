#include "platform/paths/UserFolders.h"

#include "platform/system/UserDatabase.h"

#include <QDir>

namespace tovik::platform::UserFolders {

QString home() {
    const QString variable = qEnvironmentVariable("HOME");
    if (!variable.isEmpty())
        return variable;
    // Without HOME every folder would hang off "/" ("//.local/share"): the password database
    // knows the home of the user this process runs as.
    if (const auto user = UserDatabase::currentUser(); user && user->home.startsWith(QLatin1Char('/')))
        return user->home;
    return QDir::rootPath();
}

QString dataHome() {
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (QDir::isAbsolutePath(xdg))
        return xdg;
    return home() + QStringLiteral("/.local/share");
}

std::optional<QString> homeOf(const QString& userName) {
    const auto user = UserDatabase::userNamed(userName);
    if (!user)
        return std::nullopt;
    return user->home;
}

} // namespace tovik::platform::UserFolders
