#pragma once

#include "core/model/Workspace.h"

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>

namespace tovik {

// The part of the application model the shell reads and drives: whether the launcher is shown
// and how, the size the launcher view asks for, the state behind the tray icon, and the
// operations links and files ask for. Main thread only.
class ShellModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~ShellModel() override = default;

    virtual bool isMenuPresented() const = 0;
    // Runs the model's change handler after every write.
    virtual void setMenuPresented(bool presented) = 0;
    virtual bool openedFromHotKey() const = 0;
    virtual void setOpenedFromHotKey(bool fromHotKey) = 0;
    virtual bool centersOnShortcut() const = 0;
    virtual bool showsWelcome() const = 0;
    // Zero until the launcher view reports the size it needs.
    virtual QSize panelSize() const = 0;
    // Asks the launcher view to move keyboard focus to its search field.
    virtual void requestFocus() = 0;
    virtual bool hasPendingClose() const = 0;
    virtual void confirmPendingClose() = 0;
    virtual void handleEscape() = 0;
    virtual bool isRunInProgress() const = 0;
    // The launcher shortcut as the tray's tooltip writes it ("Meta+Ctrl+Alt+K").
    virtual QString hotKeyText() const = 0;

    virtual QList<Workspace> workspaces() const = 0;
    virtual void setLastFailure(const QString& failure) = 0;
    // What links ask for, on behalf of the program that sent them: a workspace that came from
    // another program and that the person has not acted on yet is asked about in the panel
    // first.
    // The launch asks first when other processes hold one of its wait-for ports.
    virtual void launch(const Workspace& workspace) = 0;
    virtual void switchTo(const Workspace& workspace) = 0;
    virtual void close(const Workspace& workspace) = 0;
    // Asks in the panel whether to add a workspace built from the folder's contents (a real,
    // absolute path); added, selected in the editor and announced only on the person's answer.
    virtual void proposeWorkspace(const QString& folder) = 0;
    virtual void importWorkspace(const QString& filePath) = 0;

    // Start-up: the global shortcuts, the time log's observers and the notifications.
    virtual void startServices() = 0;

Q_SIGNALS:
    void menuPresentedChanged();
    void panelSizeChanged();
    void runInProgressChanged();
    void hotKeyTextChanged();
};

} // namespace tovik
