#include "app/shell/LinkRouter.h"

#include "core/model/WorkspaceExport.h"
#include "core/model/WorkspaceMatcher.h"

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

// Only an absolute path to a folder that exists: a relative path would be resolved against
// whatever folder the application happened to start in, and a file is no workspace folder.
Outcome routeAddLink(const LinkParts& parts) {
    const QString path = queryValue(parts.query, {QStringLiteral("path")}).value_or(QString());
    if (!path.isEmpty() && QDir::isAbsolutePath(path) && QFileInfo(path).isDir())
        return AddFolder{path};
    return ShowLauncher{folderNotFoundText()};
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

} // namespace tovik::LinkRouter
