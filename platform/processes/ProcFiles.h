#pragma once

#include <QByteArray>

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
    std::optional<quint64> startTicks;  // field 22: clock ticks after boot
};

// Parses a "stat" file. The command name in parentheses may itself hold spaces and parentheses,
// so the fields are counted from its last ')'. None when there is no name at all.
std::optional<Stat> parseStat(const QByteArray& content);

// root/<pid>/stat, read and parsed.
std::optional<Stat> readStat(const QByteArray& root, qint64 pid);

} // namespace tovik::platform::procfiles
