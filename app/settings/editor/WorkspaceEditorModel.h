#pragma once

#include "core/model/Workspace.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <optional>

namespace tovik {

class AppModel;
class EditorDialogs;
class HotKeySwitch;
class WorkspaceDetail;

namespace platform {
class Beep;
}

// The Workspaces tab: the list of every workspace with its add menu, delete button and row menu,
// and the form of the selected one. The list and the selection are the model's (workspaces and
// editingWorkspaceID); this only keeps the workspace a delete confirmation asks about.
class WorkspaceEditorModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* list READ list CONSTANT)
    // The selected workspace's UUID text; empty when none.
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY selectionChanged)
    // The selected workspace's form; null when nothing (or a workspace that is gone) is selected.
    Q_PROPERTY(QObject* detail READ detailObject NOTIFY detailChanged)
    Q_PROPERTY(QString emptyDetailText READ emptyDetailText NOTIFY listChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY selectionChanged)
    // Each item as {kind ("folder", "templates", "blank", "import", "divider", "duplicate"), title, help}.
    Q_PROPERTY(QVariantList addMenuItems READ addMenuItems NOTIFY selectionChanged)
    // Each template as {index, title, symbol}.
    Q_PROPERTY(QVariantList templateItems READ templateItems CONSTANT)
    Q_PROPERTY(bool asksDeletion READ asksDeletion NOTIFY pendingDeletionChanged)
    Q_PROPERTY(QString deletionTitle READ deletionTitle NOTIFY pendingDeletionChanged)
    Q_PROPERTY(QString deletionMessage READ deletionMessage CONSTANT)
    Q_PROPERTY(QString missingPathsHelp READ missingPathsHelp CONSTANT)

public:
    // "Delete “name”?"
    static QString deletionTitle(const QString& name);
    // A template's menu label: its title with one more ellipsis.
    static QString templateLabel(int templateIndex);

    WorkspaceEditorModel(AppModel& model, EditorDialogs& dialogs, HotKeySwitch& hotKeys, platform::Beep& beep,
                         QObject* parent = nullptr);
    ~WorkspaceEditorModel() override;

    QObject* list() const;
    QString selectedId() const;
    WorkspaceDetail* detail() const { return m_detail; }
    QObject* detailObject() const;
    QString emptyDetailText() const;
    bool canDelete() const;
    QVariantList addMenuItems() const;
    QVariantList templateItems() const;
    bool asksDeletion() const { return m_pendingDeletion.has_value(); }
    QString deletionTitle() const;
    QString deletionMessage() const;
    QString missingPathsHelp() const;
    const std::optional<Workspace>& pendingDeletion() const { return m_pendingDeletion; }

    // The tab came on screen: with nothing selected, the first workspace is.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void select(const QString& workspaceId);
    Q_INVOKABLE void newFromFolder();
    Q_INVOKABLE void newFromTemplate(int templateIndex);
    Q_INVOKABLE void addBlank();
    Q_INVOKABLE void importFile();
    Q_INVOKABLE void duplicateSelected();
    Q_INVOKABLE void duplicate(const QString& workspaceId);
    Q_INVOKABLE void exportWorkspace(const QString& workspaceId);
    // The row menu's "Delete…": asks about that row's workspace.
    Q_INVOKABLE void askDeletion(const QString& workspaceId);
    // The minus button: asks about the selected workspace.
    Q_INVOKABLE void askDeletionOfSelected();
    Q_INVOKABLE void confirmDeletion();
    Q_INVOKABLE void cancelDeletion();
    // The workspace at `from` ends up at `to`.
    Q_INVOKABLE void moveWorkspace(int from, int to);

Q_SIGNALS:
    void selectionChanged();
    void detailChanged();
    void listChanged();
    void pendingDeletionChanged();

private:
    void followSelection();
    void setPendingDeletion(const std::optional<Workspace>& workspace);

    AppModel& m_model;
    EditorDialogs& m_dialogs;
    HotKeySwitch& m_hotKeys;
    platform::Beep& m_beep;
    WorkspaceDetail* m_detail = nullptr;
    std::optional<Workspace> m_pendingDeletion;
};

} // namespace tovik
