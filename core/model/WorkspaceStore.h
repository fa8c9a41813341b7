#pragma once

#include "core/common/FileUrl.h"
#include "core/common/Json.h"
#include "core/model/Workspace.h"
#include "platform/system/AtomicFile.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <exception>
#include <optional>

namespace tovik {

// Owns workspaces.json: reads and writes the whole list, hands out the raw bytes so the
// application can tell its own writes from edits made by hand, and knows where the data
// folder is. The file is never cached; every call goes to disk.
class WorkspaceStore final {
public:
    static constexpr const char* fileName = "workspaces.json";
    static constexpr const char* folderName = "DozadAzazevav";
    static constexpr const char* overrideVariable = "TOVIK_DATA_DIR";

    // The folder every kept file lives in: the override when there is one, else
    // "DozadAzazevav" in the user's data folder ($XDG_DATA_HOME, default ~/.local/share).
    // Worked out afresh on every call.
    static FileUrl dataDirectory();
    // The folder named by TOVIK_DATA_DIR when it is set and not empty ("~" expanded, a
    // relative value taken from the current folder, no trimming).
    static std::optional<FileUrl> overrideDirectory();

    // The store on "workspaces.json" in the data folder as it is at this moment.
    WorkspaceStore();
    explicit WorkspaceStore(FileUrl fileURL);

    WorkspaceStore(const WorkspaceStore&) = delete;
    WorkspaceStore& operator=(const WorkspaceStore&) = delete;

    const FileUrl& fileURL() const { return m_fileURL; }

    // The workspaces in file order; a missing or empty file is an empty list. Throws
    // json::DecodingError for a file that does not decode and FileError when it cannot be read.
    QList<Workspace> load() const;
    // Replaces the whole file atomically, creating its folders as needed (new ones and a new
    // file private to the person). Throws FileError; on failure the file on disk is as it was.
    void save(const QList<Workspace>& workspaces) const;
    // What save() wrote, and the bytes of the file it replaced (none when there was none),
    // taken in the same step as the replacement where the file system allows it.
    struct Replacement {
        QByteArray written;
        std::optional<QByteArray> replaced;
        // What was replaced does not read as workspaces (someone is writing the file in place
        // right now): it went back into place as it was, and nothing was written.
        bool putBack = false;
    };
    // save() for a caller that must know whether it wrote over someone else's edit.
    Replacement replace(const QList<Workspace>& workspaces) const;
    static bool readsAsWorkspaces(const QByteArray& bytes);
    // The file's current bytes; none when it cannot be read for any reason.
    std::optional<QByteArray> rawData() const;
    // The file's current bytes; none when there is no file. Throws FileError when what is there
    // is no readable data file (a folder, a FIFO, a device, too large, no permission).
    std::optional<QByteArray> readData() const;

    // True when some workspace object or step object in the bytes has no usable "id" (missing
    // or null), so the file should be written back once with the ids it was given on loading.
    static bool needsIDs(const QByteArray& bytes);
    // One line for people about an error thrown by load() or by decoding a workspace file.
    static QString describe(const std::exception& error);
    // The text of a coding path: "workspace 1 › steps › 2 › kind".
    static QString pathText(const json::CodingPath& path);

    // The bytes the store writes for a list (also the export file's encoder settings).
    static QByteArray encoded(const QList<Workspace>& workspaces);

private:
    FileUrl m_fileURL;
    mutable QMutex m_lock;
};

} // namespace tovik
