#include "core/model/ApplicationRef.h"

#include "platform/applications/Applications.h"

namespace tovik {

QString ApplicationRef::displayName() const {
    switch (type) {
    case Type::BundleIdentifier:
        if (auto entry = platform::Applications::shared().entryForId(value); entry && !entry->name.isEmpty())
            return entry->name;
        return value;
    case Type::Path:
        return url.lastPathComponentWithoutExtension();
    case Type::Name:
        return value;
    }
    return value;
}

} // namespace tovik
