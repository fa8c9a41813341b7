// What the command runner adds to a command: 100 runs of `true` through the runner against 100
// runs of the same login shell started directly (posix_spawn and waitpid, nothing else).
// Run by hand: bench_commandrunner [runs]

#include "core/engine/CommandRunner.h"
#include "core/engine/ShellEnvironment.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace tovik;
using Clock = std::chrono::steady_clock;

namespace {

double directRun(const QByteArray& shell) {
    const auto start = Clock::now();
    char lc[] = "-lc";
    char command[] = "true";
    char* argv[] = {const_cast<char*>(shell.constData()), lc, command, nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, shell.constData(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double runnerRun(const CommandRunner& runner) {
    const auto start = Clock::now();
    runner.run(QStringLiteral("true"), std::nullopt, 10);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    double mean = 0;
    double median = 0;
};

Figures figures(std::vector<double> samples) {
    Figures out;
    for (double s : samples)
        out.mean += s;
    out.mean /= double(samples.size());
    std::sort(samples.begin(), samples.end());
    out.median = samples[samples.size() / 2];
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 100;

    // A home of its own, so the login profile read is the system's and not a person's.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));

    // The person's login shell, and the plain /bin/sh, whose quicker start shows the runner's
    // own share more sharply.
    QList<std::shared_ptr<ShellEnvironment>> environments{ShellEnvironment::shared()};
    if (ShellEnvironment::shared()->loginShell() != QLatin1String("/bin/sh"))
        environments.append(std::make_shared<ShellEnvironment>(
            ShellEnvironment::Options{.recordedShell = QStringLiteral("/bin/sh")}));

    for (const auto& environment : environments) {
        const QByteArray shell = QFile::encodeName(environment->loginShell());
        environment->path(); // paid once per process, not per command
        const CommandRunner runner(environment);

        // Warm both paths up, then interleave them so that both see the same machine.
        directRun(shell);
        runnerRun(runner);
        std::vector<double> direct;
        std::vector<double> through;
        for (int i = 0; i < runs; ++i) {
            direct.push_back(directRun(shell));
            through.push_back(runnerRun(runner));
        }

        const Figures d = figures(direct);
        const Figures r = figures(through);
        std::printf("login shell: %s, %d runs of `true`\n", shell.constData(), runs);
        std::printf("  started directly: mean %.3f ms, median %.3f ms\n", d.mean, d.median);
        std::printf("  through runner:   mean %.3f ms, median %.3f ms\n", r.mean, r.median);
        std::printf("  overhead: %+.1f %% (mean), %+.1f %% (median)\n", (r.mean / d.mean - 1) * 100,
                    (r.median / d.median - 1) * 100);
    }
    return 0;
}
