#include "core/model/ApplicationRef.h"

#include "platform/applications/Applications.h"

namespace tovik {

QString ApplicationRef::displayName() const {
    switch (type) {
    case Type::BundleIdentifier:
        if (auto entry = platform::Applications::shared()->entryForId(value); entry && !entry->name.isEmpty())
            return entry->name;
        return value;
    case Type::Path:
        // A desktop file's own name ("code.desktop") is not what people call the application;
        // its Name is. An executable has no other name than its file name.
        if (url.isFileUrl()) {
            auto entry = platform::Applications::shared()->entryAtPath(url.localPath());
            if (entry && !entry->id.isEmpty() && !entry->name.isEmpty())
                return entry->name;
        }
        return url.lastPathComponentWithoutExtension();
    case Type::Name:
        return value;
    }
    return value;
}

} // namespace tovik
