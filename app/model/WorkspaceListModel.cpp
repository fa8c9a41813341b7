#include "app/model/WorkspaceListModel.h"

#include "core/common/Uuid.h"
#include "core/model/WorkspaceQueries.h"

#include <QHash>

namespace tovik {

namespace {

// Rows are told apart by their id and how many rows before them share it: a hand-edited file may
// hold two workspaces with one id, and both are shown.
struct RowKey {
    QUuid id;
    int occurrence = 0;
    bool operator==(const RowKey&) const = default;
};

size_t qHash(const RowKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.id, key.occurrence);
}

QList<RowKey> keysOf(const QList<WorkspaceListModel::Entry>& entries) {
    QHash<QUuid, int> seen;
    QList<RowKey> keys;
    keys.reserve(entries.size());
    for (const auto& entry : entries)
        keys.append({entry.workspace.id, seen[entry.workspace.id]++});
    return keys;
}

} // namespace

WorkspaceListModel::WorkspaceListModel(Source source, QObject* parent)
    : QAbstractListModel(parent), m_source(std::move(source)) {}

int WorkspaceListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant WorkspaceListModel::data(const QModelIndex& index, int role) const {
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
        return workspace.symbol.value_or(QString());
    case ColorRole:
        return workspace.color.value_or(QString());
    case StepCountRole:
        return int(workspace.steps.size());
    case HasHotKeyRole:
        return workspace.hotKey.has_value();
    case IsOpenRole:
        return entry.open.has_value();
    case OpenLabelsRole:
        return entry.open.value_or(QStringList());
    case HasMissingPathsRole:
        return !missingPaths(workspace).isEmpty();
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
    const QList<Entry> target = m_source();
    const QList<RowKey> targetKeys = keysOf(target);
    QList<RowKey> keys = keysOf(m_entries);

    // Rows that are gone, from the bottom up so the positions above stay valid.
    const QSet<RowKey> wanted(targetKeys.cbegin(), targetKeys.cend());
    for (qsizetype row = keys.size() - 1; row >= 0; --row) {
        if (wanted.contains(keys.at(row)))
            continue;
        beginRemoveRows({}, int(row), int(row));
        m_entries.removeAt(row);
        keys.removeAt(row);
        endRemoveRows();
    }

    // Top down: each position takes the row that belongs there, moved up from below or new.
    for (qsizetype row = 0; row < targetKeys.size(); ++row) {
        if (row < keys.size() && keys.at(row) == targetKeys.at(row))
            continue;
        const qsizetype from = keys.indexOf(targetKeys.at(row), row);
        if (from >= 0) {
            beginMoveRows({}, int(from), int(from), {}, int(row));
            m_entries.move(from, row);
            keys.move(from, row);
            endMoveRows();
        } else {
            beginInsertRows({}, int(row), int(row));
            m_entries.insert(row, target.at(row));
            keys.insert(row, targetKeys.at(row));
            endInsertRows();
        }
    }

    for (qsizetype row = 0; row < target.size(); ++row) {
        if (m_entries.at(row) == target.at(row))
            continue;
        m_entries[row] = target.at(row);
        const QModelIndex changed = index(int(row));
        Q_EMIT dataChanged(changed, changed);
    }
}

} // namespace tovik
