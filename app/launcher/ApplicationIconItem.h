#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tovik {

// The application's icon in a view (About, the welcome strip), at the item's size and the
// screen's density, from the same renderings as the tray and the windows. Painted rather than
// shown as an image: an image's texture stays in the window's cache after the view is gone.
class ApplicationIconItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(ApplicationIcon)

public:
    explicit ApplicationIconItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
};

} // namespace tovik
