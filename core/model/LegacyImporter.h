#pragma once

#include "core/common/FileUrl.h"
#include "core/model/Workspace.h"

#include <QList>
#include <QString>

#include <plist/plist.h>

#include <optional>

// Brings over the projects that Tovik 1 kept in "projects.plist" and "settings.plist". It only
// reads the old files; the caller decides which of the returned workspaces to add.
namespace tovik::LegacyImporter {

// One place where the old files may lie.
struct Sources {
    FileUrl projects;
    std::optional<FileUrl> settings;

    // The places to try, in order; no file is read. On this platform Tovik 1 kept its files
    // only in the "Tovik Launcher" folder of the user's data folder.
    static QList<Sources> locate();

    bool operator==(const Sources&) const = default;
};

// The workspaces of the first place that yields at least one; empty when none does.
QList<Workspace> importWorkspaces(const QList<Sources>& places);
QList<Workspace> importWorkspaces();

// The workspaces of one place, in project-name order (by code point).
QList<Workspace> workspaces(const Sources& place);

// One project's workspace; none when the project names no path. `project` is a dictionary node.
std::optional<Workspace> workspace(const QString& name, plist_t project, const QString& editorCommand,
                                   const QString& terminal);

// The step that opens a project with its opening command: the application of "open -a <name>",
// else the command run in the project's folder with the quoted path after it.
Step openStep(const QString& command, const FileUrl& target, const FileUrl& folder);

// The application name of an opening command "open -a <name>" or "open -a '<name with spaces>'".
std::optional<QString> openApplicationName(const QString& command);

// A stored value read as a flag: Booleans, the number 1 (fraction dropped), the text "1" or
// "true" in any case. A missing value (null) is false.
bool flag(plist_t value);
// A stored text; none for a missing value, another type, or the text "(null)".
std::optional<QString> text(plist_t value);

} // namespace tovik::LegacyImporter
