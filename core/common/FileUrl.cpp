/*
 * Implements FileUrl's parsing and path arithmetic. Every derived URL (parent, child,
 * standardized) is rebuilt through fromLocalPath, which re-encodes the decoded path. Its text is
 * therefore in one encoding even when the source text was not. path() returns a bare absolute path
 * straight from the stored text and decodes the URL otherwise.
 */
#include "core/common/FileUrl.h"

#include <QStringList>

namespace tovik {

namespace {

// Percent-encodes a decoded path for a file URL: unreserved characters and "/" stay, and so do
// the sub-delimiters and ":@" that a path may hold; everything else, spaces included, is encoded.
QString encodePath(const QString& path) {
    // The kept characters are left as they are; every other UTF-8 byte is percent-encoded, so a
    // space becomes %20.
    static const QByteArray keep = "/!$&'()*+,;=:@-._~";
    return QString::fromLatin1(path.toUtf8().toPercentEncoding(keep));
}

QString collapseSlashes(QString path) {
    // Loops because one replace pass turns "///" into "//".
    while (path.contains(QLatin1String("//")))
        path.replace(QLatin1String("//"), QLatin1String("/"));
    return path;
}

} // namespace

std::optional<FileUrl> FileUrl::fromText(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    // A bare absolute path is taken without strict parsing and keeps its text as given, so path()
    // returns it unchanged.
    if (text.startsWith(QLatin1Char('/')))
        return FileUrl(text, QUrl::fromLocalFile(text));
    // Anything else must parse strictly and carry a scheme, so a relative reference like "a/b" is
    // refused.
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return FileUrl(text, url);
}

FileUrl FileUrl::fromLocalPath(const QString& path, bool isDirectory) {
    QString p = path.isEmpty() ? QStringLiteral("/") : path;
    if (!p.startsWith(QLatin1Char('/')))
        p.prepend(QLatin1Char('/'));
    if (isDirectory && !p.endsWith(QLatin1Char('/')))
        p.append(QLatin1Char('/'));
    QString text = QStringLiteral("file://") + encodePath(p);
    return FileUrl(text, QUrl(text, QUrl::StrictMode));
}

QString FileUrl::path() const {
    if (m_text.startsWith(QLatin1Char('/')))
        return m_text;
    return m_url.path(QUrl::FullyDecoded);
}

QString FileUrl::localPath() const {
    QString p = path();
    // Strips every trailing "/" but stops at one character, so the root stays "/".
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

bool FileUrl::hasDirectoryPath() const {
    return path().endsWith(QLatin1Char('/'));
}

QString FileUrl::lastPathComponent() const {
    QString p = localPath();
    if (p == QLatin1String("/"))
        return QStringLiteral("/");
    return p.section(QLatin1Char('/'), -1);
}

QString FileUrl::pathExtension() const {
    QString last = lastPathComponent();
    qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    // There is no extension when the dot comes first (".config") or last ("a."); a name with no
    // dot gives -1 and also none.
    if (dot <= 0 || dot == last.size() - 1)
        return {};
    return last.mid(dot + 1);
}

QString FileUrl::lastPathComponentWithoutExtension() const {
    QString last = lastPathComponent();
    QString ext = pathExtension();
    return ext.isEmpty() ? last : last.left(last.size() - ext.size() - 1);
}

FileUrl FileUrl::deletingLastPathComponent() const {
    QString p = localPath();
    qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    // A slash at index 0 means the parent is the root: "/a" gives "/", and "/" itself also gives
    // "/".
    QString parent = slash <= 0 ? QStringLiteral("/") : p.left(slash);
    return fromLocalPath(parent, true);
}

FileUrl FileUrl::appendingPathComponent(const QString& component, bool isDirectory) const {
    QString p = path();
    if (!p.endsWith(QLatin1Char('/')))
        p.append(QLatin1Char('/'));
    return fromLocalPath(p + component, isDirectory);
}

FileUrl FileUrl::standardized() const {
    if (!isFileUrl())
        return *this;
    const bool dir = hasDirectoryPath();
    QStringList out;
    for (const QString& part : collapseSlashes(path()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        // A ".." above the root is dropped, so "/../a" becomes "/a".
        if (part == QLatin1String("..")) {
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out.append(part);
    }
    QString joined = QLatin1Char('/') + out.join(QLatin1Char('/'));
    return fromLocalPath(joined, dir);
}

} // namespace tovik
