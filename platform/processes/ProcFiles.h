#pragma once

#include <QByteArray>

#include <memory>
#include <optional>

// Reading the kernel's process files under /proc (or a prepared tree in tests).
namespace tovik::platform::procfiles {

// The whole file, read to its end: /proc files report a size of 0. At most `limit` bytes. None
// when it cannot be opened or read; errno then says why.
std::optional<QByteArray> read(const QByteArray& path, qsizetype limit = qsizetype(16) << 20);

// The fields of a process's "stat" file that are read here.
struct Stat {
    char state = '?';                   // 'R', 'S', 'Z', ...; '?' when the file has none
    std::optional<qint64> parentPid;    // field 4
    std::optional<qint64> processGroup; // field 5
    std::optional<quint64> flags;       // field 9: the kernel's PF_* flags
    std::optional<quint64> startTicks;  // field 22: clock ticks after boot
};

// Parses a "stat" file. The command name in parentheses may itself hold spaces and parentheses,
// so the fields are counted from its last ')'. None when there is no name at all.
std::optional<Stat> parseStat(const QByteArray& content);

// root/<pid>/stat, read and parsed.
std::optional<Stat> readStat(const QByteArray& root, qint64 pid);

// The names in a folder, read from the kernel in large batches. A scan of every process's
// descriptors opens hundreds of folders; a DIR stream would add a status query and two flag
// queries to each, and a closing read that finds nothing more. One reader's buffer serves folder
// after folder.
class DirectoryReader final {
public:
    DirectoryReader();

    // Starts on the folder open at `directory`, which stays the caller's to close.
    void start(int directory);
    // The next name ("." and ".." left out), valid until the next call; null at the end, or when
    // the folder cannot be read.
    const char* next();

private:
    bool fill();

    std::unique_ptr<char[]> m_buffer;
    int m_directory = -1;
    qsizetype m_size = 0;
    qsizetype m_offset = 0;
    bool m_lastBatch = false;
};

} // namespace tovik::platform::procfiles
