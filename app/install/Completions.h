#pragma once

#include <QString>
#include <QStringList>

// Tab completion for zsh, bash and fish. The scripts are fixed templates in which "__CMD__"
// stands for the command's name; they ask the tool itself for workspace names and dev-server
// ports (`__names`, `__ports`), so completion follows workspaces.json without reinstalling.
namespace tovik::TovikCLI {

// The two names under which the executable is the tool, in order of preference.
const QStringList& commandNames();

// The placeholder for the command's name in the templates.
inline constexpr const char* commandPlaceholder = "__CMD__";

// The templates. zsh's ends with its registration line ("compdef ___CMD__ __CMD__") and no
// line break after it.
const QString& zshCompletionScript();
const QString& bashCompletionScript();
const QString& fishCompletionScript();

// A template with the name in place of every placeholder; empty for a shell other than
// "zsh", "bash" or "fish" (case-sensitive).
QString completionScript(const QString& shell, const QString& name);

// The file zsh loads from a site-functions folder for the name: "#compdef <name>", the
// function without its registration line, and a last line that calls it with all arguments.
QString zshSiteFunction(const QString& name);

} // namespace tovik::TovikCLI
