/*
 * Decides whether the command-line tool may be installed from this executable's place and what its
 * settings row shows. placeProblem() judges the place once, at construction. readInstallation()
 * reads the installer's link then and again after each press. refreshAfter() turns a thrown
 * failure into m_message and emits changed() once for every property.
 */
#include "app/settings/CommandLineToolModel.h"

#include <QDir>
#include <QFileInfo>

namespace tovik {

namespace {

bool lies(const QString& path, const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // Both the folder as given and its resolved form are tried, so a path reached through a
    // symbolic link still matches.
    for (const QString& candidate : {QDir::cleanPath(folder), canonical}) {
        // An empty candidate, as canonicalFilePath() gives for a folder that does not exist, is
        // skipped because "/" would prefix every absolute path; the added '/' keeps "/tmpx/a" from
        // counting as inside "/tmp".
        if (!candidate.isEmpty() && (path == candidate || path.startsWith(candidate + QLatin1Char('/'))))
            return true;
    }
    return false;
}

bool insideBuildFolder(const QString& executable) {
    QDir folder = QFileInfo(executable).absoluteDir();
    // The do-while looks in the executable's own folder first, then in each parent; cdUp() fails
    // at the root and ends the walk.
    do {
        if (folder.exists(QStringLiteral("CMakeCache.txt")))
            return true;
    } while (folder.cdUp());
    return false;
}

} // namespace

QString CommandLineToolModel::placeProblem(const QString& executable, const QStringList& temporaryFolders,
                                           bool runsFromAppImage) {
    // The checks run in a fixed order and only the first that applies is reported.
    if (executable.isEmpty())
        return QStringLiteral("Can't tell where Tovik Launcher 2 runs from");
    // An AppImage's mount is itself in a temporary folder; this is the more useful reason.
    if (runsFromAppImage || executable.contains(QStringLiteral("/.mount_")))
        return QStringLiteral("Runs from an AppImage: extract Tovik Launcher 2 to a lasting place first");
    for (const QString& folder : temporaryFolders) {
        if (lies(executable, folder))
            return QStringLiteral(
                "Runs from a temporary folder: move Tovik Launcher 2 to a lasting place first");
    }
    if (insideBuildFolder(executable))
        return QStringLiteral("Runs from a build folder: install Tovik Launcher 2 first");
    return QString();
}

QStringList CommandLineToolModel::temporaryFolders() {
    return {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp"), QStringLiteral("/dev/shm")};
}

bool CommandLineToolModel::runsFromAppImage() {
    return !qEnvironmentVariableIsEmpty("APPIMAGE");
}

QString CommandLineToolModel::footerText(const QString& commandName) {
    return QStringLiteral(
               "Then: `%1 stomp`, `%1 list`, `%1 open`. Tab completes workspace names in zsh, fish "
               "and bash. If Tab does nothing in zsh, add `eval \"$(%1 completions zsh)\"` to "
               "~/.zshrc. The tool also works from other launchers and from scripts.")
        .arg(commandName);
}

CommandLineToolModel::CommandLineToolModel(TovikCLI::ToolInstaller installer, QString placeProblem,
                                           QObject* parent)
    : QObject(parent), m_installer(std::move(installer)), m_placeProblem(std::move(placeProblem)) {
    readInstallation();
}

CommandLineToolModel::CommandLineToolModel(QObject* parent)
    : CommandLineToolModel(TovikCLI::ToolInstaller(), QString(), parent) {
    // Delegation builds m_installer first, so its executable's place can be judged here;
    // readInstallation() already ran during delegation and does not read m_placeProblem.
    m_placeProblem = placeProblem(m_installer.locations().executable, temporaryFolders(), runsFromAppImage());
}

QString CommandLineToolModel::commandName() const {
    return m_installer.installedCommandName();
}

QString CommandLineToolModel::statusText() const {
    // A failure message outranks every other text until a later press succeeds and clears it.
    if (!m_message.isEmpty())
        return m_message;
    if (!m_isInstalled) {
        if (commandName() == QLatin1String("tl"))
            return QStringLiteral("`tovik` is taken by the tovik terminal, so this installs as `tl`");
        return m_placeProblem.isEmpty() ? QStringLiteral("Not installed") : m_placeProblem;
    }
    QString text = QStringLiteral("Installed at ") + m_installer.installedLinkPath();
    if (m_installer.isZshCompletionInstalled())
        text += QStringLiteral(", with tab completion");
    return text;
}

QString CommandLineToolModel::buttonLabel() const {
    return m_isInstalled ? QStringLiteral("Uninstall") : QStringLiteral("Install");
}

void CommandLineToolModel::pressButton() {
    // A press while the button is disabled, as for a tool installed with the program, does
    // nothing.
    if (!buttonEnabled())
        return;
    if (m_isInstalled)
        refreshAfter([this] { m_installer.uninstallCommandLineTool(); });
    else
        refreshAfter([this] { m_installer.installCommandLineTool(); });
}

void CommandLineToolModel::refreshAfter(const std::function<void()>& action) {
    try {
        action();
        m_message.clear();
    } catch (const TovikCLI::InstallError& error) {
        m_message = error.message();
    } catch (const std::exception& error) {
        m_message = QString::fromUtf8(error.what());
    }
    // Asked again: after an install the name is the one of the link just made.
    readInstallation();
    Q_EMIT changed();
}

void CommandLineToolModel::readInstallation() {
    const QString link = m_installer.installedLinkPath();
    // An empty link path means not installed; only a link equal to the bundled one marks the tool
    // as the program's own, which disables Uninstall.
    m_isInstalled = !link.isEmpty();
    m_installedWithProgram = m_isInstalled && link == m_installer.bundledLinkPath();
}

} // namespace tovik
