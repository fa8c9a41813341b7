/*
 * Backs the launcher's QML panes with controllers that read one shared AppModel and turn its state
 * into maps and row lists. PaneController finds the model, connects the model's own signals and
 * every argument-free notify signal of its services to one changed() signal, and calls
 * modelAttached on each switch. Each subclass rebuilds its row models on changed().
 * DetailController describes one workspace chosen by id text, BannerController the pending
 * request, close, port conflict, failure and progress, HistoryController seven days of tracked
 * time, WelcomeController the first-run choices, and OpenTabsController the tabs of open
 * workspaces. Actions hand work back to the model or its services.
 */
#include "app/launcher/PaneControllers.h"

#include "app/launcher/EngineModel.h"
#include "app/launcher/PaneRules.h"
#include "app/model/DesktopRequest.h"
#include "app/model/QmlValues.h"
#include "app/model/UserDefaults.h"
#include "core/common/Text.h"
#include "core/common/Uuid.h"
#include "core/model/WorkspaceQueries.h"
#include "platform/applications/Applications.h"
#include "platform/desktop/hotkeys/GlobalHotKey.h"

#include <QDir>
#include <QLocale>
#include <QMetaMethod>
#include <QTimeZone>
#include <QUrl>

namespace tovik {

namespace {

QString home() {
    return QDir::homePath();
}

// Builds a platform combo from the stored key code and modifiers only to reuse its display string.
QString comboText(const KeyCombo& combo) {
    return platform::GlobalHotKey::Combo{combo.keyCode, combo.modifiers}.displayString();
}

// Maps a run state to a colour name; pending and skipped share the muted tertiary tone. The
// trailing empty return is reached only for a kind not listed in the switch.
QString colorName(RunProgress::State::Kind kind) {
    using Kind = RunProgress::State::Kind;
    switch (kind) {
    case Kind::failed:
        return QStringLiteral("red");
    case Kind::didNotRun:
        return QStringLiteral("yellow");
    case Kind::done:
        return QStringLiteral("green");
    case Kind::pending:
    case Kind::skipped:
        return QStringLiteral("tertiary");
    }
    return {};
}

// Maps a run state to the symbol name drawn beside the step.
QString rowSymbol(RunProgress::State::Kind kind) {
    using Kind = RunProgress::State::Kind;
    switch (kind) {
    case Kind::failed:
        return QStringLiteral("xmark");
    case Kind::didNotRun:
        return QStringLiteral("exclamationmark.triangle.fill");
    case Kind::pending:
        return QStringLiteral("circle.dotted");
    case Kind::done:
        return QStringLiteral("checkmark");
    case Kind::skipped:
        return QStringLiteral("minus");
    }
    return {};
}

// One row per step, in the run's order; the last field flags skipped steps.
QList<LastRunRow> lastRunRows(const RunProgress& run) {
    QList<LastRunRow> rows;
    for (const RunProgress::Row& row : run.steps)
        rows.append({uuidText(row.id), row.summary, rowSymbol(row.state.kind), colorName(row.state.kind),
                     panes::stepSecondLine(row), row.state.kind == RunProgress::State::Kind::skipped});
    return rows;
}

QVariantMap lastRunValue(const RunProgress& run) {
    // The header reads "Last launch: " followed by the summary of the failed and not-run counts;
    // needsHelp comes from panes::runNeedsWindowAccess.
    return {{QStringLiteral("header"), QStringLiteral("Last launch: ") +
                                           panes::lastLaunchSummary(run.failedCount(), run.didNotRunCount())},
            {QStringLiteral("failed"), run.failedCount() > 0},
            {QStringLiteral("needsHelp"), panes::runNeedsWindowAccess(run)}};
}

// The card is shown for a run with problems only.
const RunProgress* shownLastRun(const RunCoordinator& runs, const Workspace& workspace) {
    const auto run = runs.lastRuns().constFind(workspace.id);
    // A run with zero failed and zero not-run steps gives no card. For example, 3 done and 1
    // skipped returns null.
    if (run == runs.lastRuns().cend() || run->failedCount() + run->didNotRunCount() == 0)
        return nullptr;
    return &*run;
}

} // namespace

// ---- PaneController ----

PaneController::PaneController(QObject* parent) : QObject(parent) {}

// QML calls this after creating the object and before setting its properties. A model already set
// is kept; otherwise the one from EngineModel::of(this) is attached.
void PaneController::classBegin() {
    if (!m_model)
        setModelObject(EngineModel::of(this));
}

void PaneController::setModelObject(QObject* object) {
    // Anything that is not an AppModel becomes null through qobject_cast, which detaches the pane.
    // The same model again returns early only when connections already exist, so a first
    // null-to-null call still runs modelAttached and emits changed().
    auto* model = qobject_cast<AppModel*>(object);
    if (model == m_model && !m_connections.isEmpty())
        return;
    // Drops every connection to the previous model and its services before switching, so their
    // signals no longer reach this pane.
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_model = model;
    if (model) {
        // A pane follows every published state: the model's own, and all of each service's (each
        // notifies without arguments).
        for (auto signal :
             {&AppModel::workspacesChanged, &AppModel::queryChanged, &AppModel::selectionIndexChanged,
              &AppModel::lastFailureChanged, &AppModel::showsWelcomeChanged, &AppModel::pendingCloseChanged,
              &AppModel::pendingRequestChanged})
            m_connections.append(connect(model, signal, this, &PaneController::changed));
        // Looks up changed() as a QMetaMethod because the services' notify signals are connected
        // by meta method, not by member pointer.
        const QMetaMethod told = metaObject()->method(metaObject()->indexOfSignal("changed()"));
        for (const QObject* service : std::initializer_list<const QObject*>{
                 model->statusMonitor(), model->viewState(), model->runs(), model->fileSync(),
                 &model->timeTracker(), &model->shortcuts()}) {
            const QMetaObject* meta = service->metaObject();
            // Starting at propertyOffset visits only the properties each service's own class
            // declares, not inherited ones. Only notify signals without parameters are connected.
            for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
                const QMetaProperty property = meta->property(i);
                if (property.hasNotifySignal() && property.notifySignal().parameterCount() == 0)
                    m_connections.append(connect(service, property.notifySignal(), this, told));
            }
        }
    }
    // Runs on every switch, including a switch to no model, before the changed() that makes the
    // subclasses rebuild.
    modelAttached();
    Q_EMIT changed();
}

