/*
 * Builds the Permissions section's rows and footer from three probe callbacks, which a timer polls
 * while the section is active. The read states are cached here, and refresh compares a fresh read
 * with them, emitting changed once when any of them differs. The constructor reads window access
 * once. Notifications stay unread until the first refresh, so that row shows as unknown until the
 * section has been on screen.
 */
#include "app/settings/PermissionsModel.h"

namespace tovik {

QVariantMap PermissionsModel::row(const QString& title, const QString& description,
                                  std::optional<bool> state) {
    QVariantMap parts;
    // An unknown state shares the refused cross; only tone tells the two apart.
    parts.insert(QStringLiteral("symbol"), state.value_or(false) ? QStringLiteral("checkmark.circle.fill")
                                                                 : QStringLiteral("xmark.circle.fill"));
    parts.insert(QStringLiteral("tone"), !state   ? QStringLiteral("unknown")
                                         : *state ? QStringLiteral("allowed")
                                                  : QStringLiteral("refused"));
    // The " (off)" suffix is added only for a known false; an unknown state keeps the plain title.
    parts.insert(QStringLiteral("title"), state == false ? title + QStringLiteral(" (off)") : title);
    parts.insert(QStringLiteral("description"), description);
    return parts;
}

const QString PermissionsModel::nativeWindowsMissing = QStringLiteral(
    "This desktop shows only windows of programs that run through XWayland; its own Wayland windows "
    "can't be seen or closed.");

PermissionsModel::PermissionsModel(std::function<bool()> hasWindowAccess,
                                   std::function<bool()> notificationsAllowed, QObject* parent,
                                   std::function<bool()> missesNativeWindows)
    : QObject(parent), m_hasWindowAccess(std::move(hasWindowAccess)),
      m_notificationsAllowed(std::move(notificationsAllowed)),
      m_missesNativeWindows(std::move(missesNativeWindows)), m_windowAccess(m_hasWindowAccess()) {
    // An empty missesNativeWindows counts as never missing. It is only asked when window access is
    // on.
    m_missing = m_windowAccess && m_missesNativeWindows && m_missesNativeWindows();
    m_timer.setInterval(refreshIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &PermissionsModel::refresh);
}

void PermissionsModel::setActive(bool active) {
    // The timer's running state is the active flag, so a repeated value changes nothing and emits
    // nothing.
    if (active == isActive())
        return;
    if (active) {
        // Coming on screen reads at once, then every interval.
        refresh();
        m_timer.start();
    } else {
        m_timer.stop();
    }
    Q_EMIT activeChanged();
}

void PermissionsModel::refresh() {
    const bool windowAccess = m_hasWindowAccess();
    const bool notifications = m_notificationsAllowed();
    const bool missing = windowAccess && m_missesNativeWindows && m_missesNativeWindows();
    // All three reads must match the cache to skip. Any difference updates every field and emits
    // changed once.
    if (windowAccess == m_windowAccess && m_notifications == notifications && missing == m_missing)
        return;
    m_missing = missing;
    m_windowAccess = windowAccess;
    m_notifications = notifications;
    Q_EMIT changed();
}

QVariantMap PermissionsModel::windowAccessRow() const {
    // The bool converts to an engaged optional, so this row is never shown as unknown.
    return row(QStringLiteral("Window access"),
               QStringLiteral("See, arrange and close your project windows. Launching works without it."),
               m_windowAccess);
}

QVariantMap PermissionsModel::notificationsRow() const {
    return row(QStringLiteral("Notifications"),
               QStringLiteral("What happened when a project launches or closes."), m_notifications);
}

QString PermissionsModel::footer() const {
    // With access, the footer is empty unless native windows are left out. Without access, it
    // gives the X11 sentence.
    if (m_windowAccess)
        return m_missing ? nativeWindowsMissing : QString();
    return QStringLiteral("Window access needs an X11 session with a window manager.");
}

} // namespace tovik
