#include "platform/processes/ProcFiles.h"

#include "platform/system/FileDescriptor.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace tovik::platform::procfiles {

namespace {

constexpr qsizetype directoryBufferSize = 32 * 1024;
// The largest entry the kernel can write: the fixed fields, a 255-byte name and its terminator,
// rounded up to the 8-byte alignment of entries.
constexpr qsizetype largestEntry = (offsetof(dirent64, d_name) + 256 + 7) / 8 * 8;

} // namespace

std::optional<QByteArray> read(const QByteArray& path, qsizetype limit) {
    const FileDescriptor fd(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.isOpen())
        return std::nullopt;
    // Read straight into the result: a large table (net/tcp on a busy machine) then takes a few
    // reads, not one per 8 KB.
    QByteArray data;
    qsizetype size = 0;
    while (size < limit) {
        if (data.size() - size < 4096)
            data.resize(std::min(limit, std::max<qsizetype>(size * 2, 16384)));
        const ssize_t n = ::read(fd.get(), data.data() + size, static_cast<size_t>(data.size() - size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        size += n;
    }
    data.truncate(size);
    return data;
}

std::optional<Stat> parseStat(const QByteArray& content) {
    const qsizetype close = content.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // After the name: state, ppid, process group, ... and the start time as the 20th.
    const QList<QByteArray> fields = content.mid(close + 1).simplified().split(' ');
    Stat stat;
    if (!fields.isEmpty() && !fields.first().isEmpty())
        stat.state = fields.first().at(0);
    bool ok = false;
    if (fields.size() >= 2) {
        if (const qint64 parent = fields.at(1).toLongLong(&ok); ok)
            stat.parentPid = parent;
    }
    if (fields.size() >= 3) {
        if (const qint64 group = fields.at(2).toLongLong(&ok); ok)
            stat.processGroup = group;
    }
    if (fields.size() >= 7) {
        if (const quint64 flags = fields.at(6).toULongLong(&ok); ok)
            stat.flags = flags;
    }
    if (fields.size() >= 20) {
        if (const quint64 ticks = fields.at(19).toULongLong(&ok); ok)
            stat.startTicks = ticks;
    }
    return stat;
}

std::optional<Stat> readStat(const QByteArray& root, qint64 pid) {
    const std::optional<QByteArray> content = read(root + '/' + QByteArray::number(pid) + "/stat", 4096);
    return content ? parseStat(*content) : std::nullopt;
}

DirectoryReader::DirectoryReader() : m_buffer(new char[directoryBufferSize]) {}

void DirectoryReader::start(int directory) {
    m_directory = directory;
    m_size = 0;
    m_offset = 0;
    m_lastBatch = false;
}

bool DirectoryReader::fill() {
    if (m_lastBatch || m_directory < 0)
        return false;
    ssize_t n;
    do {
        n = ::getdents64(m_directory, m_buffer.get(), directoryBufferSize);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        m_lastBatch = true;
        return false;
    }
    m_size = n;
    m_offset = 0;
    // The kernel fills the buffer for as long as the folder has entries, so a batch that left
    // room for the largest entry was the folder's last: no further call to learn that.
    m_lastBatch = directoryBufferSize - n >= largestEntry;
    return true;
}

const char* DirectoryReader::next() {
    for (;;) {
        if (m_offset >= m_size && !fill())
            return nullptr;
        const auto* entry = reinterpret_cast<const dirent64*>(m_buffer.get() + m_offset);
        m_offset += entry->d_reclen;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        return name;
    }
}

} // namespace tovik::platform::procfiles
