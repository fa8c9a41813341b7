// The time tracker's part in the model: resuming with a refresh, the hidden panel's minute loop
// and the pauses the session's events ask for, and the CSV export's dialog.

#include "app/model/AppModel.h"

#include "platform/desktop/power/SessionEvents.h"
#include "platform/desktop/seams/FileDialogs.h"

#include <QCoreApplication>

namespace tovik {

void AppModel::resumeTracking() {
    m_tracker->resume();
    refreshStatus();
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
    if (isMenuPresented()) {
        m_backgroundTracking->start();
        return;
    }
    refreshStatus([this] { m_backgroundTracking->start(); });
}

void AppModel::exportTimeLog() {
    if (!m_fileDialogs)
        m_fileDialogs = std::make_shared<platform::QtFileDialogs>();
    if (const std::optional<QString> failure = m_tracker->exportTimeLog(*m_fileDialogs))
        setLastFailure(*failure);
}

} // namespace tovik
