#include "app/shell/ApplicationModel.h"

#include "core/common/FileUrl.h"
#include "core/model/WorkspaceExport.h"
#include "core/model/WorkspaceStore.h"
#include "core/model/WorkspaceTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tovik {

namespace {

// The shell's own model: the state the tray and the panel need and the workspace list kept in
// workspaces.json, with imports and additions. Runs and closes are the launcher's and are not
// offered here.
class BasicShellModel final : public ShellModel {
public:
    BasicShellModel() {
        try {
            m_workspaces = m_store.load();
        } catch (const std::exception& error) {
            m_lastFailure =
                QStringLiteral("Couldn't read workspaces.json: ") + WorkspaceStore::describe(error);
        }
    }

    bool isMenuPresented() const override { return m_menuPresented; }
    void setMenuPresented(bool presented) override {
        m_menuPresented = presented;
        Q_EMIT menuPresentedChanged();
    }
    bool openedFromHotKey() const override { return m_openedFromHotKey; }
    void setOpenedFromHotKey(bool fromHotKey) override { m_openedFromHotKey = fromHotKey; }
    bool centersOnShortcut() const override { return false; }
    bool showsWelcome() const override { return false; }
    QSize panelSize() const override { return {}; }
    void requestFocus() override {}
    bool hasPendingClose() const override { return false; }
    void confirmPendingClose() override {}
    void handleEscape() override { setMenuPresented(false); }
    bool isRunInProgress() const override { return false; }
    QString hotKeyText() const override { return QStringLiteral("Meta+Ctrl+Alt+K"); }

    QList<Workspace> workspaces() const override { return m_workspaces; }
    void setLastFailure(const QString& failure) override { m_lastFailure = failure; }
    void launch(const Workspace&) override {}
    void launchCheckingPorts(const Workspace&) override {}
    void switchTo(const Workspace&) override {}
    void close(const Workspace&) override {}
    void addWorkspace(const QString& folder) override {
        const FileUrl url = FileUrl::fromLocalPath(folder, true);
        m_workspaces.append(WorkspaceTemplate::detect(url).makeWorkspace(url));
        save();
    }
    void notifyAdded(const Workspace&) override {}
    void importWorkspace(const QString& filePath) override {
        QFile file(filePath);
        QStringList names;
        for (const Workspace& workspace : m_workspaces)
            names.append(workspace.name);
        try {
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error(file.errorString().toStdString());
            m_workspaces.append(WorkspaceExport::importWorkspace(file.readAll(), names, QDir::homePath()));
            save();
        } catch (const std::exception& error) {
            setLastFailure(QStringLiteral("Couldn't import ") + QFileInfo(filePath).fileName() +
                           QStringLiteral(": ") + QString::fromUtf8(error.what()));
            setMenuPresented(true);
        }
    }
    void startServices() override {}

private:
    void save() {
        try {
            m_store.save(m_workspaces);
        } catch (const std::exception& error) {
            m_lastFailure = QString::fromUtf8(error.what());
        }
    }

    WorkspaceStore m_store;
    QList<Workspace> m_workspaces;
    QString m_lastFailure;
    bool m_menuPresented = false;
    bool m_openedFromHotKey = false;
};

} // namespace

std::unique_ptr<ShellModel> createApplicationModel() {
    return std::make_unique<BasicShellModel>();
}

QUrl applicationLauncherView() {
    return QUrl(QStringLiteral("qrc:/tovik/shell/PanelPlaceholder.qml"));
}

} // namespace tovik
