#include "app/model/TimeTracker.h"

#include "app/model/BackgroundJob.h"

#include "core/common/Logging.h"
#include "core/common/Text.h"
#include "platform/desktop/power/KeepAwake.h"
#include "platform/desktop/seams/FileDialogs.h"
#include "platform/paths/UserFolders.h"
#include "platform/system/AtomicFile.h"

#include <QDir>
#include <QMutex>
#include <QTimeZone>

#include <limits>

namespace tovik {

const QString TimeTracker::timeLogFileName = QStringLiteral("Tovik Launcher time log.csv");
const QString TimeTracker::exportFailurePrefix = QStringLiteral("Couldn't export: ");

// Writes the log on whichever thread asks, one write at a time, and never a log older than
// the one on disk: a tick's write runs beside the GUI thread (the file is synced to disk, which
// can take longer than a frame), while a pause writes at once and must not be overtaken by an
// older tick's write still under way.
struct TimeTracker::Writer {
    explicit Writer(FileUrl file) : store(std::move(file)) {}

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

TimeTracker::TimeTracker(std::unique_ptr<SessionStore> store, Source source, QObject* parent)
    : QObject(parent), m_store(std::move(store)), m_source(std::move(source)) {}

TimeTracker::~TimeTracker() = default;

void TimeTracker::setSessionLog(const SessionLog& log) {
    if (m_sessionLog == log)
        return;
    m_sessionLog = log;
    Q_EMIT sessionLogChanged();
}

void TimeTracker::recover() {
    m_sessionLog = SessionLog{m_store->load()}.recovered(true);
    Q_EMIT sessionLogChanged();
}

void TimeTracker::tick() {
    if (m_paused)
        return;
    const QHash<QUuid, QStringList> openStatus = m_source.openStatus();
    QHash<QUuid, QString> open;
    for (const Workspace& workspace : m_source.workspaces()) {
        if (openStatus.contains(workspace.id) && !open.contains(workspace.id))
            open.insert(workspace.id, text::trimmed(workspace.name));
    }
    const QDateTime now = m_source.now();
    SessionLog log = m_sessionLog;
    const bool changed = log.update(open, now);
    setSessionLog(log);
    // Sessions that open or end are written at once; otherwise the log on disk may lag behind
    // by up to the interval, however often the panel refreshes.
    if (changed || !m_lastSave.isValid() || double(m_lastSave.msecsTo(now)) / 1000.0 > sessionSaveInterval)
        saveInBackground();
}

TimeTracker::Writer& TimeTracker::writer() {
    if (!m_writer)
        m_writer = std::make_shared<Writer>(m_store->fileURL());
    return *m_writer;
}

void TimeTracker::save() {
    writer().write(m_sessionLog, ++m_generation);
    m_lastSave = m_source.now();
}

void TimeTracker::saveInBackground() {
    writer();
    BackgroundJob::spawn(this, [writer = m_writer, log = m_sessionLog, generation = ++m_generation](
                                   const BackgroundJob::Post&) { writer->write(log, generation); });
    m_lastSave = m_source.now();
}

void TimeTracker::pause() {
    m_paused = true;
    SessionLog log = m_sessionLog;
    log.closeAll(m_source.now());
    setSessionLog(log);
    save();
}

QString TimeTracker::keepAwakeReason(const QStringList& names) {
    return QStringLiteral("Tovik Launcher: ") + names.join(QStringLiteral(", ")) + QStringLiteral(" is open");
}

void TimeTracker::setKeepAwake(std::shared_ptr<platform::KeepAwake> keepAwake) {
    m_keepAwake = std::move(keepAwake);
}

QStringList TimeTracker::keepAwakeNames() const {
    const QHash<QUuid, QStringList> openStatus = m_source.openStatus();
    QStringList names;
    for (const Workspace& workspace : m_source.workspaces()) {
        if (workspace.keepAwake.value_or(false) && openStatus.contains(workspace.id))
            names.append(workspace.name);
    }
    return names;
}

// The desktop's inhibitors answer over the bus, and one that hangs would hold whoever asks for
// seconds: the system is asked beside the GUI thread, one request at a time.
void TimeTracker::releaseSleepAssertion(quint32 id) {
    BackgroundJob::spawn(this, [keepAwake = m_keepAwake, id](const auto&) { keepAwake->release(id); });
}

void TimeTracker::updateSleepAssertion() {
    // A pause neither takes nor lets go: the state before it stands until the next refresh.
    if (m_paused)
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
            if (!m_paused && keepAwakeNames().isEmpty()) {
                releaseSleepAssertion(*id);
                return;
            }
            m_sleepAssertion = id;
        },
        [this](const QString&) { m_sleepAssertionAsked = false; });
}

std::optional<SessionLog::Recent> TimeTracker::recentSession(const QUuid& id) const {
    for (const SessionLog::Recent& recent : m_sessionLog.recent(std::numeric_limits<qsizetype>::max(), {})) {
        if (recent.workspaceID == id)
            return recent;
    }
    return std::nullopt;
}

std::optional<QDateTime> TimeTracker::openSessionStart(const QUuid& id) const {
    for (const WorkspaceSession& session : m_sessionLog.openSessions()) {
        if (session.workspaceID == id)
            return session.start;
    }
    return std::nullopt;
}

std::optional<double> TimeTracker::todayDuration(const QUuid& id) const {
    const QList<SessionLog::Day> days =
        m_sessionLog.dayTotals(1, m_source.now(), QTimeZone::systemTimeZone());
    if (days.isEmpty())
        return std::nullopt;
    for (const SessionLog::DayTotal& total : days.first().totals) {
        if (total.workspaceID == id)
            return total.duration;
    }
    return std::nullopt;
}

std::optional<QString> TimeTracker::exportTimeLog(platform::FileDialogs& dialogs) const {
    const std::optional<QString> chosen = dialogs.chooseSaveLocation(
        QStringLiteral("Export Time Log"), QDir(platform::UserFolders::home()).filePath(timeLogFileName),
        QStringLiteral("Comma-separated values (*.csv)"));
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    try {
        writeFileAtomically(*chosen, m_sessionLog.csv(m_source.now()).toUtf8());
    } catch (const FileError& error) {
        return exportFailurePrefix + error.message();
    }
    return std::nullopt;
}

} // namespace tovik
