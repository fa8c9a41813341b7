#include "app/settings/SettingsWindow.h"

#include "app/model/AppModel.h"
#include "app/settings/AboutInfo.h"
#include "app/settings/CommandLineToolModel.h"
#include "app/settings/GeneralSettingsModel.h"
#include "app/settings/HotKeySwitch.h"
#include "app/settings/PermissionsModel.h"
#include "app/settings/ShortcutRecorderModel.h"
#include "app/settings/editor/EditorDialogs.h"
#include "app/settings/editor/WorkspaceEditorModel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

// The views' QML module is linked in statically.
Q_IMPORT_QML_PLUGIN(TovikPlugin)

namespace tovik {

namespace {

const QString tabNames[] = {QStringLiteral("workspaces"), QStringLiteral("general"), QStringLiteral("about")};

} // namespace

SettingsContext::SettingsContext(AppModel& model, const SettingsServices& services,
                                 CommandLineToolModel* commandLineTool, QObject* parent)
    : QObject(parent), m_model(model), m_general(new GeneralSettingsModel(model, services.reveal, this)),
      m_shortcut(new ShortcutRecorderModel(model, *services.hotKeys, *services.beep, this)),
      m_permissions(new PermissionsModel(services.hasWindowAccess, services.notificationsAllowed, this,
                                         services.missesNativeWindows)),
      m_commandLineTool(commandLineTool ? commandLineTool : new CommandLineToolModel(this)),
      m_about(new AboutInfo(AboutInfo::buildConstants(), this)),
      m_editorDialogs(services.editorDialogs ? services.editorDialogs
                                             : std::make_shared<DesktopEditorDialogs>()),
      m_workspaces(
          new WorkspaceEditorModel(model, *m_editorDialogs, *services.hotKeys, *services.beep, this)) {
    m_commandLineTool->setParent(this);
    connect(&m_model, &AppModel::settingsTabChanged, this, &SettingsContext::tabChanged);
}

SettingsContext::~SettingsContext() = default;

QString SettingsContext::tab() const {
    return tabNames[static_cast<int>(m_model.settingsTab())];
}

void SettingsContext::setTab(const QString& tab) {
    for (int i = 0; i < 3; ++i) {
        if (tabNames[i] == tab)
            m_model.setSettingsTab(static_cast<AppModel::SettingsTab>(i));
    }
}

QObject* SettingsContext::general() const {
    return m_general;
}

QObject* SettingsContext::shortcut() const {
    return m_shortcut;
}

QObject* SettingsContext::permissions() const {
    return m_permissions;
}

QObject* SettingsContext::commandLineTool() const {
    return m_commandLineTool;
}

QObject* SettingsContext::about() const {
    return m_about;
}

QObject* SettingsContext::workspaces() const {
    return m_workspaces;
}

SettingsWindow::SettingsWindow(AppModel& model, QQmlEngine& engine, SettingsServices services,
                               QObject* parent)
    : QObject(parent), m_model(model), m_engine(engine), m_services(std::move(services)) {}

SettingsWindow::~SettingsWindow() {
    // The window's views bind to the context; they go first.
    delete m_window;
}

void SettingsWindow::open() {
    if (!m_window) {
        m_context = std::make_unique<SettingsContext>(m_model, m_services);
        // Qt 6.4 keeps a statically linked module's qmldir under qrc:/<URI>/ without looking there.
        if (!m_engine.importPathList().contains(QStringLiteral("qrc:/")))
            m_engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/Tovik/SettingsWindow.qml")));
        QObject* created = component.createWithInitialProperties(
            {{QStringLiteral("settings"), QVariant::fromValue<QObject*>(m_context.get())}});
        m_window = qobject_cast<QQuickWindow*>(created);
        if (!m_window) {
            qWarning("The Settings window could not be made: %s", qPrintable(component.errorString()));
            delete created;
            m_context.reset();
            return;
        }
        m_context->shortcutModel().recorder().setWindow(m_window);
    }
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

} // namespace tovik