QDateTime PaneController::now() const {
    // With no model, the system's current time is used.
    return m_model ? m_model->now() : QDateTime::currentDateTime();
}

// ---- DetailController ----

DetailController::DetailController(QObject* parent)
    : PaneController(parent), m_servers(this), m_steps(this), m_lastRunRows(this) {
    // Redraws every 30,000 ms; pane() starts and stops the timer.
    m_redraw.setInterval(30 * 1000);
    connect(&m_redraw, &QTimer::timeout, this, &PaneController::changed);
    // Connected before the first call, so every later changed() rebuilds the three row models.
    connect(this, &PaneController::changed, this, &DetailController::updateLists);
    // Fills the lists once at construction; with no model or id they are set empty.
    updateLists();
}

// Rebuilds all three lists from scratch each time; when no workspace matches, each is set empty.
void DetailController::updateLists() {
    const std::optional<Workspace> found = workspace();
    QList<ServerRow> servers;
    QList<PaneStepRow> steps;
    QList<LastRunRow> lastRun;
    if (found) {
        const Workspace& w = *found;
        const StatusMonitor& status = *model()->statusMonitor();
        for (const ListeningProcess& p : status.listeningProcesses()) {
            // Only processes that belong to this workspace become server rows.
            if (!p.belongs(w))
                continue;
            const std::optional<qint64> web = panes::webPort(p, status.webPorts());
            ServerRow row;
            row.pid = p.pid;
            row.command = p.command;
            // A process with no web port stores 0.
            row.webPort = web ? int(*web) : 0;
            // The port text is shown only when there is no web port and the process listens on
            // some port. For example, ports [5432, 5433] with no web port give ":5432".
            row.portText =
                !web && !p.ports.isEmpty() ? QLatin1Char(':') + QString::number(p.ports.first()) : QString();
            row.stopping = m_stopping.contains(p.pid);
            row.pidHelp = QStringLiteral("PID ") + QString::number(p.pid);
            row.stopHelp = QStringLiteral("Stop ") + p.command + QStringLiteral(" (PID ") +
                           QString::number(p.pid) + QLatin1Char(')');
            QStringList ports;
            for (qint64 port : p.ports)
                ports.append(QString::number(port));
            // The pid followed by every port: pid 812 on 3000 and 3001 gives "812 3000 3001". With
            // no ports, the text ends in a space.
            row.keyText = QString::number(p.pid) + QLatin1Char(' ') + ports.join(QLatin1Char(' '));
            servers.append(row);
        }
        if (m_showsSteps) {
            for (const Step& step : w.steps) {
                // Disabled steps, wait-for steps and delay steps are left out of the list.
                if (!step.enabled || std::holds_alternative<kind::WaitFor>(step.kind) ||
                    std::holds_alternative<kind::Delay>(step.kind))
                    continue;
                // The step's symbol is chosen by the index of its kind's alternative in the
                // variant.
                steps.append({uuidText(step.id), panes::stepSymbol(step.kind.index()), summary(step.kind)});
            }
            // An unset keepAwake counts as off; when it is on, a row with the fixed id "keepAwake"
            // is appended after the steps.
            if (w.keepAwake.value_or(false))
                steps.append({QStringLiteral("keepAwake"), QStringLiteral("cup.and.saucer"),
                              QStringLiteral("Keep the computer awake while it's open")});
        }
        if (const RunProgress* run = shownLastRun(*model()->runs(), w))
            lastRun = lastRunRows(*run);
    }
    m_servers.setRows(servers);
    m_steps.setRows(steps);
    m_lastRunRows.setRows(lastRun);
}

