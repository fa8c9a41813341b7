#pragma once

#include "app/launcher/PaneControllers.h"

#include "app/model/ModelTimers.h"

#include <QSet>

#include <memory>

namespace tovik {

// The servers page: its own scan every 3 s while it is shown (off the GUI thread), the groups,
// and stopping one process or a group.
class RunningController : public tovik::PaneController {
    Q_OBJECT
    QML_ELEMENT

    // True while the page is on screen; the scanning runs only then.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // ProcessGroupRow, each with its ProcessRows.
    Q_PROPERTY(QObject* groups READ groupsObject CONSTANT)
    Q_PROPERTY(bool showsAll READ showsAll WRITE setShowsAll NOTIFY changed)
    Q_PROPERTY(int scansStarted READ scansStarted NOTIFY changed)

public:
    explicit RunningController(QObject* parent = nullptr);

    bool active() const { return m_active; }
    void setActive(bool active);
    const RowListModel<ProcessGroupRow>& groups() const { return m_groups; }
    QObject* groupsObject() { return &m_groups; }
    // The processes of a group's row.
    const RowListModel<ProcessRow>* processes(const ProcessGroupRow& group) const;
    bool showsAll() const;
    void setShowsAll(bool shows);
    int scansStarted() const { return m_scansStarted; }
    bool isStopping(qint32 pid) const { return m_stopping.contains(pid); }

    Q_INVOKABLE void stop(int pid);
    Q_INVOKABLE void stopGroup(int groupIndex);
    Q_INVOKABLE void openServer(int port);
    Q_INVOKABLE void back();

    static constexpr int scanIntervalMilliseconds = 3000;
    // Shown in the banner, followed by the reason, when a scan fails.
    static const QString scanFailurePrefix;

Q_SIGNALS:
    void activeChanged();
    void scanFinished();
    void stopFinished();

private:
    void modelAttached() override;
    void scan();
    void stopList(const QList<ListeningProcess>& processes);
    void updateGroups();
    // The listeners the page shows, under their workspaces.
    QList<StatusMonitor::ListenerGroup> listenerGroups() const;

    bool m_active = false;
    bool m_scanning = false;
    int m_scansStarted = 0;
    QSet<qint32> m_stopping;
    // The rest between scans runs on the model's timers, so a test can tell "not yet" from "never".
    std::unique_ptr<ModelTimer> m_rest;
    RowListModel<ProcessGroupRow> m_groups;
    // Each group's processes by the group's key, for as long as the group is listed.
    QHash<QString, RowListModel<ProcessRow>*> m_processes;
};

} // namespace tovik
