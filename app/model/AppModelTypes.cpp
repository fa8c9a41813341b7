/*
 * Implements the out-of-line accessors of the view values. Ids are turned into text through
 * uuidText. The run's failed and not-run totals are recounted over the step rows on every read,
 * not stored, so they always match the current rows.
 */
#include "app/model/AppModelTypes.h"

#include "core/common/Uuid.h"

#include <algorithm>

namespace tovik {

QString PortConflict::workspaceId() const {
    return uuidText(workspace.id);
}

QString RunProgressRow::idText() const {
    return uuidText(id);
}

int RunProgress::failedCount() const {
    return int(std::count_if(steps.cbegin(), steps.cend(),
                             [](const Row& row) { return row.state.kind == State::Kind::failed; }));
}

int RunProgress::didNotRunCount() const {
    return int(std::count_if(steps.cbegin(), steps.cend(),
                             [](const Row& row) { return row.state.kind == State::Kind::didNotRun; }));
}

// Wraps each row in a QVariant, keeping row order, so QML can read the list.
QVariantList RunProgress::stepValues() const {
    QVariantList values;
    values.reserve(steps.size());
    for (const Row& row : steps)
        values.append(QVariant::fromValue(row));
    return values;
}

} // namespace tovik
