#pragma once

#include "app/model/KeyedListModel.h"
#include "core/model/Workspace.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace tovik {

// One list of workspaces for a view, keyed by workspace UUID. refresh() compares the new rows
// with the shown ones and reports the removals, insertions, moves and changed rows (neighbours as
// one range), never a reset, so a view keeps its scroll position, hover and selection across the
// model's refreshes.
class WorkspaceListModel final : public KeyedListModel {
    Q_OBJECT

public:
    struct Entry {
        Workspace workspace;
        // Labels of what was found open; none when the workspace is not open.
        std::optional<QStringList> open;
        // Some enabled step names a place that is not on disk, as the last look at the disk
        // found (the model looks beside the GUI thread).
        bool hasMissingPaths = false;
        bool operator==(const Entry&) const = default;
    };
    using Source = std::function<QList<Entry>()>;

    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        SymbolRole,
        ColorRole,
        StepCountRole,
        HasHotKeyRole,
        IsOpenRole,
        OpenLabelsRole,
        // Entry::hasMissingPaths; a change of it is a change of the row.
        HasMissingPathsRole,
    };
    Q_ENUM(Role)

    explicit WorkspaceListModel(Source source, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Entry>& entries() const { return m_entries; }
    // Brings the rows in line with the source.
    void refresh();

private:
    Source m_source;
    QList<Entry> m_entries;
};

} // namespace tovik