void DetailController::setWorkspaceId(const QString& id) {
    // Setting the same id is a no-op. A new id clears the stopping marks, so a pid marked under
    // the old workspace never shows as stopping on the new one's rows.
    if (id == m_workspaceId)
        return;
    m_workspaceId = id;
    m_stopping.clear();
    Q_EMIT changed();
}

// Returns a copy found by linear search. An id text that QUuid cannot parse becomes the null uuid
// and matches only a workspace whose id is null.
std::optional<Workspace> DetailController::workspace() const {
    if (!model())
        return std::nullopt;
    const QUuid id(m_workspaceId);
    for (const Workspace& w : model()->workspaces()) {
        if (w.id == id)
            return w;
    }
    return std::nullopt;
}

// Builds the whole pane description afresh on every call; an empty map means no workspace matched.
QVariantMap DetailController::pane() const {
    const std::optional<Workspace> found = workspace();
    if (!found)
        return {};
    const Workspace& w = *found;
    const AppModel& m = *model();
    const StatusMonitor& status = *m.statusMonitor();
    const TimeTracker& tracker = m.timeTracker();
    const bool open = status.openStatus().contains(w.id);
    // Unverified is reported only for a workspace that is open.
    const bool unverified = open && status.unverifiedOpen().contains(w.id);
    QVariantMap pane{{QStringLiteral("name"), w.name},
                     {QStringLiteral("symbol"), qml::textOrNull(w.symbol)},
                     {QStringLiteral("color"), qml::textOrNull(w.color)},
                     {QStringLiteral("open"), open},
                     {QStringLiteral("unverified"), unverified}};

    // Header buttons.
    pane.insert(QStringLiteral("editHelp"), QStringLiteral("Edit ") + w.name);
    // A layout counts as saved when any step has a stored window frame; this also chooses the help
    // text.
    const bool hasLayout = std::any_of(w.steps.cbegin(), w.steps.cend(),
                                       [](const Step& s) { return s.windowFrame.has_value(); });
    pane.insert(QStringLiteral("layoutSaved"), hasLayout);
    pane.insert(QStringLiteral("layoutHelp"),
                hasLayout ? QStringLiteral("Save window layout (replaces the saved one)")
                          : QStringLiteral("Save window layout: windows go back to these "
                                           "spots on every launch"));
    const std::optional<FileUrl> location = folder(w);
    // With no folder, the help is empty.
    pane.insert(QStringLiteral("folderHelp"), location ? QStringLiteral("Open in File Manager\n") +
                                                             text::withTilde(location->localPath(), home())
                                                       : QString());
    pane.insert(QStringLiteral("closeHelp"),
                QStringLiteral("Close ") + w.name + QStringLiteral(": its windows and servers"));
    QStringList missing;
    // Missing paths are shown with the home directory written as a tilde, one per line.
    for (const FileUrl& url : missingPaths(w))
        missing.append(text::withTilde(url.localPath(), home()));
    pane.insert(QStringLiteral("missingHelp"),
                missing.isEmpty()
                    ? QString()
                    : QStringLiteral("Missing on this computer:\n") + missing.join(QLatin1Char('\n')));

    // Primary button and hints.
    pane.insert(QStringLiteral("primarySymbol"),
                open ? QStringLiteral("macwindow.on.rectangle") : QStringLiteral("play.fill"));
    pane.insert(QStringLiteral("primaryTitle"),
                open ? QStringLiteral("Bring to Front") : QStringLiteral("Launch"));
    pane.insert(QStringLiteral("actionsHelp"), QStringLiteral("Everything you can do with ") + w.name);
    // The rows as the list shows them: ranking again on every change of the model would double
    // the cost of each keystroke.
    const auto& visible = m.visibleList()->entries();
    // The position is 1-based within the rows the list currently shows, and -1 when the workspace
    // is not among them.
    qsizetype position = -1;
    for (qsizetype i = 0; i < visible.size(); ++i) {
        if (visible.at(i).workspace.id == w.id) {
            position = i + 1;
            break;
        }
    }
    // Only the first nine rows get a Ctrl+digit: index 0 is position 1, giving Ctrl+1. Index 9, or
    // a workspace that is not visible, gets no keys.
    if (position >= 1 && position <= 9) {
        pane.insert(QStringLiteral("positionKeys"), QStringLiteral("Ctrl+") + QString::number(position));
        pane.insert(QStringLiteral("positionHelp"),
                    QStringLiteral("Launch from anywhere in this list with Ctrl+") +
                        QString::number(position));
    }
    if (w.hotKey) {
        pane.insert(QStringLiteral("hotKeyKeys"), comboText(*w.hotKey));
        pane.insert(QStringLiteral("hotKeyHelp"), QStringLiteral("Global shortcut for ") + w.name);
    }

    // Status line.
    const QDateTime current = now();
    QString statusText;
    QString today;
    QString tone = QStringLiteral("closed");
    // Unverified is checked first, so an open but unverified workspace shows neither its open time
    // nor today's total.
    if (unverified) {
        statusText = QStringLiteral("Open (not verified)");
        tone = QStringLiteral("unverified");
    } else if (open) {
        statusText = panes::openText(tracker.openSessionStart(w.id), current);
        today = panes::todayText(tracker.todayDuration(w.id));
        tone = QStringLiteral("open");
    } else {
        // The closed text uses the system time zone and the default locale to describe the most
        // recent session.
        statusText =
            panes::closedText(tracker.recentSession(w.id), current, QTimeZone::systemTimeZone(), QLocale());
    }
    pane.insert(QStringLiteral("status"), statusText);
    pane.insert(QStringLiteral("today"), today);
    pane.insert(QStringLiteral("tone"), tone);

    // Cards.
    if (const RunProgress* run = shownLastRun(*m.runs(), w))
        pane.insert(QStringLiteral("lastRun"), lastRunValue(*run));
    // Counts this workspace's listening processes only to choose the title: exactly 1 is singular,
    // and 0 or more than 1 is plural.
    const auto serverCount =
        std::count_if(status.listeningProcesses().cbegin(), status.listeningProcesses().cend(),
                      [&](const ListeningProcess& p) { return p.belongs(w); });
    pane.insert(QStringLiteral("serversTitle"),
                serverCount == 1 ? QStringLiteral("Dev server") : QStringLiteral("Dev servers"));
    // The git card appears only when the status monitor holds a status for this workspace.
    if (status.gitStatuses().contains(w.id)) {
        const panes::GitLine git = panes::gitLine(status.gitStatuses()[w.id]);
        pane.insert(QStringLiteral("git"), QVariantMap{{QStringLiteral("branch"), git.branch},
                                                       {QStringLiteral("changed"), git.changed},
                                                       {QStringLiteral("ahead"), git.ahead},
                                                       {QStringLiteral("aheadHelp"), git.aheadHelp},
                                                       {QStringLiteral("behind"), git.behind},
                                                       {QStringLiteral("behindHelp"), git.behindHelp},
                                                       {QStringLiteral("clean"), git.clean}});
    }
    QStringList windows;
    // Window labels that start with ':' are left out of the joined list.
    for (const QString& label : status.openStatus().value(w.id)) {
        if (!label.startsWith(QLatin1Char(':')))
            windows.append(label);
    }
    pane.insert(QStringLiteral("windows"), windows.join(QStringLiteral(", ")));

    // Only the open time moves by itself; it redraws while it is shown, never while the panel is
    // hidden (the pane stays loaded then).
    auto* self = const_cast<DetailController*>(this);
    // The clock ticks only for an open, verified workspace with a known session start while the
    // panel is presented.
    const bool ticking =
        open && !unverified && tracker.openSessionStart(w.id).has_value() && m.viewState()->isMenuPresented();
    // Starting only when inactive matters because QTimer::start restarts a running timer, which
    // would reset its 30-second count on every call to pane().
    if (ticking && !m_redraw.isActive())
        self->m_redraw.start();
    else if (!ticking && m_redraw.isActive())
        self->m_redraw.stop();
    return pane;
}

