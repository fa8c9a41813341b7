#pragma once

#include "core/common/FileUrl.h"

#include <QString>

#include <exception>
#include <optional>

namespace tovik {

// A file-system failure while writing a terminal script; errorDescription() is the system's own
// description of what went wrong, shown as the step's failure.
class TerminalScriptError final : public std::exception {
public:
    explicit TerminalScriptError(QString description);

    const QString& errorDescription() const { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_description;
    QByteArray m_what;
};

// The small shell scripts that runInTerminal steps hand to a terminal window.
namespace TerminalScript {

// The script for a command: "#!/bin/sh", with `removing` a line that deletes that file (the
// script's own), "cd '<folder>' || exit 1" when a folder is given, the command as it stands, and
// a line that replaces the script with the person's login shell so the window stays usable.
// Lines end with LF, the last one too.
QString scriptText(const QString& command, const std::optional<FileUrl>& cwd,
                   const std::optional<QString>& removing = std::nullopt);

// Writes the script to "launch-<UUID>.command" in scriptFolder() with mode 0700 and returns the
// file's URL. The script removes itself as the first thing it does: the shell the terminal
// starts has it open by then and reads on from its open file, so a script holding a token lies
// in the folder only until its terminal runs it. Scripts left by terminals that never ran them
// are removed after a day. Throws TerminalScriptError when the folder cannot be made or is not
// private, or the file cannot be written.
FileUrl makeScript(const QString& command, const std::optional<FileUrl>& cwd);

// Removes a script that will not be run after all (its terminal could not be started).
void discardScript(const FileUrl& script);

// How long a script whose terminal never ran it may stay.
inline constexpr int leftoverSeconds = 24 * 60 * 60;

// The private per-user folder for scripts: $XDG_RUNTIME_DIR/DozadAzazevav when that runtime
// folder exists, else /tmp/DozadAzazevav-<uid>. Only its path; makeScript() creates and checks it.
QString scriptFolder();

} // namespace TerminalScript

} // namespace tovik
