#pragma once

#include "core/model/Workspace.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

namespace tovik {

class AppModel;

// Reads and writes one workspace of the model, found by its id each time, for the Settings
// editor. It does not keep the model alive: once the model or the workspace is gone it reads as
// the workspace was when the editor was made, and writes go nowhere.
class WorkspaceEditor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString workspaceId READ workspaceIdText CONSTANT)

public:
    WorkspaceEditor(AppModel& model, const Workspace& workspace);

    const QUuid& workspaceId() const { return m_id; }
    QString workspaceIdText() const;

    Workspace workspace() const;
    // Replaces the workspace with this id as one change of the list.
    void setWorkspace(const Workspace& workspace);

Q_SIGNALS:
    // The workspace read through this editor may have changed.
    void workspaceChanged();

private:
    QPointer<AppModel> m_model;
    QUuid m_id;
    Workspace m_copy;
};

} // namespace tovik
