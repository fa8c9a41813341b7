#pragma once

#include "core/model/Workspace.h"
#include "core/tracking/SessionLog.h"
#include "core/tracking/SessionStore.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace tovik::platform {
class FileDialogs;
class KeepAwake;
} // namespace tovik::platform

namespace tovik {

// The time log and keep-awake: when each workspace was open, written to the session file and
// paused around sleep, lock, a lost seat and quitting; and the system kept awake while a
// workspace that asks for it is open. Main thread only; the file is written and the system is
// asked beside the GUI thread.
class TimeTracker final : public QObject {
    Q_OBJECT
    Q_PROPERTY(tovik::SessionLog sessionLog READ sessionLog WRITE setSessionLog NOTIFY sessionLogChanged)

public:
    // What the tracker reads of the rest of the application, each time it looks.
    struct Source {
        std::function<QList<Workspace>()> workspaces;
        std::function<QHash<QUuid, QStringList>()> openStatus;
        std::function<QDateTime()> now;
    };

    TimeTracker(std::unique_ptr<SessionStore> store, Source source, QObject* parent = nullptr);
    ~TimeTracker() override;

    // Sessions neither opening nor ending are written at most this often.
    static constexpr double sessionSaveInterval = 55.0;
    static const QString timeLogFileName;
    static const QString exportFailurePrefix;

    SessionStore& store() const { return *m_store; }
    const SessionLog& sessionLog() const { return m_sessionLog; }
    void setSessionLog(const SessionLog& log);

    // Start-up: the log on disk, with the sessions a crash left open ended.
    void recover();
    // Opens and ends sessions for what is open now; writes when that changed anything or when
    // the last write is older than the interval.
    void tick();
    // Writes the log on this thread, at once.
    void save();
    // Ends the open sessions and writes at once; ticks and keep-awake wait for resume().
    void pause();
    void resume() { m_paused = false; }
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }
    const QDateTime& lastSave() const { return m_lastSave; }

    // Keep-awake for the open workspaces that ask for it; sleepAssertion() holds the system's
    // answer once it came.
    void setKeepAwake(std::shared_ptr<platform::KeepAwake> keepAwake);
    void updateSleepAssertion();
    const std::optional<quint32>& sleepAssertion() const { return m_sleepAssertion; }
    static QString keepAwakeReason(const QStringList& names);

    std::optional<SessionLog::Recent> recentSession(const QUuid& id) const;
    std::optional<QDateTime> openSessionStart(const QUuid& id) const;
    std::optional<double> todayDuration(const QUuid& id) const;

    // Asks where to save the log as CSV and writes it there: the failure's text, none when it
    // was written or the person cancelled.
    std::optional<QString> exportTimeLog(platform::FileDialogs& dialogs) const;

Q_SIGNALS:
    void sessionLogChanged();

private:
    struct Writer;
    Writer& writer();
    void saveInBackground();
    QStringList keepAwakeNames() const;
    void releaseSleepAssertion(quint32 id);

    std::unique_ptr<SessionStore> m_store;
    Source m_source;
    SessionLog m_sessionLog;
    QDateTime m_lastSave;
    bool m_paused = false;
    std::shared_ptr<Writer> m_writer;
    quint64 m_generation = 0;
    std::shared_ptr<platform::KeepAwake> m_keepAwake;
    std::optional<quint32> m_sleepAssertion;
    // The system is being asked for keep-awake now.
    bool m_sleepAssertionAsked = false;
};

} // namespace tovik
