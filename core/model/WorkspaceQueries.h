#pragma once

#include "core/common/FileUrl.h"
#include "core/model/ApplicationRef.h"
#include "core/model/Condition.h"
#include "core/model/StepKind.h"
#include "core/model/Workspace.h"

#include <QList>
#include <QString>

#include <optional>

// Read-only questions many parts of the system ask of the records: the one-line text of a
// step kind or a condition, what closing does to a step, the workspace's folder, whether it
// opens windows, which of its paths are missing, and a copy under a new name. The texts are
// shown to people (launch outcomes, notifications, the tool's listings) and kept exact.
namespace tovik {

// "Open Site in Visual Studio Code", "Wait 2s", "Sound: output → Speakers, 48000 Hz", ...
QString summary(const StepKind& kind);
// "localhost:5173 responds", "`make check` succeeds", "Site has no uncommitted changes", ...
QString summary(const Condition& condition);

// What closing the workspace does to the step: its own choice, else the rule of its kind.
Step::CloseAction effectiveCloseAction(const Step& step);

// The editor used when a new step needs one.
const ApplicationRef& defaultEditor();

// The first URL, in step order and whether the step is enabled or not, that a step names
// (a target, a path, a working folder, a folder to search); none when no step names one.
std::optional<FileUrl> folder(const Workspace& workspace);
// True when an enabled step opens something whose windows can be tracked.
bool hasWindowSteps(const Workspace& workspace);
// The paths enabled steps name that do not exist, in step order, each place at most once.
QList<FileUrl> missingPaths(const Workspace& workspace);
// A copy with a new id, the given name, no hot key and every step under a new id.
Workspace duplicate(const Workspace& workspace, const QString& name);

} // namespace tovik
