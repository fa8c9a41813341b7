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

#include <QCursor>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cmath>

// The views' QML module is linked in statically.
Q_IMPORT_QML_PLUGIN(TovikPlugin)

namespace tovik {

namespace SettingsPlacement {

namespace {

// The start of a length that lies inside [areaStart, areaStart + areaLength), the start winning
// when it cannot.
int inside(int start, int length, int areaStart, int areaLength) {
    return std::max(std::min(start, areaStart + areaLength - length), areaStart);
}

} // namespace

QRect contentArea(QSize size, const std::optional<QRect>& current, const QRect& available,
                  const QMargins& frame) {
    const QSize framed = size.grownBy(frame);
    QPoint topLeft; // of the framed window
    if (current) {
        topLeft = QPoint(current->x() + current->width() / 2 - size.width() / 2 - frame.left(),
                         current->y() - frame.top());
    } else {
        topLeft = available.topLeft() + QPoint((available.width() - framed.width()) / 2,
                                               (available.height() - framed.height()) / 2);
    }
    if (available.isValid()) {
        topLeft.setX(inside(topLeft.x(), framed.width(), available.x(), available.width()));
        topLeft.setY(inside(topLeft.y(), framed.height(), available.y(), available.height()));
    }
    return QRect(topLeft + QPoint(frame.left(), frame.top()), size);
}

} // namespace SettingsPlacement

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
    connect(m_model.viewState(), &LauncherViewState::settingsTabChanged, this, &SettingsContext::tabChanged);
}

SettingsContext::~SettingsContext() = default;

QString SettingsContext::tab() const {
    return tabNames[static_cast<int>(m_model.viewState()->settingsTab())];
}

void SettingsContext::setTab(const QString& tab) {
    for (int i = 0; i < 3; ++i) {
        if (tabNames[i] == tab)
            m_model.viewState()->setSettingsTab(static_cast<LauncherViewState::SettingsTab>(i));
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
        for (QQuickItem* child : m_window->contentItem()->childItems()) {
            if (child->objectName() == QLatin1String("settingsView"))
                m_view = child;
        }
        if (m_view) {
            connect(m_view, &QQuickItem::implicitWidthChanged, this, &SettingsWindow::fitLater);
            connect(m_view, &QQuickItem::implicitHeightChanged, this, &SettingsWindow::fitLater);
        }
    }
    if (!m_window->isVisible()) {
        // The tab's content is made now, before the window maps, so that the window manager
        // maps it at the content's size.
        m_window->setProperty("presented", true);
        fitToContent(true);
    }
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void SettingsWindow::fitLater() {
    // A new tab replaces the old one's content in steps; the window takes the size they end at.
    if (m_fitPending || !m_window || !m_window->isVisible())
        return;
    m_fitPending = true;
    QTimer::singleShot(0, this, [this] {
        m_fitPending = false;
        if (m_window && m_window->isVisible())
            fitToContent(false);
    });
}

void SettingsWindow::fitToContent(bool opening) {
    if (!m_window || !m_view)
        return;
    const QSize size(int(std::ceil(m_view->implicitWidth())), int(std::ceil(m_view->implicitHeight())));
    if (size.isEmpty())
        return;
    QScreen* screen = opening ? QGuiApplication::screenAt(QCursor::pos()) : m_window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QRect area = SettingsPlacement::contentArea(
        size, opening ? std::nullopt : std::optional<QRect>(m_window->geometry()), available,
        m_window->frameMargins());
    if (area == m_window->geometry() && m_window->minimumSize() == size && m_window->maximumSize() == size)
        return;
    if (opening && screen)
        m_window->setScreen(screen);
    // A window manager keeps a window within the limits it was given, and lays its frame out for
    // the limits it knows when the window moves: the limits go to the new size first (never
    // crossing each other on the way), the move and resize come last.
    m_window->setMaximumSize(size.expandedTo(m_window->minimumSize()));
    m_window->setMinimumSize(size);
    m_window->setMaximumSize(size);
    m_window->setGeometry(area);
}

} // namespace tovik
