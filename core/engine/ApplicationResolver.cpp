#include "core/engine/ApplicationResolver.h"

#include "platform/applications/Applications.h"

namespace tovik {

ApplicationResolutionError::ApplicationResolutionError(ApplicationRef reference)
    : m_reference(std::move(reference)), m_what(message().toUtf8()) {}

QString ApplicationResolutionError::message() const {
    return QStringLiteral("Could not find the app \"%1\"").arg(m_reference.displayName());
}

FileUrl ApplicationResolver::resolve(const ApplicationRef& reference) const {
    const std::shared_ptr<platform::Applications> applications = platform::Applications::shared();
    std::optional<platform::DesktopEntry> entry;
    switch (reference.type) {
    case ApplicationRef::Type::BundleIdentifier:
        entry = applications->entryForId(reference.value);
        break;
    case ApplicationRef::Type::Path:
        // The URL as given, not the entry's own path: callers compare it with what they stored.
        if (reference.url.isFileUrl() && applications->entryAtPath(reference.url.localPath()))
            return reference.url;
        break;
    case ApplicationRef::Type::Name: {
        // People write names the way another system shows them ("Visual Studio Code.app");
        // the suffix test is case-sensitive there, and so it is here.
        QString name = reference.value;
        if (name.endsWith(QLatin1String(".app")))
            name.chop(4);
        entry = applications->entryNamed(name);
        if (!entry && name != reference.value)
            entry = applications->entryNamed(reference.value);
        if (!entry)
            entry = applications->entryForId(reference.value);
        break;
    }
    }
    if (!entry)
        throw ApplicationResolutionError(reference);
    return FileUrl::fromLocalPath(entry->filePath, false);
}

std::optional<QString> ApplicationResolver::bundleIdentifier(const FileUrl& application) const {
    if (!application.isFileUrl())
        return std::nullopt;
    auto entry = platform::Applications::shared()->entryAtPath(application.localPath());
    if (!entry || entry->id.isEmpty())
        return std::nullopt;
    return entry->id;
}

} // namespace tovik
