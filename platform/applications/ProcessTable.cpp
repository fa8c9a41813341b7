#include "platform/applications/ProcessTable.h"

#include "platform/processes/ProcFiles.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovik::platform {

namespace {

QByteArray readProcFile(const char* path, qsizetype limit) {
    return procfiles::read(QByteArray(path), limit).value_or(QByteArray());
}

// A process counts once it has both a parent and a start time; ended ones do not.
struct StatFields {
    qint64 parentPid = 0;
    quint64 startTicks = 0;
};

std::optional<StatFields> readStat(qint64 pid) {
    const auto stat = procfiles::readStat(QByteArrayLiteral("/proc"), pid);
    if (!stat || !stat->parentPid || !stat->startTicks || stat->state == 'Z' || stat->state == 'X')
        return std::nullopt;
    return StatFields{*stat->parentPid, *stat->startTicks};
}

QString readLink(const char* path) {
    char target[PATH_MAX];
    errno = 0;
    const ssize_t length = ::readlink(path, target, sizeof target - 1);
    if (length <= 0)
        return {}; // errno tells why
    QString resolved = QFile::decodeName(QByteArray(target, length));
    // A program replaced on disk while it runs (an upgrade) still is that program.
    if (resolved.endsWith(QLatin1String(" (deleted)")))
        resolved.chop(10);
    return resolved;
}

QString cgroupLeaf(qint64 pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/cgroup", static_cast<long long>(pid));
    const QByteArray content = readProcFile(path, 16384);
    for (const QByteArray& line : content.split('\n')) {
        // The unified hierarchy's line is "0::/user.slice/…/app-….scope".
        if (line.startsWith("0::")) {
            const qsizetype slash = line.lastIndexOf('/');
            return QString::fromUtf8(line.mid(slash + 1));
        }
    }
    return {};
}

QByteArray variable(const QByteArray& environment, const QByteArray& name) {
    const QByteArray prefix = name + '=';
    qsizetype at = 0;
    if (!environment.startsWith(prefix)) {
        at = environment.indexOf('\0' + prefix);
        if (at < 0)
            return {};
        ++at;
    }
    at += prefix.size();
    const qsizetype end = environment.indexOf('\0', at);
    return environment.mid(at, end < 0 ? -1 : end - at);
}

} // namespace

QList<ProcessRecord> ProcessTable::list() {
    QMutexLocker locker(&m_lock);
    if (!m_lastAge.isValid() || m_lastAge.hasExpired(reuseMilliseconds)) {
        m_last = readAll();
        m_lastAge.start();
    }
    return m_last;
}

void ProcessTable::invalidate() {
    QMutexLocker locker(&m_lock);
    m_lastAge.invalidate();
}

QList<ProcessRecord> ProcessTable::readAll() {
    QList<ProcessRecord> records;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return records;
    const uid_t user = ::getuid();
    // Applications get units of their own only in a systemd user session; elsewhere every
    // process's cgroup says nothing, and reading them would only cost time.
    struct stat sessions {};
    const bool appUnits = ::stat("/sys/fs/cgroup/user.slice", &sessions) == 0;
    QSet<qint64> seen;
    while (dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long long pid = std::strtoll(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        struct stat owner {};
        if (::fstatat(::dirfd(proc), entry->d_name, &owner, 0) != 0 || owner.st_uid != user)
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%lld/exe", pid);
        ProcessRecord record;
        record.executable = readLink(path);
        // Kernel threads and ended processes have no program: neither belongs to an application.
        if (record.executable.isEmpty() && errno == ENOENT)
            continue;
        auto stat = readStat(pid);
        if (!stat)
            continue;
        record.pid = pid;
        record.parentPid = stat->parentPid;
        record.startTicks = stat->startTicks;
        if (appUnits)
            record.cgroup = cgroupLeaf(pid);
        const EnvironmentKey key{pid, stat->startTicks, record.executable};
        auto cached = m_launches.constFind(key);
        if (cached != m_launches.constEnd()) {
            record.launchedEntry = cached->entry;
            record.launchedPid = cached->pid;
        } else {
            std::snprintf(path, sizeof path, "/proc/%lld/environ", pid);
            const QByteArray environment = readProcFile(path, 4 * 1024 * 1024);
            record.launchedEntry = QFile::decodeName(variable(environment, "GIO_LAUNCHED_DESKTOP_FILE"));
            record.launchedPid = variable(environment, "GIO_LAUNCHED_DESKTOP_FILE_PID").toLongLong();
            // A process in the middle of exec already shows its new program but not yet its
            // environment; what it reads as then must not stand for the rest of its life.
            if (!environment.isEmpty())
                m_launches.insert(key, {record.launchedEntry, record.launchedPid});
        }
        seen.insert(pid);
        records.append(record);
    }
    ::closedir(proc);
    m_launches.removeIf([&](const auto& it) { return !seen.contains(it.key().pid); });
    return records;
}

std::optional<quint64> ProcessTable::startTicks(qint64 pid) {
    if (pid <= 0)
        return std::nullopt;
    auto stat = readStat(pid);
    return stat ? std::optional(stat->startTicks) : std::nullopt;
}

QList<qint64> ProcessTable::children(const QList<ProcessRecord>& records, qint64 pid) {
    QList<qint64> found;
    for (const ProcessRecord& record : records) {
        if (record.parentPid == pid)
            found.append(record.pid);
    }
    return found;
}

} // namespace tovik::platform
