#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace tovik {

// A URL as the workspace model stores it: usually a file URL ("file:///home/me/Site/"), for
// openURL any absolute URL. The text is kept exactly as read so that a file round-trips
// unchanged; equality is by that text. A trailing "/" marks a folder without a look at the disk.
class FileUrl final {
public:
    FileUrl() = default;

    // Parses URL text; none when it is not a usable URL. Accepted: absolute URLs with a scheme
    // (strictly encoded, so "file:///a b" is refused) and absolute paths ("/home/me/a b"),
    // which become file URLs.
    static std::optional<FileUrl> fromText(const QString& text);
    // A file URL for a local path; isDirectory decides the trailing "/".
    static FileUrl fromLocalPath(const QString& path, bool isDirectory);

    bool isEmpty() const { return m_text.isEmpty(); }
    bool isFileUrl() const { return m_url.isLocalFile() || m_url.scheme() == QLatin1String("file"); }
    // The absolute URL text, as written to files.
    const QString& text() const { return m_text; }
    const QUrl& url() const { return m_url; }

    // The decoded path ("/home/me/a b/"), with a trailing "/" for folders.
    QString path() const;
    // The decoded path without the trailing "/" (except for the root itself).
    QString localPath() const;
    // True when the text ends with "/" (before any query or fragment).
    bool hasDirectoryPath() const;
    // "a b" for ".../a b/", "" for the root.
    QString lastPathComponent() const;
    // The component without its extension ("Blender" for ".../Blender.app/").
    QString lastPathComponentWithoutExtension() const;
    // "app" for ".../Blender.app/"; "" when there is none.
    QString pathExtension() const;
    // The parent folder, with a trailing "/".
    FileUrl deletingLastPathComponent() const;
    FileUrl appendingPathComponent(const QString& component, bool isDirectory) const;
    // "." and ".." resolved, repeated slashes collapsed; the trailing "/" kept.
    FileUrl standardized() const;

    bool operator==(const FileUrl& other) const { return m_text == other.m_text; }

private:
    FileUrl(QString text, QUrl url) : m_text(std::move(text)), m_url(std::move(url)) {}

    QString m_text;
    QUrl m_url;
};

inline size_t qHash(const FileUrl& url, size_t seed = 0) {
    return qHash(url.text(), seed);
}

} // namespace tovik
