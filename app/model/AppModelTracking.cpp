// The time log (ticks, writes, pauses around sleep, lock, a lost seat and quitting), the
// hidden panel's minute loop, keep-awake, the history queries and the CSV export.

#include "app/model/AppModel.h"

#include "app/model/BackgroundJob.h"

#include "core/common/Logging.h"
#include "core/common/Text.h"
#include "platform/desktop/power/KeepAwake.h"
#include "platform/desktop/power/SessionEvents.h"
#include "platform/desktop/seams/FileDialogs.h"
#include "platform/paths/UserFolders.h"
#include "platform/system/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QTimeZone>

#include <limits>

namespace tovik {

const QString AppModel::timeLogFileName = QStringLiteral("Tovik Launcher time log.csv");
const QString AppModel::exportFailurePrefix = QStringLiteral("Couldn't export: ");

void AppModel::trackingTick() {
    if (trackingPaused)
        return;
    QHash<QUuid, QString> open;
    for (const Workspace& workspace : std::as_const(m_workspaces)) {
        if (m_openStatus.contains(workspace.id) && !open.contains(workspace.id))
            open.insert(workspace.id, text::trimmed(workspace.name));
    }
    const QDateTime now = this->now();
    SessionLog log = m_sessionLog;
    const bool changed = log.update(open, now);
    setSessionLog(log);
    // Sessions that open or end are written at once; otherwise the log on disk may lag behind
    // by up to the interval, however often the panel refreshes.
    if (changed || !lastSessionSave.isValid() ||
        double(lastSessionSave.msecsTo(now)) / 1000.0 > sessionSaveInterval)
        saveSessionLogInBackground();
}

// Writes the log on whichever thread asks, one write at a time, and never a log older than
// the one on disk: a tick's write runs beside the GUI thread (the file is synced to disk, which
// can take longer than a frame), while a pause writes at once and must not be overtaken by an
// older tick's write still under way.
struct AppModel::SessionWriter {
    explicit SessionWriter(FileUrl file) : store(std::move(file)) {}

    void write(const SessionLog& log, quint64 generation) {
        const QMutexLocker locker(&lock);
        if (generation <= written)
            return;
        written = generation;
        try {
            store.save(log);
        } catch (const std::exception& error) {
            // Nothing to tell the person: the next change or the next interval tries again.
            qCWarning(trackingLog, "Couldn't write the session log: %s", error.what());
        }
    }

