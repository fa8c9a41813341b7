#pragma once

#include <QPoint>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRect>
#include <QSize>
#include <QtQml/qqmlregistration.h>

namespace tovik {

// Where a menu opened at `anchor` goes so that all of it lies in `available` (the free area of
// the screen under the anchor): its top-left corner at the anchor, flipped to the anchor's left
// or above it where it would run past the right or bottom edge, pushed against that edge where
// the flipped menu would not fit either. A menu larger than the area keeps its top-left corner
// inside.
QPoint menuPosition(QPoint anchor, QSize size, const QRect& available);

// A menu in a window of its own over every other, so the short window it opens from never cuts
// it off. While it shows it holds the pointer and the keyboard: Escape, a click outside it, or its
// owner going away closes it, and nothing else of the owner reacts to that key or click.
class MenuWindow : public QQuickWindow {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit MenuWindow(QWindow* parent = nullptr);

    // Shows the menu at the point (x, y) of `item`, over the item's window and wholly on the
    // screen under that point.
    Q_INVOKABLE void popup(QQuickItem* item, qreal x, qreal y);
    // Closes the menu; the window it opened from takes the keyboard back.
    Q_INVOKABLE void dismiss();

protected:
    bool event(QEvent* event) override;

private:
    void grabInput();

    QPointer<QWindow> m_owner;
    QMetaObject::Connection m_ownerShown;
    // Where the menu was asked for and the screen area it must stay in, for a size that
    // arrives after it showed.
    QPoint m_anchor;
    QRect m_area;
};

} // namespace tovik
