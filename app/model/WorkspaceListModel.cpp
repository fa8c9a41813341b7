#include "app/model/WorkspaceListModel.h"

#include "core/common/Uuid.h"

#include <QHash>
#include <QSet>

#include <algorithm>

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

// One change that brings the rows closer to the new list: `count` rows moved up from `from` to
// `row`, or `count` new rows inserted at `row`.
struct RowChange {
    bool moved = false;
    qsizetype from = 0;
    qsizetype row = 0;
    qsizetype count = 0;
};

template <typename T>
void moveUp(QList<T>& list, qsizetype from, qsizetype count, qsizetype row) {
    std::rotate(list.begin() + row, list.begin() + from, list.begin() + from + count);
}

// Top down, each position takes the run of rows that belongs there: moved up from below when the
// rows hold it (every row that is gone has been removed), else new. `keys` ends as `target`.
QList<RowChange> changesTo(QList<RowKey> keys, const QList<RowKey>& target) {
    const QSet<RowKey> present(keys.cbegin(), keys.cend());
    QList<RowChange> changes;
    for (qsizetype row = 0; row < target.size(); ++row) {
        if (row < keys.size() && keys.at(row) == target.at(row))
            continue;
        RowChange change{false, keys.indexOf(target.at(row), row), row, 1};
        if (change.from >= 0) {
            change.moved = true;
            while (change.from + change.count < keys.size() && row + change.count < target.size() &&
                   keys.at(change.from + change.count) == target.at(row + change.count))
                ++change.count;
            moveUp(keys, change.from, change.count, row);
        } else {
            while (row + change.count < target.size() && !present.contains(target.at(row + change.count)))
                ++change.count;
            keys.insert(row, change.count, RowKey{});
            std::copy(target.cbegin() + row, target.cbegin() + row + change.count, keys.begin() + row);
        }
        changes.append(change);
        row += change.count - 1;
    }
    return changes;
}

// The most rows whose order the new list keeps (a longest increasing run of their new positions).
QSet<RowKey> longestKeptOrder(const QList<RowKey>& keys, const QHash<RowKey, qsizetype>& targetRow) {
    // tails[k]: the index in `keys` of the smallest new position ending a kept run of length k + 1.
    QList<qsizetype> tails;
    QList<qsizetype> previous(keys.size(), -1);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const qsizetype position = targetRow.value(keys.at(i));
        const auto at = std::lower_bound(tails.begin(), tails.end(), position, [&](qsizetype k, qsizetype p) {
            return targetRow.value(keys.at(k)) < p;
        });
        if (at != tails.begin())
            previous[i] = *(at - 1);
        if (at == tails.end())
            tails.append(i);
        else
            *at = i;
    }
    QSet<RowKey> kept;
    for (qsizetype i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous.at(i))
        kept.insert(keys.at(i));
    return kept;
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
    const QList<Entry> target = m_source();
    const QList<RowKey> targetKeys = keysOf(target);
    QList<RowKey> keys = keysOf(m_entries);
    QHash<RowKey, qsizetype> targetRow;
    targetRow.reserve(targetKeys.size());
    for (qsizetype row = 0; row < targetKeys.size(); ++row)
        targetRow.insert(targetKeys.at(row), row);

    // A view pays for every signal, and its bookkeeping per signal grows with the rows: one
    // keystroke can change a hundred rows, so neighbouring rows are reported as one range.
    const auto removeRuns = [&](const auto& goes) {
        for (qsizetype last = keys.size() - 1; last >= 0; --last) {
            if (!goes(keys.at(last)))
                continue;
            qsizetype first = last;
            while (first > 0 && goes(keys.at(first - 1)))
                --first;
            beginRemoveRows({}, int(first), int(last));
            m_entries.remove(first, last - first + 1);
            keys.remove(first, last - first + 1);
            endRemoveRows();
            last = first;
        }
    };
    removeRuns([&](const RowKey& key) { return !targetRow.contains(key); });

    QList<RowChange> changes = changesTo(keys, targetKeys);
    if (changes.size() > 1) {
        // Rows reordered all over (a new ranking) take a move each: then the rows whose order
        // holds stay, and the others go and come back where they belong, in fewer ranges.
        const QSet<RowKey> staying = longestKeptOrder(keys, targetRow);
        QList<RowKey> kept;
        qsizetype removals = 0;
        for (qsizetype row = 0; row < keys.size(); ++row) {
            if (staying.contains(keys.at(row)))
                kept.append(keys.at(row));
            else if (row == 0 || staying.contains(keys.at(row - 1)))
                ++removals;
        }
        QList<RowChange> instead = changesTo(kept, targetKeys);
        if (removals + instead.size() < changes.size()) {
            removeRuns([&](const RowKey& key) { return !staying.contains(key); });
            changes = std::move(instead);
        }
    }

    for (const RowChange& change : std::as_const(changes)) {
        if (change.moved) {
            beginMoveRows({}, int(change.from), int(change.from + change.count - 1), {}, int(change.row));
            moveUp(m_entries, change.from, change.count, change.row);
            endMoveRows();
        } else {
            beginInsertRows({}, int(change.row), int(change.row + change.count - 1));
            m_entries.insert(change.row, change.count, Entry{});
            std::copy(target.cbegin() + change.row, target.cbegin() + change.row + change.count,
                      m_entries.begin() + change.row);
            endInsertRows();
        }
    }

    for (qsizetype row = 0; row < target.size(); ++row) {
        if (m_entries.at(row) == target.at(row))
            continue;
        qsizetype last = row;
        while (last + 1 < target.size() && m_entries.at(last + 1) != target.at(last + 1))
            ++last;
        std::copy(target.cbegin() + row, target.cbegin() + last + 1, m_entries.begin() + row);
        Q_EMIT dataChanged(index(int(row)), index(int(last)));
        row = last;
    }
}

} // namespace tovik
