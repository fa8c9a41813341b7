#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QVariantList>

#include <optional>

namespace tovik {

class AppModel;
struct Workspace;

// A workspace as the desktop's actions offer it: its id, its trimmed name and its symbol
// ("square.stack" when it has none).
struct WorkspaceEntity {
    QString id;
    QString name;
    QString symbol;

    static WorkspaceEntity of(const Workspace& workspace);
    bool operator==(const WorkspaceEntity&) const = default;
};

QDBusArgument& operator<<(QDBusArgument& argument, const WorkspaceEntity& entity);
const QDBusArgument& operator>>(const QDBusArgument& argument, WorkspaceEntity& entity);

// The application's actions for the desktop (launchers, docks, scripts): launch, close or switch
// to a workspace by id, and show the launcher. Each runs in the application, on the main thread,
// through the same model operations as the launcher, and answers at once with the sentence to
// show; the operation itself goes on in the model, which reports its own failures.
class DesktopActions final : public QObject {
    Q_OBJECT
public:
    // The action names of org.freedesktop.Application.ActivateAction.
    static const QString launchAction;
    static const QString closeAction;
    static const QString switchAction;
    static const QString showLauncherAction;
    // The D-Bus error names an action fails with.
    static const QString workspaceMissingError;
    static const QString unknownActionError;
    // A workspace that came from another program and that the person has not acted on yet: the
    // panel asks the person instead.
    static const QString needsConfirmationError;

    enum class Action { launch, close, switchTo };

    // An action's answer: the dialog text, or the failure's error name and text.
    struct Reply {
        bool succeeded = false;
        QString text;
        QString errorName;
        bool operator==(const Reply&) const = default;
    };

    explicit DesktopActions(AppModel& model, QObject* parent = nullptr);

    // The workspace with the id, found by id alone; `name` is what the caller knows it by and
    // names it in the failure when no workspace has that id any more. A workspace the person has
    // not confirmed is not acted on: the panel asks about it, and the answer is that failure.
    Reply perform(Action action, const QUuid& id, const QString& name);
    // An id as text; text that is no UUID names no workspace.
    Reply perform(Action action, const QString& idText);
    void showLauncher();

    // org.freedesktop.Application.ActivateAction: the shell's service forwards its calls here.
    // The workspace actions take one parameter, the workspace's UUID as a string.
    Reply activateAction(const QString& name, const QVariantList& parameter);

    // Every workspace, in file order.
    QList<WorkspaceEntity> suggestedEntities() const;
    // The workspaces whose names fit the text, best first, as the launcher ranks them.
    QList<WorkspaceEntity> entitiesMatching(const QString& text) const;
    // The workspaces with these ids, in file order; unknown ids are left out.
    QList<WorkspaceEntity> entitiesFor(const QList<QUuid>& ids) const;

    // "Tovik Launcher has no workspace called <name>."
    static QString workspaceMissingText(const QString& name);
    static QString needsConfirmationText(const QString& name);
    static QString matchTooLongText();

private:
    QPointer<AppModel> m_model;
};

// The interface "com.dorvane.dozadazazevav.Workspaces" on the application's bus object: List,
// Match(text), and Launch, Close and Switch by id answering with the sentence to show or a D-Bus
// error carrying the failure's text. Create it as a child of the object the application
// registers at its object path (with QDBusConnection::ExportAdaptors).
class WorkspacesAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.dorvane.dozadazazevav.Workspaces")
public:
    WorkspacesAdaptor(QObject* busObject, DesktopActions& actions, QDBusConnection bus);

    // Sends the reply's failure as the error answer to the call; false when it succeeded.
    static bool sendFailure(const DesktopActions::Reply& reply, const QDBusMessage& call,
                            QDBusConnection bus);

public Q_SLOTS:
    QList<tovik::WorkspaceEntity> List();
    // A text longer than any matched name is refused with an error.
    QList<tovik::WorkspaceEntity> Match(const QString& text, const QDBusMessage& message);
    QString Launch(const QString& id, const QDBusMessage& message);
    QString Close(const QString& id, const QDBusMessage& message);
    QString Switch(const QString& id, const QDBusMessage& message);

private:
    QString answer(DesktopActions::Action action, const QString& id, const QDBusMessage& message);

    QPointer<DesktopActions> m_actions;
    QDBusConnection m_bus;
};

} // namespace tovik

Q_DECLARE_METATYPE(tovik::WorkspaceEntity)
