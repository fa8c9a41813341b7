#include "app/shell/TrayIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tovik {

namespace TrayClick {

Action decide(QSystemTrayIcon::ActivationReason reason, bool withMenuModifier, bool isMenuPresented,
              qint64 msSinceDismissal) {
    if (reason == QSystemTrayIcon::Context || withMenuModifier)
        return Action::ShowMenu;
    if (!isMenuPresented && msSinceDismissal >= 0 && msSinceDismissal < reopenGuardMs)
        return Action::Ignore;
    return Action::Toggle;
}

} // namespace TrayClick

namespace {

constexpr qreal dimmedOpacity = 0.45;

// Two stacked cards: the back one outlined, the front one filled. Drawn dark with a light rim,
// so the one symbol stays visible on light and dark panels alike.
QPixmap drawSymbol(int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal unit = side / 22.0;
    const QRectF back(6 * unit, 3 * unit, 13 * unit, 11 * unit);
    const QRectF front(3 * unit, 8 * unit, 13 * unit, 11 * unit);
    const qreal radius = 2.5 * unit;
    const QColor ink(0x1C, 0x1C, 0x1E);
    const QColor rim(0xF2, 0xF2, 0xF7);

    QPainterPath backPath;
    backPath.addRoundedRect(back, radius, radius);
    QPainterPath frontPath;
    frontPath.addRoundedRect(front, radius, radius);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(rim, 4 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(backPath.subtracted(frontPath));
    painter.drawPath(frontPath);
    painter.setPen(QPen(ink, 1.8 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(backPath.subtracted(frontPath));
    painter.setPen(QPen(rim, 1.2 * unit));
    painter.setBrush(ink);
    painter.drawPath(frontPath);
    return pixmap;
}

// The whole symbol at the opacity, as one layer: its overlapping strokes must not add up.
QPixmap withOpacity(const QPixmap& symbol, qreal opacity) {
    if (opacity >= 1.0)
        return symbol;
    QPixmap pixmap(symbol.size());
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setOpacity(opacity);
    painter.drawPixmap(0, 0, symbol);
    return pixmap;
}

} // namespace

QIcon TrayIcon::symbol(qreal opacity) {
    QIcon icon;
    for (int side : {16, 22, 24, 32, 44, 48, 64})
        icon.addPixmap(withOpacity(drawSymbol(side), opacity));
    return icon;
}

QString TrayIcon::toolTipText(const QString& shortcut) {
    return QStringLiteral("Tovik Launcher 2 (") + shortcut + QLatin1Char(')');
}

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent), m_icon(std::make_unique<QSystemTrayIcon>()), m_full(symbol(1.0)),
      m_dimmedIcon(symbol(dimmedOpacity)) {
    m_icon->setIcon(m_full);
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, &TrayIcon::activated);
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::show() {
    m_icon->show();
}

void TrayIcon::setDimmed(bool dimmed) {
    if (dimmed == m_dimmed)
        return;
    m_dimmed = dimmed;
    m_icon->setIcon(dimmed ? m_dimmedIcon : m_full);
}

void TrayIcon::setShortcutText(const QString& shortcut) {
    m_icon->setToolTip(toolTipText(shortcut));
}

QString TrayIcon::toolTip() const {
    return m_icon->toolTip();
}

QRect TrayIcon::geometry() const {
    return m_icon->geometry();
}

} // namespace tovik
