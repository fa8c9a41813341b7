#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace tovik {

class DesktopActions;

// The application's one instance on the session bus: the first process owns the application's
// name and serves org.freedesktop.Application; a later start hands what it was asked to open to
// that one and ends.
class ApplicationService final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    enum class Claim {
        Owner,        // this process is the application
        AlreadyOwned, // another process is
        NoBus,        // no session bus: this process runs alone and cannot be reached
    };

    explicit ApplicationService(QDBusConnection connection, QObject* parent = nullptr);
    ~ApplicationService() override;

    Claim claim();

    // Named actions and the workspaces' interface answer through these actions from now on.
    void serve(DesktopActions& actions);

    // Hands the items to the owner (Open), or with none asks it to show itself (Activate). False
    // when nobody took them.
    static bool handOver(QDBusConnection connection, const QStringList& items);

public Q_SLOTS:
    void Activate(const QVariantMap& platformData);
    void Open(const QStringList& uris, const QVariantMap& platformData);
    void ActivateAction(const QString& actionName, const QVariantList& parameter,
                        const QVariantMap& platformData);

Q_SIGNALS:
    void activateRequested();
    void openRequested(const QStringList& items);
    // The bus this process owned the name on went away (a restarted or ended session bus): links,
    // the tool and later starts can no longer reach it.
    void busLost();

private Q_SLOTS:
    void onDisconnected();

private:
    QDBusConnection m_connection;
    bool m_owns = false;
    QPointer<DesktopActions> m_actions;
};

} // namespace tovik
