#pragma once

#include <QString>

#include <optional>

// The person's folders as the freedesktop base-directory rules name them. Read from the environment
// on every call, so tests and sandboxes can move them.
namespace tovik::platform::UserFolders {

// $HOME when set, else the password database's entry.
QString home();
// $XDG_DATA_HOME when it is an absolute path (relative values are invalid by the rules), else
// ~/.local/share.
QString dataHome();
// The home folder of a named user from the password database; none for an unknown user.
std::optional<QString> homeOf(const QString& userName);

} // namespace tovik::platform::UserFolders
