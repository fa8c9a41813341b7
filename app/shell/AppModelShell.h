#pragma once

#include "app/shell/ShellModel.h"

#include <QPointer>

#include <functional>

namespace tovik {

class AppModel;
struct KeyCombo;

// The shell's view of the application's AppModel.
class AppModelShell final : public ShellModel {
    Q_OBJECT

public:
    // How the tray's tooltip writes a launcher shortcut.
    using ComboText = std::function<QString(const KeyCombo&)>;

    AppModelShell(AppModel& model, ComboText comboText, QObject* parent = nullptr);

    // The model behind the shell, which the application hands to its views and services.
    AppModel& appModel() const { return m_model; }

    bool isMenuPresented() const override;
    void setMenuPresented(bool presented) override;
    bool openedFromHotKey() const override;
    void setOpenedFromHotKey(bool fromHotKey) override;
    bool centersOnShortcut() const override;
    bool showsWelcome() const override;
    QSize panelSize() const override;
    void requestFocus() override;
    bool hasPendingClose() const override;
    void confirmPendingClose() override;
    void handleEscape() override;
    bool isRunInProgress() const override;
    QString hotKeyText() const override;

    QList<Workspace> workspaces() const override;
    void setLastFailure(const QString& failure) override;
    void launch(const Workspace& workspace) override;
    void switchTo(const Workspace& workspace) override;
    void close(const Workspace& workspace) override;
    void proposeWorkspace(const QString& folder) override;
    void importWorkspace(const QString& filePath) override;
    void startServices() override;

    // The desktop's background work, which needs the buses the application runs on; empty in a
    // shell without them.
    std::function<void()> backgroundServices;

private:
    AppModel& m_model;
    ComboText m_comboText;
    bool m_runInProgress = false;
};

} // namespace tovik
