#include "app/shell/AppShell.h"

#include "app/model/BackgroundJob.h"
#include "app/shell/ApplicationsFolder.h"
#include "app/shell/PanelPlacement.h"
#include "app/shell/PanelWindow.h"
#include "app/shell/ShellModel.h"
#include "app/shell/TrayIcon.h"
#include "core/engine/ShellEnvironment.h"
#include "platform/desktop/hotkeys/GlobalHotKey.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace tovik {

namespace {

// Escape's place on the keyboard as stored shortcuts name it, without modifiers.
constexpr platform::GlobalHotKey::Combo escapeKey{0x35, 0};

QList<QRect> availableAreas() {
    QList<QRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    }
    return areas;
}

QRect availableAreaAt(const QRect& frame) {
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

AppShell::AppShell(ShellModel& model, QQmlEngine& engine, const QUrl& launcherView, QObject* parent)
    : QObject(parent), m_model(model), m_engine(engine), m_launcherView(launcherView) {}

AppShell::~AppShell() {
    m_outsideEscape.reset();
    delete m_menu;
}

void AppShell::start() {
    if (ApplicationsFolder::moveToApplicationsIfNeeded())
        return;

    // The login shell's PATH takes a shell start to learn; learn it now, off the main thread, so
    // the first launch does not wait for it.
    BackgroundJob::spawn(this, [](const BackgroundJob::Post&) { ShellEnvironment::shared()->path(); });

    m_panel = std::make_unique<PanelWindow>(m_model, m_engine, m_launcherView);
    connect(m_panel.get(), &QWindow::activeChanged, this, &AppShell::onPanelActiveChanged);
    connect(m_panel.get(), &PanelWindow::closeRequested, this, &AppShell::onPanelClosedByWindowManager);
    connect(m_panel.get(), &PanelWindow::focusLeft, this, [this] {
        if (!m_isSyncingPresentation && m_panel->isVisible() && m_panel->hasLostFocus())
            dismissIfNeeded();
    });
    connect(m_panel.get(), &PanelWindow::quitRequested, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    // However the panel went, the model must not go on saying it shows: the next request to show
    // it would change nothing.
    connect(m_panel.get(), &QWindow::visibleChanged, this, [this](bool visible) {
        if (visible)
            return;
        if (!m_isSyncingPresentation && m_model.isMenuPresented())
            m_model.setMenuPresented(false);
        m_outsideEscape.reset();
    });
    connect(&m_model, &ShellModel::panelSizeChanged, this, &AppShell::resizePanel);
    // Another program taking the focus while the panel shows.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && m_panel->hasLostFocus())
            dismissIfNeeded();
        updateOutsideEscape();
    });

    m_model.startServices();

    // The icon comes last: once it shows, the panel is made and the shortcuts are grabbed, so a
    // person who presses the shortcut on seeing it gets the panel.
    m_tray = std::make_unique<TrayIcon>();
    connect(m_tray.get(), &TrayIcon::activated, this, &AppShell::onTrayActivated);
    m_tray->show();

    connect(&m_model, &ShellModel::menuPresentedChanged, this,
            [this] { syncPresentation(m_model.isMenuPresented()); });
    syncPresentation(m_model.isMenuPresented());
    connect(&m_model, &ShellModel::runInProgressChanged, this,
            [this] { m_tray->setDimmed(m_model.isRunInProgress()); });
    m_tray->setDimmed(m_model.isRunInProgress());

    if (m_model.showsWelcome()) {
        QTimer::singleShot(firstRunDelayMs, this, [this] {
            m_model.setOpenedFromHotKey(false);
            m_model.setMenuPresented(true);
        });
    }

    connect(&m_model, &ShellModel::hotKeyTextChanged, this,
            [this] { m_tray->setShortcutText(m_model.hotKeyText()); });
    m_tray->setShortcutText(m_model.hotKeyText());
}

void AppShell::openItems(const QStringList& items) {
    for (const QString& item : items.mid(0, maxOpenedItems))
        apply(LinkRouter::route(item, m_model.workspaces()));
    if (items.size() > maxOpenedItems) {
        m_model.setLastFailure(tooManyItemsText(items.size()));
        m_model.setMenuPresented(true);
    }
}

QString AppShell::tooManyItemsText(qsizetype count) {
    return QStringLiteral("Tovik opened the first %1 of %2 links and files it was given at once.")
        .arg(maxOpenedItems)
        .arg(count);
}

void AppShell::reopen() {
    m_model.setOpenedFromHotKey(false);
    m_model.setMenuPresented(true);
}

void AppShell::apply(const LinkRouter::Outcome& outcome) {
    using namespace LinkRouter;
    if (const auto* import = std::get_if<Import>(&outcome)) {
        m_model.importWorkspace(import->filePath);
    } else if (const auto* show = std::get_if<ShowLauncher>(&outcome)) {
        if (!show->failure.isEmpty())
            m_model.setLastFailure(show->failure);
        m_model.setMenuPresented(true);
    } else if (const auto* act = std::get_if<Act>(&outcome)) {
        switch (act->verb) {
        case Act::Verb::Close:
            m_model.close(act->workspace);
            break;
        case Act::Verb::Switch:
            m_model.switchTo(act->workspace);
            break;
        case Act::Verb::Launch:
            m_model.launch(act->workspace);
            break;
        }
    } else if (const auto* add = std::get_if<AddFolder>(&outcome)) {
        m_model.proposeWorkspace(add->path);
    }
}

