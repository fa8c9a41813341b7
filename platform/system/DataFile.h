#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The one rule for every file the program reads whole (workspaces.json, sessions.json, export
// files, the status report, a project's package.json): only a regular file of a sane size is
// read at all. A FIFO would block the reader for good, a device such as /dev/zero would never
// end, and a link to either looks like any other file until it is opened.
namespace tovik::dataFile {

// Far beyond any file a person or the program writes; anything bigger is a mistake.
constexpr qint64 sizeLimit = 64 * 1024 * 1024;

// Why the file at the path cannot be read as a data file ("it is a folder, not a file", "it is
// not a regular file", "it is larger than 64 MB", or the system's reason), or none when it can
// or when nothing is there. Looks without opening anything: a check before handing a path on.
std::optional<QString> problem(const QString& path, qint64 limit = sizeLimit);

// The whole file; none when nothing is at the path (a dangling link included). Throws FileError
// ("Couldn't read <path>: <why>", with the why as its reason) for anything else that is not a
// readable regular file within the limit. The file is opened without blocking and checked again
// on the open descriptor, so what is read is what was checked even when the name is swapped in
// between.
std::optional<QByteArray> read(const QString& path, qint64 limit = sizeLimit);

} // namespace tovik::dataFile
