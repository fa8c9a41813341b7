// The open-status refresh: what listens, what answers HTTP, which workspaces are open and on
// what evidence, whether windows can be seen; then the time log and keep-awake.

#include "app/model/AppModel.h"

#include "app/model/BackgroundJob.h"
#include "core/engine/WindowCloser.h"

namespace tovik {

struct AppModel::Detection {
    QList<OpenStatus> statuses;
    bool canSeeWindows = false;
};

void AppModel::setClock(Clock clock) {
    m_clock = std::move(clock);
}

QDateTime AppModel::now() const {
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void AppModel::refreshStatus(std::function<void()> done) {
    scanListeners([this, done = std::move(done)] {
        // Detection reads the process table and asks the X server about windows: it waits on
        // both, so it runs beside the panel rather than in it. What it looks at is copied now,
        // after the scan, so it sees the listeners just stored.
        BackgroundJob::compute<Detection>(
            this,
            [detector = m_statusDetector, workspaces = m_workspaces, listening = m_listeningProcesses,
             launched = launchedSet()] {
                return Detection{detector.detect(workspaces, listening, launched), WindowCloser::isTrusted()};
            },
            [this, done](const Detection& detection) {
                applyDetection(detection);
                // Folders come and go on disk without the list changing.
                checkMissingPaths();
                if (done)
                    done();
            },
            // What was open stays as it was seen last; the time log and keep-awake still follow
            // it, and whoever waits for the refresh goes on.
            [this, done](const QString&) {
                trackingTick();
                updateSleepAssertion();
                if (done)
                    done();
            });
    });
}

void AppModel::applyDetection(const Detection& detection) {
    QHash<QUuid, QStringList> open;
    QSet<QUuid> unverified;
    for (const OpenStatus& status : detection.statuses) {
        // A hand-edited file may repeat an id: the first workspace with it speaks for it, and
        // the list keeps both as they are stored.
        if (open.contains(status.workspaceID))
            continue;
        open.insert(status.workspaceID, status.items);
        if (!status.isVerified)
            unverified.insert(status.workspaceID);
    }
    setUnverifiedOpen(unverified);

    if (open != m_openStatus) {
        // The highlight follows its workspace when the list reorders; the first row stays the
        // first row, since that is where typing puts it.
        std::optional<QUuid> highlighted;
        if (m_selectionIndex != 0) {
            if (const std::optional<Workspace> selected = selectedWorkspace())
                highlighted = selected->id;
        }
        setOpenStatus(open);
        if (highlighted) {
            const QList<Workspace> rows = visibleWorkspaces();
            for (qsizetype i = 0; i < rows.size(); ++i) {
                if (rows.at(i).id == *highlighted) {
                    setSelectionIndex(int(i));
                    break;
                }
            }
        }
    }
    setCanSeeWindows(detection.canSeeWindows);
    trackingTick();
    updateSleepAssertion();
}

} // namespace tovik
