// Keeping workspaces.json and the model's list in step in both directions.

#include "app/model/AppModel.h"

#include "app/model/BackgroundJob.h"
#include "app/model/UserDefaults.h"
#include "core/common/Json.h"
#include "core/common/Logging.h"
#include "core/common/Text.h"
#include "core/model/LegacyImporter.h"
#include "core/model/WorkspaceJson.h"
#include "core/model/WorkspaceQueries.h"
#include "platform/paths/UserFolders.h"
#include "platform/system/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>

namespace tovik {

// What a read of workspaces.json found.
struct AppModel::FileRead {
    enum class State { missing, unreadable, unchanged, undecodable, decoded };
    State state = State::missing;
    QByteArray bytes;
    // Unreadable: the read's sentence; undecodable: the decoding error's description.
    QString failure;
    QList<Workspace> workspaces;
    bool needsIDs = false;
};

// What a write of workspaces.json came to.
struct AppModel::FileWrite {
    // The file held what this side had not seen (someone's edit, or something unreadable):
    // nothing was written, and what was found is taken in as a read first.
    std::optional<FileRead> found;
    // The write failed with this description.
    QString failure;
    QByteArray written;
    // Someone's edit that landed in the instant of the write and was replaced by it.
    std::optional<FileRead> replaced;
};

AppModel::FileRead AppModel::decodeFile(QByteArray bytes) {
    FileRead read;
    read.bytes = std::move(bytes);
    try {
        read.workspaces = coding::decodeWorkspaces(json::parse(read.bytes));
        read.state = FileRead::State::decoded;
        read.needsIDs = WorkspaceStore::needsIDs(read.bytes);
    } catch (const std::exception& error) {
        read.state = FileRead::State::undecodable;
        read.failure = WorkspaceStore::describe(error);
    }
    return read;
}

AppModel::FileRead AppModel::readFile(const WorkspaceStore& store, const std::optional<QByteArray>& synced) {
    std::optional<QByteArray> bytes;
    try {
        bytes = store.readData();
    } catch (const FileError& error) {
        FileRead read;
        read.state = FileRead::State::unreadable;
        // The home folder as "~": the banner has room for a short path.
        read.failure = QStringLiteral("Couldn't read ") +
                       text::withTilde(store.fileURL().localPath(), platform::UserFolders::home()) +
                       QStringLiteral(": ") + error.reason();
        return read;
    }
    if (!bytes)
        return {};
    if (synced && *synced == *bytes) {
        FileRead read;
        read.state = FileRead::State::unchanged;
        read.bytes = *bytes;
        return read;
    }
    return decodeFile(std::move(*bytes));
}

AppModel::FileWrite AppModel::writeFile(const WorkspaceStore& store, const QList<Workspace>& list,
                                        const std::optional<QByteArray>& expected) {
    FileWrite write;
    // Someone else wrote the file since it was last read or written here: writing now would
    // throw their edit away unseen, so it is taken in first. A file that went away is written
    // again, as any save creates a missing file.
    FileRead now = readFile(store, expected);
    if (now.state != FileRead::State::unchanged && now.state != FileRead::State::missing) {
        write.found = std::move(now);
        return write;
    }
    WorkspaceStore::Replacement replacement;
    try {
        replacement = store.replace(list);
    } catch (const std::exception& error) {
        write.failure = WorkspaceStore::describe(error);
        return write;
    }
    write.written = replacement.written;
    if (replacement.replaced && replacement.replaced != expected) {
        FileRead lost = decodeFile(*replacement.replaced);
        if (lost.state == FileRead::State::undecodable) {
            // A half-done edit by hand is never written over: it goes back, and the file is
            // taken as a mistake until it is fixed.
            try {
                writeFileAtomically(store.fileURL().localPath(), lost.bytes, privateData);
            } catch (const FileError& error) {
                // The edit is still in the banner's reload and in memory; only the file lacks it.
                qCWarning(storeLog, "Couldn't put back the hand-edited workspace file: %s",
                          qUtf8Printable(error.message()));
            }
            write.written.clear();
            write.found = std::move(lost);
            return write;
        }
        write.replaced = std::move(lost);
    }
    return write;
}

void AppModel::loadWorkspaces() {
    QList<Workspace> loaded;
    std::optional<QByteArray> bytes;
    try {
        // One read for the list and for the bytes the later reloads compare with: a second read
        // could find someone's newer file and take it for the one loaded.
        bytes = m_store->readData();
        if (bytes && !bytes->isEmpty())
            loaded = coding::decodeWorkspaces(json::parse(*bytes));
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
    m_syncedData = bytes;
    m_syncedList = loaded;
    if (m_syncedData && WorkspaceStore::needsIDs(*m_syncedData))
        save();
    if (m_workspaces.isEmpty() && !WorkspaceStore::overrideDirectory())
        importLegacyProjects();
}

void AppModel::save() {
    if (!m_canSave)
        return;
    // Start-up's writes (the ids, the Tovik 1 import) are on disk before start-up ends.
    if (!m_autosaveArmed) {
        saveNow();
        return;
    }
    if (m_savingInline)
        return;
    m_saveWaiting = true;
    startFileJob();
}

void AppModel::saveNow() {
    if (m_savingInline)
        return;
    m_savingInline = true;
    m_saveWaiting = false;
    // Someone's edit found on the way is merged, and the merge written in the next round.
    for (int round = 0; round < 3 && m_canSave; ++round) {
        const QList<Workspace> list = m_workspaces;
        const FileWrite write = writeFile(*m_store, list, m_syncedData);
        applyWrite(write, list);
        if (!write.failure.isEmpty() || (!write.found && !write.replaced) || m_syncedList == m_workspaces)
            break;
    }
    m_savingInline = false;
}

void AppModel::startFileJob() {
    if (m_fileBusy)
        return;
    // A reload goes first: a save then starts from what the file holds.
    if (m_reloadWaiting) {
        m_reloadWaiting = false;
        m_fileBusy = true;
        BackgroundJob::compute<FileRead>(
            this, [store = m_store, synced = m_syncedData] { return readFile(*store, synced); },
            [this](const FileRead& read) {
                m_fileBusy = false;
                applyRead(read);
                startFileJob();
            });
        return;
    }
    if (m_saveWaiting && m_canSave) {
        m_saveWaiting = false;
        m_fileBusy = true;
        const QList<Workspace> list = m_workspaces;
        BackgroundJob::compute<FileWrite>(
            this,
            [store = m_store, list, expected = m_syncedData] { return writeFile(*store, list, expected); },
            [this, list](const FileWrite& write) {
                m_fileBusy = false;
                applyWrite(write, list);
                startFileJob();
            });
        return;
    }
    m_saveWaiting = false;
}

void AppModel::applyWrite(const FileWrite& write, const QList<Workspace>& written) {
    if (write.found) {
        applyRead(*write.found);
        return;
    }
    if (!write.failure.isEmpty()) {
        setLastFailure(saveFailurePrefix + write.failure);
        return;
    }
    const std::optional<QList<Workspace>> base = m_syncedList;
    // The bytes just written, not a second read: an outside write landing right after ours
    // must still look foreign to the next reload.
    m_syncedData = write.written;
    m_syncedList = written;
    if (write.replaced)
        mergeFromFile(base, write.replaced->workspaces, written);
}

void AppModel::applyRead(const FileRead& read) {
    switch (read.state) {
    case FileRead::State::missing:
    case FileRead::State::unchanged:
        return;
    case FileRead::State::unreadable:
        // Never saved over: a FIFO or a device in the file's place is someone's doing, and the
        // file they meant may come back. Whatever comes back is read afresh.
        enterUnreadableState(mistakePrefix + read.failure);
        m_syncedData.reset();
        return;
    case FileRead::State::undecodable:
        m_syncedData = read.bytes;
        enterUnreadableState(mistakePrefix + read.failure);
        return;
    case FileRead::State::decoded:
        break;
    }
    m_syncedData = read.bytes;
    m_canSave = true;
    if (m_lastFailure.startsWith(QLatin1String("workspaces.json has a mistake")))
        clearLastFailure();
    const std::optional<QList<Workspace>> base = m_syncedList;
    m_syncedList = read.workspaces;
    mergeFromFile(base, read.workspaces, read.workspaces);
    if (read.needsIDs)
        save();
}

void AppModel::enterUnreadableState(const QString& failure) {
    m_canSave = false;
    setLastFailure(failure);
}

void AppModel::mergeFromFile(const std::optional<QList<Workspace>>& base, const QList<Workspace>& theirs,
                             const QList<Workspace>& onDisk) {
    const WorkspaceMerge::Result merged = WorkspaceMerge::merge(base, m_workspaces, theirs);
    if (merged.workspaces != m_workspaces) {
        // A list the file holds as it is has nothing to save; one with changes of this side
        // in it is saved by the autosave its assignment starts.
        if (merged.workspaces == onDisk)
            m_skipsAutosaveOf = merged.workspaces;
        setWorkspaces(merged.workspaces);
    } else if (merged.workspaces != onDisk) {
        save();
    }
    if (!merged.clashes.isEmpty()) {
        QStringList texts;
        for (const WorkspaceMerge::Clash& clash : merged.clashes)
            texts.append(clashText(clash));
        setLastFailure(texts.join(QLatin1Char(' ')));
    }
}

QString AppModel::clashText(const WorkspaceMerge::Clash& clash) {
    const QString name = text::trimmed(clash.name);
    switch (clash.kind) {
    case WorkspaceMerge::Clash::Kind::bothChanged:
        return QStringLiteral("%1 was changed in workspaces.json while you changed it here: Tovik kept the "
                              "file's version and saved yours as %2.")
            .arg(name, clash.copyName);
    case WorkspaceMerge::Clash::Kind::changedHereRemovedThere:
        return QStringLiteral(
                   "%1 was removed from workspaces.json while you changed it here: Tovik kept your "
                   "version.")
            .arg(name);
    case WorkspaceMerge::Clash::Kind::removedHereChangedThere:
        return QStringLiteral("%1 was changed in workspaces.json after you removed it here: Tovik kept the "
                              "file's version.")
            .arg(name);
    }
    return {};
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
    try {
        makeFolders(folder, privateData.newFolderMode);
    } catch (const FileError& error) {
        // The watches start as far as the paths can be opened; a save reports the folder.
        qCInfo(storeLog, "%s", qUtf8Printable(error.message()));
    }
    if (!m_folderWatch) {
        m_folderWatch = new QFileSystemWatcher(this);
        // Editors and the store replace the file by renaming a new one over it, which ends the
        // watch on the old file; the folder's event is the moment to watch the new one.
        connect(m_folderWatch, &QFileSystemWatcher::directoryChanged, this, [this] {
            watchFile();
            scheduleReload();
        });
        // A change made in the last moments before quitting is written before the process ends.
        if (QCoreApplication* application = QCoreApplication::instance())
            connect(application, &QCoreApplication::aboutToQuit, this, [this] {
                if (m_autosave->isActive() || m_saveWaiting) {
                    m_autosave->stop();
                    saveNow();
                }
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
    m_pendingReload->start();
}

void AppModel::reloadFromDisk() {
    m_reloadWaiting = true;
    startFileJob();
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
