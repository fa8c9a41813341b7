#pragma once

#include "app/model/KeyedChanges.h"

#include <QAbstractListModel>
#include <QList>
#include <QMetaProperty>

namespace tovik {

// A list model that follows a list of keyed rows by insertions, moves, removals and changed rows,
// never a reset, so a view keeps each row's delegate (its hover, a press under way, the focus of
// a field) across refreshes.
class KeyedListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return rowCount(); }

Q_SIGNALS:
    void countChanged();

protected:
    // Brings `shown` in line with `target`, telling the views; `keyOf` gives a row's key.
    template <typename Row, typename KeyOf>
    void applyRows(QList<Row>& shown, const QList<Row>& target, KeyOf keyOf) {
        using Key = std::decay_t<decltype(keyOf(target.first()))>;
        QList<Key> shownKeys;
        shownKeys.reserve(shown.size());
        for (const Row& row : std::as_const(shown))
            shownKeys.append(keyOf(row));
        QList<Key> targetKeys;
        targetKeys.reserve(target.size());
        for (const Row& row : target)
            targetKeys.append(keyOf(row));

        const qsizetype before = shown.size();
        using Kind = keyed::Change::Kind;
        for (const keyed::Change& change : keyed::changes(shownKeys, targetKeys)) {
            const int first = int(change.from);
            const int last = int(change.from + change.count - 1);
            switch (change.kind) {
            case Kind::remove:
                beginRemoveRows({}, first, last);
                shown.remove(change.from, change.count);
                endRemoveRows();
                break;
            case Kind::move:
                beginMoveRows({}, first, last, {}, int(change.row));
                keyed::detail::moveUp(shown, change.from, change.count, change.row);
                endMoveRows();
                break;
            case Kind::insert:
                beginInsertRows({}, int(change.row), int(change.row + change.count - 1));
                shown.insert(change.row, change.count, Row{});
                std::copy(target.cbegin() + change.row, target.cbegin() + change.row + change.count,
                          shown.begin() + change.row);
                endInsertRows();
                break;
            }
        }

        for (qsizetype row = 0; row < target.size(); ++row) {
            if (shown.at(row) == target.at(row))
                continue;
            qsizetype last = row;
            while (last + 1 < target.size() && shown.at(last + 1) != target.at(last + 1))
                ++last;
            std::copy(target.cbegin() + row, target.cbegin() + last + 1, shown.begin() + row);
            Q_EMIT dataChanged(index(int(row)), index(int(last)));
            row = last;
        }
        if (shown.size() != before)
            Q_EMIT countChanged();
    }
};

// Rows of one Q_GADGET type: each of its published properties is a role of the same name, so a
// delegate declares what it reads as typed required properties.
class GadgetListModel : public KeyedListModel {
    Q_OBJECT

public:
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    GadgetListModel(const QMetaObject& rowType, QObject* parent);
    virtual qsizetype size() const = 0;
    virtual const void* gadgetAt(qsizetype row) const = 0;

private:
    const QMetaObject& m_rowType;
};

// A list of `Row`s (a Q_GADGET with a `key()` and ==) for a view.
template <typename Row>
class RowListModel final : public GadgetListModel {
public:
    explicit RowListModel(QObject* parent = nullptr) : GadgetListModel(Row::staticMetaObject, parent) {}

    const QList<Row>& rows() const { return m_rows; }
    void setRows(const QList<Row>& rows) {
        applyRows(m_rows, rows, [](const Row& row) { return row.key(); });
    }

protected:
    qsizetype size() const override { return m_rows.size(); }
    const void* gadgetAt(qsizetype row) const override { return &m_rows.at(row); }

private:
    QList<Row> m_rows;
};

} // namespace tovik
