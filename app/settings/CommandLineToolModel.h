#pragma once

#include "app/cli/Installer.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace tovik {

// The one row of the "Command-Line Tool" section: under which name the tool is or would be
// installed, whether it is, and Install or Uninstall. The installer does the work; the row
// decides what to show and when Install may run. It reads the disk when it is made and after
// each Install or Uninstall; it does not poll.
class CommandLineToolModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString commandName READ commandName NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool statusIsFailure READ statusIsFailure NOTIFY changed)
    Q_PROPERTY(bool isInstalled READ isInstalled NOTIFY changed)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY changed)
    Q_PROPERTY(bool buttonEnabled READ buttonEnabled NOTIFY changed)
    Q_PROPERTY(QString footer READ footer NOTIFY changed)

public:
    // Why a link to the executable would not last: it lies in a temporary folder, in a build
    // folder, or in an AppImage's mount that goes away when the program ends. Empty when it
    // lives at a lasting place.
    static QString placeProblem(const QString& executable, const QStringList& temporaryFolders,
                                bool runsFromAppImage);
    // The folders whose contents are cleaned away on their own: the temporary folder of this
    // process, /tmp, /var/tmp and /dev/shm.
    static QStringList temporaryFolders();
    static bool runsFromAppImage();
    // The section's footer, naming the command as it is installed.
    static QString footerText(const QString& commandName);

    // placeProblem: as placeProblem() gives it for the installer's executable.
    CommandLineToolModel(TovikCLI::ToolInstaller installer, QString placeProblem, QObject* parent = nullptr);
    // The real installer and the place of this process's executable.
    explicit CommandLineToolModel(QObject* parent = nullptr);

    QString commandName() const;
    QString statusText() const;
    bool statusIsFailure() const { return !m_message.isEmpty(); }
    bool isInstalled() const { return m_isInstalled; }
    QString buttonLabel() const;
    // A tool the program's installation brought (a package's) is not the row's to remove.
    bool buttonEnabled() const { return m_isInstalled ? !m_installedWithProgram : m_placeProblem.isEmpty(); }
    QString footer() const { return footerText(commandName()); }
    // The last failure of Install or Uninstall; empty after a success.
    QString message() const { return m_message; }

    // Install while not installed, else Uninstall.
    Q_INVOKABLE void pressButton();

Q_SIGNALS:
    void changed();

private:
    void refreshAfter(const std::function<void()>& action);
    void readInstallation();

    TovikCLI::ToolInstaller m_installer;
    QString m_placeProblem;
    bool m_isInstalled = false;
    // Installed only through the installation's own link, none of this row's.
    bool m_installedWithProgram = false;
    QString m_message;
};

} // namespace tovik
