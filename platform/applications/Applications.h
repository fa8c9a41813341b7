#pragma once

#include "platform/system/Outcome.h"

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>
#include <stdexcept>

namespace tovik::platform {

// An installed application: a freedesktop desktop entry, or an executable file that a step
// names by path.
struct DesktopEntry {
    QString id;       // desktop file id without ".desktop", e.g. "org.gnome.TextEditor"; empty for
                      // an executable file, which has no identifier
    QString name;     // the entry's Name, localised; the file name for an executable
    QString filePath; // the .desktop file, or the executable

    bool operator==(const DesktopEntry&) const = default;
};

// One running instance of an application: a process of this user tied to a desktop entry
// whose parent process is not of the same application.
struct RunningApplication {
    qint64 pid = 0;
    QString id;   // the desktop id of its entry
    QString name; // the entry's Name
    // The process's start time in clock ticks since boot: a pid that was reused by another
    // process after the listing is never signalled.
    quint64 startTicks = 0;

    bool operator==(const RunningApplication&) const = default;
};

// The terminal that runs scripts when a step names none.
struct Terminal {
    QString program;          // absolute path of its executable
    QStringList runArguments; // what comes before the script: {"-e"}, {"--"}, or nothing
    // The desktop entry that starts this program, when one does; else an executable entry.
    DesktopEntry application;

    // The command line that runs the script file in a new window of this terminal.
    QStringList commandLine(const QString& scriptPath) const;

    bool operator==(const Terminal&) const = default;
};

// How an application is opened.
struct OpenConfiguration {
    // Added after the entry's own command line (after the expanded Exec line).
    QStringList arguments;
    // The environment it starts with; none: this process's own.
    std::optional<QProcessEnvironment> environment;
};

// The system's reason an application could not be opened; what() is the sentence shown.
class OpenError final : public std::runtime_error {
public:
    explicit OpenError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// What the application layer needs of the window manager to bring an instance to the front and
// to quit it the way a person would. The window layer provides it; without one, activate does
// nothing and terminate asks the process itself to end.
class InstanceWindows {
public:
    virtual ~InstanceWindows() = default;
    // The normal top-level windows of a process, bottom to top in stacking order.
    virtual QList<quint64> windowsOf(qint64 pid) const = 0;
    virtual bool raise(quint64 window) = 0;
    // Asks the window manager to close the window (the application may ask to save first).
    virtual bool close(quint64 window) = 0;
};

// The application layer: installed applications, opening things with them, and their running
// instances. One backend is chosen at start-up; callers never test for null. Every member may be
// called from any thread.
class Applications {
public:
    virtual ~Applications() = default;

    // -- Installed applications

    // The entry with that desktop id (the model's "bundle identifier"); when none has it, the
    // entry that a well-known identifier from other systems stands for ("com.apple.Terminal":
    // the default terminal, "com.apple.finder": the handler of folders, ...).
    virtual std::optional<DesktopEntry> entryForId(const QString& id) const = 0;
    // The entry whose desktop id is the name, else the first whose Name (plain or localised) is
    // exactly the name, in the precedence order of the data folders. No aliases.
    virtual std::optional<DesktopEntry> entryNamed(const QString& name) const = 0;
    // The application at a path: a .desktop file (its id when it lies in an applications folder
    // of the data folders, else its file name without ".desktop"), or an executable file.
    virtual std::optional<DesktopEntry> entryAtPath(const QString& path) const = 0;
    // The entry that would open the item: a local file or folder by its content type, any other
    // URL by its scheme. None when nothing handles it.
    virtual std::optional<DesktopEntry> defaultEntryFor(const QUrl& item) const = 0;
    // The terminal for scripts: $TERMINAL, x-terminal-emulator, xdg-terminal-exec, then a few
    // well-known terminals; none when none is installed.
    virtual std::optional<Terminal> defaultTerminal() const = 0;

