#pragma once

#include "core/model/Workspace.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tovik {
struct ListeningProcess;
struct StepOutcome;
} // namespace tovik

// The command-line tool: the executable invoked through a link named "tovik" or "tl". Each command
// works on workspaces.json in this process, prints, and returns its exit code: 0 done, 1 a failure
// outside the user's words, 2 a usage problem (no name, no match or several).
namespace tovik::TovikCLI {

// The last path component of the process's first argument; "tovik" when there is none.
QString invokedName(const QStringList& processArguments);
QString invokedName();
// True for exactly "tovik" and "tl" (case-sensitive, nothing trimmed or stripped).
bool isToolName(const QString& name);
// Remembers the process arguments for invokedName() and the usage text.
void setProcessArguments(const QStringList& processArguments);

// The dispatcher: the arguments after the program name; returns the exit code.
int run(const QStringList& arguments);

// The command word the first argument is a typo of (two edits at most, the closest first), or
// none; never when the whole query names a workspace by its name, a beginning or a whole word.
std::optional<QString> mistypedCommand(const QString& firstWord, const QString& query,
                                       const QList<Workspace>& workspaces);

// True once a write to standard output has failed; the failure was reported on standard error,
// nothing more is printed there, and the command's exit code becomes 1.
bool outputFailed();

// "tovik: " and the message on standard error, as one write. The prefix stays "tovik" when the
// tool was invoked as "tl".
void printError(const QString& message);
// One line on standard output, flushed at once: output is often piped and read as it comes.
void printLine(const QString& line);
// Text as it stands on standard output (no line feed added), flushed.
void printRaw(const QString& text);
// The same for text already in UTF-8.
void printRaw(const QByteArray& utf8);

// The usage text with every "tovik " turned into the invoked name and a space.
QString usageText(const QString& invokedName);
// "1.0.0 (1)": the version and the build, compiled in.
QString version();
// Why workspaces.json or sessions.json cannot be read ("Couldn't read <path>: <reason>"): a
// folder, a FIFO or device, a file too big to be one of ours, or no permission. None when it can
// be read or does not exist.
std::optional<QString> workspacesFileProblem();
std::optional<QString> sessionsFileProblem();
// The workspaces of workspaces.json in the data folder; none (after printing the reason) when the
// file cannot be read or decoded.
std::optional<QList<Workspace>> loadWorkspaces();

// The one workspace the query names (a name, part of one, or its UUID); none after printing why
// on standard error. verbPrefix is the hint's command word with its space ("close ", "export "),
// empty for launch.
std::optional<Workspace> resolveWorkspace(const QString& query, const QList<Workspace>& workspaces,
                                          const QString& verbPrefix);
// The git column of the text listing ("•2 ↓1 ↑3"); empty without a repository or changes.
QString gitSummary(const Workspace& workspace);
// The warnings a launch prints for the listening processes that hold one of the workspace's
// wait ports and do not work in its folders.
QStringList portWarnings(const Workspace& workspace, const QList<ListeningProcess>& processes);

// The line a launch prints for one step as it ends: "  ✓ …", "  ✗ … — why", "  – … (skipped)".
QString stepOutcomeLine(const StepOutcome& outcome);
void printStepOutcome(const StepOutcome& outcome);

// The commands.
int names(bool nulSeparated);
int devServerPorts();
int list(bool json);
int launch(const QString& query);
int sendToApp(const QString& action, const QString& verb, const QString& query);
int openAppURL(const QString& url);
int exportWorkspace(const QStringList& arguments);
int importFile(const QString& path);
int add(const QString& folder);
int status();
int log(int days, bool csv);
int ports(bool all);
int stop(const QStringList& arguments);
int check();
QString agentGuideText();
int completions(const QString& shell);

} // namespace tovik::TovikCLI
