#pragma once

// A model for the tests of launching, closing and moving workspaces: workspaces.json and the
// step folders in a temporary folder of the test's own, notifications recorded, the open-status
// refresh and the listener scan counted, and small builders for steps and workspaces.

#include "app/model/AppModel.h"
#include "app/model/UserDefaults.h"
#include "core/engine/WindowCloser.h"
#include "core/engine/closer_desktop.h"
#include "helpers/ports_listener_client.h"
#include "platform/desktop/notifications/NotificationsFake.h"
#include "tests/app/model/ModelTestSupport.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace tovik::test {

// Events in the order the model caused them: "refresh", "scan" and "notify <title>".
struct ModelEvents {
    QStringList order;
};

// Long enough for any run here; a hung launch fails its test instead of the whole program.
inline constexpr int runTimeout = 20000;

inline Step runStep(const QString& script, const std::optional<FileUrl>& cwd = std::nullopt,
                    bool enabled = true) {
    return makeStep(kind::RunCommand{script, cwd}, std::nullopt, enabled);
}

inline Step waitForPort(qint64 port, bool enabled = true) {
    return makeStep(kind::WaitFor{Condition{Condition::Port{port}}, 10}, std::nullopt, enabled);
}

inline bool hasEnded(PortsListener& listener) {
    return listener.process().state() == QProcess::NotRunning || listener.process().waitForFinished(100);
}

// "done", "done: detail", "skipped", "failed: message", "didNotRun: reason", "pending".
inline QString describe(const RunProgress::Row& row) {
    QString text;
    switch (row.state.kind) {
    case RunProgress::State::Kind::failed:
        return QStringLiteral("failed: ") + row.state.text;
    case RunProgress::State::Kind::didNotRun:
        return QStringLiteral("didNotRun: ") + row.state.text;
    case RunProgress::State::Kind::pending:
        return QStringLiteral("pending");
    case RunProgress::State::Kind::skipped:
        return QStringLiteral("skipped");
    case RunProgress::State::Kind::done:
        break;
    }
    return row.detail ? QStringLiteral("done: ") + *row.detail : QStringLiteral("done");
}

inline QStringList describe(const RunProgress& progress) {
    QStringList rows;
    for (const RunProgress::Row& row : progress.steps)
        rows.append(describe(row));
    return rows;
}

class ModelRuns final {
public:
    ModelRuns() {
        UserDefaults::open()->clear();
        m_notifications = std::make_shared<platform::FakeNotifications>();
    }

    // A model on workspaces.json in the temporary folder, holding `workspaces` (nothing is written:
    // start-up has not run).
    std::unique_ptr<AppModel> makeModel(const QList<Workspace>& workspaces = {}) {
        AppModelServices services;
        services.refreshStatus = [this](AppModel&, std::function<void()> done) {
            events.order.append(QStringLiteral("refresh"));
            postedAtRefresh = m_notifications->posted.size();
            done();
        };
        services.scanListeners = [this](AppModel&, std::function<void()> done) {
            events.order.append(QStringLiteral("scan"));
            if (onScan)
                onScan();
            done();
        };
        services.timers = timers;
        auto model = modelIn(m_dir.path(), std::move(services));
        model->setNotifications(m_notifications);
        model->setWorkspaces(workspaces);
        return model;
    }

    // A folder of the test's own (created), as a folder URL.
    FileUrl folder(const QString& relative) const {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(path);
        return FileUrl::fromLocalPath(QDir(path).canonicalPath(), true);
    }
    QString path(const QString& relative) const {
        return QDir(m_dir.path()).canonicalPath() + u'/' + relative;
    }

    QStringList notificationTitles() const {
        QStringList titles;
        for (const platform::Notification& notification : m_notifications->posted)
            titles.append(notification.title);
        return titles;
    }
    const QList<platform::Notification>& notifications() const { return m_notifications->posted; }

    ModelEvents events;
    std::function<void()> onScan;
    // The models' timers, when a test drives them itself; unset, Qt timers.
    std::shared_ptr<TimerSource> timers;
    // How many notifications had been posted when the refresh last ran.
    qsizetype postedAtRefresh = -1;

private:
    QTemporaryDir m_dir;
    std::shared_ptr<platform::FakeNotifications> m_notifications;
};

// The lines of a text file; empty when it is missing.
inline QStringList fileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace tovik::test