void DetailController::primary() {
    const std::optional<Workspace> w = workspace();
    // Does nothing when the id no longer matches a workspace.
    if (!w)
        return;
    model()->activate(*w);
}

void DetailController::saveLayout() {
    if (const std::optional<Workspace> w = workspace())
        model()->saveLayout(w->id);
}

void DetailController::openFolder() {
    const std::optional<Workspace> w = workspace();
    if (!w)
        return;
    const std::optional<FileUrl> location = folder(*w);
    // A workspace with no folder opens nothing.
    if (!location)
        return;
    // The panel is hidden before the desktop is asked to open the folder with its default
    // application.
    model()->viewState()->setIsMenuPresented(false);
    requestFromDesktop(model(), model(), [url = QUrl::fromLocalFile(location->localPath())] {
        return platform::Applications::shared()->openWithDefault(url);
    });
}

void DetailController::closeWorkspace() {
    if (const std::optional<Workspace> w = workspace())
        model()->runs()->close(*w);
}

void DetailController::showActions() {
    if (model())
        model()->viewState()->setShowsActions(true);
}

void DetailController::openServer(int port) {
    // Opens the server's port on localhost with the default application.
    const QUrl url(QStringLiteral("http://localhost:") + QString::number(port));
    requestFromDesktop(this, model(),
                       [url] { return platform::Applications::shared()->openWithDefault(url); });
}

