#pragma once

#include "core/common/FileUrl.h"

#include <QHashFunctions>
#include <QString>

namespace tovik {

// How a step names an application: by bundle identifier (a desktop id here), by the
// location of the application, or by the name people see.
struct ApplicationRef {
    enum class Type { BundleIdentifier, Path, Name };

    Type type = Type::Name;
    QString value; // the identifier or the name; for Path the URL text
    FileUrl url;   // for Path only

    static ApplicationRef bundleIdentifier(const QString& id) { return {Type::BundleIdentifier, id, {}}; }
    static ApplicationRef path(const FileUrl& url) { return {Type::Path, url.text(), url}; }
    static ApplicationRef name(const QString& name) { return {Type::Name, name, {}}; }

    // The name summaries, the editor and messages use: the installed application's name for
    // an identifier (the identifier itself when none is installed), the file name without
    // its extension for a path, the text itself for a name.
    QString displayName() const;

    bool operator==(const ApplicationRef& other) const { return type == other.type && value == other.value; }
};

inline size_t qHash(const ApplicationRef& ref, size_t seed = 0) {
    return qHashMulti(seed, static_cast<int>(ref.type), ref.value);
}

} // namespace tovik
