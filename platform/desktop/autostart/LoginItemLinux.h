#pragma once

#include "platform/desktop/autostart/LoginItem.h"

namespace tovik::platform {

// An XDG autostart entry, "com.dorvane.dozadazazevav.desktop" in the autostart folder. It
// counts as ours and enabled only when it names this executable: an entry of the same name
// left by another copy of the program (or written by hand) is not ours to remove.
class LinuxLoginItem final : public LoginItem {
public:
    // autostartFolder: by default $XDG_CONFIG_HOME/autostart.
    explicit LinuxLoginItem(QString executablePath, QString autostartFolder = defaultFolder());

    static QString defaultFolder();
    QString entryPath() const;

    bool isEnabled() const override;
    LoginItemResult registerItem() override;
    LoginItemResult unregisterItem() override;

    // The Exec value that runs the executable, quoted and escaped as desktop entries need.
    static QString execValue(const QString& executablePath);
    // The program an Exec value runs, unquoted; empty when the value is malformed.
    static QString programOfExec(const QString& value);

private:
    // Present, not hidden, and its program is this executable; `hiddenCounts` false asks only
    // whether the entry is ours.
    bool isOurs(bool hiddenCounts) const;

    QString m_executablePath;
    QString m_folder;
};

} // namespace tovik::platform
