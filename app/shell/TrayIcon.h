#pragma once

#include <QIcon>
#include <QObject>
#include <QRect>
#include <QSystemTrayIcon>

#include <memory>

namespace tovik {

// What a click on the tray icon does.
namespace TrayClick {

enum class Action { ShowMenu, Toggle, Ignore };

// Clicks closer than this to the panel's dismissal are the same click that dismissed it (the
// panel lost activation to the press on the icon) and must not open it again.
inline constexpr int reopenGuardMs = 300;

// A secondary click, or a primary one with the Control key of that desktop (Meta here), shows the
// menu; a click that would open the panel right after it was dismissed is ignored; anything else
// toggles the panel.
Action decide(QSystemTrayIcon::ActivationReason reason, bool withMenuModifier, bool isMenuPresented,
              qint64 msSinceDismissal);

} // namespace TrayClick

// The application's icon in the tray: a monochrome symbol that reads on light and dark panels,
// dimmed while a run is in progress, with the tooltip naming the launcher shortcut.
class TrayIcon final : public QObject {
    Q_OBJECT

public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    void show();
    void setDimmed(bool dimmed);
    bool isDimmed() const { return m_dimmed; }
    void setShortcutText(const QString& shortcut);
    QString toolTip() const;
    // Where the tray shows the icon; none when the tray does not say (StatusNotifier trays).
    QRect geometry() const;

    // The symbol at its full and dimmed strengths.
    static QIcon symbol(qreal opacity);

    static QString toolTipText(const QString& shortcut);

Q_SIGNALS:
    void activated(QSystemTrayIcon::ActivationReason reason);

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QIcon m_full;
    QIcon m_dimmedIcon;
    bool m_dimmed = false;
};

} // namespace tovik
