// The launcher's rows, its selection, and the editor's changes to the list.

#include "app/model/AppModel.h"

#include "app/model/BackgroundJob.h"
#include "app/model/WorkspaceEditor.h"
#include "core/common/Uuid.h"
#include "core/model/WorkspaceMatcher.h"

#include <algorithm>

namespace tovik {

namespace {

// Spaces and tabs only: a line break typed into the search field stays part of the text.
QString trimmedQuery(const QString& query) {
    // Both ends move inward past blanks. For example, "  ab\t" gives begin 2 and end 4, so the
    // result is "ab". An all-blank query meets in the middle and returns an empty string.
    qsizetype begin = 0;
    qsizetype end = query.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(query.at(begin)))
        ++begin;
    while (end > begin && blank(query.at(end - 1)))
        --end;
    return query.mid(begin, end - begin);
}

} // namespace

// A non-blank query ranks every workspace, open or closed, whatever the layout. Without one, the
// full layout lists open rows above closed ones, and the slim layout shows only one of the two
// lists.
QList<Workspace> AppModel::visibleWorkspaces() const {
    const QString text = trimmedQuery(m_query);
    if (!text.isEmpty())
        return WorkspaceMatcher::ranked(text, m_workspaces);
    if (launcherLayout() == LauncherLayout::full)
        return openWorkspaces() + closedWorkspaces();
    return showsAllWorkspaces() ? closedWorkspaces() : openWorkspaces();
}

// A workspace with no recorded launch counts as time 0, so it sorts after every launched one.
// Equal times fall back to the name.
bool AppModel::isLaunchedMoreRecently(const Workspace& a, const Workspace& b) const {
    const double timeA = m_lastLaunched.value(uuidText(a.id), 0);
    const double timeB = m_lastLaunched.value(uuidText(b.id), 0);
    if (timeA != timeB)
        return timeA > timeB;
    return a.name < b.name;
}

QList<Workspace> AppModel::openWorkspaces() const {
    QList<Workspace> open;
    for (const Workspace& workspace : m_workspaces)
        if (openStatus().contains(workspace.id))
            open.append(workspace);
    // On a full tie, the stable sort keeps the rows in list order.
    std::stable_sort(open.begin(), open.end(),
                     [this](const Workspace& a, const Workspace& b) { return isLaunchedMoreRecently(a, b); });
    return open;
}

QList<Workspace> AppModel::closedWorkspaces() const {
    QList<Workspace> closed;
    for (const Workspace& workspace : m_workspaces)
        if (!openStatus().contains(workspace.id))
            closed.append(workspace);
    return closed;
}

std::optional<Workspace> AppModel::selectedWorkspace() const {
    const QList<Workspace> rows = visibleWorkspaces();
    if (rows.isEmpty())
        return std::nullopt;
    // An index left out of range by a shrunken list falls back to the first row instead of
    // selecting nothing.
    if (m_selectionIndex >= 0 && m_selectionIndex < rows.size())
        return rows.at(m_selectionIndex);
    return rows.first();
}

// When the slim list is showing open workspaces, moving down from the last open row turns to the
// closed list at row 0. With no open workspaces, the bound is -1, so any index turns it.
void AppModel::moveSelection(int step) {
    if (step > 0 && launcherLayout() == LauncherLayout::slim && !showsAllWorkspaces() &&
        trimmedQuery(m_query).isEmpty() && m_selectionIndex >= openWorkspaces().size() - 1) {
        // Past the last open workspace the slim list turns to the others.
        setShowsAllWorkspaces(true);
        setSelectionIndex(0);
        return;
    }
    const int count = int(visibleWorkspaces().size());
    if (count == 0)
        return;
    // The selection wraps around. For example, with 3 rows, index 0 and step -1 give (0 - 1 + 3) %
    // 3 = 2.
    setSelectionIndex((m_selectionIndex + step + count) % count);
}

void AppModel::addWorkspace(const std::optional<FileUrl>& folder,
                            const std::optional<WorkspaceTemplate>& workspaceTemplate) {
    Workspace workspace;
    if (folder) {
        // The template is detected in the calling thread here; addWorkspaceFromFolder does the
        // same work in the background.
        const WorkspaceTemplate chosen = workspaceTemplate.value_or(WorkspaceTemplate::detect(*folder));
        workspace = chosen.makeWorkspace(*folder);
    } else {
        workspace.id = QUuid::createUuid();
        workspace.name = QStringLiteral("New Workspace");
    }
    setWorkspaces(m_workspaces + QList<Workspace>{workspace});
    setEditingWorkspaceID(workspace.id);
}

void AppModel::addWorkspaceFromFolder(const FileUrl& folder, std::function<void(const Workspace&)> added,
                                      const std::optional<WorkspaceTemplate>& chosen) {
    // The callback runs only after the new workspace is in the list and open in the editor. It may
    // be empty.
    BackgroundJob::compute<Workspace>(
        this,
        [folder, chosen] { return chosen.value_or(WorkspaceTemplate::detect(folder)).makeWorkspace(folder); },
        [this, added = std::move(added)](const Workspace& workspace) {
            setWorkspaces(m_workspaces + QList<Workspace>{workspace});
            setEditingWorkspaceID(workspace.id);
            if (added)
                added(workspace);
        });
}

void AppModel::deleteWorkspace(const QUuid& id) {
    const qsizetype position = indexOfWorkspace(id);
    if (position < 0)
        return;
    // For example, with three rows, deleting row 0 moves the editor to row 1, and deleting row 2
    // moves it to row 1. A lone row leaves no workspace in the editor.
    if (editingWorkspaceID() == id) {
        // The nearest other row; on a tie the one above.
        std::optional<QUuid> neighbour;
        if (position > 0)
            neighbour = m_workspaces.at(position - 1).id;
        else if (m_workspaces.size() > 1)
            neighbour = m_workspaces.at(1).id;
        setEditingWorkspaceID(neighbour);
    }
    QList<Workspace> remaining = m_workspaces;
    remaining.removeAt(position);
    setWorkspaces(remaining);
    // The unconfirmed mark is dropped as well, so no mark is left for an id that is gone.
    confirmWorkspace(id);
}

std::unique_ptr<WorkspaceEditor> AppModel::binding(const QUuid& id) {
    const qsizetype index = indexOfWorkspace(id);
    // An id that is not in the list gives no editor.
    if (index < 0)
        return nullptr;
    return std::make_unique<WorkspaceEditor>(*this, m_workspaces.at(index));
}

} // namespace tovik
