#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Small pieces that many tests share.
namespace tovik::test {

// A test helper program built from tests/helpers/<name>.cpp.
QString helperPath(const QString& name);
// The built application executable and its tool links.
QString appExecutable();
QString appBinDir();
// A file of the source tree.
QString sourcePath(const QString& relative);

// Sets (or unsets, with nullopt) an environment variable for the life of the object.
class ScopedEnv final {
public:
    ScopedEnv(const char* name, const std::optional<QByteArray>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    QByteArray m_name;
    std::optional<QByteArray> m_previous;
};

} // namespace tovik::test
