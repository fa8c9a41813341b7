/*
 * Lists the steps the workspace editor can add and turns a chosen item into one new Step in the
 * workspace that m_read returns, handing the result to m_write. Folder items take their folder
 * from the workspace's steps through stepFolder, or ask through the dialogs; application items go
 * through pickApplication; the rest add fixed starting values for the person to edit. A cancelled
 * chooser returns false before anything is written, and the clone item alone goes to the front of
 * the steps.
 */
#include "app/settings/editor/AddStepMenu.h"

#include "app/launcher/FolderChooser.h"
#include "app/settings/editor/EditorDialogs.h"
#include "core/common/Text.h"
#include "core/model/WorkspaceQueries.h"

#include <QFileInfo>
#include <QVariantMap>

namespace tovik {

namespace {

const QString quick = QStringLiteral("Quick");
const QString other = QStringLiteral("Other");

// The USER variable, else LOGNAME; empty when neither is set.
QString currentUserName() {
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    return name;
}

} // namespace

// Built once and kept for the program's life. Entries stand in enum order, so an entry's item
// equals its position, the index that itemList sends and choose casts back.
const QList<AddStepMenu::Entry>& AddStepMenu::items() {
    static const QList<Entry> entries = {
        {OpenInEditor, quick, QStringLiteral("Open in VS Code"), {}},
        {RevealFolder, quick, QStringLiteral("Reveal in File Manager"), {}},
        {GitPull, quick, QStringLiteral("Git Pull"), {}},
        {CloneRepo, quick, QStringLiteral("Clone Repo (if missing)"),
         QStringLiteral("For shared workspaces: sets up the project the first time. Replace REPO_URL.")},
        {GitPullIfClean, quick, QStringLiteral("Git Pull (only if clean)"), {}},
        {OpenApp, other, QStringLiteral("Open App…"), {}},
        {OpenLatestFile, other, QStringLiteral("Open Latest File…"),
         QStringLiteral("The newest project file in a folder: highest version, then most recent")},
        {QuitApps, other, QStringLiteral("Quit Apps…"), {}},
        {SetSoundDevices, other, QStringLiteral("Set Sound Devices"), {}},
        {WaitForDrive, other, QStringLiteral("Wait for Drive or Folder…"),
         QStringLiteral("Wait until an external drive or network share is mounted")},
        {OpenFileOrFolder, other, QStringLiteral("Open File or Folder…"), {}},
        {OpenUrl, other, QStringLiteral("Open URL"), {}},
        {RunShortcut, other, QStringLiteral("Run Shortcut"), {}},
        {RunCommand, other, QStringLiteral("Run Command"), {}},
        {RunInTerminal, other, QStringLiteral("Run in Terminal"), {}},
        {WaitForPort, other, QStringLiteral("Wait For Port"), {}},
        {Delay, other, QStringLiteral("Delay"), {}},
    };
    return entries;
}

// Non-file URLs and a missing place come back unchanged. A place that exists on disk as a file
// gives its parent, so /home/a/set.als becomes /home/a/; a path that does not exist is kept as it
// stands.
std::optional<FileUrl> AddStepMenu::stepFolder(const Workspace& workspace) {
    const std::optional<FileUrl> place = folder(workspace);
    if (!place || !place->isFileUrl())
        return place;
    const QFileInfo info(place->localPath());
    if (info.exists() && !info.isDir())
        return place->deletingLastPathComponent();
    return place;
}

// Tried in order, and the first that isFolder accepts wins: for user u that is /media/u,
// /run/media/u, /media, then /mnt. An empty user name skips the two per-user paths, and an empty
// string means none qualified.
QString AddStepMenu::removableMediaFolder(const QString& userName,
                                          const std::function<bool(const QString&)>& isFolder) {
    QStringList candidates;
    if (!userName.isEmpty())
        candidates << QStringLiteral("/media/") + userName << QStringLiteral("/run/media/") + userName;
    candidates << QStringLiteral("/media") << QStringLiteral("/mnt");
    for (const QString& candidate : candidates)
        if (isFolder(candidate))
            return candidate;
    return QString();
}

Step AddStepMenu::makeStep(const StepKind& kind, const std::optional<Condition>& onlyIf) {
    Step step;
    step.id = QUuid::createUuid();
    step.enabled = true;
    step.kind = kind;
    step.onlyIf = onlyIf;
    return step;
}

// For folder /home/a/proj the command is git clone REPO_URL followed by the shell-quoted name
// proj, run in /home/a and guarded by a PathMissing condition on /home/a/proj.
Step AddStepMenu::cloneStep(const FileUrl& folder) {
    const QString script =
        QStringLiteral("git clone REPO_URL ") + text::shellQuoted(folder.lastPathComponent());
    return makeStep(kind::RunCommand{script, folder.deletingLastPathComponent()},
                    Condition{Condition::PathMissing{folder}});
}

AddStepMenu::AddStepMenu(EditorDialogs& dialogs, std::function<Workspace()> read,
                         std::function<void(const Workspace&)> write, QObject* parent)
    : QObject(parent), m_dialogs(dialogs), m_read(std::move(read)), m_write(std::move(write)) {}

// dividerBefore is true only for the Open File or Folder entry.
QVariantList AddStepMenu::itemList() const {
    QVariantList list;
    for (const Entry& entry : items()) {
        list.append(QVariantMap{{QStringLiteral("index"), int(entry.item)},
                                {QStringLiteral("section"), entry.section},
                                {QStringLiteral("title"), entry.title},
                                {QStringLiteral("help"), entry.help},
                                {QStringLiteral("dividerBefore"), entry.item == OpenFileOrFolder}});
    }
    return list;
}

std::optional<FileUrl> AddStepMenu::withFolder() {
    if (std::optional<FileUrl> known = stepFolder(m_read()))
        return known;
    return chooseFolder(m_dialogs, std::nullopt);
}

// Reads the workspace afresh at each call and writes it back once, with the new step last.
void AddStepMenu::append(const StepKind& kind, const std::optional<Condition>& onlyIf) {
    Workspace workspace = m_read();
    workspace.steps.append(makeStep(kind, onlyIf));
    m_write(workspace);
}

void AddStepMenu::insertFirst(const Step& step) {
    Workspace workspace = m_read();
    workspace.steps.prepend(step);
    m_write(workspace);
}

bool AddStepMenu::choose(int item) {
    switch (static_cast<Item>(item)) {
    case OpenInEditor:
    case RevealFolder:
    case GitPull:
    case CloneRepo:
    case GitPullIfClean:
    case OpenLatestFile: {
        const std::optional<FileUrl> chosen = withFolder();
        if (!chosen)
            return false;
        const FileUrl& f = *chosen;
        // One folder serves every item in this group: the clone step is prepended, the
        // pull-if-clean step carries a RepoClean condition on the folder, and Open Latest File
        // searches it for *.als.
        if (item == OpenInEditor)
            append(kind::OpenApp{defaultEditor(), f, {}});
        else if (item == RevealFolder)
            append(kind::RevealInFinder{f});
        else if (item == GitPull)
            append(kind::RunCommand{QStringLiteral("git pull --ff-only"), f});
        else if (item == CloneRepo)
            insertFirst(cloneStep(f));
        else if (item == GitPullIfClean)
            append(kind::RunCommand{QStringLiteral("git pull --ff-only"), f},
                   Condition{Condition::RepoClean{f}});
        else
            append(kind::OpenLatest{f, QStringLiteral("*.als"), std::nullopt});
        return true;
    }
    case OpenApp:
    case QuitApps: {
        const std::optional<ApplicationRef> application = m_dialogs.pickApplication();
        if (!application)
            return false;
        // Open App also passes the workspace's folder, which may be none; Quit Apps gets a list
        // holding only the chosen application.
        if (item == OpenApp)
            append(kind::OpenApp{*application, folder(m_read()), {}});
        else
            append(kind::QuitApps{{*application}});
        return true;
    }
    case SetSoundDevices:
        append(kind::SetAudio{});
        return true;
    case WaitForDrive: {
        // The drive chooser starts in the first removable-media folder found; with none, an empty
        // optional lets the chooser pick where to open.
        const QString start = removableMediaFolder(
            currentUserName(), [](const QString& path) { return QFileInfo(path).isDir(); });
        const std::optional<FileUrl> chosen = chooseFolder(
            m_dialogs, start.isEmpty() ? std::nullopt : std::optional(FileUrl::fromLocalPath(start, true)));
        if (!chosen)
            return false;
        // The chosen folder becomes a PathExists condition that the new WaitFor step waits on.
        append(kind::WaitFor{Condition{Condition::PathExists{*chosen}}, 60});
        return true;
    }
    case OpenFileOrFolder: {
        QString start;
        // Start in the workspace's folder, or in the parent of a file place; hasDirectoryPath
        // answers for a URL in folder form without touching the disk. Non-file places and no place
        // leave the start empty.
        if (const std::optional<FileUrl> place = folder(m_read()); place && place->isFileUrl()) {
            const bool isFolder = place->hasDirectoryPath() || QFileInfo(place->localPath()).isDir();
            start = isFolder ? place->localPath() : place->deletingLastPathComponent().localPath();
        }
        const std::optional<QString> chosen = m_dialogs.chooseFileOrFolder(start);
        if (!chosen || chosen->isEmpty())
            return false;
        // The chosen path's kind on disk decides whether the URL takes folder form.
        append(kind::OpenPath{FileUrl::fromLocalPath(*chosen, QFileInfo(*chosen).isDir())});
        return true;
    }
    case OpenUrl:
        // The remaining items need no chooser and always succeed, adding fixed starting values the
        // person edits in the form.
        append(kind::OpenURL{*FileUrl::fromText(QStringLiteral("http://localhost:3000")), std::nullopt});
        return true;
    case RunShortcut:
        append(kind::RunShortcut{QString()});
        return true;
    case RunCommand:
        append(kind::RunCommand{QString(), folder(m_read())});
        return true;
    case RunInTerminal:
        append(kind::RunInTerminal{QString(), folder(m_read()), std::nullopt});
        return true;
    case WaitForPort:
        append(kind::WaitFor{Condition{Condition::Port{3000}}, 60});
        return true;
    case Delay:
        append(kind::Delay{2});
        return true;
    }
    return false;
}

} // namespace tovik
