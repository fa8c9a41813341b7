#include "platform/system/Process.h"

#include "platform/processes/ProcFiles.h"
#include "platform/system/FileDescriptor.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tovik::platform::process {

namespace {

// The process groups of the commands running now, so that an interrupted tool can take them
// with it. Plain atomics: the list is read by whichever thread ends the tool, without a lock.
std::array<std::atomic<pid_t>, 64> runningGroups{};
std::atomic<bool> refusing{false};
// Starts that have got past the refusal but not yet listed their group: a child created there is
// in no list, so an ending tool waits for them before it signals the groups.
std::atomic<int> startsUnderWay{0};

std::atomic<void (*)()> beforeFirstCommand{nullptr};
std::once_flag firstCommand;

class StartUnderWay final {
public:
    StartUnderWay() { startsUnderWay.fetch_add(1); }
    ~StartUnderWay() { finish(); }
    StartUnderWay(const StartUnderWay&) = delete;
    StartUnderWay& operator=(const StartUnderWay&) = delete;

    void finish() {
        if (!std::exchange(m_finished, true))
            startsUnderWay.fetch_sub(1);
    }

private:
    bool m_finished = false;
};

struct RunningGroup {
    explicit RunningGroup(pid_t group) {
        if (group <= 1)
            return;
        for (auto& slot : runningGroups) {
            pid_t empty = 0;
            if (slot.compare_exchange_strong(empty, group)) {
                m_slot = &slot;
                return;
            }
        }
    }
    ~RunningGroup() {
        if (m_slot)
            m_slot->store(0);
    }
    RunningGroup(const RunningGroup&) = delete;
    RunningGroup& operator=(const RunningGroup&) = delete;

private:
    std::atomic<pid_t>* m_slot = nullptr;
};

using Clock = std::chrono::steady_clock;

bool isRunning(const std::optional<procfiles::Stat>& stat, pid_t group) {
    return stat && stat->processGroup == group && stat->state != 'Z' && stat->state != 'X';
}

// True while some process of the group has not run to its exit yet. kill() alone would also count
// zombies: a killed command's descendants wait there for a parent that may never reap them (a
// container's first process may not). A process that was sent SIGKILL still runs until a busy
// machine gets round to ending it.
bool groupRunning(pid_t group) {
    if (::kill(-group, 0) != 0)
        return false;
    if (isRunning(procfiles::readStat("/proc", group), group))
        return true;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return true; // no way to tell, and kill() found someone
    bool running = false;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid > 0 && *end == '\0' && pid != group && isRunning(procfiles::readStat("/proc", pid), group)) {
            running = true;
            break;
        }
    }
    ::closedir(proc);
    return running;
}

