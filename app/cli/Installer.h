#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace tovik {
class ShellEnvironment;
}

// Puts the tool on the search path: a link named "tovik" (or "tl" when another program already
// answers to "tovik" in the login shell) to the application's executable, and the completion
// files for zsh, bash and fish. What needs administrator rights is gathered into one command, so
// the person is asked once. The Settings window drives it; every query reads the disk anew.
namespace tovik::TovikCLI {

// Where an installation goes. The standard places serve the machine; tests and sandboxes give
// folders of their own.
struct InstallLocations {
    QString installDirectory;    // the link's folder: "/usr/local/bin"
    QString zshDirectory;        // "/usr/local/share/zsh/site-functions"
    QString bashDirectory;       // the person's bash-completion folder (in $XDG_DATA_HOME)
    QString bashCompletionFile;  // bash-completion's own loader; when it is there it loads bashDirectory
    QString fishConfigDirectory; // "~/.config/fish"; fish files are only written when it exists
    QString executable;          // the application's executable, links resolved; empty when unknown
    QString temporaryDirectory;  // where a private folder is made to stage the zsh file

    static InstallLocations standard();
};

// Why installing or uninstalling failed, in a sentence for the Settings window.
class InstallError final : public std::exception {
public:
    explicit InstallError(QString message);
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// Runs one shell command as the administrator through pkexec, blocking until the person has
// answered and the command has ended. Throws InstallError: "Cancelled" when the person dismissed
// the request, else the reason given.
void runAsAdministrator(const QString& command);

class ToolInstaller final {
public:
    explicit ToolInstaller(InstallLocations locations = InstallLocations::standard(),
                           std::shared_ptr<ShellEnvironment> environment = nullptr);

    const InstallLocations& locations() const { return m_locations; }

    // "tovik" or "tl": the name an installed link already has, else "tl" when another "tovik"
    // is on the login shell's search path, else "tovik".
    QString installedCommandName() const;

    QString linkPath(const QString& name) const;
    QString zshCompletionPath(const QString& name) const;
    QString bashCompletionPath(const QString& name) const;
    QString fishCompletionPath(const QString& name) const;

    // True for a symbolic link whose final target is the application's executable.
    bool isLinkToThisApp(const QString& path) const;
    // Another program's executable "tovik" on the login shell's search path.
    std::optional<QString> conflictingCommandPath() const;

    // The tool as the program's installation brings it (a package's /usr/bin/tovik): a link to
    // this application under one of the tool's names beside the executable, in a folder on the
    // login shell's search path. Empty when there is none, as in a build tree.
    QString bundledLinkPath() const;

    // The Settings row's state: the link is there under the installed name (made by this
    // installer, or brought by the installation), and with it zsh's completion file.
    bool isInstalled() const;
    bool isZshCompletionInstalled() const;
    // Where the tool is installed: this installer's link, else the installation's; empty when
    // it is not.
    QString installedLinkPath() const;

    // Makes the link and writes the completion files; throws InstallError. Another program's
    // file under the tool's name is never replaced.
    void installCommandLineTool() const;
    // Removes the link and the completion files this installer makes; throws InstallError.
    // Another program's file under the tool's name is never removed.
    void uninstallCommandLineTool() const;

private:
    enum class Occupant { Nothing, Ours, Foreign };
    Occupant linkOccupant(const QString& path) const;
    Occupant completionOccupant(const QString& path, const QString& name, const QString& script) const;

    InstallLocations m_locations;
    std::shared_ptr<ShellEnvironment> m_environment;
};

} // namespace tovik::TovikCLI
