#include "platform/processes/ProcFiles.h"

#include "platform/system/FileDescriptor.h"

#include <QList>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace tovik::platform::procfiles {

std::optional<QByteArray> read(const QByteArray& path, qsizetype limit) {
    const FileDescriptor fd(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.isOpen())
        return std::nullopt;
    QByteArray data;
    char buffer[8192];
    while (data.size() < limit) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        data.append(buffer, n);
    }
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

} // namespace tovik::platform::procfiles
