/*
 * Wraps a QSystemTrayIcon and holds the pure rule for what a click means. The constructor renders
 * the full and dimmed symbols once, so setDimmed only swaps which one the tray shows. The tray's
 * activated signal is forwarded unchanged, and a caller passes its reason, the modifier state,
 * whether the panel is shown and the time since its dismissal to TrayClick::decide.
 */
#include "app/shell/TrayIcon.h"

#include "app/shell/icons/ApplicationIcon.h"

namespace tovik {

namespace TrayClick {

Action decide(QSystemTrayIcon::ActivationReason reason, bool withMenuModifier, bool isMenuPresented,
              qint64 msSinceDismissal) {
    if (reason == QSystemTrayIcon::Context || withMenuModifier)
        return Action::ShowMenu;
    // A negative time means no dismissal is known, so the guard does not apply; with the panel
    // hidden, 120 ms gives Ignore and 300 ms gives Toggle.
    if (!isMenuPresented && msSinceDismissal >= 0 && msSinceDismissal < reopenGuardMs)
        return Action::Ignore;
    return Action::Toggle;
}

} // namespace TrayClick

namespace {

constexpr qreal dimmedOpacity = 0.45;

} // namespace

// The application's icon: two stacked cards, dark with a light rim, so the one symbol stays
// visible on light and dark panels alike.
QIcon TrayIcon::symbol(qreal opacity) {
    return ApplicationIcon::icon(opacity);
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
    // An unchanged state returns early, so repeated calls leave the tray's icon untouched.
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
