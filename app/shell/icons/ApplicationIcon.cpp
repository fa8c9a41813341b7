/*
 * Builds QIcons from the pixmaps the build placed in the resources, one per listed side.
 */
#include "app/shell/icons/ApplicationIcon.h"

#include <QPainter>
#include <QPixmap>

namespace tovik::ApplicationIcon {

QString resourcePath(int side) {
    return QStringLiteral(":/tovik/icon/%1.png").arg(side);
}

QIcon icon(qreal opacity) {
    QIcon icon;
    for (const int side : sides) {
        const QPixmap full(resourcePath(side));
        // At full opacity each pixmap is added as loaded; a lower opacity paints it once onto a
        // transparent canvas of the same size.
        if (opacity >= 1.0) {
            icon.addPixmap(full);
            continue;
        }
        QPixmap dimmed(full.size());
        dimmed.fill(Qt::transparent);
        QPainter painter(&dimmed);
        painter.setOpacity(opacity);
        painter.drawPixmap(0, 0, full);
        painter.end();
        icon.addPixmap(dimmed);
    }
    return icon;
}

} // namespace tovik::ApplicationIcon
