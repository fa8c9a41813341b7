#include "app/launcher/MenuWindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QScreen>

#include <algorithm>

namespace tovik {

namespace {

// Along one axis: from the anchor on; back from it when the far edge would pass the area's; at
// the area's far end when neither fits; and never before the area's start.
int placeAlong(int anchor, int length, int areaStart, int areaLength) {
    const int areaEnd = areaStart + areaLength;
    int start = areaEnd - length;
    if (anchor + length <= areaEnd)
        start = anchor;
    else if (anchor - length >= areaStart)
        start = anchor - length;
    return std::max(start, areaStart);
}

} // namespace

QPoint menuPosition(QPoint anchor, QSize size, const QRect& available) {
    if (!available.isValid())
        return anchor;
    return {placeAlong(anchor.x(), size.width(), available.x(), available.width()),
            placeAlong(anchor.y(), size.height(), available.y(), available.height())};
}

MenuWindow::MenuWindow(QWindow* parent) : QQuickWindow(parent) {
    // A popup: the window manager leaves it alone, so it shows at once where it is put, over
    // everything, without a frame.
    setFlags(Qt::Popup | Qt::FramelessWindowHint);
    // The entries' size can be laid out only after the menu showed (new entries, a slow
    // machine): the menu moves then, so that it is still whole on screen.
    const auto refit = [this] {
        if (isVisible())
            setPosition(menuPosition(m_anchor, size(), m_area));
    };
    connect(this, &QWindow::widthChanged, this, refit);
    connect(this, &QWindow::heightChanged, this, refit);
}

void MenuWindow::popup(QQuickItem* item, qreal x, qreal y) {
    if (!item || !item->window())
        return;
    QQuickWindow* owner = item->window();
    setTransientParent(owner);
    if (owner != m_owner) {
        disconnect(m_ownerShown);
        m_owner = owner;
        // The owner going away (the panel dismissed, the window closed) takes its menu along.
        m_ownerShown = connect(owner, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible)
                dismiss();
        });
    }

    const QPoint anchor = item->mapToGlobal(QPointF(x, y)).toPoint();
    QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        screen = owner->screen();
    if (screen)
        setScreen(screen);
    m_anchor = anchor;
    m_area = screen ? screen->availableGeometry() : QRect();
    setPosition(menuPosition(anchor, size(), m_area));
    show();
    raise();
    grabInput();
}

void MenuWindow::dismiss() {
    if (!isVisible())
        return;
    setMouseGrabEnabled(false);
    setKeyboardGrabEnabled(false);
    hide();
}

void MenuWindow::grabInput() {
    // Held while the menu shows: a press anywhere else arrives here and only closes the menu,
    // and the keys come here whichever window has the focus.
    setKeyboardGrabEnabled(true);
    setMouseGrabEnabled(true);
}

bool MenuWindow::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            dismiss();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const QPointF at = static_cast<QMouseEvent*>(event)->position();
        if (!QRectF(QPointF(0, 0), size()).contains(at)) {
            dismiss();
            return true;
        }
        break;
    }
    case QEvent::Hide:
        setMouseGrabEnabled(false);
        setKeyboardGrabEnabled(false);
        break;
    default:
        break;
    }
    return QQuickWindow::event(event);
}

} // namespace tovik
