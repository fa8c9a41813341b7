// What the launcher adds to a launch: a workspace of 20 `true` command steps run through the
// launcher, against the same 20 commands started directly in the login shell (posix_spawn and
// waitpid, nothing else), and against 20 runs through the command runner alone. Rounds are
// interleaved so that all three see the same machine.
// Run by hand: bench_workspacelauncher [rounds]

#include "core/engine/CommandRunner.h"
#include "core/engine/ShellEnvironment.h"
#include "core/engine/WorkspaceLauncher.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

// Passed to posix_spawn so each shell gets this process's environment.
extern char** environ;

using namespace tovik;
using Clock = std::chrono::steady_clock;

namespace {

// Used for the workspace's steps, the direct runs and the runner runs alike, so every round
// compares 20 commands.
constexpr int stepCount = 20;

double milliseconds(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Starts the shell with -lc true and waits for it, 20 times in a row. A failed start returns -1,
// which then enters the samples as a time.
double directRuns(const QByteArray& shell) {
    const auto start = Clock::now();
    for (int i = 0; i < stepCount; ++i) {
        char lc[] = "-lc";
        char command[] = "true";
        char* argv[] = {const_cast<char*>(shell.constData()), lc, command, nullptr};
        pid_t pid = -1;
        if (::posix_spawn(&pid, shell.constData(), nullptr, nullptr, argv, environ) != 0)
            return -1;
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    return milliseconds(start);
}

// Uses the launcher's own command time limit, so the runner alone runs under the same limit as the
// launched steps.
double runnerRuns(const CommandRunner& runner) {
    const auto start = Clock::now();
    for (int i = 0; i < stepCount; ++i)
        runner.run(QStringLiteral("true"), std::nullopt, WorkspaceLauncher::commandTimeLimit);
    return milliseconds(start);
}

// The progress callback does nothing. Each outcome that did not succeed adds 1 to failures, which
// keeps growing across the warm-up and every round and serves only to flag the printout.
double launch(const WorkspaceLauncher& launcher, const Workspace& workspace, int& failures) {
    const auto start = Clock::now();
    const QList<StepOutcome> outcomes = launcher.run(workspace, [](const StepOutcome&) {});
    const double elapsed = milliseconds(start);
    for (const StepOutcome& outcome : outcomes)
        failures += outcome.status.kind() == StepStatus::Kind::succeeded ? 0 : 1;
    return elapsed;
}

struct Figures {
    double mean = 0;
    double median = 0;
};

// Takes the samples by value, so sorting leaves the caller's vector as it was. The samples must
// not be empty, which the clamped round count ensures.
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
    // A count of 0, a negative count, or text that atoi reads as 0 is raised to 1.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;

    // A home of its own, so the login profile read is the system's and not a person's.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));

    Workspace workspace;
    workspace.id = QUuid::createUuid();
    workspace.name = QStringLiteral("Benchmark");
    // Each step gets an id of its own and runs true with no working folder.
    for (int i = 0; i < stepCount; ++i) {
        Step step;
        step.id = QUuid::createUuid();
        step.kind = kind::RunCommand{QStringLiteral("true"), std::nullopt};
        workspace.steps.append(step);
    }

    // The login shell's environment first, plus a /bin/sh one when the login shell is a different
    // program.
    QList<std::shared_ptr<ShellEnvironment>> environments{ShellEnvironment::shared()};
    if (ShellEnvironment::shared()->loginShell() != QLatin1String("/bin/sh"))
        environments.append(std::make_shared<ShellEnvironment>(
            ShellEnvironment::Options{.recordedShell = QStringLiteral("/bin/sh")}));

    for (const auto& environment : environments) {
        const QByteArray shell = QFile::encodeName(environment->loginShell());
        environment->path(); // paid once per process, not per launch
        const CommandRunner runner(environment);
        const WorkspaceLauncher launcher(runner);

        // Counted for each environment separately, since it is declared inside the loop.
        int failures = 0;
        // One untimed pass of each kind, so that the first measured round does not pay for a cold
        // start.
        directRuns(shell);
        runnerRuns(runner);
        launch(launcher, workspace, failures);
        std::vector<double> direct;
        std::vector<double> through;
        std::vector<double> launched;
        // The three kinds alternate within each round, so a slow moment on the machine touches all
        // of them.
        for (int i = 0; i < rounds; ++i) {
            direct.push_back(directRuns(shell));
            through.push_back(runnerRuns(runner));
            launched.push_back(launch(launcher, workspace, failures));
        }

        const Figures d = figures(direct);
        const Figures r = figures(through);
        const Figures l = figures(launched);
        std::printf("login shell: %s, %d rounds of %d `true` commands\n", shell.constData(), rounds,
                    stepCount);
        std::printf("  started directly:    mean %.2f ms, median %.2f ms\n", d.mean, d.median);
        std::printf("  through the runner:  mean %.2f ms, median %.2f ms\n", r.mean, r.median);
        std::printf("  through the launcher: mean %.2f ms, median %.2f ms%s\n", l.mean, l.median,
                    failures ? "  (SOME STEPS FAILED)" : "");
        // With a launcher mean of 60 ms and a direct mean of 40 ms, this prints +50.0 %.
        std::printf("  launcher vs direct: %+.1f %% (mean), %+.1f %% (median)\n", (l.mean / d.mean - 1) * 100,
                    (l.median / d.median - 1) * 100);
        // Comparing with the runner leaves only what the launcher adds on top of the runner.
        std::printf("  launcher vs runner: %+.1f %% (mean), %+.1f %% (median)\n", (l.mean / r.mean - 1) * 100,
                    (l.median / r.median - 1) * 100);
    }
    return 0;
}
