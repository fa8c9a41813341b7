// Times a full port scan (listening sockets, owners, folders, uptimes) with 20 listeners of our
// own beside the machine's usual processes, against starting `ss -ltnp` and the lsof listings
// as processes. Run by hand: bench_portscanner [rounds]

#include "core/engine/PortScanner.h"
#include "helpers/ports_listener_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so each child gets this process's environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Starts a program and reads all its output, as a caller of the listing would.
bool runProgram(const std::vector<std::string>& arguments) {
    // Returns false when the pipe or the start fails. The program's exit status is ignored.
    // arguments[0] must be a path, since posix_spawn does not search PATH.
    int channel[2];
    if (::pipe(channel) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, and its error output is discarded.
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The child drops its copy of the read end, so only the parent reads.
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(channel[1]);
    if (started != 0) {
        ::close(channel[0]);
        return false;
    }
    char buffer[65536];
    // Reads and discards until end of file or an error, so the timing includes consuming all of
    // the output.
    while (::read(channel[0], buffer, sizeof buffer) > 0) {
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return true;
}

// All times are in milliseconds; best is the fastest round.
struct Figures {
    double mean;
    double median;
    double best;
};

// One untimed call comes first. rounds must be at least 1, or the mean divides by zero and the
// indexing reads an empty vector; main ensures this.
Figures measure(int rounds, const std::function<void()>& work) {
    work(); // warm the caches once
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times)
        sum += t;
    // With 50 rounds, the median is times[25], and best is times[0] after sorting.
    return {sum / rounds, times[times.size() / 2], times.front()};
}

void report(const char* name, const Figures& f) {
    std::printf("%-44s mean %7.2f ms   median %7.2f ms   best %7.2f ms\n", name, f.mean, f.median, f.best);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;

    // Twenty listeners on IPv4, kept alive until main returns. If one fails to start, the run
    // stops with status 1.
    std::vector<std::unique_ptr<tovik::test::PortsListener>> listeners;
    for (int i = 0; i < 20; ++i) {
        listeners.push_back(std::make_unique<tovik::test::PortsListener>());
        if (!listeners.back()->start({QStringLiteral("--v4")}, QDir::tempPath())) {
            std::fprintf(stderr, "a listener did not start\n");
            return 1;
        }
    }
    // Counts /proc folders whose names begin with a digit; the count is printed only as context.
    const int processCount = static_cast<int>(
        QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs).size());

    const tovik::PortScanner scanner;
    std::size_t found = 0;
    // found keeps the size from the last timed round.
    const Figures scan = measure(rounds, [&] { found = scanner.listeningProcesses().size(); });
    std::printf("%d rounds; %d processes on the machine; the scan finds %zu listening processes\n", rounds,
                processCount, found);
    report("PortScanner::listeningProcesses (in process)", scan);

    // Returns an empty string when the program is not on PATH, and that comparison is then
    // skipped.
    const auto tool = [](const char* name) {
        return QStandardPaths::findExecutable(QString::fromLatin1(name)).toStdString();
    };
    if (const std::string ss = tool("ss"); !ss.empty())
        report("ss -ltnp (process)", measure(rounds, [&] { runProgram({ss, "-ltnp"}); }));
    else
        std::printf("ss is not installed\n");
    if (const std::string lsof = tool("lsof"); !lsof.empty()) {
        report("lsof -nP -iTCP -sTCP:LISTEN (process)", measure(rounds, [&] {
                   runProgram({lsof, "-nP", "-iTCP", "-sTCP:LISTEN"});
               }));
        // What the scan replaces in full: the listener listing, then folders and uptimes.
        std::string pids;
        // Joins the listener pids with commas, as in "1201,1202".
        for (const auto& listener : listeners)
            pids += (pids.empty() ? "" : ",") + std::to_string(listener->pid);
        const std::string ps = tool("ps");
        // Each round runs all three programs one after another, and their time is counted
        // together.
        report("lsof listen + lsof cwd + ps etime (processes)", measure(rounds, [&] {
                   runProgram({lsof, "-nP", "-iTCP", "-sTCP:LISTEN", "-Fpcn"});
                   runProgram({lsof, "-a", "-p", pids, "-d", "cwd", "-Fpn"});
                   runProgram({ps, "-o", "pid=,etime=", "-p", pids});
               }));
    } else {
        std::printf("lsof is not installed\n");
    }
    return 0;
}
