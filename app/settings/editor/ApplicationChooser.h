#pragma once

#include "core/model/ApplicationRef.h"

#include <QList>
#include <QString>

#include <optional>

namespace tovik {

namespace platform {
class Applications;
}

// What the application chooser lists and what a choice stores: installed applications are the
// desktop entries meant for menus, by name; a choice is kept by desktop id, and an executable
// file (or a desktop file outside the applications folders) by its path.
namespace applicationchooser {

struct Choice {
    QString id;       // the desktop id
    QString name;     // the entry's Name
    QString icon;     // the entry's Icon: a theme name or an absolute path; may be empty
    QString filePath; // the .desktop file
    bool operator==(const Choice&) const = default;
};

// The installed applications, by name (case-insensitive), each desktop id once.
QList<Choice> installedApplications();
// The reference a chosen list entry stores.
ApplicationRef referenceFor(const Choice& choice);
// The reference for a chosen file: the desktop id when the file is a desktop entry that has one,
// else the file's path. None for an empty path.
std::optional<ApplicationRef> referenceForFile(const QString& path,
                                               const platform::Applications& applications);

} // namespace applicationchooser

} // namespace tovik
