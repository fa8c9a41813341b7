#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tovik {

// The soft shadow under a raised card: the card's rounded shape, blurred, in the shadow's colour.
// The item covers the card grown by `blur` on every side (the caller offsets it as the shadow
// falls). The panel draws with Qt Quick's software renderer, which has no shaders for a live blur,
// so the shadow is blurred once into an image and drawn again only when its size or look changes:
// nothing runs while nothing changes.
class SoftShadow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY lookChanged)
    // The card's corner radius.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY lookChanged)
    // How far the shadow reaches beyond the card's edge; the blur's radius.
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY lookChanged)

public:
    explicit SoftShadow(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    qreal blur() const { return m_blur; }
    void setBlur(qreal blur);

    void paint(QPainter* painter) override;

    // The shadow of a card as large as `size` less `blur` on every side: a Gaussian blur (standard
    // deviation blur / 2) of the card's shape in `color`. A null image for an empty size.
    static QImage image(const QSize& size, qreal radius, qreal blur, const QColor& color);
    // The same shadow with every pixel worked out: what image() gives, at many times the work.
    static QImage blurredCard(const QSize& size, qreal radius, qreal blur, const QColor& color);

Q_SIGNALS:
    void lookChanged();

private:
    QColor m_color = QColor(0, 0, 0, 115);
    qreal m_radius = 0;
    qreal m_blur = 12;
    QImage m_image;
};

} // namespace tovik
