#pragma once

#include "core/common/FileUrl.h"
#include "core/engine/ApplicationResolver.h"
#include "core/model/Workspace.h"

#include <QString>

#include <optional>

namespace tovik {

// Which application shows what a step opened, and which folder it opened there. Closing a
// workspace, its window layout, window ownership and open-workspace detection all decide with
// this one answer, so that they agree on what a workspace has open.
struct StepTarget {
    // The application's bundle identifier: the desktop id of the resolved entry, or
    // StepTargets::fileManagerIdentifier for folders shown by the file manager.
    QString bundleIdentifier;
    // The folder the step opened in that application; none for an application opened alone.
    std::optional<FileUrl> url;

    bool operator==(const StepTarget&) const = default;
};

// The step targets, kept apart from the closer (which exposes them as WorkspaceCloser::targets)
// because the window layer and detection use them as well. Stateless: reads the disk and asks
// about installed applications, changes nothing; callable from any thread.
namespace StepTargets {

// The identifier under which folders opened or revealed by a step are looked for: the
// application layer takes it for the file manager (the handler of folders).
inline const QString fileManagerIdentifier = QStringLiteral("com.apple.finder");

// The target of one step, whatever its enabled flag and close action:
// - openApp: the resolved application's id; url the target's folder (the target itself when it
//   is a folder on disk, or is missing and ends in "/"; else the folder that holds it);
// - openPath of a folder URL (ending in "/"): the file manager and that folder;
// - revealInFinder: the file manager and the folder that holds the item;
// - openLatest: its application (or the default application of the newest matching file) and
//   the step's folder;
// - every other kind, or an application that cannot be found or has no id: none.
std::optional<StepTarget> targets(const Step& step, const ApplicationResolver& resolver = {});

} // namespace StepTargets

} // namespace tovik