    SessionStore store;
    QMutex lock;
    quint64 written = 0;
};

AppModel::SessionWriter& AppModel::sessionWriter() {
    if (!m_sessionWriter)
        m_sessionWriter = std::make_shared<SessionWriter>(m_sessionStore->fileURL());
    return *m_sessionWriter;
}

void AppModel::saveSessionLog() {
    sessionWriter().write(m_sessionLog, ++m_sessionGeneration);
    lastSessionSave = now();
}

void AppModel::saveSessionLogInBackground() {
    sessionWriter();
    BackgroundJob::spawn(this,
                         [writer = m_sessionWriter, log = m_sessionLog, generation = ++m_sessionGeneration](
                             const BackgroundJob::Post&) { writer->write(log, generation); });
    lastSessionSave = now();
}

void AppModel::pauseTracking() {
    trackingPaused = true;
    SessionLog log = m_sessionLog;
    log.closeAll(now());
    setSessionLog(log);
    saveSessionLog();
}

void AppModel::resumeTracking() {
    trackingPaused = false;
    refreshStatus();
}

QString AppModel::keepAwakeReason(const QStringList& names) {
    return QStringLiteral("Tovik Launcher: ") + names.join(QStringLiteral(", ")) + QStringLiteral(" is open");
}

void AppModel::setKeepAwake(std::shared_ptr<platform::KeepAwake> keepAwake) {
    m_keepAwake = std::move(keepAwake);
}

QStringList AppModel::keepAwakeNames() const {
    QStringList names;
    for (const Workspace& workspace : std::as_const(m_workspaces)) {
        if (workspace.keepAwake.value_or(false) && m_openStatus.contains(workspace.id))
            names.append(workspace.name);
    }
    return names;
}

// The desktop's inhibitors answer over the bus, and one that hangs would hold whoever asks for
// seconds: the system is asked beside the GUI thread, one request at a time.
void AppModel::releaseSleepAssertion(quint32 id) {
    BackgroundJob::spawn(this, [keepAwake = m_keepAwake, id](const auto&) { keepAwake->release(id); });
}

void AppModel::updateSleepAssertion() {
    // A pause neither takes nor lets go: the state before it stands until the next refresh.
    if (trackingPaused)
        return;
    const QStringList names = keepAwakeNames();
    if (names.isEmpty()) {
        if (m_sleepAssertion && m_keepAwake)
            releaseSleepAssertion(*m_sleepAssertion);
        m_sleepAssertion.reset();
        return;
    }
    // The reason keeps the names it was taken with while it is held. While the system is still
    // being asked, later refreshes wait for its answer instead of asking again.
    if (m_sleepAssertion || !m_keepAwake || m_sleepAssertionAsked)
        return;
    m_sleepAssertionAsked = true;
    BackgroundJob::compute<std::optional<quint32>>(
        this, [keepAwake = m_keepAwake, reason = keepAwakeReason(names)] { return keepAwake->hold(reason); },
        [this](std::optional<quint32> id) {
            m_sleepAssertionAsked = false;
            // Refused: the next refresh asks again.
            if (!id)
                return;
            // The workspaces that asked for it closed while the system was being asked; a pause
            // that began meanwhile keeps what was asked for before it.
            if (!trackingPaused && keepAwakeNames().isEmpty()) {
                releaseSleepAssertion(*id);
                return;
            }
            m_sleepAssertion = id;
        },
        [this](const QString&) { m_sleepAssertionAsked = false; });
}

void AppModel::startBackgroundTracking(platform::SessionEvents* events) {
    if (m_backgroundTracking)
        return;
    m_backgroundTracking = timers().singleShot(std::chrono::milliseconds(backgroundRefreshMilliseconds),
                                               [this] { runBackgroundPass(); });

    if (events) {
        for (const auto pause : {&platform::SessionEvents::willSleep, &platform::SessionEvents::screenLocked,
                                 &platform::SessionEvents::sessionResignedActive})
            connect(events, pause, this, &AppModel::pauseTracking);
        for (const auto resume : {&platform::SessionEvents::didWake, &platform::SessionEvents::screenUnlocked,
                                  &platform::SessionEvents::sessionBecameActive})
            connect(events, resume, this, &AppModel::resumeTracking);
    }
    // Quitting, also through a signal at logout, ends the open sessions on disk.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &AppModel::pauseTracking);
    runBackgroundPass();
}

void AppModel::runBackgroundPass() {
    // While the panel shows, its own loop refreshes; this one only waits for the next minute.
    if (m_isMenuPresented) {
        m_backgroundTracking->start();
        return;
    }
    refreshStatus([this] { m_backgroundTracking->start(); });
}

std::optional<SessionLog::Recent> AppModel::recentSession(const QUuid& id) const {
    for (const SessionLog::Recent& recent : m_sessionLog.recent(std::numeric_limits<qsizetype>::max(), {})) {
        if (recent.workspaceID == id)
            return recent;
    }
    return std::nullopt;
}

std::optional<QDateTime> AppModel::openSessionStart(const QUuid& id) const {
    for (const WorkspaceSession& session : m_sessionLog.openSessions()) {
        if (session.workspaceID == id)
            return session.start;
    }
    return std::nullopt;
}

std::optional<double> AppModel::todayDuration(const QUuid& id) const {
    const QList<SessionLog::Day> days = m_sessionLog.dayTotals(1, now(), QTimeZone::systemTimeZone());
    if (days.isEmpty())
        return std::nullopt;
    for (const SessionLog::DayTotal& total : days.first().totals) {
        if (total.workspaceID == id)
            return total.duration;
    }
    return std::nullopt;
}

void AppModel::exportTimeLog() {
    if (!m_fileDialogs)
        m_fileDialogs = std::make_shared<platform::QtFileDialogs>();
    const std::optional<QString> chosen = m_fileDialogs->chooseSaveLocation(
        QStringLiteral("Export Time Log"), QDir(platform::UserFolders::home()).filePath(timeLogFileName),
        QStringLiteral("Comma-separated values (*.csv)"));
    if (!chosen || chosen->isEmpty())
        return;
    try {
        writeFileAtomically(*chosen, m_sessionLog.csv(now()).toUtf8());
    } catch (const FileError& error) {
        setLastFailure(exportFailurePrefix + error.message());
    }
}

} // namespace tovik
