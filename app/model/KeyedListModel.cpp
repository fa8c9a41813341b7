/*
 * Maps each property a gadget type declares itself to a role, numbered from Qt::UserRole + 1 in
 * declaration order, and reads a row's value through the subclass's gadgetAt.
 */
#include "app/model/KeyedListModel.h"

namespace tovik {

GadgetListModel::GadgetListModel(const QMetaObject& rowType, QObject* parent)
    : KeyedListModel(parent), m_rowType(rowType) {}

int GadgetListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(size());
}

QVariant GadgetListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Inverts roleNames: with propertyOffset 1, role UserRole + 1 gives property 1; inherited
    // properties and roles from outside this range read as invalid.
    const int property = role - Qt::UserRole - 1 + m_rowType.propertyOffset();
    if (property < m_rowType.propertyOffset() || property >= m_rowType.propertyCount())
        return {};
    return m_rowType.property(property).readOnGadget(gadgetAt(index.row()));
}

QHash<int, QByteArray> GadgetListModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (int i = m_rowType.propertyOffset(); i < m_rowType.propertyCount(); ++i)
        names.insert(Qt::UserRole + 1 + i - m_rowType.propertyOffset(), m_rowType.property(i).name());
    return names;
}

} // namespace tovik
