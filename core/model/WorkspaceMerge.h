#pragma once

#include "core/model/Workspace.h"

#include <QList>
#include <QString>

#include <optional>

// Bringing together two lists of workspaces that went apart from one list: the application's
// and the one a person, a script or the tool wrote to workspaces.json meanwhile. Workspaces
// are matched by id (the second workspace with a repeated id by the second, and so on), so a
// change on one side to one workspace and a change on the other side to another both stay.
namespace tovik::WorkspaceMerge {

// A workspace changed on both sides in different ways. The file's side is kept in its place;
// nothing of this side is lost.
struct Clash {
    enum class Kind {
        // Both changed it: the file's version stays, this side's is kept as a copy beside it.
        bothChanged,
        // Changed here, removed from the file: this side's version stays.
        changedHereRemovedThere,
        // Removed here, changed in the file: the file's version stays.
        removedHereChangedThere,
    };
    Kind kind;
    // The workspace's name on the side that is kept (this side's for changedHereRemovedThere).
    QString name;
    // With bothChanged: the name of the copy that keeps this side's version.
    QString copyName;
    bool operator==(const Clash&) const = default;
};

struct Result {
    QList<Workspace> workspaces;
    QList<Clash> clashes;
};

// `base` is the list the file held when this side last read or wrote it (none when it was never
// read); `ours` the list here now; `theirs` the file's list now. A workspace changed on one side
// only takes that side's version (a removal too). The order follows the side that reordered
// what both had (the file's when both did); a workspace added on the other side comes after
// every workspace it followed there.
Result merge(const std::optional<QList<Workspace>>& base, const QList<Workspace>& ours,
             const QList<Workspace>& theirs);

} // namespace tovik::WorkspaceMerge
