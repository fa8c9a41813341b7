#pragma once

#include "platform/applications/Applications.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tovik::platform {

// One desktop entry as read from its file: what lookups, launching and process matching need.
struct ParsedDesktopEntry {
    DesktopEntry entry; // id, localised Name, file
    QString plainName;  // Name without localisation
    QString exec;       // the Exec value, string escapes already undone
    QString workingDirectory;
    QString icon;
    QStringList categories;
    bool terminal = false;
    // Not meant for menus and choosers (NoDisplay=true); lookups by id still find it.
    bool noDisplay = false;
    // The window class (X11) or application id (Wayland) its windows carry, when the entry says.
    QString startupWMClass;
    // The executable its Exec line starts, as an absolute path with links resolved; empty when it
    // cannot be found or is a generic launcher (a shell, env, flatpak) that many programs share.
    QString program;
};

// Reads a desktop file. None when it is unreadable, not of Type=Application, Hidden, or its
// TryExec program is missing; `id` is the desktop id the caller determined for it.
std::optional<ParsedDesktopEntry> readDesktopFile(const QString& filePath, const QString& id);

// The Icon value of a desktop file's main group (a theme name or an image's path), whatever the
// entry's type; empty when the file has none or cannot be read.
QString readDesktopIcon(const QString& filePath);

// The absolute path of an executable named in a command line: as it stands when it contains a
// "/", else searched in `searchPath` (a PATH value). Empty when there is none.
QString findExecutable(const QString& program, const QString& searchPath);

// The arguments of an Exec line, the desktop entry way (quotes and backslashes as a shell reads
// them). None when the line does not parse.
std::optional<QStringList> splitCommandLine(const QString& commandLine);

// The installed desktop entries of the data folders ($XDG_DATA_HOME, then $XDG_DATA_DIRS), merged
// by desktop id with the precedence of the freedesktop rules. The index is read once and read
// again only when a folder, a file or the environment that names them changed, so repeated
// lookups cost a few stat calls. Thread-safe.
class DesktopEntryIndex final {
public:
    struct Snapshot {
        QStringList applicationFolders;    // in precedence order
        QList<ParsedDesktopEntry> entries; // in precedence order: by folder, then by id
        QHash<QString, qsizetype> byId;
        QHash<QString, qsizetype> byFile;

        const ParsedDesktopEntry* find(const QString& id) const;
        const ParsedDesktopEntry* atFile(const QString& filePath) const;
        // The desktop id a .desktop file has when it lies in one of the applications folders.
        std::optional<QString> idForFile(const QString& filePath) const;
    };

    DesktopEntryIndex();
    ~DesktopEntryIndex();

    // The current entries, read again first when anything changed.
    std::shared_ptr<const Snapshot> snapshot();

    // The applications folders the environment names now, in precedence order.
    static QStringList applicationFolders();

private:
    struct State;
    QMutex m_lock;
    std::unique_ptr<State> m_state;
};

} // namespace tovik::platform