void DetailController::stop(int pid) {
    // Ignores a pid that is already stopping or that has no model to act on.
    if (!model() || m_stopping.contains(pid))
        return;
    QList<ListeningProcess> list;
    // Collects every listening entry with this pid, so all of them are stopped in one request; a
    // pid that no longer listens does nothing.
    for (const ListeningProcess& p : model()->statusMonitor()->listeningProcesses()) {
        if (p.pid == pid)
            list.append(p);
    }
    if (list.isEmpty())
        return;
    // Marked before the request goes out, so the row shows it is stopping at once.
    m_stopping.insert(pid);
    Q_EMIT changed();
    // The pane may be gone when the stop returns; then there is nothing to update.
    model()->runs()->stopProcesses(list, [self = QPointer<DetailController>(this), pid] {
        if (!self)
            return;
        // The mark is removed and changed() re-emitted, so the row drops its stopping state when
        // the stop returns.
        self->m_stopping.remove(pid);
        Q_EMIT self->changed();
    });
}

// ---- BannerController ----

BannerController::BannerController(QObject* parent)
    : PaneController(parent), m_requestLines(this), m_portLines(this) {
    // Single-shot: checkFailure decides whether to clear the failure or re-arm the timer for the
    // time that remains.
    m_failureTimer.setSingleShot(true);
    connect(&m_failureTimer, &QTimer::timeout, this, &BannerController::checkFailure);
    connect(this, &PaneController::changed, this, &BannerController::failureChanged);
    connect(this, &PaneController::changed, this, &BannerController::updateLines);
    // Takes the model's current failure at construction, so a text already present starts its
    // timer.
    failureChanged();
}

// Each list is rebuilt only while its banner has content; otherwise it keeps its last rows.
void BannerController::updateLines() {
    if (!model())
        return;
    const AppModel& m = *model();
    if (const std::optional<OutsideRequest>& request = m.pendingRequest()) {
        QList<BannerLineRow> rows;
        // Each question line serves as both the key and the text of its row.
        for (const QString& line : panes::requestQuestion(*request, home()).lines)
            rows.append({line, line});
        m_requestLines.setRows(rows);
    }
    if (const std::optional<PortConflict>& conflict = m.runs()->portConflict()) {
        QList<BannerLineRow> rows;
        for (const ListeningProcess& p : conflict->processes) {
            QStringList key{QString::number(p.pid)};
            for (qint64 port : p.ports)
                key.append(QString::number(port));
            // The key joins the pid and the ports; the text is the process line with home shown as
            // a tilde.
            rows.append({key.join(QLatin1Char(' ')), panes::portQuestionLine(p, home())});
        }
        m_portLines.setRows(rows);
    }
}

void BannerController::failureChanged() {
    const QString current = model() ? model()->lastFailure() : QString();
    // A changed() that leaves the failure text as it was keeps the running timer; only a new text
    // stops it and starts again.
    if (current == m_shownFailure)
        return;
    m_shownFailure = current;
    m_failureTimer.stop();
    // A text that stays until it is dismissed needs no waking.
    if (current.isEmpty() || panes::failureStays(current))
        return;
    // A new text starts its own full time.
    m_shownAt = m_clock ? m_clock() : now();
    // m_clock, when set, replaces now() as the time source; the show time is converted to
    // milliseconds for the timer.
    m_failureTimer.start(panes::failureShowSeconds * 1000);
}

