/*
 * Reads and writes one workspace of the model by looking its id up again each time, so the editor
 * follows the workspace if the list is reordered. workspaceChanged is emitted on every change of
 * the model's list, not only on changes to this workspace.
 */
#include "app/model/WorkspaceEditor.h"

#include "app/model/AppModel.h"
#include "core/common/Uuid.h"

namespace tovik {

WorkspaceEditor::WorkspaceEditor(AppModel& model, const Workspace& workspace)
    : m_model(&model), m_id(workspace.id), m_copy(workspace) {
    connect(&model, &AppModel::workspacesChanged, this, &WorkspaceEditor::workspaceChanged);
}

QString WorkspaceEditor::workspaceIdText() const {
    return uuidText(m_id);
}

Workspace WorkspaceEditor::workspace() const {
    if (!m_model)
        return m_copy;
    const qsizetype index = m_model->indexOfWorkspace(m_id);
    // The copy taken at construction, when the id is no longer in the list.
    return index < 0 ? m_copy : m_model->workspaces().at(index);
}

// Replaces only the entry at the id's index and hands the model the whole list in one call.
void WorkspaceEditor::setWorkspace(const Workspace& workspace) {
    if (!m_model)
        return;
    const qsizetype index = m_model->indexOfWorkspace(m_id);
    if (index < 0)
        return;
    QList<Workspace> list = m_model->workspaces();
    list[index] = workspace;
    m_model->setWorkspaces(list);
}

} // namespace tovik
