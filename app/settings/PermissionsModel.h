#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <optional>

namespace tovik {

// The "Permissions" section: whether the application has window access and whether a
// notification service is there, read again every 1.5 s while the section is on screen and not
// at all while it is not. Nothing on this system grants either, so the section only shows them.
class PermissionsModel final : public QObject {
    Q_OBJECT
    // Set by the view: true while the section is on screen.
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    // Each row as {symbol, tone ("allowed", "refused", "unknown"), title, description}.
    Q_PROPERTY(QVariantMap windowAccessRow READ windowAccessRow NOTIFY changed)
    Q_PROPERTY(QVariantMap notificationsRow READ notificationsRow NOTIFY changed)
    // Empty while window access is on.
    Q_PROPERTY(QString footer READ footer NOTIFY changed)

public:
    static constexpr int refreshIntervalMs = 1500;

    // One row's look for a state: none while it was never read.
    static QVariantMap row(const QString& title, const QString& description, std::optional<bool> state);

    // missesNativeWindows: whether window access leaves out the desktop's native windows.
    PermissionsModel(std::function<bool()> hasWindowAccess, std::function<bool()> notificationsAllowed,
                     QObject* parent = nullptr, std::function<bool()> missesNativeWindows = {});

    static const QString nativeWindowsMissing;

    bool isActive() const { return m_timer.isActive(); }
    void setActive(bool active);

    bool windowAccess() const { return m_windowAccess; }
    std::optional<bool> notifications() const { return m_notifications; }
    QVariantMap windowAccessRow() const;
    QVariantMap notificationsRow() const;
    QString footer() const;

    // One read of both states.
    void refresh();

Q_SIGNALS:
    void activeChanged();
    void changed();

private:
    std::function<bool()> m_hasWindowAccess;
    std::function<bool()> m_notificationsAllowed;
    std::function<bool()> m_missesNativeWindows;
    bool m_missing = false;
    bool m_windowAccess = false;
    std::optional<bool> m_notifications;
    QTimer m_timer;
};

} // namespace tovik