void AppShell::openSettings() {
    m_model.setMenuPresented(false);
    if (m_openSettings)
        m_openSettings();
}

void AppShell::onTrayActivated(QSystemTrayIcon::ActivationReason reason) {
    m_model.setOpenedFromHotKey(false);
    const bool withMenuModifier = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::MetaModifier);
    const qint64 sinceDismissal = m_sinceDismissal.isValid() ? m_sinceDismissal.elapsed() : -1;
    switch (TrayClick::decide(reason, withMenuModifier, m_model.isMenuPresented(), sinceDismissal)) {
    case TrayClick::Action::ShowMenu:
        showContextMenu();
        break;
    case TrayClick::Action::Toggle:
        m_model.setMenuPresented(!m_model.isMenuPresented());
        break;
    case TrayClick::Action::Ignore:
        break;
    }
}

void AppShell::showContextMenu() {
    m_model.setMenuPresented(false);
    delete m_menu;
    // Built anew each time, so the menu never stands between the next left click and the panel.
    m_menu = new QMenu();
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* open = m_menu->addAction(QStringLiteral("Open Tovik Launcher 2"));
    connect(open, &QAction::triggered, this, [this] { m_model.setMenuPresented(true); });
    m_menu->addSeparator();
    QAction* quit = m_menu->addAction(QStringLiteral("Quit Tovik Launcher 2"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    const QRect icon = m_tray ? m_tray->geometry() : QRect();
    m_menu->popup(icon.isValid() ? icon.bottomLeft() + QPoint(0, 1) : QCursor::pos());
}

void AppShell::syncPresentation(bool presented) {
    if (!m_panel || m_isSyncingPresentation || presented == m_shownPresented)
        return;
    m_isSyncingPresentation = true;
    m_shownPresented = presented;
    if (presented) {
        showPanel(!(m_model.openedFromHotKey() && m_model.centersOnShortcut()));
        // The window manager maps the panel before it hands it the focus.
        QTimer::singleShot(0, this, [this] {
            if (m_model.isMenuPresented() && m_panel) {
                m_panel->raise();
                m_panel->requestActivate();
            }
        });
    } else {
        m_panel->hide();
    }
    m_isSyncingPresentation = false;
}

QSize AppShell::panelSizeToShow() const {
    const QSize wanted = m_model.panelSize();
    return wanted.width() > 0 && wanted.height() > 0 ? wanted : m_panel->size();
}

void AppShell::showPanel(bool nearTrayIcon) {
    PanelPlacement::Request request;
    request.size = panelSizeToShow();
    request.availableAreas = availableAreas();
    request.pointer = QCursor::pos();
    request.centred = !nearTrayIcon;
    if (nearTrayIcon && m_tray && m_tray->geometry().isValid())
        request.trayIcon = m_tray->geometry();
    const std::optional<QRect> frame = PanelPlacement::place(request);
    if (!frame)
        return; // no screen at all; the next showing tries again
    m_panel->placeAt(*frame);
    m_panel->skipTaskbarAndPager();
    m_panel->show();
    m_panel->raise();
    m_panel->requestActivate();
}

void AppShell::resizePanel() {
    const QSize size = m_model.panelSize();
    // Compared with where a resize under way is headed: a size asked back before the resize showed
    // its first step must still turn it round.
    if (!m_panel || size.width() <= 0 || size.height() <= 0 || size == m_panel->targetFrame().size())
        return;
    const QRect current = m_panel->geometry();
    m_panel->resizeTo(PanelPlacement::resized(current, size, availableAreaAt(current)));
}

void AppShell::dismissIfNeeded() {
    if (!m_model.isMenuPresented() || m_model.showsWelcome())
        return;
    m_sinceDismissal.start();
    m_model.setMenuPresented(false);
}

void AppShell::onPanelClosedByWindowManager() {
    // Not a dismissal by a click elsewhere: a click on the tray icon right after may open it again.
    m_model.setMenuPresented(false);
}

void AppShell::updateOutsideEscape() {
    // Escape pressed in another program's window while the panel still shows (the welcome strip
    // keeps it open) reaches the model as the panel's own Escape does. Only then is the key
    // taken from the other programs, and never from this application's own windows.
    const bool wanted =
        m_panel && m_panel->isVisible() && QGuiApplication::applicationState() != Qt::ApplicationActive;
    if (wanted == bool(m_outsideEscape))
        return;
    if (!wanted) {
        m_outsideEscape.reset();
        return;
    }
    m_outsideEscape = platform::GlobalHotKey::create(escapeKey, [shell = QPointer<AppShell>(this)] {
        if (shell && shell->m_panel && shell->m_panel->isVisible())
            shell->m_model.handleEscape();
    });
}

void AppShell::onPanelActiveChanged() {
    if (m_panel->isActive()) {
        m_model.requestFocus();
        return;
    }
    if (!m_isSyncingPresentation && m_panel->isVisible() && m_panel->hasLostFocus())
        dismissIfNeeded();
}

} // namespace tovik
