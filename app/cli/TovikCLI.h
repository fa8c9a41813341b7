#pragma once

#include "core/model/Workspace.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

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

// "tovik: " and the message on standard error, as one write. The prefix stays "tovik" when the
// tool was invoked as "tl".
void printError(const QString& message);
// One line on standard output, flushed at once: output is often piped and read as it comes.
void printLine(const QString& line);
// Text as it stands on standard output (no line feed added), flushed.
void printRaw(const QString& text);

// The usage text with every "tovik " turned into the invoked name and a space.
QString usageText(const QString& invokedName);
// "1.0.0 (1)": the version and the build, compiled in.
QString version();
// The workspaces of workspaces.json in the data folder; none (after printing the reason) when the
// file cannot be read or decoded.
std::optional<QList<Workspace>> loadWorkspaces();

// The commands.
int names();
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
