#include "platform/system/UserDatabase.h"

#include <QFile>

#include <cerrno>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace tovik::platform::UserDatabase {

namespace {

// Calls one of the reentrant lookups with a buffer that grows until the entry fits: entries from a
// directory service can be far larger than the size the system suggests.
template <class Lookup>
std::optional<UserEntry> lookUp(Lookup lookup) {
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? size_t(suggested) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    int error;
    while ((error = lookup(&entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (error != 0 || !found)
        return std::nullopt;
    const auto text = [](const char* value) { return value ? QFile::decodeName(value) : QString(); };
    return UserEntry{text(found->pw_name), text(found->pw_dir), text(found->pw_shell)};
}

} // namespace

std::optional<UserEntry> currentUser() {
    const uid_t uid = ::getuid();
    return lookUp([uid](passwd* entry, char* buffer, size_t size, passwd** found) {
        return ::getpwuid_r(uid, entry, buffer, size, found);
    });
}

std::optional<UserEntry> userNamed(const QString& name) {
    const QByteArray native = QFile::encodeName(name);
    if (native.isEmpty())
        return std::nullopt;
    return lookUp([&native](passwd* entry, char* buffer, size_t size, passwd** found) {
        return ::getpwnam_r(native.constData(), entry, buffer, size, found);
    });
}

} // namespace tovik::platform::UserDatabase
