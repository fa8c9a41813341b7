#pragma once

#include <QString>

#include <optional>

// The system's password database (local files, LDAP, whatever the name service is set up with).
namespace tovik::platform::UserDatabase {

struct UserEntry {
    QString name;
    QString home;       // may be empty
    QString loginShell; // as recorded: may be empty, relative or missing on disk

    bool operator==(const UserEntry&) const = default;
};

// The entry of the user this process runs as; none when the database has no entry for it.
std::optional<UserEntry> currentUser();
// The entry of a named user; none for an unknown user.
std::optional<UserEntry> userNamed(const QString& name);

} // namespace tovik::platform::UserDatabase
