#pragma once

#include "app/model/AppModelTypes.h"
#include "app/model/JobRunner.h"
#include "app/model/ModelTimers.h"
#include "core/model/Workspace.h"
#include "core/model/WorkspaceMerge.h"
#include "core/model/WorkspaceStore.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QFileSystemWatcher;

namespace tovik {

// Keeps workspaces.json and the application's list in step in both directions: the load at
// start, the autosave after a change, the reload after someone else's edit, and the merge when
// both sides changed. A file that does not read or decode is never written over until it is
// fixed. Reads and writes after start-up run beside the GUI thread, one at a time; a read or
// write asked for meanwhile runs after it. Main thread only.
class WorkspaceFileSync final : public QObject {
    Q_OBJECT
    // Invalid until an import ran, else an ImportReport.
    Q_PROPERTY(QVariant importReport READ importReportValue NOTIFY importReportChanged)

public:
    // The list is the application's; the sync reads it and puts the lists it loads or merges.
    struct Host {
        std::function<QList<Workspace>()> workspaces;
        std::function<void(const QList<Workspace>&)> setWorkspaces;
        // The failure banner's text, and a new one for it.
        std::function<QString()> failure;
        std::function<void(const QString&)> setFailure;
        // After every autosave delivery, saved or skipped.
        std::function<void()> autosaved;
    };

    // Nothing is read until loadWorkspaces(); nothing is saved by the autosave until
    // armAutosave().
    WorkspaceFileSync(std::shared_ptr<WorkspaceStore> store, JobRunner& jobs, TimerSource& timers, Host host,
                      QObject* parent = nullptr);
    ~WorkspaceFileSync() override;

    // The texts written to the failure banner.
    static const QString readFailurePrefix;
    static const QString saveFailurePrefix;
    static const QString mistakePrefix;
    static const QString legacyImportFailurePrefix;
    // The texts of a merge that kept both sides of a clash.
    static QString clashText(const WorkspaceMerge::Clash& clash);

    bool canSave() const { return m_canSave; }
    const std::optional<QByteArray>& syncedData() const { return m_syncedData; }
    // Whether a read or write of the file is under way or waiting.
    bool isFileSyncBusy() const { return m_fileBusy || m_reloadWaiting || m_saveWaiting; }
    const std::optional<ImportReport>& importReport() const { return m_importReport; }
    QVariant importReportValue() const;

    // Reads the file now, on this thread (start-up and the Settings button).
    void loadWorkspaces();
    // From now on every change of the list is saved once it has rested for the autosave's
    // interval; start-up's own list is not saved back.
    void armAutosave();
    // The list changed: the autosave starts over.
    void scheduleAutosave();
    // Writes the list, merging first what someone else wrote to the file since it was last read.
    void save();
    // save() on this thread, for start-up and quitting: nothing else may run first.
    void saveNow();
    // Watches the file and its folder: someone else's change is read once it has rested.
    void startWatching();
    void reloadFromDisk();
    // Tovik 1's projects whose names the list lacks are added and saved; the report says what
    // came over.
    void importLegacyProjects();

Q_SIGNALS:
    void importReportChanged();

private:
    struct FileRead;
    struct FileWrite;
    static FileRead readFile(const WorkspaceStore& store, const std::optional<QByteArray>& synced);
    static FileRead decodeFile(QByteArray bytes);
    static FileWrite writeFile(const WorkspaceStore& store, const QList<Workspace>& list,
                               const std::optional<QByteArray>& expected);
    void startFileJob();
    void applyRead(const FileRead& read);
    void fileJobFailed(const QString& prefix, const QString& reason);
    void applyWrite(const FileWrite& write, const QList<Workspace>& written);
    void mergeFromFile(const std::optional<QList<Workspace>>& base, const QList<Workspace>& theirs,
                       const QList<Workspace>& onDisk);
    void enterUnreadableState(const QString& failure);
    void watchFile();
    void scheduleReload();
    void deliverAutosave();
    void setImportReport(const std::optional<ImportReport>& report);

    std::shared_ptr<WorkspaceStore> m_store;
    JobRunner& m_jobs;
    Host m_host;

    bool m_canSave = true;
    std::optional<QByteArray> m_syncedData;
    // The list the file held at m_syncedData: where the two sides start from when the file
    // changes while the list here has changes of its own. None while the file was never read.
    std::optional<QList<Workspace>> m_syncedList;
    bool m_fileBusy = false;
    bool m_reloadWaiting = false;
    bool m_saveWaiting = false;
    // Set while saveNow() runs: the saves a merge asks for are its next round, not a job.
    bool m_savingInline = false;
    // Armed by start-up so the list it loads is not saved back.
    bool m_autosaveArmed = false;
    std::unique_ptr<ModelTimer> m_autosave;
    // The list a reload just put in place: a delivery of exactly that list has nothing to save.
    std::optional<QList<Workspace>> m_skipsAutosaveOf;
    std::unique_ptr<ModelTimer> m_pendingReload;
    QFileSystemWatcher* m_folderWatch = nullptr;
    QFileSystemWatcher* m_fileWatch = nullptr;
    std::optional<ImportReport> m_importReport;
};

} // namespace tovik