// While the tool is ending, a command's child is reaped only once nothing of its group runs any
// more: until then its pid, and with it the group id, cannot be taken by another process, so the
// ending tool may still signal that group and wait for it.
void holdGroupWhileEnding(pid_t group) {
    if (group <= 1 || !refusing.load())
        return;
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (groupRunning(group) && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

struct Pipe {
    FileDescriptor read;
    FileDescriptor write;
};

// Both ends close on exec, so a child that another thread starts at the same moment cannot
// inherit our write end and keep our output from ending.
void openPipe(Pipe& pipe) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw StartFailure{errno};
    pipe.read.reset(fds[0]);
    pipe.write.reset(fds[1]);
    // Only our end is non-blocking: the child gets an ordinary blocking pipe.
    ::fcntl(pipe.read.get(), F_SETFL, ::fcntl(pipe.read.get(), F_GETFL) | O_NONBLOCK);
}

class SpawnSetup final {
public:
    SpawnSetup() {
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

std::vector<char*> pointers(const QList<QByteArray>& list) {
    std::vector<char*> out;
    out.reserve(list.size() + 1);
    for (const QByteArray& item : list)
        out.push_back(const_cast<char*>(item.constData()));
    out.push_back(nullptr);
    return out;
}

int pidfdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

// The end of one output: whole lines from some line start on, and how many lines came before.
struct Tail {
    QByteArray& bytes;
    qint64& droppedLines;
    qsizetype kept;

    void append(const char* data, qsizetype size) {
        bytes.append(data, size);
        // Trimmed only once twice the kept size has piled up, so each byte is moved about once.
        if (bytes.size() <= 2 * std::max<qsizetype>(kept, 1))
            return;
        qsizetype cut = bytes.size() - kept;
        // The kept part starts at a line: a line cut in two would also split a UTF-8 character.
        const qsizetype lineStart = bytes.indexOf('\n', cut - 1);
        if (lineStart >= 0)
            cut = lineStart + 1;
        // A line cut in the middle (one longer than the kept size) lives on in its kept end.
        droppedLines += std::count(bytes.constBegin(), bytes.constBegin() + cut, '\n');
        bytes.remove(0, cut);
    }
};

// Reads whatever is there without blocking; false once the writer side has closed.
bool drain(int fd, Tail into) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, n);
            continue;
        }
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

// Watches one started child: its two outputs and its exit. The child is never reaped before the
// end, so its pid, and with it its process group id, cannot be taken by another process while
// we may still signal the group.
class Watch final {
public:
    Watch(pid_t pid, bool ownGroup, Pipe& out, Pipe& err, Pipe& side, Result& result, qsizetype keptBytes,
          const std::function<void(const QByteArray&)>& sideChannel)
        : m_pid(pid), m_ownGroup(ownGroup), m_result(result), m_kept(keptBytes), m_sideChannel(sideChannel) {
        m_out.reset(out.read.release());
        m_err.reset(err.read.release());
        m_side.reset(side.read.release());
        m_exitFd.reset(pidfdOpen(pid));
    }
    ~Watch() { finishSideChannel(); }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // Waits until both outputs have ended and the child has exited (or, when outputsMatter is
    // false, only until it has exited), or until the deadline. True when that happened.
    bool waitUntil(Clock::time_point deadline, bool outputsMatter) {
        for (;;) {
            const bool outputsDone = !outputsMatter || (!m_out.isOpen() && !m_err.isOpen());
            if (!m_exited && (outputsDone || m_exitFd.isOpen()))
                m_exited = hasExited();
            if (outputsDone && m_exited)
                return true;
            const auto now = Clock::now();
            if (now >= deadline)
                return false;

            pollfd fds[4];
            nfds_t count = 0;
            auto add = [&](const FileDescriptor& d) {
                if (d.isOpen())
                    fds[count++] = pollfd{d.get(), POLLIN, 0};
            };
            add(m_out);
            add(m_err);
            add(m_side);
            if (!m_exited)
                add(m_exitFd);

            auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now);
            // Without an exit descriptor, exit is noticed by looking again every few milliseconds
            // once the outputs are closed.
            if (!m_exited && !m_exitFd.isOpen() && outputsDone)
                wait = std::min<std::chrono::nanoseconds>(wait, std::chrono::milliseconds(5));
            const timespec timeout{static_cast<time_t>(wait.count() / 1'000'000'000),
                                   static_cast<long>(wait.count() % 1'000'000'000)};
            const int ready = ::ppoll(fds, count, &timeout, nullptr);
            if (ready < 0 && errno != EINTR)
                return false;
            if (ready <= 0)
                continue;
            for (nfds_t i = 0; i < count; ++i) {
                if (fds[i].revents == 0)
                    continue;
                if (fds[i].fd == m_out.get()) {
                    if (!drain(m_out.get(), {m_result.standardOutput, m_result.droppedOutputLines, m_kept}))
                        m_out.reset();
                } else if (fds[i].fd == m_err.get()) {
                    if (!drain(m_err.get(), {m_result.standardError, m_result.droppedErrorLines, m_kept}))
                        m_err.reset();
                } else if (fds[i].fd == m_side.get()) {
                    qint64 ignoredLines = 0;
                    if (!drain(m_side.get(), {m_sideBytes, ignoredLines, sideChannelLimit}) ||
                        m_sideBytes.size() >= sideChannelLimit)
                        finishSideChannel();
                }
            }
        }
    }

    void signalGroup(int signal) const { ::kill(m_ownGroup ? -m_pid : m_pid, signal); }

    void stopReading() {
        m_out.reset();
        m_err.reset();
        finishSideChannel();
    }

    // Collects the exit status. The child has exited, or has been sent SIGKILL: a process that
    // does not go even then is reaped on a thread of its own rather than holding up the caller.
    void reap(bool mayBlock) {
        int status = 0;
        pid_t got;
        do
            got = ::waitpid(m_pid, &status, mayBlock ? 0 : WNOHANG);
        while (got < 0 && errno == EINTR);
        if (got == m_pid) {
            m_result.waitStatus = status;
            return;
        }
        if (got == 0) {
            std::thread([pid = m_pid] {
                int ignored;
                while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        }
    }

private:
    // Looks without reaping.
    bool hasExited() const {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
            return errno != EINTR; // ECHILD: nothing left to wait for
        return info.si_pid == m_pid;
    }

    // Hands over what came through the side channel, once.
    void finishSideChannel() {
        m_side.reset();
        if (m_sideChannel && !std::exchange(m_sideDelivered, true))
            m_sideChannel(m_sideBytes.left(sideChannelLimit));
    }

    static constexpr qsizetype sideChannelLimit = 64 * 1024;

    pid_t m_pid;
    bool m_ownGroup;
    Result& m_result;
    qsizetype m_kept;
    const std::function<void(const QByteArray&)>& m_sideChannel;
    FileDescriptor m_out;
    FileDescriptor m_err;
    FileDescriptor m_side;
    FileDescriptor m_exitFd;
    QByteArray m_sideBytes;
    bool m_exited = false;
    bool m_sideDelivered = false;
};

// Everything from here to startDetached() runs between fork and exec in a process that copied a
// multi-threaded one: only async-signal-safe calls, no allocation.
void writeDecimal(long value, char* out) {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < 23);
    for (int i = 0; i < count; ++i)
        out[i] = digits[count - 1 - i];
    out[count] = '\0';
}

void writeAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
}

// What the started program reports back through the status pipe when it could not execute.
struct ExecFailure {
    DetachedFailure::Stage stage;
    int error;
};

[[noreturn]] void failExec(int statusFd, DetachedFailure::Stage stage) {
    const ExecFailure failure{stage, errno};
    writeAll(statusFd, &failure, sizeof failure);
    ::_exit(127);
}

void closeOurDescriptorsOnExec(int highest) {
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    for (int fd = 3; fd < highest; ++fd)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

bool readAll(int fd, void* data, size_t size) {
    char* bytes = static_cast<char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, bytes + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

} // namespace

void setBeforeFirstCommand(void (*prepare)()) {
    beforeFirstCommand.store(prepare);
}

Result run(const Spawn& spawn, std::chrono::nanoseconds limit, std::chrono::nanoseconds grace) {
    std::call_once(firstCommand, [] {
        if (auto prepare = beforeFirstCommand.load())
            prepare();
    });
    const auto deadline = Clock::now() + limit;
    // Counted before the refusal is read: an ending tool either sees this start under way or is
    // seen by it.
    StartUnderWay starting;
    if (refusing.load())
        throw StartFailure{ECANCELED};

    Pipe out;
    Pipe err;
    Pipe side;
    openPipe(out);
    if (spawn.captureStandardError)
        openPipe(err);
    if (spawn.sideChannel)
        openPipe(side);

    SpawnSetup setup;
    ::posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&setup.actions, out.write.get(), STDOUT_FILENO);
    if (spawn.captureStandardError)
        ::posix_spawn_file_actions_adddup2(&setup.actions, err.write.get(), STDERR_FILENO);
    else
        ::posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    constexpr int sideChannelFd = STDERR_FILENO + 1;
    if (spawn.sideChannel)
        ::posix_spawn_file_actions_adddup2(&setup.actions, side.write.get(), sideChannelFd);
    // Only the standard streams (and the side channel) reach the command, whether or not whoever
    // opened the rest asked for close-on-exec: a stray copy of another run's pipe in a long-lived
    // child would keep that run from ever seeing the end of its output.
    ::posix_spawn_file_actions_addclosefrom_np(&setup.actions,
                                               spawn.sideChannel ? sideChannelFd + 1 : sideChannelFd);
    if (!spawn.workingFolder.isEmpty())
        ::posix_spawn_file_actions_addchdir_np(&setup.actions, spawn.workingFolder.constData());

    // A group of its own, so that the time limit reaches everything the command started; signal
    // dispositions this process changed (an ignored SIGPIPE, say) do not leak into the command.
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t allSignals;
    sigfillset(&allSignals);
    ::posix_spawnattr_setflags(&setup.attributes, (spawn.ownProcessGroup ? POSIX_SPAWN_SETPGROUP : 0) |
                                                      POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    ::posix_spawnattr_setpgroup(&setup.attributes, 0);
    ::posix_spawnattr_setsigmask(&setup.attributes, &noSignals);
    ::posix_spawnattr_setsigdefault(&setup.attributes, &allSignals);

    QList<QByteArray> argv{spawn.program};
    argv += spawn.arguments;
    std::vector<char*> argvPointers = pointers(argv);
    std::vector<char*> envPointers = pointers(spawn.environment);

    pid_t pid = -1;
    const int failure = ::posix_spawn(&pid, spawn.program.constData(), &setup.actions, &setup.attributes,
                                      argvPointers.data(), envPointers.data());
    if (failure != 0)
        throw StartFailure{failure};
    out.write.reset();
    err.write.reset();
    side.write.reset();

    Result result;
    const pid_t group = spawn.ownProcessGroup ? pid : 0;
    const RunningGroup running(group);
    starting.finish();
    Watch watch(pid, spawn.ownProcessGroup, out, err, side, result, spawn.keptBytes, spawn.sideChannel);
    // Started just as the tool began to end: the group is ours and must not outlive it.
    if (refusing.load())
        watch.signalGroup(SIGKILL);
    if (watch.waitUntil(deadline, true)) {
        holdGroupWhileEnding(group);
        watch.reap(true);
        return result;
    }

    result.timedOut = true;
    watch.signalGroup(SIGTERM);
    watch.waitUntil(Clock::now() + grace, true);
    // Also when the shell went at SIGTERM: a descendant that ignores it must not outlive the
    // time limit. The shell is not reaped yet, so the group id is still ours.
    watch.signalGroup(SIGKILL);
    watch.stopReading();
    const bool gone = watch.waitUntil(Clock::now() + grace, false);
    holdGroupWhileEnding(group);
    watch.reap(gone);
    result.standardOutput.clear();
    result.standardError.clear();
    return result;
}

namespace {

void signalRunningGroups(int signal) {
    for (auto& slot : runningGroups) {
        const pid_t group = slot.load();
        if (group > 1)
            ::kill(-group, signal);
    }
}

bool anyGroupRunning() {
    for (auto& slot : runningGroups) {
        const pid_t group = slot.load();
        if (group > 1 && groupRunning(group))
            return true;
    }
    return false;
}

void waitWhileAnyGroupRunning(Clock::duration bound) {
    const auto until = Clock::now() + bound;
    while (anyGroupRunning() && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

} // namespace

void endRunningCommands(std::chrono::nanoseconds grace) {
    refusing.store(true);
    // A child being created now is in no list yet; the start lists it within moments.
    const auto until = Clock::now() + grace;
    while (startsUnderWay.load() > 0 && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    signalRunningGroups(SIGTERM);
    waitWhileAnyGroupRunning(grace);
    signalRunningGroups(SIGKILL);
    // Only a process in an uninterruptible wait outlasts SIGKILL for long.
    waitWhileAnyGroupRunning(grace);
}

QList<QByteArray> currentEnvironment() {
    QList<QByteArray> out;
    for (char** entry = environ; entry && *entry; ++entry)
        out.append(QByteArray(*entry));
    return out;
}

QList<QByteArray> environmentWithPath(const QByteArray& path) {
    QList<QByteArray> out = currentEnvironment();
    out.removeIf([](const QByteArray& entry) { return entry.startsWith("PATH="); });
    out.append("PATH=" + path);
    return out;
}

int exitCode(int waitStatus) {
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return WTERMSIG(waitStatus);
    return waitStatus;
}

qint64 startDetached(const DetachedSpawn& spawn) {
    // Every byte the child needs is prepared here, before fork.
    QList<QByteArray> environment = spawn.environment;
    if (!spawn.ownPidVariable.isEmpty()) {
        environment.removeIf(
            [&](const QByteArray& entry) { return entry.startsWith(spawn.ownPidVariable + '='); });
        environment.append(spawn.ownPidVariable + '=' + QByteArray(24, '\0'));
    }
    // Written in place by the started program, once it knows its pid.
    char* pidDigits = spawn.ownPidVariable.isEmpty()
                          ? nullptr
                          : environment.last().data() + spawn.ownPidVariable.size() + 1;
    std::vector<char*> argv = pointers(spawn.arguments);
    std::vector<char*> envp = pointers(environment);
    const char* folderPath = spawn.workingFolder.isEmpty() ? nullptr : spawn.workingFolder.constData();
    rlimit limit{};
    const int highestDescriptor =
        ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < 65536
            ? static_cast<int>(limit.rlim_cur)
            : 65536;

    Pipe pidPipe;
    Pipe statusPipe;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw DetachedFailure{DetachedFailure::Stage::Start, errno};
    pidPipe.read.reset(fds[0]);
    pidPipe.write.reset(fds[1]);
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw DetachedFailure{DetachedFailure::Stage::Start, errno};
    statusPipe.read.reset(fds[0]);
    statusPipe.write.reset(fds[1]);

    // Signals stay blocked across fork so that no handler of ours runs in the children before
    // they reset every signal to its default.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t intermediate = ::fork();
    if (intermediate == 0) {
        ::setsid();
        const pid_t started = ::fork();
        if (started == 0) {
            for (int signal = 1; signal < NSIG; ++signal)
                ::signal(signal, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            if (folderPath && ::chdir(folderPath) != 0)
                failExec(statusPipe.write.get(), DetachedFailure::Stage::WorkingFolder);
            const int null = ::open("/dev/null", O_RDWR);
            if (null >= 0) {
                ::dup2(null, 0);
                ::dup2(null, 1);
                ::dup2(null, 2);
                if (null > 2)
                    ::close(null);
            }
            if (pidDigits)
                writeDecimal(static_cast<long>(::getpid()), pidDigits);
            closeOurDescriptorsOnExec(highestDescriptor);
            ::execve(spawn.program.constData(), argv.data(), envp.data());
            failExec(statusPipe.write.get(), DetachedFailure::Stage::Execute);
        }
        const int forkError = errno;
        const pid_t report[2] = {started, static_cast<pid_t>(forkError)};
        writeAll(pidPipe.write.get(), report, sizeof report);
        ::_exit(0);
    }
    const int forkError = errno;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    pidPipe.write.reset();
    statusPipe.write.reset();
    if (intermediate < 0)
        throw DetachedFailure{DetachedFailure::Stage::Start, forkError};
    while (::waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_t report[2] = {-1, 0};
    const bool reported = readAll(pidPipe.read.get(), report, sizeof report);
    // The status pipe reaches its end when the program executed (the pipe closes on exec) or
    // exited after writing why it could not.
    ExecFailure failure{};
    const bool failed = readAll(statusPipe.read.get(), &failure, sizeof failure);
    if (!reported || report[0] < 0)
        throw DetachedFailure{DetachedFailure::Stage::Start, reported ? report[1] : EAGAIN};
    if (failed)
        throw DetachedFailure{failure.stage, failure.error};
    return report[0];
}

} // namespace tovik::platform::process
