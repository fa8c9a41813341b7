#include "app/shell/PanelWindow.h"

#include "app/launcher/Metrics.h"
#include "app/launcher/WorkspaceColor.h"
#include "app/shell/PanelPlacement.h"
#include "app/shell/ShellModel.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSurfaceFormat>
#include <QTimer>

#include <xcb/xcb.h>

namespace tovik {

namespace PanelKeys {

Action route(int key, Qt::KeyboardModifiers modifiers, bool hasPendingClose) {
    // The keypad flag says where a key is, not what it means.
    modifiers &= ~Qt::KeypadModifier;
    switch (key) {
    case Qt::Key_Escape:
        return Action::Escape;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return hasPendingClose ? Action::ConfirmClose : Action::PassOn;
    case Qt::Key_Q:
        return modifiers.testFlag(Qt::ControlModifier) && !(modifiers & (Qt::AltModifier | Qt::MetaModifier))
                   ? Action::Quit
                   : Action::PassOn;
    default:
        return Action::PassOn;
    }
}

} // namespace PanelKeys

namespace {

// Text fields and areas: the controls that take typing. Buttons and rows do not.
bool takesTyping(const QQuickItem* item) {
    return item && item->flags().testFlag(QQuickItem::ItemAcceptsInputMethod);
}

xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// XCB_ATOM_NONE when the server does not know the name.
xcb_atom_t existingAtom(xcb_connection_t* connection, const QByteArray& name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.constData()),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

} // namespace

void PanelWindow::skipTaskbarAndPager() {
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const xcb_atom_t state = existingAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t states[] = {existingAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 existingAtom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    if (state == XCB_ATOM_NONE || states[0] == XCB_ATOM_NONE || states[1] == XCB_ATOM_NONE)
        return;
    // Qt adds its own states to these when it maps the window.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(winId()), state,
                        XCB_ATOM_ATOM, 32, 2, states);
    xcb_flush(connection);
}

void PanelWindow::paintGrowthInPanelColour() {
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    // While the panel grows, the X server shows each new strip before the next picture is drawn:
    // in the panel's colour, not in the window manager's frame's, which would flash in between.
    const uint32_t pixel = Palette::panelBackground().rgb() & 0xFFFFFF;
    xcb_change_window_attributes(connection, static_cast<xcb_window_t>(winId()), XCB_CW_BACK_PIXEL, &pixel);
    xcb_flush(connection);
}

void PanelWindow::chooseRenderer() {
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

bool PanelWindow::isCompositing() {
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return false;
    // The compositing manager owns the selection of the default screen.
    const xcb_atom_t selection = existingAtom(connection, "_NET_WM_CM_S0");
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    free(owner);
    return owned;
}

PanelWindow::PanelWindow(ShellModel& model, QQmlEngine& engine, const QUrl& contentSource) : m_model(model) {
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setTitle(QStringLiteral("Tovik Launcher"));
    const bool rounded = isCompositing();
    if (rounded) {
        QSurfaceFormat surface = format();
        surface.setAlphaBufferSize(8);
        setFormat(surface);
        setColor(Qt::transparent);
    } else {
        setColor(Palette::panelBackground());
        paintGrowthInPanelColour();
    }

    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/tovik/shell/PanelFrame.qml")));
    m_frame =
        component.createWithInitialProperties({{QStringLiteral("rounded"), rounded},
                                               {QStringLiteral("background"), Palette::panelBackground()},
                                               {QStringLiteral("outline"), Palette::panelOutline()},
                                               {QStringLiteral("cornerRadius"), metrics::panelRadius},
                                               {QStringLiteral("contentSource"), contentSource}});
    if (auto* item = qobject_cast<QQuickItem*>(m_frame)) {
        item->setParentItem(contentItem());
        item->setParent(this);
        item->setSize(contentItem()->size());
        connect(contentItem(), &QQuickItem::widthChanged, item,
                [this, item] { item->setWidth(contentItem()->width()); });
        connect(contentItem(), &QQuickItem::heightChanged, item,
                [this, item] { item->setHeight(contentItem()->height()); });
        connect(item, SIGNAL(moveRequested()), this, SLOT(startMove()));
        item->setFocus(true);
    } else {
        qWarning("Tovik Launcher: the panel's frame did not load: %s", qPrintable(component.errorString()));
    }
    resize(PanelPlacement::initialSize);

    // Without an X server, Qt's activation is all there is. On X, the server's focus events say it
    // (nativeEvent), because only they tell which showing they belong to.
    connect(this, &QWindow::activeChanged, this, [this] {
        if (isActive() && isVisible() && !x11Connection())
            m_hadFocusSinceShown = true;
    });

    connect(this, &QQuickWindow::activeFocusItemChanged, this, &PanelWindow::keepKeyboardInSearch);

    m_resize.setDuration(resizeAnimationMs);
    m_resize.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_resize, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setGeometry(value.toRect()); });
}

