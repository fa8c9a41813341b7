/*
 * Installs and removes the command-line tool: a symbolic link to the application's own executable
 * plus zsh, bash and fish completion files. ToolInstaller first settles one command name ("tovik",
 * or "tl" when another "tovik" is on PATH). It then classifies what occupies each target path as
 * nothing, ours or foreign, and never overwrites a foreign file. Whatever can't be done as the
 * user is gathered into one shell command that runAsAdministrator runs through pkexec, so the
 * person sees at most one prompt. Failures surface as InstallError.
 */
#include "app/install/Installer.h"

#include "app/install/Completions.h"
#include "core/common/Text.h"
#include "core/engine/ShellEnvironment.h"
#include "platform/paths/UserFolders.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/DataFile.h"
#include "platform/system/OwnExecutable.h"
#include "platform/system/Process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/wait.h>

namespace tovik::TovikCLI {

namespace {

// Settings and the tool report a failed install themselves; this says which file it was. Only
// on request, since the tool's standard error is the person's terminal.
Q_LOGGING_CATEGORY(installLog, "com.dorvane.dozadazazevav.install", QtWarningMsg)

// pkexec's answer when the person dismissed the authentication dialog.
constexpr int pkexecDismissed = 126;

// The whole error text thrown when pkexec answers 126.
const QString cancelled = QStringLiteral("Cancelled");

// QFileInfo::exists follows links and is false for a dangling one, so isSymLink is asked too: a
// broken link still occupies the path.
bool somethingAt(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A missing file also reads as empty text. Since no generated script is empty, an existing file
// that can't be read is judged foreign by completionOccupant.
QString readText(const QString& path) {
    try {
        return QString::fromUtf8(dataFile::read(path).value_or(QByteArray()));
    } catch (const FileError& error) {
        // Unreadable counts as different, so the file is written again.
        qCInfo(installLog, "%s", qUtf8Printable(error.message()));
        return QString();
    }
}

// Creates the file's folder and writes the text whole, readable by everyone (a completion file
// in a shared folder serves every user).
bool writeText(const QString& text, const QString& path) {
    // Returns false on a failed write or a failed permission change. The zsh install then falls
    // back to the administrator command; fish and bash ignore the result.
    try {
        writeFileAtomically(path, text.toUtf8());
    } catch (const FileError& error) {
        qCInfo(installLog, "%s", qUtf8Printable(error.message()));
        return false;
    }
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

// Every path put into the administrator's sh -c line passes through this.
QString quoted(const QString& path) {
    return text::shellQuoted(path);
}

QString foreignFileMessage(const QString& path) {
    return QStringLiteral("%1 belongs to another program, so Tovik Launcher left it alone.").arg(path);
}

} // namespace

// Only the link folder and the zsh folder are system-wide. The bash folder is under the user's
// data home and fish's under the home folder, which is why those two are written without asking
// for rights. bashCompletionFile is never written: its existence is only a sign that bash
// completion is in use.
InstallLocations InstallLocations::standard() {
    InstallLocations locations;
    locations.installDirectory = QStringLiteral("/usr/local/bin");
    locations.zshDirectory = QStringLiteral("/usr/local/share/zsh/site-functions");
    locations.bashDirectory =
        platform::UserFolders::dataHome() + QStringLiteral("/bash-completion/completions");
    locations.bashCompletionFile = QStringLiteral("/usr/share/bash-completion/bash_completion");
    locations.fishConfigDirectory = platform::UserFolders::home() + QStringLiteral("/.config/fish");
    locations.executable = platform::ownExecutable();
    locations.temporaryDirectory = QDir::tempPath();
    return locations;
}

// m_what is built from the already moved-in m_message, which requires m_message to be declared
// before m_what in the class.
InstallError::InstallError(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) {}

// Runs pkexec with /bin/sh -c and the command. Exit 0 returns and 126 throws "Cancelled". Any
// other ending throws pkexec's trimmed standard error, or else a generic message: exit 127 with
// nothing on standard error gives "The administrator command failed (exit status 127)."
void runAsAdministrator(const QString& command) {
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (pkexec.isEmpty())
        throw InstallError(QStringLiteral("Couldn't ask for administrator rights: pkexec isn't available."));
    platform::process::Spawn spawn;
    spawn.program = QFile::encodeName(pkexec);
    spawn.arguments = {QByteArrayLiteral("/bin/sh"), QByteArrayLiteral("-c"), command.toUtf8()};
    spawn.environment = platform::process::currentEnvironment();
    // Its text prompt, when no graphical agent is there, reads the terminal: only the
    // foreground group may.
    spawn.ownProcessGroup = false;
    platform::process::Result result;
    try {
        // The person may take their time over the authentication dialog.
        result = platform::process::run(spawn, std::chrono::hours(24 * 365));
    } catch (const platform::process::StartFailure&) {
        throw InstallError(QStringLiteral("Couldn't ask for administrator rights: pkexec isn't available."));
    }
    // A timeout or a death by signal counts as not exited, so status is -1 and matches neither 0
    // nor 126.
    const bool exited = !result.timedOut && WIFEXITED(result.waitStatus);
    const int status = exited ? WEXITSTATUS(result.waitStatus) : -1;
    if (exited && status == 0)
        return;
    if (exited && status == pkexecDismissed)
        throw InstallError(cancelled);
    const QString reason = text::trimmedWhitespaceAndNewlines(QString::fromUtf8(result.standardError));
    if (!reason.isEmpty())
        throw InstallError(reason);
    throw InstallError(exited
                           ? QStringLiteral("The administrator command failed (exit status %1).").arg(status)
                           : QStringLiteral("The administrator command failed."));
}

// A null environment falls back to the shared one. The executable is made canonical so
// isLinkToThisApp can compare it with a link's final target. canonicalFilePath is empty for a file
// that doesn't exist, which then turns off the link checks and makes installCommandLineTool return
// at once.
ToolInstaller::ToolInstaller(InstallLocations locations, std::shared_ptr<ShellEnvironment> environment)
    : m_locations(std::move(locations)),
      m_environment(environment ? std::move(environment) : ShellEnvironment::shared()) {
    if (!m_locations.executable.isEmpty())
        m_locations.executable = QFileInfo(m_locations.executable).canonicalFilePath();
}

QString ToolInstaller::linkPath(const QString& name) const {
    return m_locations.installDirectory + QLatin1Char('/') + name;
}

QString ToolInstaller::zshCompletionPath(const QString& name) const {
    // With the standard locations, "tovik" gives /usr/local/share/zsh/site-functions/_tovik.
    return m_locations.zshDirectory + QStringLiteral("/_") + name;
}

QString ToolInstaller::bashCompletionPath(const QString& name) const {
    return m_locations.bashDirectory + QLatin1Char('/') + name;
}

QString ToolInstaller::fishCompletionPath(const QString& name) const {
    // "tl" gives <home>/.config/fish/completions/tl.fish.
    return m_locations.fishConfigDirectory + QStringLiteral("/completions/") + name + QStringLiteral(".fish");
}

bool ToolInstaller::isLinkToThisApp(const QString& path) const {
    const QFileInfo info(path);
    // Only a symbolic link counts; a copy or hard link of the executable is not ours.
    if (!info.isSymLink() || m_locations.executable.isEmpty())
        return false;
    // Compared through the final target: a link to a link to the executable is ours too, and a
    // link to another copy of the application is not.
    return info.canonicalFilePath() == m_locations.executable;
}

std::optional<QString> ToolInstaller::conflictingCommandPath() const {
    // Walks PATH in order for the first executable regular file named "tovik" that isn't our link.
    // isFile follows links, so a link to another program counts too. Only "tovik" is looked for;
    // the answer decides whether installedCommandName falls back to "tl".
    const QStringList folders = m_environment->path().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& folder : folders) {
        const QString candidate = folder + QStringLiteral("/tovik");
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable() && !isLinkToThisApp(candidate))
            return candidate;
    }
    return std::nullopt;
}

QString ToolInstaller::bundledLinkPath() const {
    // A link shipped beside the executable, taken only when its folder is on PATH (both sides
    // canonical). Example: the executable in /opt/x/bin, PATH holding /opt/x/bin, and
    // /opt/x/bin/tl linking to it yields /opt/x/bin/tl.
    if (m_locations.executable.isEmpty())
        return QString();
    const QString folder = QFileInfo(m_locations.executable).absolutePath();
    bool onPath = false;
    for (const QString& entry : m_environment->path().split(QLatin1Char(':'), Qt::SkipEmptyParts))
        onPath = onPath || QFileInfo(entry).canonicalFilePath() == folder;
    if (!onPath)
        return QString();
    for (const QString& name : commandNames()) {
        const QString link = folder + QLatin1Char('/') + name;
        if (isLinkToThisApp(link))
            return link;
    }
    return QString();
}

QString ToolInstaller::installedCommandName() const {
    // Checked in order: a name whose link in the install folder is ours ("tovik" before "tl"),
    // then the bundled link's name, then "tl" if another "tovik" is on PATH, else "tovik".
    // Install, uninstall and the checks all go through this, so they agree on one name.
    for (const QString& name : commandNames()) {
        if (isLinkToThisApp(linkPath(name)))
            return name;
    }
    const QString bundled = bundledLinkPath();
    if (!bundled.isEmpty())
        return QFileInfo(bundled).fileName();
    return conflictingCommandPath() ? QStringLiteral("tl") : QStringLiteral("tovik");
}

QString ToolInstaller::installedLinkPath() const {
    // Empty when neither the install folder nor the executable's folder holds our link;
    // isInstalled tests exactly that.
    const QString name = installedCommandName();
    if (isLinkToThisApp(linkPath(name)))
        return linkPath(name);
    return bundledLinkPath();
}

bool ToolInstaller::isInstalled() const {
    return !installedLinkPath().isEmpty();
}

bool ToolInstaller::isZshCompletionInstalled() const {
    // Looks first in the configured zsh folder, then beside a bundled link. A link /usr/bin/tovik
    // leads to /usr/share/zsh/vendor-completions/_tovik and /usr/share/zsh/site-functions/_tovik
    // once cleanPath folds the "..".
    const QString name = installedCommandName();
    if (completionOccupant(zshCompletionPath(name), name, zshSiteFunction(name)) == Occupant::Ours)
        return true;
    const QString bundled = bundledLinkPath();
    if (bundled.isEmpty())
        return false;
    // The installation's own file, in the folder zsh reads for its prefix: a distribution's
    // vendor-completions, or site-functions under any other prefix.
    const QString share = QFileInfo(bundled).absolutePath() + QStringLiteral("/../share/zsh/");
    for (const QString& folder : {QStringLiteral("vendor-completions"), QStringLiteral("site-functions")}) {
        const QString file = QDir::cleanPath(share + folder + QStringLiteral("/_") + name);
        if (completionOccupant(file, name, zshSiteFunction(name)) == Occupant::Ours)
            return true;
    }
    return false;
}

// Any dangling link counts as ours, whatever it pointed to, so install replaces it and uninstall
// removes it.
ToolInstaller::Occupant ToolInstaller::linkOccupant(const QString& path) const {
    const QFileInfo info(path);
    if (!somethingAt(path))
        return Occupant::Nothing;
    // A dangling link is what is left of an installation whose application moved away.
    if (isLinkToThisApp(path) || (info.isSymLink() && !info.exists()))
        return Occupant::Ours;
    return Occupant::Foreign;
}

ToolInstaller::Occupant ToolInstaller::completionOccupant(const QString& path, const QString& name,
                                                          const QString& script) const {
    if (!somethingAt(path))
        return Occupant::Nothing;
    if (!QFileInfo(path).isFile())
        return Occupant::Foreign;
    const QString text = readText(path);
    // Every version of these scripts asks the tool itself for the workspace names.
    if (text == script || text.contains(QStringLiteral("command %1 __names").arg(name)))
        return Occupant::Ours;
    return Occupant::Foreign;
}

void ToolInstaller::installCommandLineTool() const {
    // Throws before changing anything when a foreign file holds the link's place. Steps that fail
    // as the user are queued and run at the end through one pkexec prompt, joined with "&&" so the
    // first failure stops the rest.
    const QString& executable = m_locations.executable;
    if (executable.isEmpty())
        return;
    const QString name = installedCommandName();
    const QString link = linkPath(name);
    const QString zshFile = zshCompletionPath(name);
    const Occupant atLink = linkOccupant(link);
    if (atLink == Occupant::Foreign)
        throw InstallError(foreignFileMessage(link));

    QStringList administratorCommands;
    if (!isLinkToThisApp(link)) {
        // A dangling link of ours is removed first, because QFile::link won't replace an existing
        // file. If the folder or the link can't be made, mkdir -p and ln -sf do it as
        // administrator.
        bool linked = QDir().mkpath(m_locations.installDirectory);
        if (linked) {
            if (atLink == Occupant::Ours)
                QFile::remove(link);
            linked = QFile::link(executable, link);
        }
        if (!linked) {
            administratorCommands << QStringLiteral("mkdir -p ") + quoted(m_locations.installDirectory)
                                  << QStringLiteral("ln -sf %1 %2").arg(quoted(executable), quoted(link));
        }
    }

    // Kept until the administrator command has copied the staged file.
    std::optional<QTemporaryDir> staging;
    const QString zshText = zshSiteFunction(name);
    const Occupant atZsh = completionOccupant(zshFile, name, zshText);
    // Left alone when foreign or already identical. Otherwise it is written as the user, and if
    // that fails it is staged for the administrator. QTemporaryDir deletes its folder when
    // destroyed, hence the optional declared outside this block.
    if (atZsh != Occupant::Foreign && !(atZsh == Occupant::Ours && readText(zshFile) == zshText) &&
        !writeText(zshText, zshFile)) {
        // A folder only this user can enter, under a name nobody can guess in advance.
        staging.emplace(m_locations.temporaryDirectory + QStringLiteral("/tovik-zsh-XXXXXX"));
        // An invalid temporary folder leaves staged empty, so the error carries the folder's
        // errorString; a valid folder with a failed write names the file instead.
        const QString staged = staging->isValid() ? staging->filePath(QStringLiteral("_") + name) : QString();
        if (staged.isEmpty() || !writeText(zshText, staged))
            throw InstallError(QStringLiteral("Couldn't prepare the zsh completion file: %1")
                                   .arg(staging->isValid() ? QStringLiteral("the file can't be written")
                                                           : staging->errorString()));
        // chmod 644 gives the copy the permissions writeText set on the staged file.
        administratorCommands << QStringLiteral("mkdir -p ") + quoted(m_locations.zshDirectory)
                              << QStringLiteral("cp %1 %2").arg(quoted(staged), quoted(zshFile))
                              << QStringLiteral("chmod 644 ") + quoted(zshFile);
    }

    // fish and bash files live in the person's own folders: best effort, no administrator.
    if (QFileInfo(m_locations.fishConfigDirectory).isDir()) {
        // Only when the fish config folder already exists; a failed write is ignored and never
        // stops the install.
        const QString fishFile = fishCompletionPath(name);
        const QString fishText = completionScript(QStringLiteral("fish"), name);
        if (completionOccupant(fishFile, name, fishText) != Occupant::Foreign)
            writeText(fishText, fishFile);
    }
    // Written when the user's bash completion folder exists or the system bash-completion script
    // is present.
    if (QFileInfo(m_locations.bashDirectory).isDir() || QFileInfo::exists(m_locations.bashCompletionFile)) {
        const QString bashFile = bashCompletionPath(name);
        const QString bashText = completionScript(QStringLiteral("bash"), name);
        if (completionOccupant(bashFile, name, bashText) != Occupant::Foreign)
            writeText(bashText, bashFile);
    }

    // At most one authentication prompt covers every queued step.
    if (!administratorCommands.isEmpty())
        runAsAdministrator(administratorCommands.join(QStringLiteral(" && ")));
}

void ToolInstaller::uninstallCommandLineTool() const {
    // Targets the same name install would pick, so it removes what that name's install made.
    const QString name = installedCommandName();
    const QString link = linkPath(name);
    const QString zshFile = zshCompletionPath(name);

    QStringList administratorCommands;
    std::optional<QString> foreign;
    switch (linkOccupant(link)) {
    case Occupant::Nothing:
        break;
    // Remembered rather than thrown at once, so the completion files are still cleared; the error
    // comes last, after any administrator command.
    case Occupant::Foreign:
        foreign = link;
        break;
    case Occupant::Ours:
        // Removed as the user when possible, otherwise queued for rm -f as administrator.
        if (!QFile::remove(link))
            administratorCommands << QStringLiteral("rm -f ") + quoted(link);
        break;
    }
    if (completionOccupant(zshFile, name, zshSiteFunction(name)) == Occupant::Ours && !QFile::remove(zshFile))
        administratorCommands << QStringLiteral("rm -f ") + quoted(zshFile);

    // fish and bash files sit in the user's own folders: removed only when ours, with no
    // administrator fallback and failures ignored.
    const QString fishFile = fishCompletionPath(name);
    if (completionOccupant(fishFile, name, completionScript(QStringLiteral("fish"), name)) == Occupant::Ours)
        QFile::remove(fishFile);
    const QString bashFile = bashCompletionPath(name);
    if (completionOccupant(bashFile, name, completionScript(QStringLiteral("bash"), name)) == Occupant::Ours)
        QFile::remove(bashFile);

    if (!administratorCommands.isEmpty())
        runAsAdministrator(administratorCommands.join(QStringLiteral(" && ")));
    if (foreign)
        throw InstallError(foreignFileMessage(*foreign));
}

} // namespace tovik::TovikCLI