void BannerController::checkFailure() {
    if (!model())
        return;
    const QDateTime at = m_clock ? m_clock() : now();
    // If panes::failureExpires says the time is up, the failure is cleared. Otherwise, when the
    // same transient text is still shown, the timer is re-armed for the rest, never for less than
    // a second. With a show time of 8 s, 5 s elapsed waits 3 s and 7.5 s elapsed waits 1 s.
    if (panes::failureExpires(m_shownFailure, m_shownAt, model()->lastFailure(), at)) {
        model()->clearLastFailure();
        return;
    }
    // Woken early (a clock that moved little): wait for the rest.
    if (model()->lastFailure() == m_shownFailure && !m_shownFailure.isEmpty() &&
        !panes::failureStays(m_shownFailure))
        m_failureTimer.start(
            int(std::max<qint64>(1000, qint64(panes::failureShowSeconds) * 1000 - m_shownAt.msecsTo(at))));
}

// Each key is present only while its banner applies; with no model, the map is empty.
QVariantMap BannerController::banners() const {
    QVariantMap b;
    if (!model())
        return b;
    const AppModel& m = *model();
    if (const std::optional<OutsideRequest>& request = m.pendingRequest()) {
        const panes::RequestQuestion question = panes::requestQuestion(*request, home());
        // For an add request, symbol and colour are sent as null whatever the incoming workspace
        // holds.
        const bool added = request->kind == OutsideRequest::Kind::add;
        b.insert(
            QStringLiteral("request"),
            QVariantMap{
                {QStringLiteral("title"), question.title},
                {QStringLiteral("explanation"), question.explanation},
                {QStringLiteral("confirm"), question.confirm},
                {QStringLiteral("adds"), added},
                {QStringLiteral("workspaceId"), request->workspace.id.toString(QUuid::WithoutBraces)},
                {QStringLiteral("symbol"), qml::textOrNull(added ? std::nullopt : request->workspace.symbol)},
                {QStringLiteral("color"), qml::textOrNull(added ? std::nullopt : request->workspace.color)}});
    }
    if (const std::optional<Workspace>& w = m.pendingClose()) {
        b.insert(QStringLiteral("close"),
                 QVariantMap{{QStringLiteral("title"), QStringLiteral("Close ") + w->name + QLatin1Char('?')},
                             {QStringLiteral("workspaceId"), w->id.toString(QUuid::WithoutBraces)},
                             {QStringLiteral("symbol"), qml::textOrNull(w->symbol)},
                             {QStringLiteral("color"), qml::textOrNull(w->color)}});
    }
    if (const std::optional<PortConflict>& conflict = m.runs()->portConflict())
        b.insert(QStringLiteral("ports"),
                 QVariantMap{{QStringLiteral("title"), panes::portQuestionTitle(conflict->workspace.name)}});
    // The failure banner needs both a recorded failure and a non-empty text.
    if (m.hasLastFailure() && !m.lastFailure().isEmpty())
        b.insert(QStringLiteral("failure"),
                 QVariantMap{{QStringLiteral("text"), m.lastFailure()},
                             {QStringLiteral("needsHelp"), panes::mentionsWindowAccess(m.lastFailure())}});
    if (const std::optional<RunProgress>& progress = m.runs()->runProgress()) {
        const panes::ProgressLine line = panes::progressLine(*progress);
        // The list's order must match the values of the progress line's mark, since the mark is
        // cast to int and used as the index.
        static const QStringList marks{QStringLiteral("spinner"), QStringLiteral("failed"),
                                       QStringLiteral("warning"), QStringLiteral("done")};
        b.insert(QStringLiteral("progress"),
                 QVariantMap{{QStringLiteral("mark"), marks.at(int(line.mark))},
                             {QStringLiteral("text"), line.text},
                             {QStringLiteral("tooltip"), panes::progressTooltip(*progress)}});
    }
    return b;
}

void BannerController::answerRequest(bool accepted) {
    if (model())
        model()->answerRequest(accepted);
}

void BannerController::cancelClose() {
    if (!model())
        return;
    // Clears the pending close and hides the panel.
    model()->setPendingClose(std::nullopt);
    model()->viewState()->setIsMenuPresented(false);
}

void BannerController::confirmClose() {
    if (model())
        model()->confirmPendingClose();
}

void BannerController::resolvePorts(bool stopProcesses) {
    if (model())
        model()->runs()->resolvePortConflict(stopProcesses);
}

