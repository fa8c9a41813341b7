/*
 * Scans a folder tree with POSIX directory calls for entries whose lower-cased names match any
 * lower-cased fnmatch pattern, then picks the best. A Scan object walks the tree recursively to
 * the given depth and collects each match as a Candidate holding its URL, its version number and
 * its modification time. find then keeps the candidate with the highest version, breaking ties by
 * the later time. Hidden entries are never looked at. A matching entry is recorded and never
 * entered, and named backup, cache and render folders are never descended into.
 */
#include "core/model/LatestFile.h"

#include "core/common/Text.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QSet>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <limits>

namespace tovik::LatestFile {

namespace {

struct Candidate {
    FileUrl url;
    // -1 marks a name without a version, so any versioned candidate, even v0, beats every
    // unversioned one.
    qint64 version = -1;
    // Nanoseconds since the epoch; the lowest value stands for an unreadable date so that any
    // real date is later.
    qint64 modified = std::numeric_limits<qint64>::min();
};

qint64 modificationTime(const QByteArray& path) {
    struct stat st {};
    // stat follows links; when that fails (a dangling link) lstat gives the link's own time, and
    // only when both fail is the date treated as unreadable.
    if (::stat(path.constData(), &st) != 0 && ::lstat(path.constData(), &st) != 0)
        return std::numeric_limits<qint64>::min();
    // Seconds and nanoseconds combined into one nanosecond count so that two times compare with a
    // single integer comparison.
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Is-directory from the listing itself where the file system gives it, so that testing an entry
// costs no extra call. Links are not followed: a linked folder is not entered, which also keeps a
// link back up the tree from looping.
std::optional<bool> isDirectory(const QByteArray& path, unsigned char type) {
    // DT_DIR and every other known type answer at once; only DT_UNKNOWN costs an lstat, and a
    // failing lstat gives none.
    if (type == DT_DIR)
        return true;
    if (type != DT_UNKNOWN)
        return false;
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return std::nullopt;
    return S_ISDIR(st.st_mode);
}

struct Scan {
    // Already lower-cased and UTF-8 encoded by find, and borrowed for the scan's lifetime.
    const QList<QByteArray>& patterns;
    // Level of the folder passed to find is 0; a subfolder is entered only while its parent's
    // level is below depth, so depth 2 reaches grandchildren of the root.
    int depth;
    QList<Candidate> candidates;

    // Appends matches in readdir order, which decides ties; a folder that cannot be opened is
    // skipped silently.
    void folder(const QByteArray& path, int level) {
        DIR* dir = ::opendir(path.constData());
        if (!dir)
            return;
        // Avoids a doubled slash when the root path already ends in one.
        const QByteArray prefix = path.endsWith('/') ? path : path + '/';
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray rawName(entry->d_name);
            // Names beginning with "." are this platform's hidden entries ("." and ".." among them).
            if (rawName.startsWith('.'))
                continue;
            const QByteArray entryPath = prefix + rawName;
            const QString name = QFile::decodeName(rawName);
            // Names are lower-cased before matching, so "Scene.BLEND" matches the pattern
            // "*.blend".
            const QByteArray lowered = text::lowercased(name).toUtf8();
            const bool matched =
                std::any_of(patterns.begin(), patterns.end(), [&](const QByteArray& pattern) {
                    return ::fnmatch(pattern.constData(), lowered.constData(), 0) == 0;
                });
            const std::optional<bool> directory =
                matched || level < depth ? isDirectory(entryPath, entry->d_type) : std::optional<bool>(false);
            if (matched) {
                const QString localPath = QFile::decodeName(entryPath);
                const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
                // The extension is the text after the last dot, but a leading dot keeps the whole
                // name: "shot_v3.final.blend" gives the stem "shot_v3.final".
                const QString stem = dot > 0 ? name.left(dot) : name;
                candidates.append({FileUrl::fromLocalPath(localPath, directory.value_or(false)),
                                   versionNumber(stem).value_or(-1), modificationTime(entryPath)});
                continue;
            }
            // Unknown type, plain files, folders at the depth limit and skipped names are not
            // entered.
            if (!directory || !*directory || level >= depth || isSkippedFolderName(name))
                continue;
            this->folder(entryPath, level + 1);
        }
        ::closedir(dir);
    }
};

// Rejects anything but ASCII 0 to 9, which regular-expression digits may include, then rejects
// values too large for qint64.
std::optional<qint64> asciiDecimal(QStringView digits) {
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

QStringList patterns(const QString& patternText) {
    QStringList result;
    // "*.blend, ,*.C4D" gives "*.blend" and "*.c4d": empty pieces are dropped both by the split
    // and after trimming.
    for (const QString& piece : patternText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString pattern = text::lowercased(text::trimmed(piece));
        if (!pattern.isEmpty())
            result.append(pattern);
    }
    return result;
}

bool matches(const QString& lowercasedName, const QStringList& patterns) {
    const QByteArray name = lowercasedName.toUtf8();
    // Each pattern is re-encoded per call, unlike Scan, which works on patterns encoded once by
    // find.
    return std::any_of(patterns.begin(), patterns.end(), [&](const QString& pattern) {
        return ::fnmatch(pattern.toUtf8().constData(), name.constData(), 0) == 0;
    });
}

bool isSkippedFolderName(const QString& name) {
    static const QSet<QString> skipped = {
        QStringLiteral("backup"),       QStringLiteral("backups"),   QStringLiteral("autosave"),
        QStringLiteral("auto-save"),    QStringLiteral("autosaves"), QStringLiteral(".git"),
        QStringLiteral("node_modules"), QStringLiteral("library"),   QStringLiteral("temp"),
        QStringLiteral("tmp"),          QStringLiteral("cache"),     QStringLiteral("render"),
        QStringLiteral("renders"),      QStringLiteral("bounces"),   QStringLiteral("freeze files"),
    };
    // Compared lower-cased, so "Backups" and "CACHE" are skipped too.
    return skipped.contains(text::lowercased(name));
}

std::optional<qint64> versionNumber(const QString& nameWithoutExtension) {
    static const QRegularExpression versioned(QStringLiteral("v(\\d+)"));
    static const QRegularExpression trailing(QStringLiteral("[ _\\-.](\\d+)$"));
    const QString name = text::lowercased(nameWithoutExtension);

    // Only the last "v<digits>" counts: "rig_v2_shot_v14" gives 14; the pattern also matches
    // inside words, so "rev7" gives 7.
    QRegularExpressionMatch last;
    for (auto it = versioned.globalMatch(name); it.hasNext();)
        last = it.next();
    // Once a v-match exists its digits decide, even when they overflow and give none; the trailing
    // rule is then not tried.
    if (last.hasMatch())
        return asciiDecimal(last.capturedView(1));

    // Without any "v", digits ending the name after a separator count: "shot-003" gives 3, while
    // "shot003" gives none.
    const QRegularExpressionMatch end = trailing.match(name);
    if (end.hasMatch())
        return asciiDecimal(end.capturedView(1));
    return std::nullopt;
}

std::optional<FileUrl> find(const FileUrl& folder, const QString& pattern, int depth) {
    const QStringList list = patterns(pattern);
    // No usable pattern or a non-file location ends the search before any disk access.
    if (list.isEmpty() || !folder.isFileUrl())
        return std::nullopt;
    QList<QByteArray> encoded;
    for (const QString& p : list)
        encoded.append(p.toUtf8());

    Scan scan{encoded, depth, {}};
    scan.folder(QFile::encodeName(folder.localPath()), 0);
    if (scan.candidates.isEmpty())
        return std::nullopt;

    // Strict comparisons keep the earlier candidate on a full tie: "a_v3" beats a newer "a_v2",
    // and two "a_v3" with equal times keep the first one scanned.
    const Candidate* best = &scan.candidates.first();
    for (const Candidate& candidate : scan.candidates) {
        if (candidate.version > best->version ||
            (candidate.version == best->version && candidate.modified > best->modified))
            best = &candidate;
    }
    return best->url;
}

} // namespace tovik::LatestFile
