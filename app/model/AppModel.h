#pragma once

#include "app/model/AppModelTypes.h"
#include "app/model/LauncherViewState.h"
#include "app/model/ModelTimers.h"
#include "app/model/RunCoordinator.h"
#include "app/model/RunNotifier.h"
#include "app/model/ShortcutManager.h"
#include "app/model/StatusMonitor.h"
#include "app/model/TimeTracker.h"
#include "app/model/WorkspaceFileSync.h"
#include "app/model/WorkspaceListModel.h"

#include "core/engine/GitStatus.h"
#include "core/engine/PortScanner.h"
#include "core/engine/WindowLayout.h"
#include "core/engine/WorkspaceCloser.h"
#include "core/engine/WorkspaceLauncher.h"
#include "core/engine/WorkspaceStatusDetector.h"
#include "core/model/WorkspaceStore.h"
#include "core/model/WorkspaceTemplate.h"
#include "core/tracking/SessionLog.h"
#include "core/tracking/SessionStore.h"
#include "platform/desktop/hotkeys/GlobalHotKey.h"
#include "platform/desktop/speech/VoiceListener.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QJsonObject;

namespace tovik::platform {
class FileDialogs;
class KeepAwake;
class Notifications;
class SessionEvents;
} // namespace tovik::platform

namespace tovik {

class AppModel;
class WorkspaceEditor;

// What the model asks of the desktop services and of the application's later parts. The shell
// fills these in; an empty one does nothing, so the model runs without a desktop in tests.
struct AppModelServices {
    // Starts the panel's refresh loop; the loop runs for as long as the returned object lives.
    std::function<std::unique_ptr<QObject>(AppModel&)> startPanelRefresh;
    // After every autosave delivery, saved or skipped (the model has registered the workspace
    // shortcuts again by then): tell whatever lists workspace names.
    std::function<void(AppModel&)> afterAutosave;
    // Start-up: listen for the command-line tool's notices (didLaunch, statusRequest).
    std::function<void(AppModel&)> observeToolNotices;
    // The login item: whether it is on, and turning it on or off (none on success, else the reason).
    std::function<bool()> isLaunchAtLoginEnabled;
    std::function<std::optional<QString>(bool enabled)> setLaunchAtLoginEnabled;

    // Launching and closing wait for these. Each calls `done` on the main thread once the model
    // shows the result; unset, nothing is refreshed and `done` runs at once.
    // The open-status refresh (what is open, the listeners, the time log).
    std::function<void(AppModel&, std::function<void()> done)> refreshStatus;
    // The scan that fills listeningProcesses.
    std::function<void(AppModel&, std::function<void()> done)> scanListeners;
    // The model's timers; unset, Qt timers.
    std::shared_ptr<TimerSource> timers;
};

// The application's one model: the state that spans its services (the workspaces, the search and
// its selection, the failure banner, the welcome and the questions the panel asks), the services
// that keep the rest, and the operations that involve more than one of them. Main thread only.
// The views read and change each piece of state on the service that keeps it, and come here for
// the rest.
class AppModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        QList<tovik::Workspace> workspaces READ workspaces WRITE setWorkspaces NOTIFY workspacesChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int selectionIndex READ selectionIndex WRITE setSelectionIndex NOTIFY selectionIndexChanged)
    // A null or empty text is no failure.
    Q_PROPERTY(QString lastFailure READ lastFailure WRITE setLastFailure NOTIFY lastFailureChanged)
    Q_PROPERTY(
        bool isMenuPresented READ isMenuPresented WRITE setIsMenuPresented NOTIFY isMenuPresentedChanged)
    Q_PROPERTY(bool showsRunning READ showsRunning WRITE setShowsRunning NOTIFY showsRunningChanged)
    Q_PROPERTY(bool showsActions READ showsActions WRITE setShowsActions NOTIFY showsActionsChanged)
    Q_PROPERTY(bool centersOnShortcut READ centersOnShortcut WRITE setCentersOnShortcut NOTIFY
                   centersOnShortcutChanged)
    Q_PROPERTY(bool showsHistory READ showsHistory WRITE setShowsHistory NOTIFY showsHistoryChanged)
    Q_PROPERTY(tovik::LauncherViewState::LauncherLayout launcherLayout READ launcherLayout WRITE
                   setLauncherLayout NOTIFY launcherLayoutChanged)
    Q_PROPERTY(bool showsAllWorkspaces READ showsAllWorkspaces WRITE setShowsAllWorkspaces NOTIFY
                   showsAllWorkspacesChanged)
    // Invalid when no run is shown, else a RunProgress.
    Q_PROPERTY(QVariant runProgress READ runProgressValue NOTIFY runProgressChanged)
    Q_PROPERTY(bool showsWelcome READ showsWelcome NOTIFY showsWelcomeChanged)
    // Invalid when no close waits for confirmation, else a map of the workspace's "workspaceId"
    // and "name".
    Q_PROPERTY(QVariant pendingClose READ pendingCloseValue NOTIFY pendingCloseChanged)
    // Invalid while no other program's request waits, else a map of its "kind" ("add", "launch",
    // "switchTo", "close"), the "workspaceId" and the "name".
    Q_PROPERTY(QVariant pendingRequest READ pendingRequestValue NOTIFY pendingRequestChanged)

    // The rows the views bind to, each keyed by workspace UUID.
    Q_PROPERTY(tovik::WorkspaceListModel* workspaceList READ workspaceList CONSTANT)
    Q_PROPERTY(tovik::WorkspaceListModel* visibleList READ visibleList CONSTANT)
    Q_PROPERTY(tovik::WorkspaceListModel* openList READ openList CONSTANT)
    // The services that keep the rest of the state the views show.
    Q_PROPERTY(tovik::StatusMonitor* statusMonitor READ statusMonitor CONSTANT)
    Q_PROPERTY(tovik::LauncherViewState* viewState READ viewState CONSTANT)
    Q_PROPERTY(tovik::WorkspaceFileSync* fileSync READ fileSync CONSTANT)
    Q_PROPERTY(tovik::RunCoordinator* runs READ runs CONSTANT)