void BannerController::cancelPorts() {
    if (model())
        model()->runs()->setPortConflict(std::nullopt);
}

void BannerController::dismissFailure() {
    if (model())
        model()->clearLastFailure();
}

// ---- HistoryController ----

HistoryController::HistoryController(QObject* parent) : PaneController(parent), m_days(this) {
    connect(this, &PaneController::changed, this, &HistoryController::updateDays);
    updateDays();
}

// Rebuilds seven days of totals. Each day's row model is looked up by its ISO date and reused, so
// the same object stays bound to that day; models for days that dropped out are deleted later.
void HistoryController::updateDays() {
    QList<HistoryDayRow> days;
    QHash<QString, RowListModel<DayTotalRow>*> kept;
    if (model()) {
        const QDateTime current = now();
        const QTimeZone zone = QTimeZone::systemTimeZone();
        QHash<QUuid, std::optional<QString>> symbols;
        for (const Workspace& w : model()->workspaces())
            symbols.insert(w.id, w.symbol);
        for (const SessionLog::Day& day : model()->timeTracker().sessionLog().dayTotals(7, current, zone)) {
            // The first total is the scale for that day's bars; a day with no totals uses 1.
            const double longest = day.totals.isEmpty() ? 1 : day.totals.first().duration;
            QList<DayTotalRow> rows;
            for (const SessionLog::DayTotal& t : day.totals) {
                // A workspace missing from the list, or one without a symbol, falls back to
                // "square.stack".
                const std::optional<QString> symbol = symbols.value(t.workspaceID);
                rows.append({uuidText(t.workspaceID), t.workspaceName,
                             symbol ? *symbol : QStringLiteral("square.stack"),
                             SessionLog::format(t.duration), t.duration, longest});
            }
            const QString key = day.day.toString(Qt::ISODate);
            // take removes the day's model from the old map, so whatever is left there afterwards
            // belongs to days no longer shown.
            RowListModel<DayTotalRow>* totals = m_totals.take(key);
            if (!totals)
                totals = new RowListModel<DayTotalRow>(this);
            totals->setRows(rows);
            kept.insert(key, totals);
            days.append({key, panes::dayLabel(day.day, current, zone, QLocale()),
                         SessionLog::format(panes::dayTotal(day)), totals});
        }
    }
    const QList<RowListModel<DayTotalRow>*> gone = m_totals.values();
    m_totals = kept;
    m_days.setRows(days);
    // A day's rows go once its delegate has let go of them.
    for (RowListModel<DayTotalRow>* totals : gone)
        totals->deleteLater();
}

QString HistoryController::weekText() const {
    // Recomputes the seven day totals on each call rather than reading the rows.
    if (!model())
        return {};
    return QStringLiteral("7 days: ") +
           SessionLog::format(panes::weekTotal(
               model()->timeTracker().sessionLog().dayTotals(7, now(), QTimeZone::systemTimeZone())));
}

double HistoryController::barWidth(double seconds, double longest, double available) const {
    return panes::barWidth(seconds, longest, available);
}

void HistoryController::back() {
    if (model())
        model()->viewState()->setShowsHistory(false);
}

void HistoryController::exportCsv() {
    if (model())
        model()->exportTimeLog();
}

// ---- WelcomeController ----

WelcomeController::WelcomeController(QObject* parent) : PaneController(parent) {
    // Computes the initial choice at construction, before any model is attached.
    modelAttached();
}

void WelcomeController::modelAttached() {
    // It is a first run unless the stored hasSeenWelcome value reads as true.
    const bool firstRun = !UserDefaults::readBool(UserDefaults::value(UserDefaults::hasSeenWelcomeKey));
    const bool opensAtLogin =
        panes::initialLoginChoice(firstRun, model() && model()->isLaunchAtLoginEnabled());
    // Emits only when the choice actually changes.
    if (opensAtLogin == m_opensAtLogin)
        return;
    m_opensAtLogin = opensAtLogin;
    Q_EMIT opensAtLoginChanged();
}

QString WelcomeController::hotKeyText() const {
    return model() ? comboText(model()->shortcuts().hotKeyCombo()) : QString();
}

QString WelcomeController::importLine() const {
    if (!model() || !model()->fileSync()->importReport())
        return {};
    return panes::importLine(*model()->fileSync()->importReport());
}

bool WelcomeController::canSeeWindows() const {
    return model() && model()->statusMonitor()->canSeeWindows();
}

void WelcomeController::gotIt() {
    if (model())
        model()->dismissWelcome(m_opensAtLogin);
}

// ---- OpenTabsController ----

