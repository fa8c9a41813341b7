#pragma once

#include <QObject>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace tovik {

// What the launcher panel and the Settings window show and how, apart from the rows themselves:
// whether the panel is up, which of its panes is open, its layout and size, the focus it asks
// for, the Settings tab and the workspace being edited. The two choices the person makes for
// good (the layout, centring on the shortcut) are kept in the user defaults. Main thread only.
class LauncherViewState final : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        bool isMenuPresented READ isMenuPresented WRITE setIsMenuPresented NOTIFY isMenuPresentedChanged)
    Q_PROPERTY(bool showsRunning READ showsRunning WRITE setShowsRunning NOTIFY showsRunningChanged)
    Q_PROPERTY(bool showsActions READ showsActions WRITE setShowsActions NOTIFY showsActionsChanged)
    Q_PROPERTY(bool centersOnShortcut READ centersOnShortcut WRITE setCentersOnShortcut NOTIFY
                   centersOnShortcutChanged)
    Q_PROPERTY(bool showsHistory READ showsHistory WRITE setShowsHistory NOTIFY showsHistoryChanged)
    Q_PROPERTY(bool showsAllListeners READ showsAllListeners WRITE setShowsAllListeners NOTIFY
                   showsAllListenersChanged)
    Q_PROPERTY(LauncherLayout launcherLayout READ launcherLayout WRITE setLauncherLayout NOTIFY
                   launcherLayoutChanged)
    Q_PROPERTY(bool showsAllWorkspaces READ showsAllWorkspaces WRITE setShowsAllWorkspaces NOTIFY
                   showsAllWorkspacesChanged)
    Q_PROPERTY(QSizeF panelSize READ panelSize WRITE setPanelSize NOTIFY panelSizeChanged)
    Q_PROPERTY(int focusRequest READ focusRequest WRITE setFocusRequest NOTIFY focusRequestChanged)
    // The canonical upper-case UUID text; empty when nothing is selected.
    Q_PROPERTY(QString editingWorkspaceID READ editingWorkspaceIDText WRITE setEditingWorkspaceIDText NOTIFY
                   editingWorkspaceIDChanged)
    Q_PROPERTY(SettingsTab settingsTab READ settingsTab WRITE setSettingsTab NOTIFY settingsTabChanged)

public:
    enum class SettingsTab { workspaces, general, about };
    Q_ENUM(SettingsTab)
    enum class LauncherLayout { slim, full };
    Q_ENUM(LauncherLayout)

    static QString rawValue(LauncherLayout layout);
    static std::optional<LauncherLayout> launcherLayoutFromRaw(const QString& raw);

    // What the state asks of the rest of the application.
    struct Host {
        // Every write of isMenuPresented, also one of the current value, once the value is
        // stored and before anyone is told.
        std::function<void(bool presented)> menuPresented;
        // The launcher's rows depend on the layout and on showsAllWorkspaces.
        std::function<void()> rowsChanged;
        // A new layout starts at its first row.
        std::function<void()> selectionReset;
    };

    // The layout and centring start as the user defaults have them.
    explicit LauncherViewState(Host host, QObject* parent = nullptr);
    ~LauncherViewState() override;

    bool isMenuPresented() const { return m_isMenuPresented; }
    void setIsMenuPresented(bool presented);
    // Showing the running processes and showing the history exclude each other.
    bool showsRunning() const { return m_showsRunning; }
    void setShowsRunning(bool shows);
    bool showsActions() const { return m_showsActions; }
    void setShowsActions(bool shows);
    bool centersOnShortcut() const { return m_centersOnShortcut; }
    void setCentersOnShortcut(bool centers);
    bool showsHistory() const { return m_showsHistory; }
    void setShowsHistory(bool shows);
    bool showsAllListeners() const { return m_showsAllListeners; }
    void setShowsAllListeners(bool shows);
    LauncherLayout launcherLayout() const { return m_launcherLayout; }
    // Every choice is stored, and leaves the list of all workspaces.
    void setLauncherLayout(LauncherLayout layout);
    bool showsAllWorkspaces() const { return m_showsAllWorkspaces; }
    void setShowsAllWorkspaces(bool shows);
    QSizeF panelSize() const { return m_panelSize; }
    void setPanelSize(const QSizeF& size);
    int focusRequest() const { return m_focusRequest; }
    void setFocusRequest(int request);
    const std::optional<QUuid>& editingWorkspaceID() const { return m_editingWorkspaceID; }
    void setEditingWorkspaceID(const std::optional<QUuid>& id);
    QString editingWorkspaceIDText() const;
    // Text that is no UUID selects nothing.
    void setEditingWorkspaceIDText(const QString& text);
    SettingsTab settingsTab() const { return m_settingsTab; }
    void setSettingsTab(SettingsTab tab);

Q_SIGNALS:
    void isMenuPresentedChanged();
    void showsRunningChanged();
    void showsActionsChanged();
    void centersOnShortcutChanged();
    void showsHistoryChanged();
    void showsAllListenersChanged();
    void launcherLayoutChanged();
    void showsAllWorkspacesChanged();
    void panelSizeChanged();
    void focusRequestChanged();
    void editingWorkspaceIDChanged();
    void settingsTabChanged();

private:
    Host m_host;
    bool m_isMenuPresented = false;
    bool m_showsRunning = false;
    bool m_showsActions = false;
    bool m_centersOnShortcut = false;
    bool m_showsHistory = false;
    bool m_showsAllListeners = false;
    LauncherLayout m_launcherLayout = LauncherLayout::full;
    bool m_showsAllWorkspaces = false;
    QSizeF m_panelSize{0, 0};
    int m_focusRequest = 0;
    std::optional<QUuid> m_editingWorkspaceID;
    SettingsTab m_settingsTab = SettingsTab::workspaces;
};

} // namespace tovik
