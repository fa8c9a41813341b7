#include "app/shell/LinkRouter.h"

#include "core/common/Text.h"
#include "core/engine/PortScanner.h"
#include "core/model/WorkspaceExport.h"
#include "core/model/WorkspaceMatcher.h"
#include "platform/paths/UserFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace tovik::LinkRouter {

namespace {

// The parts of a link as it was written. The host is kept percent-encoded (so "l%61unch" is no
// known host); the path and query are split before their escapes are decoded, so an encoded "/"
// or "&" stays inside its name or value.
struct LinkParts {
    QString host;
    QString path;
    QString query;
};

LinkParts splitLink(const QString& link) {
    LinkParts parts;
    QString rest = link.mid(link.indexOf(QLatin1Char(':')) + 1);
    if (const qsizetype fragment = rest.indexOf(QLatin1Char('#')); fragment >= 0)
        rest.truncate(fragment);
    if (const qsizetype query = rest.indexOf(QLatin1Char('?')); query >= 0) {
        parts.query = rest.mid(query + 1);
        rest.truncate(query);
    }
    if (rest.startsWith(QLatin1String("//"))) {
        rest.remove(0, 2);
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        QString authority = slash >= 0 ? rest.left(slash) : rest;
        rest = slash >= 0 ? rest.mid(slash) : QString();
        if (const qsizetype at = authority.lastIndexOf(QLatin1Char('@')); at >= 0)
            authority.remove(0, at + 1);
        if (const qsizetype colon = authority.lastIndexOf(QLatin1Char(':')); colon >= 0) {
            bool isPort = false;
            authority.mid(colon + 1).toUInt(&isPort);
            if (isPort || colon == authority.size() - 1)
                authority.truncate(colon);
        }
        parts.host = authority;
    }
    parts.path = rest;
    return parts;
}

QString decoded(const QString& text) {
    return QUrl::fromPercentEncoding(text.toUtf8());
}

QString nameInPath(const QString& path) {
    QStringList components;
    for (const QString& component : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        components.append(decoded(component));
    return components.join(QLatin1Char('/'));
}

// The decoded value of the first query item with exactly one of the names; an item without a
// value gives the empty text.
std::optional<QString> queryValue(const QString& query, const QStringList& names) {
    for (const QString& item : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        const QString name = decoded(equals >= 0 ? item.left(equals) : item);
        if (names.contains(name))
            return equals >= 0 ? decoded(item.mid(equals + 1)) : QString();
    }
    return std::nullopt;
}

Outcome routeWorkspaceLink(Act::Verb verb, const LinkParts& parts, const QList<Workspace>& workspaces) {
    QString name = nameInPath(parts.path);
    if (name.isEmpty())
        name = queryValue(parts.query, {QStringLiteral("name"), QStringLiteral("id")}).value_or(QString());

    const WorkspaceMatcher::Resolution resolution = WorkspaceMatcher::resolve(name, workspaces);
    if (const auto* match = std::get_if<WorkspaceMatcher::Resolution::Match>(&resolution.value))
        return Act{verb, match->workspace};
    if (const auto* ambiguous = std::get_if<WorkspaceMatcher::Resolution::Ambiguous>(&resolution.value))
        return ShowLauncher{ambiguousText(name, ambiguous->workspaces)};
    return ShowLauncher{noMatchText(name)};
}

// The path without the slashes a folder's path may end with.
QString withoutTrailingSlashes(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The kernel's and the devices' own folders: their "files" are not files, and reading one (a
// package.json under /proc or /dev) may never end.
bool isPseudoFileSystem(const QString& path) {
    for (const QLatin1String root : {QLatin1String("/proc"), QLatin1String("/dev"), QLatin1String("/sys")}) {
        if (path == root || path.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}

// Only an absolute path to a folder that exists: a relative path would be resolved against
// whatever folder the application happened to start in, and a file is no workspace folder. The
// path must be the folder's own (no "..", no symbolic link on the way), so the folder the
// question names is the folder that would be added, and it must not be a folder that many
// programs or the system use.
Outcome routeAddLink(const LinkParts& parts) {
    const QString path = queryValue(parts.query, {QStringLiteral("path")}).value_or(QString());
    const QFileInfo folder(path);
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || !folder.isDir())
        return ShowLauncher{folderNotFoundText()};
    const QString real = folder.canonicalFilePath();
    if (real.isEmpty())
        return ShowLauncher{folderNotFoundText()};
    if (withoutTrailingSlashes(path) != real)
        return ShowLauncher{notTheFolderText(path, real)};
    const QString home = QFileInfo(platform::UserFolders::home()).canonicalFilePath();
    if (isSharedFolder(real, home.isEmpty() ? platform::UserFolders::home() : home) ||
        isPseudoFileSystem(real))
        return ShowLauncher{systemFolderText(real)};
    if (!folder.isReadable() || !folder.isExecutable())
        return ShowLauncher{unreadableFolderText(real)};
    return AddFolder{real};
}

Outcome routeLink(const QString& link, const QList<Workspace>& workspaces) {
    const LinkParts parts = splitLink(link);
    const QString host = parts.host.toLower();
    if (host.isEmpty() || host == QLatin1String("show"))
        return ShowLauncher{};
    if (host == QLatin1String("launch"))
        return routeWorkspaceLink(Act::Verb::Launch, parts, workspaces);
    if (host == QLatin1String("switch"))
        return routeWorkspaceLink(Act::Verb::Switch, parts, workspaces);
    if (host == QLatin1String("close"))
        return routeWorkspaceLink(Act::Verb::Close, parts, workspaces);
    if (host == QLatin1String("add"))
        return routeAddLink(parts);
    return ShowLauncher{unknownLinkText(link)};
}

} // namespace

Outcome route(const QString& openedItem, const QList<Workspace>& workspaces) {
    // Before any parsing or matching, which take time in proportion.
    if (openedItem.size() > maxLinkLength)
        return ShowLauncher{linkTooLongText()};
    const QUrl url(openedItem);
    if (url.isLocalFile()) {
        const QString path = url.toLocalFile();
        if (QFileInfo(path).suffix().toLower() == QLatin1String(WorkspaceExport::fileExtension))
            return Import{path};
        return Ignore{};
    }
    const qsizetype colon = openedItem.indexOf(QLatin1Char(':'));
    if (colon > 0 && openedItem.left(colon).compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0)
        return routeLink(openedItem, workspaces);
    return Ignore{};
}

QString openedItemFromArgument(const QString& argument, const QString& workingFolder) {
    // Handed on as it is, for route() to refuse.
    if (argument.size() > maxLinkLength)
        return argument;
    const QUrl url(argument);
    // One letter before a colon would be a drive, not a scheme; no such paths here, but a scheme
    // always has more.
    if (url.isValid() && url.scheme().size() > 1)
        return argument;
    return QUrl::fromLocalFile(QDir(workingFolder).absoluteFilePath(argument)).toString(QUrl::FullyEncoded);
}

QString noMatchText(const QString& name) {
    return QStringLiteral("No workspace matches \u201C") + name + QStringLiteral("\u201D.");
}

QString ambiguousText(const QString& name, const QList<Workspace>& candidates) {
    QStringList names;
    for (const Workspace& workspace : candidates)
        names.append(workspace.name);
    return QStringLiteral("\u201C") + name + QStringLiteral("\u201D matches ") +
           names.join(QStringLiteral(" and ")) + QStringLiteral(". Be more specific.");
}

QString folderNotFoundText() {
    return QStringLiteral("Can't add a workspace: folder not found.");
}

QString unknownLinkText(const QString& link) {
    return QStringLiteral("Unknown link: ") + link;
}

QString notTheFolderText(const QString& path, const QString& real) {
    return QStringLiteral("Can't add a workspace: ") + text::visible(path) + QStringLiteral(" leads to ") +
           text::visible(real) + QStringLiteral(". Add that folder itself.");
}

QString systemFolderText(const QString& path) {
    return QStringLiteral("Can't add a workspace for ") + text::visible(path) +
           QStringLiteral(": the system or many programs use that folder.");
}

QString unreadableFolderText(const QString& path) {
    return QStringLiteral("Can't add a workspace: ") + text::visible(path) +
           QStringLiteral(" can't be read.");
}

QString linkTooLongText() {
    return QStringLiteral("Can't open a link longer than %1 characters.").arg(maxLinkLength);
}

} // namespace tovik::LinkRouter
