/*
 * Serves views one row per Entry, read by role, and refreshes those rows from the Source function
 * given at construction. refresh() pulls a new list and has applyRows match old and new rows by
 * workspace id; data() only reads m_entries.
 */
#include "app/model/WorkspaceListModel.h"

#include "core/common/Uuid.h"

namespace tovik {

WorkspaceListModel::WorkspaceListModel(Source source, QObject* parent)
    : KeyedListModel(parent), m_source(std::move(source)) {}

int WorkspaceListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent has no children, so only the root reports the entries'
    // count.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant WorkspaceListModel::data(const QModelIndex& index, int role) const {
    // An invalid index, or one with a parent, gets an empty QVariant instead of a read past the
    // end of m_entries.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry& entry = m_entries.at(index.row());
    const Workspace& workspace = entry.workspace;
    switch (role) {
    case IdRole:
        return uuidText(workspace.id);
    case Qt::DisplayRole:
    case NameRole:
        return workspace.name;
    case SymbolRole:
        // An absent symbol or colour becomes empty text, so a view gets a string in every row.
        return workspace.symbol.value_or(QString());
    case ColorRole:
        return workspace.color.value_or(QString());
    case StepCountRole:
        return int(workspace.steps.size());
    case HasHotKeyRole:
        return workspace.hotKey.has_value();
    case IsOpenRole:
        // A workspace counts as open even with no labels, since an engaged empty list still has a
        // value.
        return entry.open.has_value();
    case OpenLabelsRole:
        return entry.open.value_or(QStringList());
    case HasMissingPathsRole:
        return entry.hasMissingPaths;
    default:
        return {};
    }
}

QHash<int, QByteArray> WorkspaceListModel::roleNames() const {
    return {{IdRole, "workspaceId"},
            {NameRole, "name"},
            {SymbolRole, "symbol"},
            {ColorRole, "color"},
            {StepCountRole, "stepCount"},
            {HasHotKeyRole, "hasHotKey"},
            {IsOpenRole, "isOpen"},
            {OpenLabelsRole, "openLabels"},
            {HasMissingPathsRole, "hasMissingPaths"}};
}

void WorkspaceListModel::refresh() {
    applyRows(m_entries, m_source(), [](const Entry& entry) { return entry.workspace.id; });
}

} // namespace tovik
