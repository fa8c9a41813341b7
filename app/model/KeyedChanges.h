#pragma once

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>

namespace tovik::keyed {

// One step that brings shown rows closer to a new list: `count` rows removed at `from`, moved up
// from `from` to `row`, or new ones inserted at `row` (taken from the new list at `row`). Applied
// in order, the steps turn the shown rows into the new ones with every kept row kept.
struct Change {
    enum class Kind { remove, move, insert };
    Kind kind = Kind::insert;
    qsizetype from = 0;
    qsizetype row = 0;
    qsizetype count = 0;
    bool operator==(const Change&) const = default;
};

namespace detail {

// Rows are told apart by their key and how many rows before them share it: two rows with one key
// (a hand-edited file may hold them) are both shown.
template <typename Key>
struct RowKey {
    Key key;
    int occurrence = 0;
    bool operator==(const RowKey&) const = default;
};

template <typename Key>
size_t qHash(const RowKey<Key>& key, size_t seed = 0) {
    using ::qHash;
    return qHashMulti(seed, key.key, key.occurrence);
}

template <typename Key>
QList<RowKey<Key>> counted(const QList<Key>& keys) {
    QHash<Key, int> seen;
    QList<RowKey<Key>> result;
    result.reserve(keys.size());
    for (const Key& key : keys)
        result.append({key, seen[key]++});
    return result;
}

template <typename T>
void moveUp(QList<T>& list, qsizetype from, qsizetype count, qsizetype row) {
    std::rotate(list.begin() + row, list.begin() + from, list.begin() + from + count);
}

// Top down, each position takes the run of rows that belongs there: moved up from below when the
// rows hold it (every row that is gone has been removed), else new. `keys` ends as `target`.
template <typename K>
QList<Change> movesAndInserts(QList<K> keys, const QList<K>& target) {
    const QSet<K> present(keys.cbegin(), keys.cend());
    QList<Change> changes;
    for (qsizetype row = 0; row < target.size(); ++row) {
        if (row < keys.size() && keys.at(row) == target.at(row))
            continue;
        Change change{Change::Kind::move, keys.indexOf(target.at(row), row), row, 1};
        if (change.from >= 0) {
            while (change.from + change.count < keys.size() && row + change.count < target.size() &&
                   keys.at(change.from + change.count) == target.at(row + change.count))
                ++change.count;
            moveUp(keys, change.from, change.count, row);
        } else {
            change.kind = Change::Kind::insert;
            change.from = row;
            while (row + change.count < target.size() && !present.contains(target.at(row + change.count)))
                ++change.count;
            keys.insert(row, change.count, K{});
            std::copy(target.cbegin() + row, target.cbegin() + row + change.count, keys.begin() + row);
        }
        changes.append(change);
        row += change.count - 1;
    }
    return changes;
}

// Removes the rows `goes` picks, bottom up, neighbours as one range.
template <typename K, typename Goes>
void removeRuns(QList<K>& keys, QList<Change>& changes, Goes goes) {
    for (qsizetype last = keys.size() - 1; last >= 0; --last) {
        if (!goes(keys.at(last)))
            continue;
        qsizetype first = last;
        while (first > 0 && goes(keys.at(first - 1)))
            --first;
        changes.append({Change::Kind::remove, first, first, last - first + 1});
        keys.remove(first, last - first + 1);
        last = first;
    }
}

// The most rows whose order the new list keeps (a longest increasing run of their new positions).
template <typename K>
QSet<K> longestKeptOrder(const QList<K>& keys, const QHash<K, qsizetype>& targetRow) {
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
    QSet<K> kept;
    for (qsizetype i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous.at(i))
        kept.insert(keys.at(i));
    return kept;
}

} // namespace detail

// The removals, moves and insertions that turn rows keyed `shown` into rows keyed `target`. A
// view pays for every signal, and its bookkeeping per signal grows with the rows, so neighbouring
// rows go as one range and a new ranking takes as few steps as it can.
template <typename Key>
QList<Change> changes(const QList<Key>& shown, const QList<Key>& target) {
    using K = detail::RowKey<Key>;
    const QList<K> targetKeys = detail::counted(target);
    QList<K> keys = detail::counted(shown);
    QHash<K, qsizetype> targetRow;
    targetRow.reserve(targetKeys.size());
    for (qsizetype row = 0; row < targetKeys.size(); ++row)
        targetRow.insert(targetKeys.at(row), row);

    QList<Change> result;
    detail::removeRuns(keys, result, [&](const K& key) { return !targetRow.contains(key); });
    QList<Change> steps = detail::movesAndInserts(keys, targetKeys);
    if (steps.size() > 1) {
        // Rows reordered all over take a move each: then the rows whose order holds stay, and
        // the others go and come back where they belong, in fewer ranges.
        const QSet<K> staying = detail::longestKeptOrder(keys, targetRow);
        QList<K> kept;
        qsizetype removals = 0;
        for (qsizetype row = 0; row < keys.size(); ++row) {
            if (staying.contains(keys.at(row)))
                kept.append(keys.at(row));
            else if (row == 0 || staying.contains(keys.at(row - 1)))
                ++removals;
        }
        QList<Change> instead = detail::movesAndInserts(kept, targetKeys);
        if (removals + instead.size() < steps.size()) {
            detail::removeRuns(keys, result, [&](const K& key) { return !staying.contains(key); });
            steps = std::move(instead);
        }
    }
    result.append(steps);
    return result;
}

} // namespace tovik::keyed
