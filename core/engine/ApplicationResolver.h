#pragma once

#include "core/common/FileUrl.h"
#include "core/model/ApplicationRef.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace tovik {

// A reference that names no application installed here.
class ApplicationResolutionError final : public std::exception {
public:
    explicit ApplicationResolutionError(ApplicationRef reference);

    // The reference that could not be resolved (the one case, "not found").
    const ApplicationRef& reference() const { return m_reference; }
    // "Could not find the app \"<display name>\"".
    QString message() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    ApplicationRef m_reference;
    QByteArray m_what;
};

// Turns a step's application reference into the application installed on this machine: the
// file URL of its desktop entry, or of the executable a path reference names. Stateless; asks
// platform::Applications::shared() on every call, from any thread.
struct ApplicationResolver {
    // Throws ApplicationResolutionError when nothing is found:
    // - bundle identifier: the desktop entry with that id (or the entry an alias stands for);
    // - path: a .desktop file or an executable file at that path, the URL as given;
    // - name: the entry whose desktop id is the name (a trailing ".app" dropped), else whose
    //   Name is the name, in data-folder precedence; then the name as a bundle identifier.
    FileUrl resolve(const ApplicationRef& reference) const;

    // The desktop id ("bundle identifier") of the application at a URL that resolve() gave;
    // none for an executable file or a file that is not a desktop entry.
    std::optional<QString> bundleIdentifier(const FileUrl& application) const;
};

} // namespace tovik
