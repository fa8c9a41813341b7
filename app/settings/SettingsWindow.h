#pragma once

#include "platform/system/Outcome.h"

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QQuickItem;

namespace tovik {

class AboutInfo;
class AppModel;
class CommandLineToolModel;
class EditorDialogs;
class GeneralSettingsModel;
class LauncherHotKeys;
class PermissionsModel;
class ShortcutRecorderModel;
class WorkspaceEditorModel;

namespace platform {
class Beep;
}

// What the Settings window needs from the desktop beside the model.
struct SettingsServices {
    // The launcher shortcut and the switch for every global shortcut.
    LauncherHotKeys* hotKeys = nullptr;
    platform::Beep* beep = nullptr;
    std::function<platform::Outcome(const QString& path)> reveal;
    std::function<bool()> hasWindowAccess;
    // Whether window access leaves out the desktop's native windows; none: it never does.
    std::function<bool()> missesNativeWindows;
    std::function<bool()> notificationsAllowed;
    // The workspace editor's choosers; none uses the desktop's.
    std::shared_ptr<EditorDialogs> editorDialogs;
};

namespace SettingsPlacement {

// The Settings window's area for content of `size` on a screen whose free area is `available`,
// with the window manager's frame around it (`frame`, zero until the window was first shown).
// Opening: centred in the area. Changing size while shown (another tab): the top edge and the
// horizontal centre of `current` stay. Either way the framed window is then moved inside the
// area; one larger than it keeps its title bar and left edge inside.
QRect contentArea(QSize size, const std::optional<QRect>& current, const QRect& available,
                  const QMargins& frame);

} // namespace SettingsPlacement

// Everything the Settings window's views bind to, handed to them as one object: the selected tab
// (the model's settingsTab) and the parts of each tab.
class SettingsContext final : public QObject {
    Q_OBJECT
    // "workspaces", "general" or "about".
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(QObject* general READ general CONSTANT)
    Q_PROPERTY(QObject* shortcut READ shortcut CONSTANT)
    Q_PROPERTY(QObject* permissions READ permissions CONSTANT)
    Q_PROPERTY(QObject* commandLineTool READ commandLineTool CONSTANT)
    Q_PROPERTY(QObject* about READ about CONSTANT)
    Q_PROPERTY(QObject* workspaces READ workspaces CONSTANT)

public:
    // commandLineTool: none uses the real installer for this executable.
    SettingsContext(AppModel& model, const SettingsServices& services,
                    CommandLineToolModel* commandLineTool = nullptr, QObject* parent = nullptr);
    ~SettingsContext() override;

    QString tab() const;
    void setTab(const QString& tab);

    QObject* general() const;
    QObject* shortcut() const;
    QObject* permissions() const;
    QObject* commandLineTool() const;
    QObject* about() const;
    QObject* workspaces() const;

    WorkspaceEditorModel& workspaceEditor() const { return *m_workspaces; }
    GeneralSettingsModel& generalModel() const { return *m_general; }
    ShortcutRecorderModel& shortcutModel() const { return *m_shortcut; }
    PermissionsModel& permissionsModel() const { return *m_permissions; }
    CommandLineToolModel& commandLineToolModel() const { return *m_commandLineTool; }

Q_SIGNALS:
    void tabChanged();

private:
    AppModel& m_model;
    GeneralSettingsModel* m_general;
    ShortcutRecorderModel* m_shortcut;
    PermissionsModel* m_permissions;
    CommandLineToolModel* m_commandLineTool;
    AboutInfo* m_about;
    std::shared_ptr<EditorDialogs> m_editorDialogs;
    WorkspaceEditorModel* m_workspaces;
};

// The Settings window: created on first use and kept, shown on the tab the model's settingsTab
// names. It has no size of its own: it opens at the size of that tab's content, centred on the
// screen under the pointer, and takes the size of each tab chosen while it shows. The person
// cannot resize it, since every tab has the size of its content.
class SettingsWindow final : public QObject {
    Q_OBJECT

public:
    SettingsWindow(AppModel& model, QQmlEngine& engine, SettingsServices services, QObject* parent = nullptr);
    ~SettingsWindow() override;

    // Creates the window the first time, then shows it, raises it and asks for the focus.
    void open();
    // None until the first open(), or when the window could not be made.
    QQuickWindow* window() const { return m_window; }
    SettingsContext* context() const { return m_context.get(); }

private:
    // Sizes the window to its content; `opening` places it afresh on the pointer's screen.
    void fitToContent(bool opening);
    void fitLater();

    AppModel& m_model;
    QQmlEngine& m_engine;
    SettingsServices m_services;
    std::unique_ptr<SettingsContext> m_context;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_view;
    bool m_fitPending = false;
};

} // namespace tovik