    // The desktop id of the application whose windows carry this application id (Wayland) or
    // window class (X11): the entry whose StartupWMClass is it, else the entry whose desktop id
    // is it, both without regard to case. None when no entry claims it.
    virtual std::optional<QString> entryIdForWindowClass(const QString& windowClass) const {
        const std::optional<DesktopEntry> entry = entryForId(windowClass);
        return entry ? std::optional<QString>(entry->id) : std::nullopt;
    }

    // -- Opening

    // Starts the application at `applicationPath` (a .desktop file or an executable) alone or
    // with the items, detached in its own session so that it outlives this process. A terminal
    // application runs the items as scripts. Returns the pids it started; throws OpenError.
    virtual QList<qint64> open(const QString& applicationPath, const QList<QUrl>& items,
                               const OpenConfiguration& configuration) = 0;
    // Opens a local file, folder or URL with its default handler. Fails, saying why, when there
    // is none or it cannot be started.
    virtual Outcome openWithDefault(const QUrl& item) = 0;
    // Shows the item selected in the file manager, else opens the folder that holds it. Fails,
    // saying why, when neither could be done.
    virtual Outcome reveal(const QString& path) = 0;

    // -- Running instances

    // The running instances of the application with that id (aliases as in entryForId), oldest
    // first.
    virtual QList<RunningApplication> runningApplications(const QString& id) const = 0;
    // Raises the instance's top window. False when it has none or the window manager refused.
    virtual bool activate(const RunningApplication& application) = 0;
    // The polite request: closes its windows through the window manager, or sends SIGTERM when
    // it has none. False when the process is gone.
    virtual bool terminate(const RunningApplication& application) = 0;
    // SIGKILL. False when the process is gone.
    virtual bool forceTerminate(const RunningApplication& application) = 0;

    // The process-wide backend; hold the pointer only for the calls at hand.
    static std::shared_ptr<Applications> shared();
    // Installs the backend for the whole process (a fake in tests); nullptr restores the backend
    // that knows no applications.
    static void setShared(std::shared_ptr<Applications> backend);
    // Makes the desktop's backend (createLinuxApplications) the process-wide one, loaded from its
    // module on first use; without the module, the backend that knows no applications.
    static void useDesktopBackend(std::shared_ptr<InstanceWindows> windows);
};

// The real backend: desktop entries through GIO, running instances from /proc. The program
// installs it at start with Applications::useDesktopBackend(windows).
std::shared_ptr<Applications> createLinuxApplications(std::shared_ptr<InstanceWindows> windows = nullptr);

// The failure of an item that no application is set to open; the item is named as people
// know it: a path for a local one, the address otherwise.
Outcome nothingOpens(const QUrl& item);

// A backend that knows no applications: used until a real one is installed.
class NoApplications final : public Applications {
public:
    std::optional<DesktopEntry> entryForId(const QString&) const override { return std::nullopt; }
    std::optional<DesktopEntry> entryNamed(const QString&) const override { return std::nullopt; }
    std::optional<DesktopEntry> entryAtPath(const QString&) const override { return std::nullopt; }
    std::optional<DesktopEntry> defaultEntryFor(const QUrl&) const override { return std::nullopt; }
    std::optional<Terminal> defaultTerminal() const override { return std::nullopt; }
    QList<qint64> open(const QString&, const QList<QUrl>&, const OpenConfiguration&) override {
        throw OpenError(QStringLiteral("No applications can be opened here."));
    }
    Outcome openWithDefault(const QUrl& item) override { return nothingOpens(item); }
    Outcome reveal(const QString& path) override { return nothingOpens(QUrl::fromLocalFile(path)); }
    QList<RunningApplication> runningApplications(const QString&) const override { return {}; }
    bool activate(const RunningApplication&) override { return false; }
    bool terminate(const RunningApplication&) override { return false; }
    bool forceTerminate(const RunningApplication&) override { return false; }
};

} // namespace tovik::platform
