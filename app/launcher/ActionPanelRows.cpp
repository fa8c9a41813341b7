/*
 * Keeps the action panel's row model in step with the controller's shown actions for the current
 * filter. Setting the controller or the filter rebuilds the rows, and a connection to the
 * controller's changed signal rebuilds them whenever the launcher changes.
 */
#include "app/launcher/ActionPanelRows.h"

namespace tovik {

ActionPanelRows::ActionPanelRows(QObject* parent) : QObject(parent), m_rows(this) {}

void ActionPanelRows::setController(LauncherController* controller) {
    if (controller == m_controller)
        return;
    // Cuts the previous controller's connection first, so only the current controller triggers
    // rebuilds.
    disconnect(m_follows);
    m_controller = controller;
    if (controller)
        m_follows = connect(controller, &LauncherController::changed, this, &ActionPanelRows::update);
    update();
    Q_EMIT controllerChanged();
}

void ActionPanelRows::setFilter(const QString& filter) {
    if (filter == m_filter)
        return;
    m_filter = filter;
    update();
    Q_EMIT filterChanged();
}

void ActionPanelRows::update() {
    QList<ActionRow> rows;
    // With no controller the model is given an empty list.
    if (m_controller) {
        for (const launcher::Action& action : m_controller->shownActions(m_filter))
            rows.append({int(action.kind), action.title, action.symbol, action.keys.value_or(QString()),
                         action.isDestructive});
    }
    m_rows.setRows(rows);
}

} // namespace tovik
