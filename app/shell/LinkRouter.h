#pragma once

#include "core/model/Workspace.h"

#include <QList>
#include <QString>

#include <variant>

// What the running application does with an item it is asked to open: an exported workspace
// file, or a "dozadazazevav:" link from the command-line tool, a browser or any other program.
// Deciding is pure (it reads only the workspace list and, for "add", the file system); carrying
// the decision out is the application's.
namespace tovik::LinkRouter {

inline constexpr const char* scheme = "dozadazazevav";

// Nothing to do: another scheme, or a file that is not an exported workspace.
struct Ignore {
    bool operator==(const Ignore&) const = default;
};
// Import the exported workspace file.
struct Import {
    QString filePath;
    bool operator==(const Import&) const = default;
};
// Show the launcher, with a failure for its banner unless the text is empty.
struct ShowLauncher {
    QString failure;
    bool operator==(const ShowLauncher&) const = default;
};
// Launch, switch to or close the one workspace the link names.
struct Act {
    enum class Verb { Launch, Switch, Close };
    Verb verb = Verb::Launch;
    Workspace workspace;
    bool operator==(const Act&) const = default;
};
// Ask whether to add a workspace for an existing folder, given by its real absolute path (the
// link's own path: a link whose path is not the folder's real one is refused).
struct AddFolder {
    QString path;
    bool operator==(const AddFolder&) const = default;
};

using Outcome = std::variant<Ignore, Import, ShowLauncher, Act, AddFolder>;

// Longer items are refused before any work: no link or path the system makes comes near.
inline constexpr qsizetype maxLinkLength = 8192;

// The decision for one opened item: a URL in text form, as it arrived ("file:///…/x.tovik",
// "dozadazazevav://launch/web"). The link's host is compared letter case aside and the file's
// extension too; a workspace is named by the link's path or else by its first "name" or "id"
// query item. An "add" link names a folder that exists, readable, by its real path, and neither
// the system's nor one that many programs share.
Outcome route(const QString& openedItem, const QList<Workspace>& workspaces);

// A command-line argument of the application as an item to open: URLs stay as they are, a file
// path becomes the file URL of its absolute path (relative to the working folder).
QString openedItemFromArgument(const QString& argument, const QString& workingFolder);

QString noMatchText(const QString& name);
QString ambiguousText(const QString& name, const QList<Workspace>& candidates);
QString folderNotFoundText();
QString unknownLinkText(const QString& link);
QString notTheFolderText(const QString& path, const QString& real);
QString systemFolderText(const QString& path);
QString unreadableFolderText(const QString& path);
QString linkTooLongText();

} // namespace tovik::LinkRouter
