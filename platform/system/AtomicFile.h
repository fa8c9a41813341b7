#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

#include <sys/types.h>

namespace tovik {

// A failure of the file system while reading or writing one of our files, with the sentence
// shown to people (it names the file and the system's reason) and the reason alone.
class FileError final : public std::exception {
public:
    explicit FileError(QString message, QString reason = {});

    const QString& message() const { return m_message; }
    // The system's or the rule's reason without the file ("it is not a regular file"); the
    // message when none was given.
    const QString& reason() const { return m_reason.isEmpty() ? m_message : m_reason; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QString m_reason;
    QByteArray m_what;
};

// How writeFileAtomically treats what it finds.
struct AtomicWrite {
    // Permissions of a file that did not exist yet (the umask applies); an existing file keeps
    // its own.
    mode_t newFileMode = 0666;
    // Permissions of the folders made on the way (the umask applies).
    mode_t newFolderMode = 0777;
    // A symbolic link at the path: true writes its target (a file kept elsewhere by the person
    // stays where it is), false replaces the link itself with the file.
    bool followLinks = true;
    // Hand back the bytes of the file the write replaced, taken in the same step as the
    // replacement, so a write by another process that landed just before is never lost unseen.
    bool keepReplaced = false;
    // With keepReplaced: replaced contents for which this says true go back into place as the
    // very file they were (the new one is dropped), for a file someone is still writing through
    // the name: their remaining writes then land in the file, not in one that no name reaches.
    // The replaced bytes are handed back either way; the caller asks the same question of them.
    bool (*putsBackReplaced)(const QByteArray& replaced) = nullptr;
    // Create the file's missing folders; false makes a missing folder a failure, for a path the
    // person typed, where a mistyped folder must not appear on disk.
    bool createFolders = true;
};

// The program's own files in the data folder: scripts in workspaces hold tokens, so a new
// folder is the person's alone and a new file readable by them alone.
inline constexpr AtomicWrite privateData{.newFileMode = 0600, .newFolderMode = 0700};

// Writes the whole file beside the old one, syncs it and renames it over the old one, creating
// missing folders first unless told not to, so a reader in another process sees the old file or the new one
// whole and a failed write leaves the old file as it was. With keepReplaced, returns the bytes of the regular
// file that was replaced (none when there was none); otherwise none. Throws FileError.
std::optional<QByteArray> writeFileAtomically(const QString& path, const QByteArray& bytes,
                                              const AtomicWrite& how = {});

// Creates the folder and its missing parents with the mode (the umask applies); an existing
// folder is no failure. Throws FileError.
void makeFolders(const QString& path, mode_t mode = 0777);

} // namespace tovik
