#include "app/launcher/SoftShadow.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tovik {

namespace {

// The widths of three box blurs in a row whose result is close to a Gaussian blur of this
// standard deviation (each box blur is a cheap running sum; three of them are hard to tell from
// the real thing).
std::array<int, 3> boxWidths(double sigma) {
    constexpr int passes = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double lowerPasses =
        (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4.0 * lower - 4);
    const long lowerCount = std::lround(lowerPasses);
    std::array<int, 3> widths{};
    for (int i = 0; i < passes; ++i)
        widths[size_t(i)] = i < lowerCount ? lower : upper;
    return widths;
}

// One box blur of `radius` along each of `lines` lines of `length` values; a line starts `stride`
// values after the one before it and its values lie `step` apart. Beyond the plane is nothing.
void blurLines(std::vector<float>& plane, int lines, int length, int stride, int step, int radius) {
    std::vector<float> line(static_cast<size_t>(length));
    const float scale = 1.0f / float(2 * radius + 1);
    for (int k = 0; k < lines; ++k) {
        float* start = plane.data() + qsizetype(k) * stride;
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = start[qsizetype(i) * step];
        float sum = 0;
        for (int j = 0; j <= radius && j < length; ++j)
            sum += line[size_t(j)];
        for (int i = 0; i < length; ++i) {
            start[qsizetype(i) * step] = sum * scale;
            if (const int entering = i + radius + 1; entering < length)
                sum += line[size_t(entering)];
            if (const int leaving = i - radius; leaving >= 0)
                sum -= line[size_t(leaving)];
        }
    }
}

} // namespace

SoftShadow::SoftShadow(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void SoftShadow::setColor(const QColor& color) {
    if (color == m_color)
        return;
    m_color = color;
    m_image = {};
    update();
    Q_EMIT lookChanged();
}

void SoftShadow::setRadius(qreal radius) {
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    m_image = {};
    update();
    Q_EMIT lookChanged();
}

void SoftShadow::setBlur(qreal blur) {
    if (qFuzzyCompare(blur, m_blur))
        return;
    m_blur = blur;
    m_image = {};
    update();
    Q_EMIT lookChanged();
}

void SoftShadow::paint(QPainter* painter) {
    const QSize size(qCeil(width()), qCeil(height()));
    if (m_image.size() != size)
        m_image = image(size, m_radius, m_blur, m_color);
    if (!m_image.isNull())
        painter->drawImage(0, 0, m_image);
}

namespace {

// How far the three box blurs of `blur` reach along each axis, in pixels.
int blurReach(qreal blur) {
    const double sigma = blur / 2;
    if (sigma < 0.5)
        return 0;
    int reach = 0;
    for (const int boxWidth : boxWidths(sigma))
        reach += (boxWidth - 1) / 2;
    return reach;
}

} // namespace

// Only the card's corners and the blur around them differ from line to line: along a straight
// edge every line is the same. So the shadow is worked out for a card just big enough to hold both
// ends of each axis with one line of the straight part between them, and that line is repeated
// to fill the size asked for. Banners animate their height, which makes a new shadow for each
// frame; this keeps each to the size of its corners.
QImage SoftShadow::image(const QSize& size, qreal radius, qreal blur, const QColor& color) {
    if (size.isEmpty())
        return {};
    // Lines from this far in off each end hold only the straight part of the card, blurred.
    const int end = qCeil(qMax<qreal>(blur, 0) + qMax<qreal>(radius, 0)) + 1 + blurReach(blur);
    const int small = 2 * end + 1;
    const QSize worked(qMin(size.width(), small), qMin(size.height(), small));
    const QImage ends = blurredCard(worked, radius, blur, color);
    if (worked == size)
        return ends;
    // Where each line of the result comes from in the worked-out one: its ends as they are, the
    // middle line in between.
    const auto source = [end](int at, int length, int workedLength) {
        if (workedLength == length || at < end)
            return at;
        return at >= length - end ? at - (length - workedLength) : end;
    };
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    const int width = size.width();
    for (int y = 0; y < size.height(); ++y) {
        const auto* from =
            reinterpret_cast<const QRgb*>(ends.constScanLine(source(y, size.height(), worked.height())));
        auto* to = reinterpret_cast<QRgb*>(result.scanLine(y));
        if (worked.width() == width) {
            std::copy(from, from + width, to);
            continue;
        }
        std::copy(from, from + end, to);
        std::fill(to + end, to + width - end, from[end]);
        std::copy(from + end + 1, from + small, to + width - end);
    }
    return result;
}

QImage SoftShadow::blurredCard(const QSize& size, qreal radius, qreal blur, const QColor& color) {
    if (size.isEmpty())
        return {};
    const int width = size.width();
    const int height = size.height();
    QImage shape(size, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    const QRectF card = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(blur, blur, -blur, -blur);
    if (card.isValid()) {
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(card, radius, radius);
    }

    std::vector<float> plane(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
        for (int x = 0; x < width; ++x)
            plane[size_t(y) * size_t(width) + size_t(x)] = float(qAlpha(line[x])) / 255.0f;
    }
    if (const double sigma = blur / 2; sigma >= 0.5) {
        for (const int boxWidth : boxWidths(sigma)) {
            const int boxRadius = (boxWidth - 1) / 2;
            blurLines(plane, height, width, width, 1, boxRadius);
            blurLines(plane, width, height, 1, width, boxRadius);
        }
    }

    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    const float opacity = float(color.alphaF());
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float coverage = std::clamp(plane[size_t(y) * size_t(width) + size_t(x)], 0.0f, 1.0f);
            line[x] = qPremultiply(
                qRgba(color.red(), color.green(), color.blue(), qRound(coverage * opacity * 255.0f)));
        }
    }
    return result;
}

} // namespace tovik
