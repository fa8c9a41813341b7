/*
 * Builds the application model by wiring its services to this object through callbacks. It also
 * keeps the model's own state: the workspace list, the search, the selection, the failure text,
 * the pending close and the launch times. Each change to that state is pushed on to the row lists
 * and the signals. The services hold no list of their own; they ask for m_workspaces, the open
 * status or the clock at the moment they need them. The constructor only wires things up. startUp
 * loads the file and starts the watches, and checkMissingPaths runs its disk look off the GUI
 * thread with at most one look in flight.
 */
#include "app/model/AppModel.h"

#include "app/model/AssignChanged.h"
#include "app/model/BackgroundJob.h"
#include "app/model/UserDefaults.h"
#include "app/model/WorkspaceEditor.h"
#include "app/model/WorkspaceListModel.h"
#include "core/common/Uuid.h"
#include "core/model/WorkspaceQueries.h"

#include <QFileInfo>

namespace tovik {

const QString AppModel::loginItemFailurePrefix = QStringLiteral("Couldn't change the login item: ");
const QString AppModel::backgroundFailurePrefix =
    QStringLiteral("Couldn't finish a task in the background: ");

KeyCombo AppModel::loadHotKeyCombo() {
    return UserDefaults::readHotKey(UserDefaults::value(UserDefaults::hotKeyKey));
}

// m_closer is handed m_portScanner, which is declared and so constructed before it. Moving
// m_closer's declaration above m_portScanner's in the header would hand it an unconstructed
// scanner.
AppModel::AppModel(std::shared_ptr<WorkspaceStore> store, std::shared_ptr<const WorkspaceLauncher> launcher,
                   AppModelServices services, QObject* parent)
    : QObject(parent), m_store(std::move(store)), m_launcher(std::move(launcher)),
      m_services(std::move(services)), m_closer(CommandRunner(), ApplicationResolver(), m_portScanner) {
    m_tracker = new TimeTracker(
        std::make_unique<SessionStore>(),
        {[this] { return m_workspaces; }, [this] { return openStatus(); }, [this] { return now(); }}, this);
    m_shortcuts = new ShortcutManager({[this] { return m_workspaces; }, [this] { return launcherPressed(); },
                                       [this](const QUuid& id) { workspaceHotKeyPressed(id); },
                                       [this](const QString& failure) { setLastFailure(failure); },
                                       [this](const QString& heard) { setQuery(heard); },
                                       [this](const QString& heard) { handleVoiceCommand(heard); }},
                                      this);
    connect(m_shortcuts, &ShortcutManager::hotKeyComboChanged, this, &AppModel::hotKeyComboChanged);
    connect(m_shortcuts, &ShortcutManager::workspaceHotKeyProblemsChanged, this,
            &AppModel::workspaceHotKeyProblemsChanged);
    connect(m_shortcuts, &ShortcutManager::voiceTranscriptChanged, this, &AppModel::voiceTranscriptChanged);
    connect(this, &AppModel::workspacesChanged, m_shortcuts, &ShortcutManager::updateVoiceVocabulary);
    // The second callback reads m_visibleList when it runs. That list is created only at the end
    // of this constructor, so the view state must not call it before then.
    m_view = new LauncherViewState({[this](bool presented) { menuPresented(presented); },
                                    [this] { m_visibleList->refresh(); }, [this] { setSelectionIndex(0); }},
                                   this);
    connect(m_view, &LauncherViewState::isMenuPresentedChanged, this, &AppModel::isMenuPresentedChanged);
    connect(m_view, &LauncherViewState::showsRunningChanged, this, &AppModel::showsRunningChanged);
    connect(m_view, &LauncherViewState::showsActionsChanged, this, &AppModel::showsActionsChanged);
    connect(m_view, &LauncherViewState::centersOnShortcutChanged, this, &AppModel::centersOnShortcutChanged);
    connect(m_view, &LauncherViewState::showsHistoryChanged, this, &AppModel::showsHistoryChanged);
    connect(m_view, &LauncherViewState::launcherLayoutChanged, this, &AppModel::launcherLayoutChanged);
    connect(m_view, &LauncherViewState::showsAllWorkspacesChanged, this,
            &AppModel::showsAllWorkspacesChanged);
    m_lastLaunched = UserDefaults::readLastLaunched(UserDefaults::value(UserDefaults::lastLaunchedKey));
    m_unconfirmed = UserDefaults::readUuidSet(UserDefaults::value(UserDefaults::unconfirmedWorkspacesKey));

    // This must come before the first timers() call below, which dereferences this pointer.
    if (!m_services.timers)
        m_services.timers = TimerSource::qtTimers();
    m_status = new StatusMonitor(
        JobRunner::current(), timers(), m_portScanner, m_statusDetector,
        {[this] { return m_workspaces; }, [this] { return launchedSet(); }, [this] { return now(); },
         [this](const std::function<void()>& change) { keepingHighlight(change); },
         [this] {
             // Each status tick also drives the time log and the keep-awake state.
             trackingTick();
             updateSleepAssertion();
         },
         // Folders come and go on disk without the list changing.
         [this] { checkMissingPaths(); },
         [this]() -> std::unique_ptr<QObject> {
             // Without a startPanelRefresh service no loop object exists, and the panel gets no
             // periodic refresh.
             return m_services.startPanelRefresh ? m_services.startPanelRefresh(*this) : nullptr;
         }},
        this);
    // The rows show the open status, so they follow it before anyone is told.
    connect(m_status, &StatusMonitor::openStatusChanged, this, [this] {
        refreshLists();
        Q_EMIT openStatusChanged();
    });
    m_fileSync = new WorkspaceFileSync(
        m_store, JobRunner::current(), timers(),
        {[this] { return m_workspaces; }, [this](const QList<Workspace>& list) { setWorkspaces(list); },
         [this] { return m_lastFailure; }, [this](const QString& failure) { setLastFailure(failure); },
         [this] {
             // Shortcuts are registered again before afterAutosave runs, so whatever it notifies
             // sees the new set.
             registerWorkspaceHotKeys();
             if (m_services.afterAutosave)
                 m_services.afterAutosave(*this);
         }},
        this);
    RunCoordinator::Host runHost;
    runHost.workspaces = [this] { return m_workspaces; };
    runHost.openWorkspaces = [this] { return openWorkspaces(); };
    runHost.confirm = [this](const QUuid& id) { confirmWorkspace(id); };
    runHost.presentPanel = [this](bool presented) { setIsMenuPresented(presented); };
    runHost.clearSearch = [this] {
        setQuery(QString());
        setSelectionIndex(0);
    };
    runHost.showPortQuestion = [this] {
        setShowsRunning(false);
        setShowsHistory(false);
        setIsMenuPresented(true);
    };
    runHost.setFailure = [this](const QString& failure) { setLastFailure(failure); };
    runHost.launched = [this](const QUuid& id, const QDateTime& at) {
        QHash<QString, double> lastLaunched = m_lastLaunched;
        // Stored as seconds since 1970, with the milliseconds as a fraction: 1500 ms after the
        // epoch becomes 1.5.
        lastLaunched.insert(uuidText(id), double(at.toMSecsSinceEpoch()) / 1000.0);
        // The hash is copied and passed through setLastLaunched so the old and new values are
        // compared, and the rows refresh only on a change.
        setLastLaunched(lastLaunched);
        saveLastLaunched();
    };
    runHost.refreshStatus = [this](std::function<void()> done) {
        // Without the service, done runs at once, so a launch or close that waits on it is not
        // held up.
        if (m_services.refreshStatus)
            m_services.refreshStatus(*this, std::move(done));
        else
            done();
    };
    runHost.scanListeners = [this](std::function<void()> done) {
        if (m_services.scanListeners)
            m_services.scanListeners(*this, std::move(done));
        else
            done();
    };
    m_runCoordinator =
        new RunCoordinator(JobRunner::current(), timers(), {m_launcher, m_closer, m_portScanner, m_layout},
                           std::move(runHost), this);
    connect(m_runCoordinator, &RunCoordinator::runProgressChanged, this, &AppModel::runProgressChanged);
    connect(m_runCoordinator, &RunCoordinator::portConflictChanged, this, &AppModel::portConflictChanged);
    // The single-shot timer writes lastLaunched only if a change is still marked unsaved when it
    // fires.
    m_lastLaunchedWrite =
        timers().singleShot(std::chrono::milliseconds(lastLaunchedWriteMilliseconds), [this] {
            if (m_lastLaunchedUnsaved)
                saveLastLaunched();
        });

    const auto entries = [](const AppModel* model, const QList<Workspace>& list) {
        QList<WorkspaceListModel::Entry> rows;
        rows.reserve(list.size());
        for (const Workspace& workspace : list) {
            // Looked up once per row. A workspace absent from openStatus gets no list of open
            // windows rather than an empty one.
            const auto open = model->openStatus().constFind(workspace.id);
            rows.append(
                {workspace,
                 open == model->openStatus().cend() ? std::nullopt : std::optional<QStringList>(*open),
                 model->m_missingPaths.contains(workspace.id)});
        }
        return rows;
    };
    // Each list pulls its rows through its own callback when refreshed: all workspaces, the
    // visible ones and the open ones. Every row carries its open status and its missing-path flag.
    m_workspaceList = new WorkspaceListModel([this, entries] { return entries(this, m_workspaces); }, this);
    m_visibleList =
        new WorkspaceListModel([this, entries] { return entries(this, visibleWorkspaces()); }, this);
    m_openList = new WorkspaceListModel([this, entries] { return entries(this, openWorkspaces()); }, this);
}

AppModel::~AppModel() {
    // A change still waiting for the timer is written straight to the user defaults, so quitting
    // within the interval keeps it.
    if (m_lastLaunchedUnsaved)
        UserDefaults::setValue(UserDefaults::lastLaunchedKey,
                               UserDefaults::lastLaunchedValue(m_lastLaunched));
}

void AppModel::startUp() {
    m_tracker->recover();
    // Noted before anything can write the file: the first-run check needs to know.
    const bool fileExisted = QFileInfo::exists(m_store->fileURL().localPath());
    m_fileSync->loadWorkspaces();
    // lastLaunched and the unconfirmed marks are pruned only when the file sync can save, so a
    // failed load cannot wipe every entry.
    if (m_fileSync->canSave()) {
        forgetLaunchesOfMissingWorkspaces();
        forgetMarksOfMissingWorkspaces();
    }
    checkFirstRun(fileExisted);
    m_fileSync->armAutosave();
    if (m_services.observeToolNotices)
        m_services.observeToolNotices(*this);
    m_fileSync->startWatching();
}

void AppModel::refreshLists() {
    m_workspaceList->refresh();
    m_visibleList->refresh();
    m_openList->refresh();
}

qsizetype AppModel::indexOfWorkspace(const QUuid& id) const {
    // A linear scan; when several workspaces share an id, the first position wins.
    for (qsizetype i = 0; i < m_workspaces.size(); ++i)
        if (m_workspaces.at(i).id == id)
            return i;
    return -1;
}

void AppModel::setWorkspaces(const QList<Workspace>& workspaces) {
    // Returns early when assign reports the list unchanged, so an identical write neither
    // autosaves nor refreshes the rows.
    if (!assign(m_workspaces, workspaces))
        return;
    // The order is: schedule the autosave, refresh the rows, start the disk look, and only then
    // tell listeners through workspacesChanged.
    m_fileSync->scheduleAutosave();
    refreshLists();
    checkMissingPaths();
    Q_EMIT workspacesChanged();
}

void AppModel::checkMissingPaths() {
    // One look at a time; changes meanwhile are looked at once it is over.
    if (m_checkingMissingPaths) {
        // Example: three changes during one look set the flag three times and cause one more look,
        // not three.
        m_missingPathsStale = true;
        return;
    }
    m_checkingMissingPaths = true;
    m_missingPathsStale = false;
    const auto finished = [this] {
        m_checkingMissingPaths = false;
        if (m_missingPathsStale)
            checkMissingPaths();
    };
    // Every step's place is looked up on disk, where a slow or hung file system must not hold
    // up the views.
    BackgroundJob::compute<QSet<QUuid>>(
        this,
        [workspaces = m_workspaces] {
            // Works on the copy captured above, so the list can change during the look. Such a
            // change marks the result stale instead.
            QSet<QUuid> missing;
            for (const Workspace& workspace : workspaces) {
                if (!missingPaths(workspace).isEmpty())
                    missing.insert(workspace.id);
            }
            return missing;
        },
        [this, finished](const QSet<QUuid>& missing) {
            // The rows refresh only when the set of workspaces with missing paths actually
            // changed.
            if (assign(m_missingPaths, missing))
                refreshLists();
            // The result handler and the failure handler both call finished, so a failed look
            // still clears the busy flag and runs a waiting one.
            finished();
        },
        [finished](const QString&) { finished(); });
}

void AppModel::setQuery(const QString& query) {
    if (!assign(m_query, query))
        return;
    // A new query moves the selection back to the first row, and only the visible list is
    // refreshed.
    setSelectionIndex(0);
    m_visibleList->refresh();
    Q_EMIT queryChanged();
}

void AppModel::setSelectionIndex(int index) {
    if (assign(m_selectionIndex, index))
        Q_EMIT selectionIndexChanged();
}

void AppModel::setLastFailure(const QString& failure) {
    // An empty text would show an empty banner: it is no failure.
    const QString text = failure.isEmpty() ? QString() : failure;
    if (m_lastFailure.isNull() == text.isNull() && m_lastFailure == text)
        return;
    m_lastFailure = text;
    Q_EMIT lastFailureChanged();
}

void AppModel::menuPresented(bool presented) {
    // Every write acts, also one of the current value: showing the panel again restarts its loop.
    if (presented) {
        m_status->startStatusRefresh();
    } else {
        // Hiding drops any pending close or outside request and turns off each extra pane before
        // the status refresh stops.
        setPendingClose(std::nullopt);
        setPendingRequest(std::nullopt);
        setShowsAllWorkspaces(false);
        setShowsRunning(false);
        setShowsHistory(false);
        setShowsActions(false);
        m_status->stopStatusRefresh();
    }
}

void AppModel::setShowsWelcome(bool shows) {
    if (assign(m_showsWelcome, shows))
        Q_EMIT showsWelcomeChanged();
}

void AppModel::setPendingClose(const std::optional<Workspace>& workspace) {
    if (assign(m_pendingClose, workspace))
        Q_EMIT pendingCloseChanged();
}

QVariant AppModel::pendingCloseValue() const {
    // With no pending close this returns an invalid QVariant, which the property's readers take as
    // nothing waiting.
    if (!m_pendingClose)
        return {};
    return QVariantMap{{QStringLiteral("workspaceId"), uuidText(m_pendingClose->id)},
                       {QStringLiteral("name"), m_pendingClose->name}};
}

void AppModel::setLastLaunched(const QHash<QString, double>& lastLaunched) {
    if (!assign(m_lastLaunched, lastLaunched))
        return;
    // Only the visible and open lists are refreshed, since their rows come from visibleWorkspaces
    // and openWorkspaces. The full list's rows follow m_workspaces as stored.
    m_visibleList->refresh();
    m_openList->refresh();
}

} // namespace tovik
