#pragma once

#include "app/model/KeyedListModel.h"
#include "core/model/Workspace.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

namespace tovik {

class AddStepMenu;
class AppModel;
class EditorDialogs;
class HotKeySwitch;
class IconGrid;
class StepRowModel;
class WorkspaceEditor;
class WorkspaceShortcutField;

namespace platform {
class Beep;
}

// A step's editing row in the editor's list.
struct StepRowItem {
    Q_GADGET
    Q_PROPERTY(QObject* stepRow MEMBER stepRow)

public:
    QUuid key() const { return id; }

    QUuid id;
    QObject* stepRow = nullptr;
    bool operator==(const StepRowItem&) const = default;
};

// The form of one workspace in the editor, written through to the model's list at once: every
// setter replaces the workspace in AppModel.workspaces and the model's autosave stores it. Made
// afresh for each selected workspace.
class WorkspaceDetail final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString workspaceId READ workspaceId CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    // Null for the default symbol, else the stored name.
    Q_PROPERTY(QVariant symbol READ symbol WRITE setSymbol NOTIFY changed)
    // Null for the automatic colour, else the stored colour name.
    Q_PROPERTY(QVariant color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(bool keepAwake READ keepAwake WRITE setKeepAwake NOTIFY changed)
    Q_PROPERTY(QString closeCommand READ closeCommand WRITE setCloseCommand NOTIFY changed)
    // Each step as {stepId, summary, enabled, kind}.
    Q_PROPERTY(QVariantList steps READ steps NOTIFY changed)
    // The editing row of each step (StepRowItem), in step order. Rows live as long as their
    // steps and the list follows adds, moves and deletes row by row, so no change rebuilds the
    // other rows (and the field being typed in keeps its text and focus).
    Q_PROPERTY(QObject* stepRows READ stepRowsObject CONSTANT)
    Q_PROPERTY(bool hasSteps READ hasSteps NOTIFY changed)
    Q_PROPERTY(QString layoutText READ layoutText NOTIFY changed)
    Q_PROPERTY(bool hasLayout READ hasLayout NOTIFY changed)
    Q_PROPERTY(bool canSaveLayout READ canSaveLayout NOTIFY changed)
    Q_PROPERTY(QString saveLayoutHelp READ saveLayoutHelp NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(QObject* addStepMenu READ addStepMenuObject CONSTANT)
    Q_PROPERTY(QObject* shortcut READ shortcutObject CONSTANT)
    // The icon picker's grid; its query starts empty each time the picker opens.
    Q_PROPERTY(QObject* iconGrid READ iconGridObject CONSTANT)

public:
    // "No layout saved", "1 window placed on launch", "3 windows placed on launch".
    static QString layoutText(int savedFrames);
    // The form's fixed texts by key: "keepAwake", "keepAwakeHelp", "noSteps", "stepsFooter",
    // "layoutFooter", "teardownTitle", "teardownPrompt", "teardownFooter", ...
    static QVariantMap texts();
    // The list with the element at `from` moved so that it ends up at `to`; unchanged when either
    // is out of range.
    template <typename T>
    static QList<T> moved(QList<T> list, int from, int to) {
        if (from < 0 || to < 0 || from >= list.size() || to >= list.size() || from == to)
            return list;
        list.move(from, to);
        return list;
    }

    // editor: the model's binding to the workspace.
    WorkspaceDetail(AppModel& model, std::unique_ptr<WorkspaceEditor> editor, EditorDialogs& dialogs,
                    HotKeySwitch& hotKeys, platform::Beep& beep, QObject* parent = nullptr);
    ~WorkspaceDetail() override;

    Workspace workspace() const;
    QString workspaceId() const;
    QString name() const;
    void setName(const QString& name);
    QVariant symbol() const;
    void setSymbol(const QVariant& symbol);
    QVariant color() const;
    void setColor(const QVariant& color);
    bool keepAwake() const;
    // Off stores nothing rather than false.
    void setKeepAwake(bool keepAwake);
    QString closeCommand() const;
    // An empty text stores nothing; any other text is stored as typed, spaces included.
    void setCloseCommand(const QString& command);
    QVariantList steps() const;
    const RowListModel<StepRowItem>& stepRows() const { return m_stepRows; }
    QObject* stepRowsObject() { return &m_stepRows; }
    bool hasSteps() const;
    QString layoutText() const;
    bool hasLayout() const;
    bool canSaveLayout() const;
    QString saveLayoutHelp() const;

    AddStepMenu& addStepMenu() const { return *m_addStepMenu; }
    WorkspaceShortcutField& shortcut() const { return *m_shortcut; }
    QObject* addStepMenuObject() const;
    QObject* shortcutObject() const;
    QObject* iconGridObject() const;

    // The step at `from` ends up at `to`.
    Q_INVOKABLE void moveStep(int from, int to);
    // Removes every step with this id (its UUID text).
    Q_INVOKABLE void deleteStep(const QString& stepId);
    Q_INVOKABLE void clearLayout();
    Q_INVOKABLE void saveLayout();
    // Launches the workspace as it is now, through the port question when it waits for ports.
    Q_INVOKABLE void runNow();

Q_SIGNALS:
    void changed();

private:
    void write(const Workspace& workspace);
    // Makes a row for each new step and drops the rows of removed ones.
    void followSteps();
    int savedFrames() const;

    AppModel& m_model;
    std::unique_ptr<WorkspaceEditor> m_editor;
    AddStepMenu* m_addStepMenu;
    WorkspaceShortcutField* m_shortcut;
    IconGrid* m_iconGrid;
    EditorDialogs& m_dialogs;
    QList<StepRowModel*> m_rows;
    RowListModel<StepRowItem> m_stepRows;
};

} // namespace tovik