public:
    using SettingsTab = LauncherViewState::SettingsTab;
    using LauncherLayout = LauncherViewState::LauncherLayout;

    using ImportReport = tovik::ImportReport;
    using PortConflict = tovik::PortConflict;
    using RunProgress = tovik::RunProgress;

    static QString rawValue(LauncherLayout layout) { return LauncherViewState::rawValue(layout); }
    // The launcher shortcut in the user defaults, or Control-Option-Command-K.
    static KeyCombo loadHotKeyCombo();
    static std::optional<LauncherLayout> launcherLayoutFromRaw(const QString& raw) {
        return LauncherViewState::launcherLayoutFromRaw(raw);
    }

    // The texts written to lastFailure.
    static inline const QString& readFailurePrefix = WorkspaceFileSync::readFailurePrefix;
    static inline const QString& saveFailurePrefix = WorkspaceFileSync::saveFailurePrefix;
    static inline const QString& mistakePrefix = WorkspaceFileSync::mistakePrefix;
    static inline const QString& legacyImportFailurePrefix = WorkspaceFileSync::legacyImportFailurePrefix;
    static const QString loginItemFailurePrefix;
    // Background work that failed where nothing more particular is said.
    static const QString backgroundFailurePrefix;

    // Sets every property to its starting value, reading the user defaults and creating the
    // session store and the engine's services. Nothing is read from workspaces.json until
    // startUp().
    AppModel(std::shared_ptr<WorkspaceStore> store, std::shared_ptr<const WorkspaceLauncher> launcher,
             AppModelServices services = {}, QObject* parent = nullptr);
    ~AppModel() override;

    // The rest of start-up, in order: recover the time log, load workspaces.json (with the id
    // rewrite and the Tovik 1 import), the first-run check, the autosave, the tool's notices and
    // the watches. Called once.
    void startUp();

    // The model's own state, and pieces of the services' state reached through it.
    const QList<Workspace>& workspaces() const { return m_workspaces; }
    void setWorkspaces(const QList<Workspace>& workspaces);
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    int selectionIndex() const { return m_selectionIndex; }
    void setSelectionIndex(int index);
    QString lastFailure() const { return m_lastFailure; }
    bool hasLastFailure() const { return !m_lastFailure.isNull(); }
    void setLastFailure(const QString& failure);
    void clearLastFailure() { setLastFailure(QString()); }
    bool isMenuPresented() const { return m_view->isMenuPresented(); }
    void setIsMenuPresented(bool presented) { m_view->setIsMenuPresented(presented); }
    const QHash<QUuid, QStringList>& openStatus() const { return m_status->openStatus(); }
    void setOpenStatus(const QHash<QUuid, QStringList>& status) { m_status->setOpenStatus(status); }
    bool canSeeWindows() const { return m_status->canSeeWindows(); }
    const QHash<QUuid, GitStatus>& gitStatuses() const { return m_status->gitStatuses(); }
    void setGitStatuses(const QHash<QUuid, GitStatus>& statuses) { m_status->setGitStatuses(statuses); }
    bool showsRunning() const { return m_view->showsRunning(); }
    void setShowsRunning(bool shows) { m_view->setShowsRunning(shows); }
    bool showsActions() const { return m_view->showsActions(); }
    void setShowsActions(bool shows) { m_view->setShowsActions(shows); }
    bool centersOnShortcut() const { return m_view->centersOnShortcut(); }
    void setCentersOnShortcut(bool centers) { m_view->setCentersOnShortcut(centers); }
    bool showsHistory() const { return m_view->showsHistory(); }
    void setShowsHistory(bool shows) { m_view->setShowsHistory(shows); }
    const SessionLog& sessionLog() const { return m_tracker->sessionLog(); }
    void setSessionLog(const SessionLog& log) { m_tracker->setSessionLog(log); }
    const QList<ListeningProcess>& listeningProcesses() const { return m_status->listeningProcesses(); }
    void setListeningProcesses(const QList<ListeningProcess>& processes) {
        m_status->setListeningProcesses(processes);
    }
    void setShowsAllListeners(bool shows) { m_view->setShowsAllListeners(shows); }
    LauncherLayout launcherLayout() const { return m_view->launcherLayout(); }
    void setLauncherLayout(LauncherLayout layout) { m_view->setLauncherLayout(layout); }
    bool showsAllWorkspaces() const { return m_view->showsAllWorkspaces(); }
    void setShowsAllWorkspaces(bool shows) { m_view->setShowsAllWorkspaces(shows); }
    const std::optional<RunProgress>& runProgress() const { return m_runCoordinator->runProgress(); }
    QVariant runProgressValue() const { return m_runCoordinator->runProgressValue(); }
    void setRunProgress(const std::optional<RunProgress>& progress) {
        m_runCoordinator->setRunProgress(progress);
    }
    void setUnverifiedOpen(const QSet<QUuid>& ids) { m_status->setUnverifiedOpen(ids); }
    QSizeF panelSize() const { return m_view->panelSize(); }
    void setPanelSize(const QSizeF& size) { m_view->setPanelSize(size); }
    int focusRequest() const { return m_view->focusRequest(); }
    const QHash<QUuid, RunProgress>& lastRuns() const { return m_runCoordinator->lastRuns(); }
    void setLastRuns(const QHash<QUuid, RunProgress>& runs) { m_runCoordinator->setLastRuns(runs); }
    const std::optional<QUuid>& editingWorkspaceID() const { return m_view->editingWorkspaceID(); }
    void setEditingWorkspaceID(const std::optional<QUuid>& id) { m_view->setEditingWorkspaceID(id); }
    QString editingWorkspaceIDText() const { return m_view->editingWorkspaceIDText(); }
    SettingsTab settingsTab() const { return m_view->settingsTab(); }
    void setSettingsTab(SettingsTab tab) { m_view->setSettingsTab(tab); }
    const std::optional<ImportReport>& importReport() const { return m_fileSync->importReport(); }
    bool showsWelcome() const { return m_showsWelcome; }
    // "Show Welcome…" in Settings brings the first-launch tips back.
    void setShowsWelcome(bool shows);
    const std::optional<PortConflict>& portConflict() const { return m_runCoordinator->portConflict(); }
    void setPortConflict(const std::optional<PortConflict>& conflict) {
        m_runCoordinator->setPortConflict(conflict);
    }
    const QHash<QString, bool>& webPorts() const { return m_status->webPorts(); }
    void setWebPorts(const QHash<QString, bool>& ports) { m_status->setWebPorts(ports); }
    KeyCombo hotKeyCombo() const { return m_shortcuts->hotKeyCombo(); }
    void setHotKeyCombo(const KeyCombo& combo) { m_shortcuts->setHotKeyCombo(combo); }
    const QHash<QUuid, QString>& workspaceHotKeyProblems() const {
        return m_shortcuts->workspaceHotKeyProblems();
    }
    void setWorkspaceHotKeyProblems(const QHash<QUuid, QString>& problems) {
        m_shortcuts->setWorkspaceHotKeyProblems(problems);
    }
    const std::optional<Workspace>& pendingClose() const { return m_pendingClose; }
    QVariant pendingCloseValue() const;
    void setPendingClose(const std::optional<Workspace>& workspace);
    QString voiceTranscript() const { return m_shortcuts->voiceTranscript(); }
    void setVoiceTranscript(const QString& transcript) { m_shortcuts->setVoiceTranscript(transcript); }

    WorkspaceListModel* workspaceList() const { return m_workspaceList; }
    WorkspaceListModel* visibleList() const { return m_visibleList; }
    WorkspaceListModel* openList() const { return m_openList; }
    StatusMonitor* statusMonitor() const { return m_status; }
    LauncherViewState* viewState() const { return m_view; }
    RunCoordinator* runs() const { return m_runCoordinator; }

    // Unpublished state the later operations keep.
    bool openedFromHotKey() const { return m_openedFromHotKey; }
    void setOpenedFromHotKey(bool fromHotKey) { m_openedFromHotKey = fromHotKey; }
    const QHash<QUuid, QDateTime>& launchedThisSession() const {
        return m_runCoordinator->launchedThisSession();
    }
    void setLaunchedThisSession(const QHash<QUuid, QDateTime>& launched) {
        m_runCoordinator->setLaunchedThisSession(launched);
    }
    // Workspace UUID text to seconds since 1970 of its last launch; orders the open workspaces.
    const QHash<QString, double>& lastLaunched() const { return m_lastLaunched; }
    void setLastLaunched(const QHash<QString, double>& lastLaunched);

    // The services the model owns for its whole life.
    WorkspaceStore& store() const { return *m_store; }
    const WorkspaceLauncher& launcher() const { return *m_launcher; }
    SessionStore& sessionStore() const { return m_tracker->store(); }
    TimeTracker& timeTracker() const { return *m_tracker; }
    const PortScanner& portScanner() const { return m_portScanner; }
    const WorkspaceCloser& closer() const { return m_closer; }
    const WorkspaceStatusDetector& statusDetector() const { return m_statusDetector; }
    const WindowLayout& layout() const { return m_layout; }
    AppModelServices& services() { return m_services; }
    TimerSource& timers() const { return *m_services.timers; }

    bool isStatusRefreshRunning() const { return m_status->isStatusRefreshRunning(); }

    // Keeping workspaces.json and the list in step, by the file sync.
    WorkspaceFileSync* fileSync() const { return m_fileSync; }
    bool canSave() const { return m_fileSync->canSave(); }
    const std::optional<QByteArray>& syncedData() const { return m_fileSync->syncedData(); }
    bool isFileSyncBusy() const { return m_fileSync->isFileSyncBusy(); }
    void checkFirstRun(bool fileExisted);
    void save() { m_fileSync->save(); }
    void importLegacyProjects() { m_fileSync->importLegacyProjects(); }
    // launchAtLogin: none leaves the login item as it is.
    void dismissWelcome(std::optional<bool> launchAtLogin = std::nullopt);
    Q_INVOKABLE void dismissWelcomeChoosing(bool launchAtLogin) { dismissWelcome(launchAtLogin); }
    Q_INVOKABLE void setLaunchAtLogin(bool enabled);
    Q_INVOKABLE bool isLaunchAtLoginEnabled() const;

    // The launcher's rows and selection.
    QList<Workspace> visibleWorkspaces() const;
    QList<Workspace> openWorkspaces() const;
    QList<Workspace> closedWorkspaces() const;
    std::optional<Workspace> selectedWorkspace() const;
    bool isLaunchedMoreRecently(const Workspace& a, const Workspace& b) const;
    Q_INVOKABLE void moveSelection(int step);

    // Editing the list.
    void addWorkspace(const std::optional<FileUrl>& folder = std::nullopt,
                      const std::optional<WorkspaceTemplate>& workspaceTemplate = std::nullopt);
    // A workspace for a chosen or handed-over folder: made beside the GUI thread, since the
    // folder's kind and the template's steps read the folder's files. `chosen` wins over the kind
    // the folder shows. `added` runs with the workspace once it is in the list (only while the
    // model exists).
    void addWorkspaceFromFolder(const FileUrl& folder, std::function<void(const Workspace&)> added = {},
                                const std::optional<WorkspaceTemplate>& chosen = std::nullopt);
    void deleteWorkspace(const QUuid& id);
    // An editor bound to the workspace with this id; none when no workspace has it.
    std::unique_ptr<WorkspaceEditor> binding(const QUuid& id);

    // Position of the first workspace with the id; -1 when none has it.
    qsizetype indexOfWorkspace(const QUuid& id) const;
    // Looks on disk, beside the GUI thread, which workspaces name places that are not there;
    // the rows show it once the look is over. Runs when the list changes and at every refresh.
    void checkMissingPaths();
    bool isCheckingMissingPaths() const { return m_checkingMissingPaths; }

    // ---- Launching, closing and switching; layouts, import, export and duplicates ----

    // How restoring a saved window layout went.
    using LayoutRestore = RunCoordinator::LayoutRestore;

    // Texts shown when a layout cannot be saved or restored, and the advice after a launch.
    static inline const QString& layoutNeedsAccessReason = RunCoordinator::layoutNeedsAccessReason;
    static inline const QString& layoutNotRestoredNote = RunCoordinator::layoutNotRestoredNote;
    static inline const QString& windowAccessAdviceNote = RunCoordinator::windowAccessAdviceNote;
    static const QString saveLayoutNeedsAccess;
    static inline const QString& restoreLayoutSummary = RunCoordinator::restoreLayoutSummary;
    // Saving a layout when the workspace's windows are open but none tells where it is.
    static QString frameslessLayoutFailure(const QString& name);

    // Escape in the launcher panel: backs out of exactly one layer.
    Q_INVOKABLE void handleEscape();
    // Return in the launcher view. While the port question is asked it answers only that
    // ("Stop it and launch"), so one key press can never also start the selected workspace.
    Q_INVOKABLE void handleReturn();
    // The selected workspace: brought to the front when it is open, else launched.
    Q_INVOKABLE void activateSelection();
    // What every "open this workspace" does: brought to the front when it is open, else launched.
    void activate(const Workspace& workspace);
    // Hides the panel and raises the workspace's windows.
    void bringToFront(const Workspace& workspace);
    // Launching, closing and switching, kept by the run coordinator.
    void launchCheckingPorts(const Workspace& workspace) { m_runCoordinator->launchCheckingPorts(workspace); }
    Q_INVOKABLE void resolvePortConflict(bool stopProcesses) {
        m_runCoordinator->resolvePortConflict(stopProcesses);
    }
    void stopProcesses(const QList<ListeningProcess>& processes, std::function<void()> then = {}) {
        m_runCoordinator->stopProcesses(processes, std::move(then));
    }
    void launch(const Workspace& workspace) { m_runCoordinator->launch(workspace); }
    void recordLaunch(const QUuid& id) { m_runCoordinator->recordLaunch(id); }
    void close(const Workspace& workspace) { m_runCoordinator->close(workspace); }
    void switchTo(const Workspace& workspace) { m_runCoordinator->switchTo(workspace); }

    // A shared workspace file, added at the end of the list.
    void importWorkspace(const QString& filePath);
    // Asks where to save the workspace's file and writes it.
    void exportWorkspace(const QUuid& id);
    // Captures the frames of the workspace's windows beside the GUI thread and saves them into
    // its steps; `done` runs once that is over, also when it failed.
    void saveLayout(const QUuid& id, std::function<void()> done = {});
    void clearLayout(const QUuid& id);
    LayoutRestore restoreWindowLayout(const Workspace& workspace) {
        return m_runCoordinator->restoreWindowLayout(workspace);
    }
    void duplicate(const QUuid& id);

    // The ids of the workspaces launched since the application started.
    QSet<QUuid> launchedSet() const { return m_runCoordinator->launchedSet(); }
    // The desktop's notification service and dialogs; until set, nothing is shown and the
    // desktop's own dialogs are used.
    void setNotifications(std::shared_ptr<platform::Notifications> notifications) {
        m_runCoordinator->setNotifications(std::move(notifications));
    }
    void setFileDialogs(std::shared_ptr<platform::FileDialogs> dialogs);

    // ---- end of launching and closing ----

    // ---- Requests from other programs: links and calls on the bus ----
    //
    // Another program may ask to add a folder as a workspace, or to launch, switch to or close a
    // workspace. A folder is never added without the person's answer in the panel. A workspace
    // that came from another program (an added folder, an imported file) is not acted on for
    // another program until the person has launched, switched to or closed it once themselves,
    // or answered the panel's question about it; until then each such request asks first.

    using OutsideRequest = tovik::OutsideRequest;
    enum class OutsideAction { launch, switchTo, close };

    // The question the panel asks; none while nothing is asked.
    const std::optional<OutsideRequest>& pendingRequest() const { return m_pendingRequest; }
    QVariant pendingRequestValue() const;
    // Asks whether to add a workspace for the folder (a real, absolute path to an existing
    // folder), built by the folder's template, which is found off the GUI thread. Refused with a
    // failure while another question waits, and beyond addsPerMinute requests a minute.
    void proposeWorkspace(const FileUrl& folder);
    // Acts at once for a workspace the person has confirmed; otherwise shows the panel with the
    // workspace selected and the question. True when it acted.
    bool actForOthers(OutsideAction action, const Workspace& workspace);
    // The person's answer: the request is carried out, or dropped.
    Q_INVOKABLE void answerRequest(bool accepted);
    // Return in the panel: answers yes, but only once the question has been on screen for
    // requestKeyDelayMilliseconds, so a key pressed for something else as it appears cannot
    // answer it. True when a question took the key (answered or not).
    bool answerRequestByKey();
    bool isConfirmed(const QUuid& id) const { return !m_unconfirmed.contains(id); }
    const QSet<QUuid>& unconfirmedWorkspaces() const { return m_unconfirmed; }
    // The person acted on the workspace in the panel: other programs may act on it from now on.
    void confirmWorkspace(const QUuid& id);
    // The workspace came from another program (an added folder, an imported file).
    void markUnconfirmed(const QUuid& id);
    // Marks of workspaces no longer in the list are dropped (at start, after a good load).
    void forgetMarksOfMissingWorkspaces();

    static constexpr int addsPerMinute = 3;
    static constexpr int requestKeyDelayMilliseconds = 1000;
    static const QString requestWaitingFailure;
    static const QString tooManyAddsFailure;

    // ---- end of requests from other programs ----

    // ---- In the background: open status, ports and probes, git, time log, keep-awake and
    // the command-line tool's notices ----

    // The bus member names of the tool's two notices.
    static const QString didLaunchName;
    static const QString statusRequestName;
    // The status file the tool reads, in the data folder.
    static QString statusFilePath();

    // The time every rule here reads (tick, probes, git); tests put a clock of their own in.
    using Clock = std::function<QDateTime()>;
    void setClock(Clock clock);
    QDateTime now() const;

    // Brings open status, listeners, probes, window access, the time log and keep-awake up to
    // date. `done` runs on the main thread when all of it is applied, only while the model
    // exists. Refreshes may overlap; the last to finish its detection writes the final state.
    void refreshStatus(std::function<void()> done = {}) { m_status->refreshStatus(std::move(done)); }
    // Rescans the listening processes, then probes their due ports.
    void scanListeners(std::function<void()> done = {}) { m_status->scanListeners(std::move(done)); }
    // Probes the ports of the processes that are due, all at once.
    void refreshListeners(const QList<ListeningProcess>& processes, std::function<void()> done = {}) {
        m_status->refreshListeners(processes, std::move(done));
    }
    // The key a port's probe result is kept under: "pid:port".
    static QString probeKey(qint32 pid, qint64 port) { return StatusMonitor::probeKey(pid, port); }
    static constexpr double probeInterval = StatusMonitor::probeInterval;
    static constexpr double probeTimeout = StatusMonitor::probeTimeout;
    static constexpr double gitRefreshInterval = StatusMonitor::gitRefreshInterval;
    // The panel's and the hidden panel's refresh cadences.
    static constexpr int panelRefreshMilliseconds = StatusMonitor::panelRefreshMilliseconds;
    static constexpr int backgroundRefreshMilliseconds = 60000;
    // Ports probed so far (each start of a probe); tests and the benchmark read it.
    quint64 probesStarted() const { return m_status->probesStarted(); }

    using ListenerGroup = StatusMonitor::ListenerGroup;
    QList<ListenerGroup> listenerGroups() const {
        return m_status->listenerGroups(m_view->showsAllListeners());
    }
    void refreshGitStatusesIfDue(std::function<void()> done = {}) {
        m_status->refreshGitStatusesIfDue(std::move(done));
    }
    // The panel's loop: a refresh, the git refresh when due, 3 s of rest, again; it ends when
    // the returned object is destroyed.
    static std::unique_ptr<QObject> startPanelRefreshLoop(AppModel& model) {
        return StatusMonitor::startPanelRefreshLoop(*model.m_status);
    }

    // The time log and keep-awake, kept by the time tracker.
    static constexpr double sessionSaveInterval = TimeTracker::sessionSaveInterval;
    void trackingTick() { m_tracker->tick(); }
    void pauseTracking() { m_tracker->pause(); }
    // Ticks go on, and the open status is refreshed at once.
    void resumeTracking();
    bool isTrackingPaused() const { return m_tracker->isPaused(); }
    void setTrackingPaused(bool paused) { m_tracker->setPaused(paused); }
    void updateSleepAssertion() { m_tracker->updateSleepAssertion(); }
    void setKeepAwake(std::shared_ptr<platform::KeepAwake> keepAwake) {
        m_tracker->setKeepAwake(std::move(keepAwake));
    }
    const std::optional<quint32>& sleepAssertion() const { return m_tracker->sleepAssertion(); }
    // The hidden panel's minute loop, the pause on sleep, lock, a lost seat and quitting, and
    // the resume on wake, unlock and a regained seat. Called once, when launching finished.
    void startBackgroundTracking(platform::SessionEvents* events);
    bool isBackgroundTrackingRunning() const { return m_backgroundTracking != nullptr; }
    std::optional<SessionLog::Recent> recentSession(const QUuid& id) const {
        return m_tracker->recentSession(id);
    }
    std::optional<QDateTime> openSessionStart(const QUuid& id) const {
        return m_tracker->openSessionStart(id);
    }
    std::optional<double> todayDuration(const QUuid& id) const { return m_tracker->todayDuration(id); }
    static inline const QString& timeLogFileName = TimeTracker::timeLogFileName;
    static inline const QString& exportFailurePrefix = TimeTracker::exportFailurePrefix;
    Q_INVOKABLE void exportTimeLog();

    // The tool's notices. A didLaunch argument that is not a UUID, or the id of no workspace in
    // the list, is ignored.
    void handleDidLaunch(const QVariant& object);
    void noteExternalLaunch(const QUuid& id);
    // Writes status.json; requests made while one is written get one more write after it.
    void handleStatusRequest();
    // The ids of workspaces no longer in the list leave lastLaunched (at start, so a file grown
    // by ids nobody has shrinks again).
    void forgetLaunchesOfMissingWorkspaces();
    // lastLaunched is written to the user defaults at most once per this interval.
    static constexpr int lastLaunchedWriteMilliseconds = 2000;
    // Refreshes, then writes status.json atomically; `done` runs after the write (or its failure).
    void writeStatusFile(std::function<void()> done = {});
    QJsonObject statusEntry(const Workspace& workspace) const;

    // ---- end of the background ----
    // ---- Global shortcuts, hold-to-talk and voice commands, kept by the shortcut manager ----

    ShortcutManager& shortcuts() const { return *m_shortcuts; }
    static inline const QString& launcherTakenAtStart = ShortcutManager::launcherTakenAtStart;
    static inline const QString& launcherTakenByApp = ShortcutManager::launcherTakenByApp;
    static inline const QString& ownShortcutTaker = ShortcutManager::ownShortcutTaker;
    static inline const QString& workspaceShortcutTakenByApp = ShortcutManager::workspaceShortcutTakenByApp;
    static inline const QString& shortcutsNeedX11 = ShortcutManager::shortcutsNeedX11;
    static inline const QString& launcherRefusedByDesktop = ShortcutManager::launcherRefusedByDesktop;
    static inline const QString& workspaceShortcutRefusedByDesktop =
        ShortcutManager::workspaceShortcutRefusedByDesktop;

    void registerHotKey() { m_shortcuts->registerHotKey(); }
    std::optional<QString> setLauncherHotKey(const KeyCombo& combo) {
        return m_shortcuts->setLauncherHotKey(combo);
    }
    void suspendHotKeys() { m_shortcuts->suspendHotKeys(); }
    void resumeHotKeys() { m_shortcuts->resumeHotKeys(); }
    bool areHotKeysSuspended() const { return m_shortcuts->areHotKeysSuspended(); }
    int hotKeySuspensions() const { return m_shortcuts->hotKeySuspensions(); }
    int hotKeyResumes() const { return m_shortcuts->hotKeyResumes(); }
    bool isLauncherHotKeyRegistered() const { return m_shortcuts->isLauncherHotKeyRegistered(); }
    void registerWorkspaceHotKeys() { m_shortcuts->registerWorkspaceHotKeys(); }
    QSet<QUuid> workspaceHotKeyIDs() const { return m_shortcuts->workspaceHotKeyIDs(); }
    const QHash<QUuid, KeyCombo>& registeredWorkspaceCombos() const {
        return m_shortcuts->registeredWorkspaceCombos();
    }

    // A workspace's own shortcut: launch it, bring it forward, or ask to close it.
    void workspaceHotKeyPressed(const QUuid& id);
    Q_INVOKABLE void confirmPendingClose();
    void hotKeyDown() { m_shortcuts->hotKeyDown(); }
    void hotKeyUp() { m_shortcuts->hotKeyUp(); }
    bool isHotKeyHeld() const { return m_shortcuts->isHotKeyHeld(); }
    // A spoken command: a workspace named alone is acted on, else its name is searched for.
    void handleVoiceCommand(const QString& heard);
    bool isHoldTimerRunning() const { return m_shortcuts->isHoldTimerRunning(); }
    platform::VoiceListener& voice() { return m_shortcuts->voice(); }
    void setVoiceListener(std::unique_ptr<platform::VoiceListener> listener) {
        m_shortcuts->setVoiceListener(std::move(listener));
    }

    // ---- end of shortcuts and voice ----

