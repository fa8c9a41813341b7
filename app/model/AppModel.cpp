#include "app/model/AppModel.h"

#include "app/model/BackgroundJob.h"
#include "app/model/UserDefaults.h"
#include "app/model/WorkspaceEditor.h"
#include "app/model/WorkspaceListModel.h"
#include "core/common/Uuid.h"
#include "core/model/WorkspaceQueries.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

namespace tovik {

namespace {

// Assigns and reports whether the value changed, so each setter emits only for a real change.
template <typename T>
bool assign(T& member, const T& value) {
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace

const QString AppModel::readFailurePrefix = QStringLiteral("Couldn't read workspaces.json: ");
const QString AppModel::saveFailurePrefix = QStringLiteral("Couldn't save: ");
const QString AppModel::mistakePrefix =
    QStringLiteral("workspaces.json has a mistake, so Tovik kept your projects as they were and won't save "
                   "until it's fixed. ");
const QString AppModel::legacyImportFailurePrefix = QStringLiteral("Couldn't import your Tovik 1 projects: ");
const QString AppModel::loginItemFailurePrefix = QStringLiteral("Couldn't change the login item: ");
const QString AppModel::backgroundFailurePrefix =
    QStringLiteral("Couldn't finish a task in the background: ");

QString AppModel::rawValue(LauncherLayout layout) {
    return layout == LauncherLayout::slim ? QStringLiteral("slim") : QStringLiteral("full");
}

std::optional<AppModel::LauncherLayout> AppModel::launcherLayoutFromRaw(const QString& raw) {
    if (raw == QLatin1String("slim"))
        return LauncherLayout::slim;
    if (raw == QLatin1String("full"))
        return LauncherLayout::full;
    return std::nullopt;
}

KeyCombo AppModel::loadHotKeyCombo() {
    return UserDefaults::readHotKey(UserDefaults::value(UserDefaults::hotKeyKey));
}

AppModel::AppModel(std::shared_ptr<WorkspaceStore> store, std::shared_ptr<const WorkspaceLauncher> launcher,
                   AppModelServices services, QObject* parent)
    : QObject(parent), m_store(std::move(store)), m_launcher(std::move(launcher)),
      m_services(std::move(services)), m_closer(CommandRunner(), ApplicationResolver(), m_portScanner) {
    m_tracker = new TimeTracker(
        std::make_unique<SessionStore>(),
        {[this] { return m_workspaces; }, [this] { return m_openStatus; }, [this] { return now(); }}, this);
    connect(m_tracker, &TimeTracker::sessionLogChanged, this, &AppModel::sessionLogChanged);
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
    m_centersOnShortcut = UserDefaults::readBool(UserDefaults::value(UserDefaults::centersOnShortcutKey));
    m_lastLaunched = UserDefaults::readLastLaunched(UserDefaults::value(UserDefaults::lastLaunchedKey));
    m_launcherLayout = UserDefaults::readsAsSlimLayout(UserDefaults::value(UserDefaults::launcherLayoutKey))
                           ? LauncherLayout::slim
                           : LauncherLayout::full;
    m_unconfirmed = UserDefaults::readUuidSet(UserDefaults::value(UserDefaults::unconfirmedWorkspacesKey));

    if (!m_services.timers)
        m_services.timers = TimerSource::qtTimers();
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
        lastLaunched.insert(uuidText(id), double(at.toMSecsSinceEpoch()) / 1000.0);
        setLastLaunched(lastLaunched);
        saveLastLaunched();
    };
    runHost.refreshStatus = [this](std::function<void()> done) {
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
    connect(m_runCoordinator, &RunCoordinator::lastRunsChanged, this, &AppModel::lastRunsChanged);
    connect(m_runCoordinator, &RunCoordinator::portConflictChanged, this, &AppModel::portConflictChanged);
    m_autosave = timers().singleShot(std::chrono::milliseconds(400), [this] { deliverAutosave(); });
    m_lastLaunchedWrite =
        timers().singleShot(std::chrono::milliseconds(lastLaunchedWriteMilliseconds), [this] {
            if (m_lastLaunchedUnsaved)
                saveLastLaunched();
        });
    m_pendingReload = timers().singleShot(std::chrono::milliseconds(300), [this] {
        if (!m_fileWatch || m_fileWatch->files().isEmpty())
            watchFile();
        reloadFromDisk();
    });

    const auto entries = [](const AppModel* model, const QList<Workspace>& list) {
        QList<WorkspaceListModel::Entry> rows;
        rows.reserve(list.size());
        for (const Workspace& workspace : list) {
            const auto open = model->m_openStatus.constFind(workspace.id);
            rows.append(
                {workspace,
                 open == model->m_openStatus.cend() ? std::nullopt : std::optional<QStringList>(*open),
                 model->m_missingPaths.contains(workspace.id)});
        }
        return rows;
    };
    m_workspaceList = new WorkspaceListModel([this, entries] { return entries(this, m_workspaces); }, this);
    m_visibleList =
        new WorkspaceListModel([this, entries] { return entries(this, visibleWorkspaces()); }, this);
    m_openList = new WorkspaceListModel([this, entries] { return entries(this, openWorkspaces()); }, this);
}

AppModel::~AppModel() {
    if (m_lastLaunchedUnsaved)
        UserDefaults::setValue(UserDefaults::lastLaunchedKey,
                               UserDefaults::lastLaunchedValue(m_lastLaunched));
}

void AppModel::startUp() {
    m_tracker->recover();
    // Noted before anything can write the file: the first-run check needs to know.
    const bool fileExisted = QFileInfo::exists(m_store->fileURL().localPath());
    loadWorkspaces();
    if (m_canSave) {
        forgetLaunchesOfMissingWorkspaces();
        forgetMarksOfMissingWorkspaces();
    }
    checkFirstRun(fileExisted);
    m_autosaveArmed = true;
    if (m_services.observeToolNotices)
        m_services.observeToolNotices(*this);
    startWatching();
}

void AppModel::refreshLists() {
    m_workspaceList->refresh();
    m_visibleList->refresh();
    m_openList->refresh();
}

qsizetype AppModel::indexOfWorkspace(const QUuid& id) const {
    for (qsizetype i = 0; i < m_workspaces.size(); ++i)
        if (m_workspaces.at(i).id == id)
            return i;
    return -1;
}

void AppModel::setWorkspaces(const QList<Workspace>& workspaces) {
    if (!assign(m_workspaces, workspaces))
        return;
    if (m_autosaveArmed)
        m_autosave->start();
    refreshLists();
    checkMissingPaths();
    Q_EMIT workspacesChanged();
}

void AppModel::checkMissingPaths() {
    // One look at a time; changes meanwhile are looked at once it is over.
    if (m_checkingMissingPaths) {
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
            QSet<QUuid> missing;
            for (const Workspace& workspace : workspaces) {
                if (!missingPaths(workspace).isEmpty())
                    missing.insert(workspace.id);
            }
            return missing;
        },
        [this, finished](const QSet<QUuid>& missing) {
            if (assign(m_missingPaths, missing))
                refreshLists();
            finished();
        },
        [finished](const QString&) { finished(); });
}

void AppModel::setQuery(const QString& query) {
    if (!assign(m_query, query))
        return;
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

void AppModel::setIsMenuPresented(bool presented) {
    const bool changed = assign(m_isMenuPresented, presented);
    // Every write acts, also one of the current value: showing the panel again restarts its loop.
    if (presented) {
        startStatusRefresh();
    } else {
        setPendingClose(std::nullopt);
        setPendingRequest(std::nullopt);
        setShowsAllWorkspaces(false);
        setShowsRunning(false);
        setShowsHistory(false);
        setShowsActions(false);
        m_statusRefresh.reset();
    }
    // Told last, so whoever follows the panel sees its reset state.
    if (changed)
        Q_EMIT isMenuPresentedChanged();
}

void AppModel::startStatusRefresh() {
    m_statusRefresh.reset();
    if (m_services.startPanelRefresh)
        m_statusRefresh = m_services.startPanelRefresh(*this);
}

void AppModel::setOpenStatus(const QHash<QUuid, QStringList>& status) {
    if (!assign(m_openStatus, status))
        return;
    refreshLists();
    Q_EMIT openStatusChanged();
}

void AppModel::setCanSeeWindows(bool canSee) {
    if (assign(m_canSeeWindows, canSee))
        Q_EMIT canSeeWindowsChanged();
}

void AppModel::setGitStatuses(const QHash<QUuid, GitStatus>& statuses) {
    if (assign(m_gitStatuses, statuses))
        Q_EMIT gitStatusesChanged();
}

void AppModel::setShowsRunning(bool shows) {
    const bool changed = assign(m_showsRunning, shows);
    if (shows)
        setShowsHistory(false);
    if (changed)
        Q_EMIT showsRunningChanged();
}

void AppModel::setShowsActions(bool shows) {
    if (assign(m_showsActions, shows))
        Q_EMIT showsActionsChanged();
}

void AppModel::setCentersOnShortcut(bool centers) {
    const bool changed = assign(m_centersOnShortcut, centers);
    UserDefaults::setValue(UserDefaults::centersOnShortcutKey, centers);
    if (changed)
        Q_EMIT centersOnShortcutChanged();
}

void AppModel::setShowsHistory(bool shows) {
    const bool changed = assign(m_showsHistory, shows);
    if (shows)
        setShowsRunning(false);
    if (changed)
        Q_EMIT showsHistoryChanged();
}

void AppModel::setListeningProcesses(const QList<ListeningProcess>& processes) {
    if (assign(m_listeningProcesses, processes))
        Q_EMIT listeningProcessesChanged();
}

void AppModel::setShowsAllListeners(bool shows) {
    if (assign(m_showsAllListeners, shows))
        Q_EMIT showsAllListenersChanged();
}

void AppModel::setLauncherLayout(LauncherLayout layout) {
    const bool changed = assign(m_launcherLayout, layout);
    UserDefaults::setValue(UserDefaults::launcherLayoutKey, rawValue(layout));
    setShowsAllWorkspaces(false);
    setSelectionIndex(0);
    if (changed) {
        m_visibleList->refresh();
        Q_EMIT launcherLayoutChanged();
    }
}

void AppModel::setShowsAllWorkspaces(bool shows) {
    if (!assign(m_showsAllWorkspaces, shows))
        return;
    m_visibleList->refresh();
    Q_EMIT showsAllWorkspacesChanged();
}

void AppModel::setUnverifiedOpen(const QSet<QUuid>& ids) {
    if (assign(m_unverifiedOpen, ids))
        Q_EMIT unverifiedOpenChanged();
}

void AppModel::setPanelSize(const QSizeF& size) {
    if (assign(m_panelSize, size))
        Q_EMIT panelSizeChanged();
}

void AppModel::setFocusRequest(int request) {
    if (assign(m_focusRequest, request))
        Q_EMIT focusRequestChanged();
}

void AppModel::setEditingWorkspaceID(const std::optional<QUuid>& id) {
    if (assign(m_editingWorkspaceID, id))
        Q_EMIT editingWorkspaceIDChanged();
}

QString AppModel::editingWorkspaceIDText() const {
    return m_editingWorkspaceID ? uuidText(*m_editingWorkspaceID) : QString();
}

void AppModel::setEditingWorkspaceIDText(const QString& text) {
    setEditingWorkspaceID(parseUuid(text));
}

void AppModel::setSettingsTab(SettingsTab tab) {
    if (assign(m_settingsTab, tab))
        Q_EMIT settingsTabChanged();
}

QVariant AppModel::importReportValue() const {
    return m_importReport ? QVariant::fromValue(*m_importReport) : QVariant();
}

void AppModel::setImportReport(const std::optional<ImportReport>& report) {
    if (assign(m_importReport, report))
        Q_EMIT importReportChanged();
}

void AppModel::setShowsWelcome(bool shows) {
    if (assign(m_showsWelcome, shows))
        Q_EMIT showsWelcomeChanged();
}

void AppModel::setWebPorts(const QHash<QString, bool>& ports) {
    if (assign(m_webPorts, ports))
        Q_EMIT webPortsChanged();
}

void AppModel::setPendingClose(const std::optional<Workspace>& workspace) {
    if (assign(m_pendingClose, workspace))
        Q_EMIT pendingCloseChanged();
}

QVariant AppModel::pendingCloseValue() const {
    if (!m_pendingClose)
        return {};
    return QVariantMap{{QStringLiteral("workspaceId"), uuidText(m_pendingClose->id)},
                       {QStringLiteral("name"), m_pendingClose->name}};
}

void AppModel::setLastLaunched(const QHash<QString, double>& lastLaunched) {
    if (!assign(m_lastLaunched, lastLaunched))
        return;
    m_visibleList->refresh();
    m_openList->refresh();
}

} // namespace tovik