PanelWindow::~PanelWindow() = default;

void PanelWindow::placeAt(const QRect& frame) {
    m_resize.stop();
    setGeometry(frame);
}

void PanelWindow::resizeTo(const QRect& frame) {
    if (!isVisible()) {
        placeAt(frame);
        return;
    }
    m_resize.stop();
    m_resize.setStartValue(geometry());
    m_resize.setEndValue(frame);
    m_resize.start();
}

void PanelWindow::startMove() {
    // A resize under way would go on setting the frame it began from, and put the panel back.
    if (m_resize.state() == QAbstractAnimation::Running)
        placeAt(m_resize.endValue().toRect());
    startSystemMove();
}

QRect PanelWindow::targetFrame() const {
    return m_resize.state() == QAbstractAnimation::Running ? m_resize.endValue().toRect() : geometry();
}

bool PanelWindow::hasLostFocus() const {
    if (!m_hadFocusSinceShown)
        return false;
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return true; // Qt's word is all there is
    xcb_get_input_focus_reply_t* focus =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const bool holds = focus && focus->focus == static_cast<xcb_window_t>(winId());
    free(focus);
    return !holds;
}

void PanelWindow::showEvent(QShowEvent* event) {
    m_hadFocusSinceShown = false;
    // Qt maps the window after this event, so every focus event of this showing comes after this
    // request in the server's order. Hidden and shown again at once, the panel can still have the
    // last showing's focus and its loss waiting to be read: those came before.
    if (xcb_connection_t* connection = x11Connection())
        m_showingStart = xcb_no_operation(connection).sequence;
    QQuickWindow::showEvent(event);
}

bool PanelWindow::isOfAnEarlierShowing(uint32_t sequence) const {
    // Sequence numbers wrap; a difference of half their range tells before from after.
    return m_showingStart && static_cast<int32_t>(sequence - *m_showingStart) < 0;
}

bool PanelWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    // The X server's word that the focus arrived, also when Qt still counts the panel as active
    // from its last showing and so reports no change. A focus that only follows the pointer
    // into the window is not the panel's own, as Qt treats it.
    if (eventType == "xcb_generic_event_t") {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t type = event->response_type & 0x7f;
        if ((type == XCB_FOCUS_IN || type == XCB_FOCUS_OUT) && isOfAnEarlierShowing(event->full_sequence))
            return QQuickWindow::nativeEvent(eventType, message, result);
        if (type == XCB_FOCUS_IN &&
            reinterpret_cast<const xcb_focus_in_event_t*>(event)->detail != XCB_NOTIFY_DETAIL_POINTER)
            m_hadFocusSinceShown = true;
        // A grab (a menu, the window manager's keys) leaves the focus where it is, and a focus
        // that only moves inside the panel or with the pointer is no loss.
        if (type == XCB_FOCUS_OUT) {
            const auto* out = reinterpret_cast<const xcb_focus_out_event_t*>(event);
            if (out->mode != XCB_NOTIFY_MODE_GRAB && out->detail != XCB_NOTIFY_DETAIL_POINTER &&
                out->detail != XCB_NOTIFY_DETAIL_INFERIOR)
                QMetaObject::invokeMethod(this, &PanelWindow::focusLeft, Qt::QueuedConnection);
        }
    }
    return QQuickWindow::nativeEvent(eventType, message, result);
}

void PanelWindow::keyPressEvent(QKeyEvent* event) {
    switch (PanelKeys::route(event->key(), event->modifiers(), m_model.hasPendingClose())) {
    case PanelKeys::Action::Escape:
        m_model.handleEscape();
        break;
    case PanelKeys::Action::ConfirmClose:
        m_model.confirmPendingClose();
        break;
    case PanelKeys::Action::Quit:
        Q_EMIT quitRequested();
        break;
    case PanelKeys::Action::PassOn:
        QQuickWindow::keyPressEvent(event);
        return;
    }
    event->accept();
}

void PanelWindow::closeEvent(QCloseEvent* event) {
    // The window stays for the next showing; hiding it is the shell's, through the model.
    event->ignore();
    Q_EMIT closeRequested();
}

void PanelWindow::mouseReleaseEvent(QMouseEvent* event) {
    QQuickWindow::mouseReleaseEvent(event);
    keepKeyboardInSearch();
}

void PanelWindow::keepKeyboardInSearch() {
    // A click on a button, a tab or a row gives it the focus, and a screen that goes takes its
    // focused control along; typing must still reach the search field. Looked at once the click
    // or the change is over, when the screen's own focus is settled: a button that loses the
    // focus while pressed drops its click.
    if (takesTyping(activeFocusItem()))
        return;
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && isActive() && QGuiApplication::mouseButtons() == Qt::NoButton &&
            !takesTyping(activeFocusItem()))
            m_model.requestFocus();
    });
}

} // namespace tovik
