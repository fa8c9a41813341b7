#pragma once

#include "app/model/AppModel.h"
#include "app/model/BackgroundJob.h"

#include <QCoreApplication>

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// What the application model's tests share.
namespace tovik::test {

// A workspace with a fresh id and `steps` one-second pauses.
inline Workspace workspaceNamed(const QString& name, int steps = 0) {
    Workspace w;
    w.id = QUuid::createUuid();
    w.name = name;
    for (int i = 0; i < steps; ++i) {
        Step step;
        step.id = QUuid::createUuid();
        step.kind = kind::Delay{1};
        w.steps.append(step);
    }
    return w;
}

inline QStringList names(const QList<Workspace>& workspaces) {
    QStringList result;
    for (const Workspace& w : workspaces)
        result.append(w.name);
    return result;
}

// Lets every background job end and what it handed back run, also the jobs that those results
// start in turn. False when some job did not end within seconds.
inline bool settleBackgroundJobs() {
    return JobRunner::current().waitForIdle(QDeadlineTimer(std::chrono::seconds(20)));
}

// A model on workspaces.json in the folder; start-up is the caller's to run.
inline std::unique_ptr<AppModel> modelIn(const QString& folder, AppModelServices services = {}) {
    return std::make_unique<AppModel>(std::make_shared<WorkspaceStore>(FileUrl::fromLocalPath(
                                          folder + QStringLiteral("/workspaces.json"), false)),
                                      std::make_shared<WorkspaceLauncher>(), std::move(services));
}

} // namespace tovik::test
