#pragma once

#include "app/launcher/LauncherController.h"
#include "app/launcher/PaneRows.h"
#include "app/model/KeyedListModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tovik {

// The action panel's rows for what is typed in its filter: a row stays the same row while the
// filter narrows or the selected workspace changes, so its delegate and hover stay.
class ActionPanelRows : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(
        tovik::LauncherController* controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    // ActionRow, in the panel's order.
    Q_PROPERTY(QObject* rows READ rowsObject CONSTANT)

public:
    explicit ActionPanelRows(QObject* parent = nullptr);

    LauncherController* controller() const { return m_controller; }
    void setController(LauncherController* controller);
    QString filter() const { return m_filter; }
    void setFilter(const QString& filter);
    const RowListModel<ActionRow>& rows() const { return m_rows; }
    QObject* rowsObject() { return &m_rows; }

Q_SIGNALS:
    void controllerChanged();
    void filterChanged();

private:
    void update();

    QPointer<LauncherController> m_controller;
    QMetaObject::Connection m_follows;
    QString m_filter;
    RowListModel<ActionRow> m_rows;
};

} // namespace tovik