Q_SIGNALS:
    void workspacesChanged();
    void queryChanged();
    void selectionIndexChanged();
    void lastFailureChanged();
    void isMenuPresentedChanged();
    void showsRunningChanged();
    void showsActionsChanged();
    void centersOnShortcutChanged();
    void showsHistoryChanged();
    void launcherLayoutChanged();
    void showsAllWorkspacesChanged();
    void openStatusChanged();
    void runProgressChanged();
    void showsWelcomeChanged();
    void portConflictChanged();
    void hotKeyComboChanged();
    void workspaceHotKeyProblemsChanged();
    void pendingCloseChanged();
    void pendingRequestChanged();
    void voiceTranscriptChanged();
    // The login item may have changed though no property did; views showing it read it again.
    void loginItemChanged();

private:
    void refreshLists();
    // The panel shows (its loop starts again) or hides (its panes and questions are reset).
    void menuPresented(bool presented);

    std::shared_ptr<WorkspaceStore> m_store;
    std::shared_ptr<const WorkspaceLauncher> m_launcher;
    AppModelServices m_services;
    TimeTracker* m_tracker = nullptr;
    ShortcutManager* m_shortcuts = nullptr;
    StatusMonitor* m_status = nullptr;
    LauncherViewState* m_view = nullptr;
    WorkspaceFileSync* m_fileSync = nullptr;
    RunCoordinator* m_runCoordinator = nullptr;
    PortScanner m_portScanner;
    WorkspaceCloser m_closer;
    WorkspaceStatusDetector m_statusDetector;
    WindowLayout m_layout;

    QList<Workspace> m_workspaces;
    QString m_query;
    int m_selectionIndex = 0;
    QString m_lastFailure;
    bool m_openedFromHotKey = false;
    QHash<QString, double> m_lastLaunched;
    bool m_showsWelcome = false;
    std::optional<Workspace> m_pendingClose;

    // The workspaces with a step whose place was missing at the last look.
    QSet<QUuid> m_missingPaths;
    bool m_checkingMissingPaths = false;
    bool m_missingPathsStale = false;

    WorkspaceListModel* m_workspaceList = nullptr;
    WorkspaceListModel* m_visibleList = nullptr;
    WorkspaceListModel* m_openList = nullptr;

    // ---- Launching and closing ----
    void applyLayout(const QUuid& id, bool trusted, const QHash<QUuid, WindowFrame>& frames);

    std::shared_ptr<platform::FileDialogs> m_fileDialogs;

    // ---- Requests from other programs ----
    void setPendingRequest(const std::optional<OutsideRequest>& request);
    void askAbout(const OutsideRequest& request);
    void actFor(OutsideAction action, const Workspace& workspace);
    void saveUnconfirmed();

    std::optional<OutsideRequest> m_pendingRequest;
    QElapsedTimer m_requestShown;
    QSet<QUuid> m_unconfirmed;
    QList<QDateTime> m_recentAdds;

    // ---- In the background ----
    void keepingHighlight(const std::function<void()>& change);
    void runBackgroundPass();

    void saveLastLaunched();

    Clock m_clock;
    std::unique_ptr<ModelTimer> m_lastLaunchedWrite;
    bool m_lastLaunchedUnsaved = false;
    bool m_statusWriting = false;
    bool m_statusRequestedAgain = false;
    std::unique_ptr<ModelTimer> m_backgroundTracking;
    // The launcher shortcut went down: shows or hides the panel; none when it is left alone.
    std::optional<bool> launcherPressed();
};

} // namespace tovik
