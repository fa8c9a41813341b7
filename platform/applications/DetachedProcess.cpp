#include "platform/applications/DetachedProcess.h"

#include "platform/applications/Applications.h"
#include "platform/applications/DesktopEntryIndex.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace tovik::platform {

namespace {

const QByteArray launchedFileVariable = "GIO_LAUNCHED_DESKTOP_FILE";
const QByteArray launchedPidVariable = "GIO_LAUNCHED_DESKTOP_FILE_PID";
const QString fallbackPath = QStringLiteral("/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin");

// What the started program reports back through the status pipe when it could not execute.
struct Failure {
    int stage; // 1: working folder, 2: execute
    int error;
};

// Everything below runs between fork and exec in a process that copied a multi-threaded one:
// only async-signal-safe calls, no allocation.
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

[[noreturn]] void fail(int statusFd, int stage) {
    const Failure failure{stage, errno};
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

qint64 startDetached(const QStringList& arguments, const QProcessEnvironment& environment,
                     const QString& workingDirectory, const QString& desktopFile) {
    if (arguments.isEmpty() || arguments.first().isEmpty())
        throw OpenError(QStringLiteral("The application names no program to start."));
    const QString searchPath = environment.contains(QStringLiteral("PATH"))
                                   ? environment.value(QStringLiteral("PATH"))
                                   : fallbackPath;
    const QString program = findExecutable(arguments.first(), searchPath);
    if (program.isEmpty())
        throw OpenError(QStringLiteral("Could not start \"%1\": no such program").arg(arguments.first()));

    // Every byte the child needs is prepared here, before fork.
    const QByteArray programPath = QFile::encodeName(program);
    std::vector<QByteArray> argumentStore;
    for (const QString& argument : arguments)
        argumentStore.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : argumentStore)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::vector<QByteArray> environmentStore;
    const QStringList variables = environment.toStringList();
    for (const QString& variable : variables) {
        const QByteArray entry = variable.toLocal8Bit();
        if (entry.startsWith(launchedFileVariable + '=') || entry.startsWith(launchedPidVariable + '='))
            continue;
        environmentStore.push_back(entry);
    }
    char* pidDigits = nullptr;
    if (!desktopFile.isEmpty()) {
        environmentStore.push_back(launchedFileVariable + '=' + QFile::encodeName(desktopFile));
        environmentStore.push_back(launchedPidVariable + '=' + QByteArray(24, '\0'));
    }
    std::vector<char*> envp;
    for (QByteArray& entry : environmentStore)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    if (!desktopFile.isEmpty())
        pidDigits = environmentStore.back().data() + launchedPidVariable.size() + 1;

    const QByteArray folder = QFile::encodeName(workingDirectory);
    const char* folderPath = workingDirectory.isEmpty() ? nullptr : folder.constData();
    rlimit limit{};
    const int highestDescriptor =
        ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < 65536
            ? static_cast<int>(limit.rlim_cur)
            : 65536;

    int pidPipe[2];
    int statusPipe[2];
    if (::pipe2(pidPipe, O_CLOEXEC) != 0)
        throw OpenError(QStringLiteral("Could not start \"%1\": %2").arg(program, qt_error_string(errno)));
    if (::pipe2(statusPipe, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(pidPipe[0]);
        ::close(pidPipe[1]);
        throw OpenError(QStringLiteral("Could not start \"%1\": %2").arg(program, qt_error_string(error)));
    }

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
                fail(statusPipe[1], 1);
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
            ::execve(programPath.constData(), argv.data(), envp.data());
            fail(statusPipe[1], 2);
        }
        const int forkError = errno;
        const pid_t report[2] = {started, static_cast<pid_t>(forkError)};
        writeAll(pidPipe[1], report, sizeof report);
        ::_exit(0);
    }
    const int forkError = errno;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::close(pidPipe[1]);
    ::close(statusPipe[1]);
    auto closeReadEnds = [&] {
        ::close(pidPipe[0]);
        ::close(statusPipe[0]);
    };
    if (intermediate < 0) {
        closeReadEnds();
        throw OpenError(
            QStringLiteral("Could not start \"%1\": %2").arg(program, qt_error_string(forkError)));
    }
    while (::waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_t report[2] = {-1, 0};
    const bool reported = readAll(pidPipe[0], report, sizeof report);
    // The status pipe reaches its end when the program executed (the pipe closes on exec) or
    // exited after writing why it could not.
    Failure failure{};
    const bool failed = readAll(statusPipe[0], &failure, sizeof failure);
    closeReadEnds();
    if (!reported || report[0] < 0)
        throw OpenError(QStringLiteral("Could not start \"%1\": %2")
                            .arg(program, qt_error_string(reported ? report[1] : EAGAIN)));
    if (failed) {
        if (failure.stage == 1)
            throw OpenError(QStringLiteral("Could not start \"%1\" in \"%2\": %3")
                                .arg(program, workingDirectory, qt_error_string(failure.error)));
        throw OpenError(
            QStringLiteral("Could not start \"%1\": %2").arg(program, qt_error_string(failure.error)));
    }
    return report[0];
}

} // namespace tovik::platform
