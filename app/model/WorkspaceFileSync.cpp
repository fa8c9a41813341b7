// Keeping workspaces.json and the application's list in step in both directions.

#include "app/model/WorkspaceFileSync.h"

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

const QString WorkspaceFileSync::readFailurePrefix = QStringLiteral("Couldn't read workspaces.json: ");
const QString WorkspaceFileSync::saveFailurePrefix = QStringLiteral("Couldn't save: ");
const QString WorkspaceFileSync::mistakePrefix =
    QStringLiteral("workspaces.json has a mistake, so Tovik kept your projects as they were and won't save "
                   "until it's fixed. ");
const QString WorkspaceFileSync::legacyImportFailurePrefix =
    QStringLiteral("Couldn't import your Tovik 1 projects: ");

// What a read of workspaces.json found.
struct WorkspaceFileSync::FileRead {
    enum class State { missing, unreadable, unchanged, undecodable, decoded };
    State state = State::missing;
    QByteArray bytes;
    // Unreadable: the read's sentence; undecodable: the decoding error's description.
    QString failure;
    QList<Workspace> workspaces;
    bool needsIDs = false;
};

// What a write of workspaces.json came to.
struct WorkspaceFileSync::FileWrite {
    // The file held what this side had not seen (someone's edit, or something unreadable):
    // nothing was written, and what was found is taken in as a read first.
    std::optional<FileRead> found;
    // The write failed with this description.
    QString failure;
    QByteArray written;
    // Someone's edit that landed in the instant of the write and was replaced by it.
    std::optional<FileRead> replaced;
};

