#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace tovik::platform {

// An installed application: a freedesktop desktop entry.
struct DesktopEntry {
    QString id;       // desktop file id without ".desktop", e.g. "org.gnome.TextEditor"
    QString name;     // the entry's Name, localised
    QString filePath; // the .desktop file

    bool operator==(const DesktopEntry&) const = default;
};

// The application layer: installed applications, opening things with them, and their running
// instances. One backend is chosen at start-up; callers never test for null.
class Applications {
public:
    virtual ~Applications() = default;

    // The entry with that desktop id (the model's "bundle identifier"), after the aliases of
    // well-known identifiers from other systems.
    virtual std::optional<DesktopEntry> entryForId(const QString& id) const = 0;

    static Applications& shared();
    // Installs the backend for the whole process (at start-up, or a fake in tests).
    static void setShared(std::shared_ptr<Applications> backend);
};

// A backend that knows no applications: used until a real one is installed.
class NoApplications final : public Applications {
public:
    std::optional<DesktopEntry> entryForId(const QString&) const override { return std::nullopt; }
};

} // namespace tovik::platform