OpenTabsController::OpenTabsController(QObject* parent) : PaneController(parent), m_tabs(this) {
    // Every changed() rebuilds the tab rows.
    connect(this, &PaneController::changed, this, [this] { m_tabs.setRows(tabRows()); });
    m_tabs.setRows(tabRows());
}

void OpenTabsController::modelAttached() {
    // Drops the link to the previous model before following the new model's selection.
    disconnect(m_followsSelection);
    // With the list hidden the rows are the open workspaces, so arrows and Ctrl+digit move tabs.
    if (model())
        m_followsSelection = connect(model(), &AppModel::selectionIndexChanged, this,
                                     [this] { followSelection(model()->selectionIndex()); });
}

// The chosen tab while it is still open, otherwise the first open workspace; empty when nothing is
// open. An unparsable or empty chosen id matches no workspace.
QString OpenTabsController::activeId() const {
    if (!model())
        return {};
    const QList<Workspace> open = model()->openWorkspaces();
    if (open.isEmpty())
        return {};
    const QUuid chosen(m_activeTab);
    for (const Workspace& w : open) {
        if (w.id == chosen)
            return w.id.toString(QUuid::WithoutBraces);
    }
    return open.first().id.toString(QUuid::WithoutBraces);
}

QList<TabRow> OpenTabsController::tabRows() const {
    QList<TabRow> result;
    if (!model())
        return result;
    const QList<Workspace> open = model()->openWorkspaces();
    const QString active = activeId();
    for (const Workspace& w : open) {
        const QString id = w.id.toString(QUuid::WithoutBraces);
        const bool isActive = id == active;
        // A tab that hides its name carries the name in its last field instead.
        const bool showsName = panes::tabShowsName(isActive, int(open.size()));
        result.append({id, w.name, qml::textOrNull(w.symbol), qml::textOrNull(w.color), isActive, showsName,
                       showsName ? QString() : w.name});
    }
    return result;
}

// The list shows when all workspaces are requested or the query has non-blank text, unless the
// actions view is shown.
bool OpenTabsController::listShown() const {
    if (!model())
        return false;
    const bool hasQuery = !model()->query().trimmed().isEmpty();
    const LauncherViewState& view = *model()->viewState();
    return (view.showsAllWorkspaces() || hasQuery) && !view.showsActions();
}

QString OpenTabsController::projectsHelp() const {
    std::optional<QString> name;
    if (model()) {
        const QString active = activeId();
        for (const Workspace& w : model()->openWorkspaces()) {
            if (w.id.toString(QUuid::WithoutBraces) == active)
                name = w.name;
        }
    }
    return panes::projectsButtonHelp(listShown(), name);
}

QString OpenTabsController::overlayTitle() const {
    return model() && !model()->query().trimmed().isEmpty() ? QStringLiteral("Results")
                                                            : QStringLiteral("Projects");
}

QString OpenTabsController::emptyText() const {
    return model() && !model()->query().trimmed().isEmpty() ? QStringLiteral("No matches")
                                                            : QStringLiteral("Everything's open");
}

void OpenTabsController::toggleProjectList() {
    // Toggles the list: closes it when shown, otherwise shows all workspaces, hides the actions
    // and selects the first row.
    if (!model())
        return;
    if (listShown()) {
        closeProjectList();
        return;
    }
    model()->viewState()->setShowsAllWorkspaces(true);
    model()->viewState()->setShowsActions(false);
    model()->setSelectionIndex(0);
}

void OpenTabsController::selectTab(const QString& workspaceId, int index) {
    if (!model())
        return;
    // The order matters: closeProjectList resets the selection to 0, so the tab's index is set
    // after it.
    closeProjectList();
    model()->viewState()->setShowsActions(false);
    model()->setSelectionIndex(index);
    m_activeTab = workspaceId;
    Q_EMIT changed();
}

void OpenTabsController::closeProjectList() {
    if (!model())
        return;
    // Clears the query as well, so the list stays closed rather than reopening as search results.
    model()->setQuery(QString());
    model()->viewState()->setShowsAllWorkspaces(false);
    model()->setSelectionIndex(0);
}

void OpenTabsController::followSelection(int index) {
    // Ignored while the list shows, since the index then refers to list rows rather than tabs. An
    // index outside the open workspaces is ignored too.
    if (!model() || listShown())
        return;
    const QList<Workspace> open = model()->openWorkspaces();
    if (index < 0 || index >= open.size())
        return;
    m_activeTab = open.at(index).id.toString(QUuid::WithoutBraces);
    Q_EMIT changed();
}

} // namespace tovik
