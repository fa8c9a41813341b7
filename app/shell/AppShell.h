#pragma once

#include "app/shell/LinkRouter.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QUrl>

#include <functional>
#include <memory>

class QMenu;
class QQmlEngine;

namespace tovik {

namespace platform {
class GlobalHotKey;
}

class PanelWindow;
class ShellModel;
class TrayIcon;

// The application's frame around its model: the start-up sequence, the tray icon and its menu,
// the launcher panel that follows the model's isMenuPresented (every way the panel goes, the
// window manager's close included, writes it back), and what happens to opened links and files.
// Main thread only.
class AppShell final : public QObject {
    Q_OBJECT

public:
    // Shown before the first write of isMenuPresented on the first run, so the welcome strip
    // appears under the tray icon by itself.
    static constexpr int firstRunDelayMs = 600;

    AppShell(ShellModel& model, QQmlEngine& engine, const QUrl& launcherView, QObject* parent = nullptr);
    ~AppShell() override;

    // The start-up sequence; once.
    void start();

    // Items opened with the application (links, exported workspace files), in order; beyond
    // maxOpenedItems at once, the rest are left with a failure that says so.
    void openItems(const QStringList& items);
    static constexpr qsizetype maxOpenedItems = 64;
    static QString tooManyItemsText(qsizetype count);
    // The person started the application again with nothing to open.
    void reopen();
    // Carries out the router's decision for one item.
    void apply(const LinkRouter::Outcome& outcome);
    // Leaves the launcher for the Settings window on the tab the model's settingsTab names: the
    // panel closes, the window opens (made the first time) and takes the focus.
    void openSettings();
    void setSettingsOpener(std::function<void()> open) { m_openSettings = std::move(open); }

    PanelWindow* panel() const { return m_panel.get(); }
    TrayIcon* trayIcon() const { return m_tray.get(); }

private:
    void onTrayActivated(QSystemTrayIcon::ActivationReason reason);
    void showContextMenu();
    void syncPresentation(bool presented);
    void showPanel(bool nearTrayIcon);
    void resizePanel();
    void dismissIfNeeded();
    void onPanelActiveChanged();
    void onPanelClosedByWindowManager();
    void updateOutsideEscape();
    QSize panelSizeToShow() const;

    ShellModel& m_model;
    QQmlEngine& m_engine;
    QUrl m_launcherView;
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<PanelWindow> m_panel;
    QPointer<QMenu> m_menu;
    // Since the last dismissal of the panel; invalid until there was one.
    QElapsedTimer m_sinceDismissal;
    bool m_isSyncingPresentation = false;
    bool m_shownPresented = false;
    std::function<void()> m_openSettings;
    // Escape typed into another program while the panel shows.
    std::unique_ptr<platform::GlobalHotKey> m_outsideEscape;
};

} // namespace tovik
