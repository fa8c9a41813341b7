#pragma once

#include "core/common/FileUrl.h"

#include <QString>
#include <QStringList>

#include <optional>

// Finds the best file of a folder tree for an openLatest step: among the entries whose names
// match one of the step's shell-style patterns, the one with the highest version number in its
// name, and among equal versions the most recently modified. Stateless; every call reads the
// disk afresh and may run on any thread.
namespace tovik::LatestFile {

// The best matching entry below `folder`, entering at most `depth` levels of subfolders; none
// when nothing matches, the pattern text holds no pattern or the folder cannot be read. A
// matching folder is a candidate too (with a trailing "/") and is never entered.
std::optional<FileUrl> find(const FileUrl& folder, const QString& pattern, int depth);

// The version number of a file name without its extension: the last "v<digits>", otherwise
// digits that end the name after a space, "_", "-" or "."; none when neither is there or the
// digits do not fit a signed 64-bit integer.
std::optional<qint64> versionNumber(const QString& nameWithoutExtension);

// The patterns of a pattern text ("*.blend, *.c4d"): split at ",", trimmed of spaces and tabs,
// lower-cased, empty pieces dropped.
QStringList patterns(const QString& patternText);

// True when the lower-cased name matches one of the lower-cased patterns by fnmatch rules
// (no flags: "*" matches a leading "." and "/").
bool matches(const QString& lowercasedName, const QStringList& patterns);

// True for folder names, in any case, that the scan never enters (backups, caches, renders and
// the like).
bool isSkippedFolderName(const QString& name);

} // namespace tovik::LatestFile
