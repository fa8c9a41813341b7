// The model's side of the status monitor: the clock its rules read, and the launcher's highlight
// kept on its workspace while the open status reorders the rows.

#include "app/model/AppModel.h"

namespace tovik {

void AppModel::setClock(Clock clock) {
    m_clock = std::move(clock);
}

QDateTime AppModel::now() const {
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void AppModel::keepingHighlight(const std::function<void()>& change) {
    // The highlight follows its workspace when the list reorders; the first row stays the first
    // row, since that is where typing puts it.
    std::optional<QUuid> highlighted;
    if (m_selectionIndex != 0) {
        if (const std::optional<Workspace> selected = selectedWorkspace())
            highlighted = selected->id;
    }
    change();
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

} // namespace tovik
