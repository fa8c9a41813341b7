/*
 * Paints the application's icon into the item's box, asking for a pixmap at the box's size and the
 * window's device pixel ratio.
 */
#include "app/launcher/ApplicationIconItem.h"

#include "app/shell/icons/ApplicationIcon.h"

#include <QPainter>
#include <QQuickWindow>

namespace tovik {

ApplicationIconItem::ApplicationIconItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void ApplicationIconItem::paint(QPainter* painter) {
    const QRectF box = boundingRect();
    // Before the item has a window, a ratio of 1 is used.
    const qreal density = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QPixmap pixmap = ApplicationIcon::icon().pixmap(box.size().toSize(), density);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(box, pixmap, QRectF(pixmap.rect()));
}

} // namespace tovik