WorkspaceFileSync::FileRead WorkspaceFileSync::decodeFile(QByteArray bytes) {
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

WorkspaceFileSync::FileRead WorkspaceFileSync::readFile(const WorkspaceStore& store,
                                                        const std::optional<QByteArray>& synced) {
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

WorkspaceFileSync::FileWrite WorkspaceFileSync::writeFile(const WorkspaceStore& store,
                                                          const QList<Workspace>& list,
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
    if (replacement.putBack) {
        // A half-done edit by hand is never written over: the store put it back as the very
        // file it was (the rest of it is still being written there), and the file is taken as
        // a mistake until it reads again.
        write.found = decodeFile(*replacement.replaced);
        return write;
    }
    write.written = replacement.written;
    if (replacement.replaced && replacement.replaced != expected)
        write.replaced = decodeFile(*replacement.replaced);
    return write;
}

WorkspaceFileSync::WorkspaceFileSync(std::shared_ptr<WorkspaceStore> store, JobRunner& jobs,
                                     TimerSource& timers, Host host, QObject* parent)
    : QObject(parent), m_store(std::move(store)), m_jobs(jobs), m_host(std::move(host)) {
    m_autosave = timers.singleShot(std::chrono::milliseconds(400), [this] { deliverAutosave(); });
    m_pendingReload = timers.singleShot(std::chrono::milliseconds(300), [this] {
        if (!m_fileWatch || m_fileWatch->files().isEmpty())
            watchFile();
        reloadFromDisk();
    });
}

WorkspaceFileSync::~WorkspaceFileSync() = default;

QVariant WorkspaceFileSync::importReportValue() const {
    return m_importReport ? QVariant::fromValue(*m_importReport) : QVariant();
}

void WorkspaceFileSync::setImportReport(const std::optional<ImportReport>& report) {
    if (m_importReport == report)
        return;
    m_importReport = report;
    Q_EMIT importReportChanged();
}

void WorkspaceFileSync::loadWorkspaces() {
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
        m_host.setWorkspaces({});
        // The prefix names the file already; a file error's own sentence would name it again.
        const auto* file = dynamic_cast<const FileError*>(&error);
        m_host.setFailure(readFailurePrefix + (file ? file->reason() : WorkspaceStore::describe(error)));
        return;
    }
    m_host.setWorkspaces(loaded);
    m_canSave = true;
    m_syncedData = bytes;
    m_syncedList = loaded;
    if (m_syncedData && WorkspaceStore::needsIDs(*m_syncedData))
        save();
    if (m_host.workspaces().isEmpty() && !WorkspaceStore::overrideDirectory())
        importLegacyProjects();
}

void WorkspaceFileSync::armAutosave() {
    m_autosaveArmed = true;
}

void WorkspaceFileSync::scheduleAutosave() {
    if (m_autosaveArmed)
        m_autosave->start();
}

void WorkspaceFileSync::save() {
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

void WorkspaceFileSync::saveNow() {
    if (m_savingInline)
        return;
    m_savingInline = true;
    m_saveWaiting = false;
    // Someone's edit found on the way is merged, and the merge written in the next round.
    for (int round = 0; round < 3 && m_canSave; ++round) {
        const QList<Workspace> list = m_host.workspaces();
        const FileWrite write = writeFile(*m_store, list, m_syncedData);
        applyWrite(write, list);
        if (!write.failure.isEmpty() || (!write.found && !write.replaced) ||
            m_syncedList == m_host.workspaces())
            break;
    }
    m_savingInline = false;
}

void WorkspaceFileSync::startFileJob() {
    if (m_fileBusy)
        return;
    // A reload goes first: a save then starts from what the file holds.
    if (m_reloadWaiting) {
        m_reloadWaiting = false;
        m_fileBusy = true;
        m_jobs.spawn(
            this,
            [this, store = m_store, synced = m_syncedData](const JobRunner::Post& post) {
                post([this, read = readFile(*store, synced)] {
                    m_fileBusy = false;
                    applyRead(read);
                    startFileJob();
                });
            },
            [this](const QString& reason) { fileJobFailed(readFailurePrefix, reason); });
        return;
    }
    if (m_saveWaiting && m_canSave) {
        m_saveWaiting = false;
        m_fileBusy = true;
        const QList<Workspace> list = m_host.workspaces();
        m_jobs.spawn(
            this,
            [this, store = m_store, list, expected = m_syncedData](const JobRunner::Post& post) {
                post([this, list, write = writeFile(*store, list, expected)] {
                    m_fileBusy = false;
                    applyWrite(write, list);
                    startFileJob();
                });
            },
            [this](const QString& reason) {
                // Still unsaved: the next change or reload tries again.
                fileJobFailed(saveFailurePrefix, reason);
            });
        return;
    }
    m_saveWaiting = false;
}

void WorkspaceFileSync::fileJobFailed(const QString& prefix, const QString& reason) {
    // The file is free again, or nothing would ever be read or saved after one failed job.
    m_fileBusy = false;
    m_host.setFailure(prefix + reason);
    startFileJob();
}

void WorkspaceFileSync::applyWrite(const FileWrite& write, const QList<Workspace>& written) {
    if (write.found) {
        applyRead(*write.found);
        return;
    }
    if (!write.failure.isEmpty()) {
        m_host.setFailure(saveFailurePrefix + write.failure);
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

void WorkspaceFileSync::applyRead(const FileRead& read) {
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
    if (m_host.failure().startsWith(QLatin1String("workspaces.json has a mistake")))
        m_host.setFailure(QString());
    const std::optional<QList<Workspace>> base = m_syncedList;
    m_syncedList = read.workspaces;
    mergeFromFile(base, read.workspaces, read.workspaces);
    if (read.needsIDs)
        save();
}

void WorkspaceFileSync::enterUnreadableState(const QString& failure) {
    m_canSave = false;
    m_host.setFailure(failure);
}

void WorkspaceFileSync::mergeFromFile(const std::optional<QList<Workspace>>& base,
                                      const QList<Workspace>& theirs, const QList<Workspace>& onDisk) {
    const QList<Workspace> mine = m_host.workspaces();
    const WorkspaceMerge::Result merged = WorkspaceMerge::merge(base, mine, theirs);
    if (merged.workspaces != mine) {
        m_host.setWorkspaces(merged.workspaces);
        // The autosave the assignment starts has nothing to add: a list the file holds as it
        // is has nothing to save, and one with changes of this side in it is written at once.
        // Left to that autosave, the changes would wait anew at every merge while someone
        // keeps editing the file, in memory alone, where an edit based on an older read takes
        // them for removed. A save under way here writes the merge in its next round.
        if (merged.workspaces == onDisk) {
            m_skipsAutosaveOf = merged.workspaces;
        } else if (!m_savingInline) {
            save();
            m_skipsAutosaveOf = merged.workspaces;
        }
    } else if (merged.workspaces != onDisk) {
        save();
    }
    if (!merged.clashes.isEmpty()) {
        QStringList texts;
        for (const WorkspaceMerge::Clash& clash : merged.clashes)
            texts.append(clashText(clash));
        m_host.setFailure(texts.join(QLatin1Char(' ')));
    }
}

QString WorkspaceFileSync::clashText(const WorkspaceMerge::Clash& clash) {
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

void WorkspaceFileSync::deliverAutosave() {
    const bool reloadedListOnly = m_skipsAutosaveOf && *m_skipsAutosaveOf == m_host.workspaces();
    m_skipsAutosaveOf.reset();
    if (!reloadedListOnly)
        save();
    m_host.autosaved();
}

void WorkspaceFileSync::startWatching() {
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

void WorkspaceFileSync::watchFile() {
    if (!m_fileWatch) {
        m_fileWatch = new QFileSystemWatcher(this);
        connect(m_fileWatch, &QFileSystemWatcher::fileChanged, this, &WorkspaceFileSync::scheduleReload);
    }
    if (const QStringList files = m_fileWatch->files(); !files.isEmpty())
        m_fileWatch->removePaths(files);
    const QString path = m_store->fileURL().localPath();
    if (QFileInfo(path).isFile())
        m_fileWatch->addPath(path);
}

void WorkspaceFileSync::scheduleReload() {
    m_pendingReload->start();
}

void WorkspaceFileSync::reloadFromDisk() {
    m_reloadWaiting = true;
    startFileJob();
}

void WorkspaceFileSync::importLegacyProjects() {
    QSet<QString> present;
    const QList<Workspace> workspaces = m_host.workspaces();
    for (const Workspace& workspace : workspaces)
        present.insert(workspace.name.toLower());
    QList<Workspace> imported;
    try {
        imported = LegacyImporter::importWorkspaces(LegacyImporter::Sources::locate());
    } catch (const std::exception& error) {
        m_host.setFailure(legacyImportFailurePrefix + WorkspaceStore::describe(error));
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
    m_host.setWorkspaces(m_host.workspaces() + added);
    save();
}

} // namespace tovik
