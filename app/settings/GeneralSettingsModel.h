#pragma once

#include "app/model/AppModelTypes.h"
#include "platform/system/Outcome.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tovik {

class AppModel;

// The General tab's form over the application model: the panel options, the layout with its
// explanation, where the workspaces are stored, the Tovik 1 import's report, the welcome tips,
// the login item and the last failure. The login toggle shows the login item as the system has
// it: coming on screen only reads it, and only a person's change writes it.
class GeneralSettingsModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool centersOnShortcut READ centersOnShortcut WRITE setCentersOnShortcut NOTIFY changed)
    Q_PROPERTY(bool launchesAtLogin READ launchesAtLogin NOTIFY launchesAtLoginChanged)
    // "slim" or "full".
    Q_PROPERTY(QString layout READ layout WRITE setLayout NOTIFY changed)
    Q_PROPERTY(QString layoutFooter READ layoutFooter NOTIFY changed)
    Q_PROPERTY(QString storeFileName READ storeFileName CONSTANT)
    // Empty while no import ran.
    Q_PROPERTY(QString importReportText READ importReportText NOTIFY changed)
    // Empty while nothing failed.
    Q_PROPERTY(QString lastFailure READ lastFailure NOTIFY changed)

public:
    static QString importReportText(const std::optional<ImportReport>& report);
    static QString layoutFooter(const QString& layout);

    // reveal shows a file in the file manager; it is called off the GUI thread.
    GeneralSettingsModel(AppModel& model, std::function<platform::Outcome(const QString& path)> reveal,
                         QObject* parent = nullptr);

    bool centersOnShortcut() const;
    void setCentersOnShortcut(bool centers);
    bool launchesAtLogin() const { return m_launchesAtLogin; }
    QString layout() const;
    void setLayout(const QString& layout);
    QString layoutFooter() const { return layoutFooter(layout()); }
    QString storeFileName() const;
    QString importReportText() const;
    QString lastFailure() const;

    // The form came on screen: read the login item, write nothing.
    Q_INVOKABLE void readLoginItem();
    // The person flipped the toggle. Afterwards it shows the login item as it really is, so a
    // change that failed does not show as made.
    Q_INVOKABLE void chooseLaunchAtLogin(bool enabled);
    Q_INVOKABLE void revealStore();
    Q_INVOKABLE void reloadFromDisk();
    Q_INVOKABLE void importFromTovik1();
    // The first-launch tips in the launcher, under the tray icon.
    Q_INVOKABLE void showWelcome();

Q_SIGNALS:
    void changed();
    void launchesAtLoginChanged();

private:
    void setLaunchesAtLogin(bool enabled);

    AppModel& m_model;
    std::function<platform::Outcome(const QString&)> m_reveal;
    bool m_launchesAtLogin = false;
};

} // namespace tovik
