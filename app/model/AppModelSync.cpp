// Keeping workspaces.json and the model's list in step in both directions.

#include "app/model/AppModel.h"

#include "app/model/UserDefaults.h"
#include "core/common/Json.h"
#include "core/model/LegacyImporter.h"
#include "core/model/WorkspaceJson.h"
#include "core/model/WorkspaceQueries.h"
#include "platform/system/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>

namespace tovik {

void AppModel::loadWorkspaces() {
    QList<Workspace> loaded;
    try {
        loaded = m_store->load();
    } catch (const std::exception& error) {
        m_canSave = false;
        setWorkspaces({});
        // The prefix names the file already; a file error's own sentence would name it again.
        const auto* file = dynamic_cast<const FileError*>(&error);
        setLastFailure(readFailurePrefix + (file ? file->reason() : WorkspaceStore::describe(error)));
        return;
    }
    setWorkspaces(loaded);
    m_canSave = true;
    m_syncedData = m_store->rawData();
    if (m_syncedData && WorkspaceStore::needsIDs(*m_syncedData))
        save();
    if (m_workspaces.isEmpty() && !WorkspaceStore::overrideDirectory())
        importLegacyProjects();
}

void AppModel::save() {
    if (!m_canSave)
        return;
    // Someone else wrote the file since we last read or wrote it: their edit wins, as when a
    // reload finds the file changed. Writing now would silently throw it away.
    if (const auto onDisk = m_store->rawData(); onDisk && onDisk != m_syncedData) {
        reloadFromDisk();
        return;
    }
    try {
        m_store->save(m_workspaces);
        // The bytes just written, not a second read: an outside write landing right after ours
        // must still look foreign to the next reload.
        m_syncedData = WorkspaceStore::encoded(m_workspaces);
    } catch (const std::exception& error) {
        setLastFailure(saveFailurePrefix + WorkspaceStore::describe(error));
    }
}

void AppModel::deliverAutosave() {
    const bool reloadedListOnly = m_skipsAutosaveOf && *m_skipsAutosaveOf == m_workspaces;
    m_skipsAutosaveOf.reset();
    if (!reloadedListOnly)
        save();
    registerWorkspaceHotKeys();
    if (m_services.afterAutosave)
        m_services.afterAutosave(*this);
}

void AppModel::startWatching() {
    const QString folder = QFileInfo(m_store->fileURL().localPath()).absolutePath();
    QDir().mkpath(folder);
    if (!m_folderWatch) {
        m_folderWatch = new QFileSystemWatcher(this);
        // Editors and the store replace the file by renaming a new one over it, which ends the
        // watch on the old file; the folder's event is the moment to watch the new one.
        connect(m_folderWatch, &QFileSystemWatcher::directoryChanged, this, [this] {
            watchFile();
            scheduleReload();
        });
    }
    if (QFileInfo(folder).isDir())
        m_folderWatch->addPath(folder);
    watchFile();
}

void AppModel::watchFile() {
    if (!m_fileWatch) {
        m_fileWatch = new QFileSystemWatcher(this);
        connect(m_fileWatch, &QFileSystemWatcher::fileChanged, this, &AppModel::scheduleReload);
    }
    if (const QStringList files = m_fileWatch->files(); !files.isEmpty())
        m_fileWatch->removePaths(files);
    const QString path = m_store->fileURL().localPath();
    if (QFileInfo(path).isFile())
        m_fileWatch->addPath(path);
}

void AppModel::scheduleReload() {
    m_pendingReload.start();
}

void AppModel::reloadFromDisk() {
    const std::optional<QByteArray> data = m_store->rawData();
    if (!data || (m_syncedData && *m_syncedData == *data))
        return;
    m_syncedData = data;
    QList<Workspace> decoded;
    try {
        decoded = coding::decodeWorkspaces(json::parse(*data));
    } catch (const std::exception& error) {
        m_canSave = false;
        setLastFailure(mistakePrefix + WorkspaceStore::describe(error));
        return;
    }
    m_canSave = true;
    if (m_lastFailure.startsWith(QLatin1String("workspaces.json has a mistake")))
        clearLastFailure();
    if (decoded != m_workspaces) {
        m_skipsAutosaveOf = decoded;
        setWorkspaces(decoded);
    }
    if (WorkspaceStore::needsIDs(*data))
        save();
}

void AppModel::importLegacyProjects() {
    QSet<QString> present;
    for (const Workspace& workspace : m_workspaces)
        present.insert(workspace.name.toLower());
    QList<Workspace> imported;
    try {
        imported = LegacyImporter::importWorkspaces(LegacyImporter::Sources::locate());
    } catch (const std::exception& error) {
        setLastFailure(legacyImportFailurePrefix + WorkspaceStore::describe(error));
        return;
    }
    QList<Workspace> added;
    ImportReport report;
    for (const Workspace& workspace : imported) {
        if (present.contains(workspace.name.toLower()))
            continue;
        added.append(workspace);
        if (!missingPaths(workspace).isEmpty())
            report.missing.append(workspace.name);
    }
    report.added = int(added.size());
    report.alreadyHere = int(imported.size() - added.size());
    setImportReport(report);
    if (added.isEmpty())
        return;
    setWorkspaces(m_workspaces + added);
    save();
}

void AppModel::checkFirstRun(bool fileExisted) {
    if (WorkspaceStore::overrideDirectory()) {
        // A data folder of its own (tests, agents): the welcome follows the file alone.
        setShowsWelcome(!fileExisted);
        return;
    }
    if (UserDefaults::readBool(UserDefaults::value(UserDefaults::hasSeenWelcomeKey)))
        return;
    if (fileExisted)
        UserDefaults::setValue(UserDefaults::hasSeenWelcomeKey, true);
    else
        setShowsWelcome(true);
}

void AppModel::dismissWelcome(std::optional<bool> launchAtLogin) {
    setShowsWelcome(false);
    if (!WorkspaceStore::overrideDirectory())
        UserDefaults::setValue(UserDefaults::hasSeenWelcomeKey, true);
    if (launchAtLogin && *launchAtLogin != isLaunchAtLoginEnabled())
        setLaunchAtLogin(*launchAtLogin);
}

bool AppModel::isLaunchAtLoginEnabled() const {
    return m_services.isLaunchAtLoginEnabled && m_services.isLaunchAtLoginEnabled();
}

void AppModel::setLaunchAtLogin(bool enabled) {
    if (!m_services.setLaunchAtLoginEnabled)
        return;
    if (const std::optional<QString> failure = m_services.setLaunchAtLoginEnabled(enabled)) {
        setLastFailure(loginItemFailurePrefix + *failure);
        return;
    }
    Q_EMIT loginItemChanged();
}

} // namespace tovik
