/*
 * Implements Processes over /proc or a moved root. listeningSocketOwners first builds a map from
 * inode to port of the listening TCP sockets, either from netlink socket diagnostics or by parsing
 * net/tcp and net/tcp6. It then walks every numeric pid folder except the kernel threads and reads
 * each process's fd links, matching "socket:[inode]" targets against the map. One DirectoryReader
 * serves the pid folders and another serves every fd folder in turn, reusing its buffer. The other
 * queries read single files under the root, while sendSignal and the kill probe in isAlive act on
 * real pids whatever the root is.
 */
#include "platform/processes/ProcessesLinux.h"

#include "platform/processes/ProcFiles.h"
#include "platform/system/FileDescriptor.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace tovik::platform {

namespace {

// readlinkat neither terminates the target nor reports truncation, so a result that fills the
// whole buffer may be cut. The buffer therefore doubles from 256 bytes until the target fits with
// room to spare, and the function gives up once the buffer has reached 1 MiB.
std::optional<QByteArray> readLinkAt(int directory, const char* name) {
    QByteArray target(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::readlinkat(directory, name, target.data(), static_cast<size_t>(target.size()));
        if (n < 0)
            return std::nullopt;
        if (n < target.size()) {
            target.truncate(n);
            return target;
        }
        if (target.size() >= 1 << 20)
            return std::nullopt;
        target.resize(target.size() * 2);
    }
}

// Only '0' to '9' count and the empty name is refused, so "self" and "12a" are not pids.
bool isAllDigits(const char* name) {
    if (*name == '\0')
        return false;
    for (const char* c = name; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
    }
    return true;
}

// Whitespace-separated fields of one table row, without copying the row.
int splitFields(const char* begin, const char* end, const char** starts, const char** ends, int most) {
    // Splits on spaces and tabs only and stops after `most` fields, leaving later columns unread.
    // The count found is returned, so "a  b\tc" gives 3.
    int count = 0;
    const char* c = begin;
    while (c < end && count < most) {
        while (c < end && (*c == ' ' || *c == '\t'))
            ++c;
        if (c >= end)
            break;
        starts[count] = c;
        while (c < end && *c != ' ' && *c != '\t')
            ++c;
        ends[count] = c;
        ++count;
    }
    return count;
}

// Accepts only digits of the base (hex in either case), with no sign or spaces. Empty input or a
// value past 64 bits gives none; for example, "1F90" in base 16 gives 8080.
std::optional<quint64> parseNumber(const char* begin, const char* end, int base) {
    if (begin == end)
        return std::nullopt;
    quint64 value = 0;
    for (const char* c = begin; c < end; ++c) {
        int digit;
        if (*c >= '0' && *c <= '9')
            digit = *c - '0';
        else if (base == 16 && *c >= 'A' && *c <= 'F')
            digit = *c - 'A' + 10;
        else if (base == 16 && *c >= 'a' && *c <= 'f')
            digit = *c - 'a' + 10;
        else
            return std::nullopt;
        // Value * base + digit exceeds the maximum exactly when value > (max - digit) / base in
        // integer division, so the overflow is caught before it happens.
        if (value >
            (std::numeric_limits<quint64>::max() - static_cast<quint64>(digit)) / static_cast<quint64>(base))
            return std::nullopt;
        value = value * static_cast<quint64>(base) + static_cast<quint64>(digit);
    }
    return value;
}

// Adds the listening sockets of one table (net/tcp or net/tcp6) to inode -> port. Rows look
// like "0: 0100007F:1F90 00000000:0000 0A ... inode ..."; state 0A is LISTEN.
void addListeningSockets(const QByteArray& table, QHash<quint64, qint64>& portByInode) {
    const char* data = table.constData();
    const char* const end = data + table.size();
    // The first line is the column heading and is skipped, so a table without any newline has no
    // rows.
    const char* line = static_cast<const char*>(std::memchr(data, '\n', table.size()));
    if (!line)
        return; // the heading only, or nothing
    ++line;
    while (line < end) {
        const char* lineEnd =
            static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
        if (!lineEnd)
            lineEnd = end;
        const char* starts[10];
        const char* ends[10];
        // A row needs at least ten fields: field 1 is the local address:port, field 3 the state
        // and field 9 the inode.
        if (splitFields(line, lineEnd, starts, ends, 10) == 10 && ends[3] - starts[3] == 2 &&
            std::memcmp(starts[3], "0A", 2) == 0) {
            const char* colon = static_cast<const char*>(std::memchr(starts[1], ':', ends[1] - starts[1]));
            // The port after the colon is hex, so "0100007F:1F90" gives 8080. IPv6 rows have a
            // longer address but end the same way.
            const auto port = colon ? parseNumber(colon + 1, ends[1], 16) : std::nullopt;
            const auto inode = parseNumber(starts[9], ends[9], 10);
            // Inode 0 is a socket no process holds any more (it is being torn down).
            if (port && *port <= 65535 && inode && *inode != 0)
                portByInode.insert(*inode, static_cast<qint64>(*port));
        }
        // When the last row has no newline, lineEnd is end and this steps one past it, which ends
        // the loop.
        line = lineEnd + 1;
    }
}

// Adds the listening TCP sockets of both families, asked of the kernel's socket diagnostics over
// netlink; false when it does not answer them all.
bool addListeningSocketsFromKernel(QHash<quint64, qint64>& portByInode) {
    const FileDescriptor socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (!socket.isOpen())
        return false;
    // Each family is a separate dump request, read to its end before the next one is sent. The
    // family value doubles as the sequence number.
    for (const int family : {AF_INET, AF_INET6}) {
        struct {
            nlmsghdr header;
            inet_diag_req_v2 request;
        } message{};
        message.header.nlmsg_len = sizeof message;
        message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
        message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
        message.header.nlmsg_seq = static_cast<quint32>(family);
        message.request.sdiag_family = static_cast<quint8>(family);
        message.request.sdiag_protocol = IPPROTO_TCP;
        // idiag_states is a bit mask of TCP states, so asking only for LISTEN keeps connections
        // out of the answer.
        message.request.idiag_states = 1u << TCP_LISTEN;
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        // The zeroed address sends the request to the kernel. A short send counts as failure, and
        // the caller then reads the tables instead.
        if (::sendto(socket.get(), &message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&kernel),
                     sizeof kernel) != static_cast<ssize_t>(sizeof message))
            return false;
        // A dump can span several datagrams, so reading goes on until an NLMSG_DONE message
        // arrives.
        for (bool done = false; !done;) {
            alignas(nlmsghdr) char buffer[32 * 1024];
            const ssize_t got = ::recv(socket.get(), buffer, sizeof buffer, 0);
            // An interrupted recv is retried, while end of stream or any other error means the
            // answer is incomplete.
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            int left = static_cast<int>(got);
            // NLMSG_OK, without comparing the header's unsigned length with the signed rest.
            const auto whole = [](const nlmsghdr* header, int rest) {
                return rest >= static_cast<int>(sizeof(nlmsghdr)) && header->nlmsg_len >= sizeof(nlmsghdr) &&
                       header->nlmsg_len <= static_cast<unsigned>(rest);
            };
            for (auto* header = reinterpret_cast<const nlmsghdr*>(buffer); whole(header, left);
                 header = NLMSG_NEXT(header, left)) {
                if (header->nlmsg_type == NLMSG_DONE) {
                    done = true;
                    break;
                }
                // An error reply, or a message too short to hold an inet_diag_msg, fails the whole
                // attempt; the caller then clears whatever was already added.
                if (header->nlmsg_type == NLMSG_ERROR ||
                    header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
                    return false;
                const auto* socketInfo = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
                // Inode 0 is a socket no process holds any more (it is being torn down).
                if (socketInfo->idiag_state == TCP_LISTEN && socketInfo->idiag_inode != 0)
                    portByInode.insert(socketInfo->idiag_inode, ntohs(socketInfo->id.idiag_sport));
            }
        }
    }
    return true;
}

// The kernel's own threads: the children of kthreadd, pid 2, when pid 2 is that kernel thread (in
// a container's process namespace it is an ordinary process, and there are no kernel threads to
// see). They hold no descriptors and are most of a small machine's processes: knowing them
// spares a look at each. Empty when that cannot be told.
QSet<qint64> kernelThreads(const QByteArray& root) {
    // Pid 2 must carry the kernel-thread flag in stat field 9 and have parent 0. Otherwise it is
    // an ordinary process and no set is built.
    constexpr quint64 kernelThreadFlag = 0x00200000; // PF_KTHREAD
    const std::optional<procfiles::Stat> kthreadd = procfiles::readStat(root, 2);
    if (!kthreadd || !kthreadd->flags || !(*kthreadd->flags & kernelThreadFlag) || kthreadd->parentPid != 0)
        return {};
    // kthreadd's children file lists pids separated by spaces. When it cannot be read the set
    // stays empty, which only means every process gets looked at.
    const std::optional<QByteArray> children = procfiles::read(root + "/2/task/2/children", 1 << 20);
    QSet<qint64> threads;
    if (!children)
        return threads;
    const char* p = children->constData();
    const char* const end = p + children->size();
    while (p < end) {
        const char* wordEnd = p;
        while (wordEnd < end && *wordEnd != ' ' && *wordEnd != '\n')
            ++wordEnd;
        // Pieces that fail to parse, such as an empty one between two separators, are skipped.
        if (const auto pid = parseNumber(p, wordEnd, 10))
            threads.insert(static_cast<qint64>(*pid));
        // This may step past end when the last word has no separator, and the loop condition stops
        // there.
        p = wordEnd + 1;
    }
    return threads;
}

// The listening ports among the open descriptors of one process, in descriptor order.
QList<qint64> listeningPortsOf(int procDirectory, const char* pidName,
                               const QHash<quint64, qint64>& portByInode,
                               procfiles::DirectoryReader& reader) {
    QList<qint64> ports;
    char fdPath[300];
    // A directory entry name is at most 255 bytes, so "<name>/fd" always fits in 300.
    std::snprintf(fdPath, sizeof fdPath, "%s/fd", pidName);
    const FileDescriptor fdDirectory(::openat(procDirectory, fdPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fdDirectory.isOpen())
        return ports; // gone, or not ours to look into
    static constexpr char prefix[] = "socket:[";
    static constexpr size_t prefixLength = sizeof prefix - 1;
    reader.start(fdDirectory.get());
    while (const char* name = reader.next()) {
        // A socket target is "socket:[" plus at most 20 digits and ']', which is 29 bytes. Longer
        // targets are cut here and then fail the checks below.
        char target[64];
        const ssize_t n = ::readlinkat(fdDirectory.get(), name, target, sizeof target);
        // Whether the links may be read is decided for the process as a whole (it may be in
        // another user namespace): one refusal stands for all of its descriptors.
        if (n < 0 && errno == EACCES)
            break;
        // Only "socket:[<inode>]" targets count, so files, pipes and unreadable links are skipped
        // one by one.
        if (n <= static_cast<ssize_t>(prefixLength) || std::memcmp(target, prefix, prefixLength) != 0 ||
            target[n - 1] != ']')
            continue;
        const auto inode = parseNumber(target + prefixLength, target + n - 1, 10);
        if (!inode)
            continue;
        // Only inodes present in the map add a port. A process holding IPv4 and IPv6 sockets on
        // one port gets two entries.
        const auto found = portByInode.constFind(*inode);
        if (found != portByInode.constEnd())
            ports.append(*found);
    }
    return ports;
}

} // namespace

LinuxProcesses::LinuxProcesses(QByteArray procRoot, SocketSource sockets)
    : m_root(std::move(procRoot)),
      // The kernel answers for the machine, which only the real root describes.
      m_sockets(m_root == "/proc" ? sockets : SocketSource::ProcTables) {}

QByteArray LinuxProcesses::pidPath(qint32 pid, const char* entry) const {
    return m_root + '/' + QByteArray::number(pid) + '/' + entry;
}

std::optional<QList<ListeningSocketOwner>> LinuxProcesses::listeningSocketOwners() const {
    QHash<quint64, qint64> portByInode;
    // The kernel is asked only when chosen. On its failure the map is cleared, because a
    // half-finished dump may have filled part of it, and then rebuilt from the tables. One
    // unreadable table is tolerated, while two unreadable tables give none.
    if (m_sockets != SocketSource::Kernel || !addListeningSocketsFromKernel(portByInode)) {
        portByInode.clear();
        const auto tcp = procfiles::read(m_root + "/net/tcp");
        const auto tcp6 = procfiles::read(m_root + "/net/tcp6");
        if (!tcp && !tcp6)
            return std::nullopt;
        if (tcp)
            addListeningSockets(*tcp, portByInode);
        if (tcp6)
            addListeningSockets(*tcp6, portByInode);
    }
    QList<ListeningSocketOwner> owners;
    if (portByInode.isEmpty())
        return owners; // nothing listens: no need to look at a single process

    const FileDescriptor proc(::open(m_root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!proc.isOpen())
        return std::nullopt;
    procfiles::DirectoryReader processReader;
    procfiles::DirectoryReader descriptorReader;
    // The set of kernel threads is read once per scan; when it is empty, every process is looked
    // at.
    const QSet<qint64> kernel = kernelThreads(m_root);
    processReader.start(proc.get());
    while (const char* pidName = processReader.next()) {
        // The name is all digits at this point, so strtoll gives the pid, and kernel threads are
        // skipped before their fd folders are opened.
        if (!isAllDigits(pidName) || kernel.contains(std::strtoll(pidName, nullptr, 10)))
            continue;
        QList<qint64> ports = listeningPortsOf(proc.get(), pidName, portByInode, descriptorReader);
        if (ports.isEmpty())
            continue;
        ListeningSocketOwner owner;
        owner.pid = static_cast<qint32>(std::strtol(pidName, nullptr, 10));
        owner.ports = std::move(ports);
        // comm ends in a newline, which is stripped. An unreadable comm leaves the command empty
        // rather than dropping the owner.
        if (const auto comm = procfiles::read(pidPath(owner.pid, "comm"))) {
            QByteArray name = *comm;
            if (name.endsWith('\n'))
                name.chop(1);
            owner.command = QString::fromUtf8(name);
        }
        owners.append(std::move(owner));
    }
    // Directory order is not pid order, so the owners are sorted.
    std::sort(owners.begin(), owners.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    return owners;
}

std::optional<QString> LinuxProcesses::workingDirectory(qint32 pid) const {
    if (pid <= 0)
        return std::nullopt;
    // The path is built from m_root as a string, so a relative root resolves against the current
    // folder.
    const auto target = readLinkAt(AT_FDCWD, pidPath(pid, "cwd").constData());
    // Anything but an absolute path ("(unreachable)/..." for a folder outside our root) is no
    // folder we could name.
    if (!target || !target->startsWith('/'))
        return std::nullopt;
    return QFile::decodeName(*target);
}

std::optional<quint64> LinuxProcesses::startMark(qint32 pid) const {
    if (pid <= 0)
        return std::nullopt;
    const auto stat = procfiles::readStat(m_root, pid);
    // startTicks is stat field 22, counted in ticks after boot, so a later process that reuses the
    // pid has a larger value.
    return stat ? stat->startTicks : std::nullopt;
}

std::optional<double> LinuxProcesses::uptime(qint32 pid) const {
    const auto startTicks = startMark(pid);
    const auto systemUptime = procfiles::read(m_root + "/uptime");
    if (!startTicks || !systemUptime)
        return std::nullopt;
    bool ok = false;
    // The uptime file holds seconds since boot followed by idle seconds, and only the first number
    // is taken.
    const double sinceBoot = systemUptime->simplified().split(' ').value(0).toDouble(&ok);
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (!ok || ticksPerSecond <= 0)
        return std::nullopt;
    // For example, 1000.5 seconds since boot with startTicks 50000 at 100 ticks per second gives
    // 500.5 seconds. The result is clamped at 0 so it is never negative.
    return std::max(0.0, sinceBoot - static_cast<double>(*startTicks) / static_cast<double>(ticksPerSecond));
}

QList<qint32> LinuxProcesses::children(qint32 pid) const {
    QList<qint32> result;
    if (pid <= 0)
        return result;

    // Each thread lists the children it started; kernels without the children files are
    // answered from every process's parent pid instead.
    const QByteArray tasksPath = pidPath(pid, "task");
    bool listed = false;
    if (DIR* tasks = ::opendir(tasksPath.constData())) {
        while (const dirent* task = ::readdir(tasks)) {
            if (!isAllDigits(task->d_name))
                continue;
            const auto line = procfiles::read(tasksPath + '/' + task->d_name + "/children");
            if (!line)
                continue;
            // listed becomes true as soon as one children file can be read, even an empty one. A
            // childless process therefore skips the full scan below.
            listed = true;
            for (const QByteArray& piece : line->simplified().split(' ')) {
                bool ok = false;
                const qint32 child = piece.toInt(&ok);
                if (ok && child > 0)
                    result.append(child);
            }
        }
        ::closedir(tasks);
    }
    if (!listed) {
        // The fallback reads the stat of every process and compares its parent pid, which costs
        // one file per process.
        DIR* proc = ::opendir(m_root.constData());
        if (!proc)
            return result;
        while (const dirent* entry = ::readdir(proc)) {
            if (!isAllDigits(entry->d_name))
                continue;
            const auto stat = procfiles::readStat(m_root, std::strtol(entry->d_name, nullptr, 10));
            if (stat && stat->parentPid == pid)
                result.append(static_cast<qint32>(std::strtol(entry->d_name, nullptr, 10)));
        }
        ::closedir(proc);
    }
    std::sort(result.begin(), result.end());
    // Sorting first lets unique drop any pid that was listed twice.
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

bool LinuxProcesses::sendSignal(qint32 pid, ProcessSignal signal) {
    if (!isSignallable(pid))
        return false;
    // With a positive pid, kill signals that single process, and 0 means the signal was delivered.
    // A refusal or a vanished process gives false.
    return ::kill(static_cast<pid_t>(pid), signal == ProcessSignal::Kill ? SIGKILL : SIGTERM) == 0;
}

bool LinuxProcesses::isAlive(qint32 pid) const {
    if (pid <= 0)
        return false;
    // Signal 0 only probes. ESRCH means the process is gone, while EPERM means it exists but is
    // not ours, so it goes on to the stat check.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
        return false;
    const auto content = procfiles::read(pidPath(pid, "stat"));
    // When stat cannot be read, only ENOENT and ESRCH count as gone, and any other error leaves
    // the process counted as alive.
    if (!content)
        return errno != ENOENT && errno != ESRCH;
    const auto stat = procfiles::parseStat(*content);
    if (!stat)
        return true;
    // 'Z' is a zombie and 'X' or 'x' is dead, so these count as ended even though the pid still
    // has an entry.
    return stat->state != 'Z' && stat->state != 'X' && stat->state != 'x';
}

} // namespace tovik::platform
