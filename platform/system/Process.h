#pragma once

#include <QByteArray>
#include <QList>

#include <chrono>
#include <functional>

// The one way this program starts other programs: either captured (its outputs drained, a time
// limit that ends its whole process group) or detached (in a session of its own, outliving us).
namespace tovik::platform::process {

struct Spawn {
    QByteArray program;               // absolute path; also the child's argv[0]
    QList<QByteArray> arguments;      // after argv[0]
    QList<QByteArray> environment;    // "NAME=value" entries, the child's whole environment
    QByteArray workingFolder;         // empty: this process's current folder
    bool captureStandardError = true; // false: standard error goes to the null device
    // false: the child stays in this process's group, so that it may read the terminal (an
    // authentication prompt); the time limit then reaches the child alone, and an interrupted
    // tool does not need to pass signals on to it.
    bool ownProcessGroup = true;
    // Each output keeps at most about this many of its last bytes, cut at a line start, so a
    // command that prints without end costs constant memory.
    qsizetype keptBytes = 1024 * 1024;
    // When set, the child also gets a pipe as descriptor 3, and this is called, on the thread
    // running run(), with what came through it (at most 64 KB): as soon as the child has closed it,
    // or with what came so far when run() returns (not at all when it throws).
    std::function<void(const QByteArray&)> sideChannel;
};

struct Result {
    bool timedOut = false;
    int waitStatus = 0;        // as waitpid() reports it; only meaningful when not timed out
    QByteArray standardOutput; // the end of the output, whole lines when some were dropped
    QByteArray standardError;
    qint64 droppedOutputLines = 0; // the lines before the kept end
    qint64 droppedErrorLines = 0;
};

// The child could not be started; error is the errno value.
struct StartFailure {
    int error = 0;
};

// Runs the child with standard input on the null device. Returns once both outputs have ended
// and the child has exited, or, when that has not happened within limit, after ending its process
// group: SIGTERM, up to grace for it to go, then SIGKILL. Throws StartFailure.
Result run(const Spawn& spawn, std::chrono::nanoseconds limit,
           std::chrono::nanoseconds grace = std::chrono::seconds(2));

// Called once, before the first command run() starts, on the thread that starts it (others that
// start one meanwhile wait for it to return). The tool sets up its handling of interruptions
// there, so that a command line that runs nothing pays nothing for it.
void setBeforeFirstCommand(void (*prepare)());

// For a tool that is ending, so that no command outlives it. From now on run() starts nothing (it
// throws StartFailure{ECANCELED}; a command being started at this very moment is killed), and
// every command running in a group of its own is ended as its time limit would end it: SIGTERM to
// its group, up to grace for the group to go, then SIGKILL. Returns once no process of those
// groups runs any more (waiting up to grace once more for that), whichever thread runs them.
void endRunningCommands(std::chrono::nanoseconds grace);

// This process's environment as "NAME=value" entries.
QList<QByteArray> currentEnvironment();
// The same with PATH set to path (added when absent).
QList<QByteArray> environmentWithPath(const QByteArray& path);

// The exit code a shell would report for a wait status: the exit status, or the number of the
// signal that ended the process.
int exitCode(int waitStatus);

// A program to start detached.
struct DetachedSpawn {
    QByteArray program;            // absolute path
    QList<QByteArray> arguments;   // the whole argv, argv[0] included
    QList<QByteArray> environment; // "NAME=value" entries, the child's whole environment
    QByteArray workingFolder;      // empty: this process's current folder
    // When not empty, the environment also gets this variable set to the started program's own
    // pid, known only once it exists.
    QByteArray ownPidVariable;
};

// Why a detached start did not execute the program; error is the errno value.
struct DetachedFailure {
    enum class Stage { Start, WorkingFolder, Execute };
    Stage stage = Stage::Start;
    int error = 0;
};

// Starts the program in a session of its own (a terminal or a tool that ends takes nothing with
// it), reparented away from us (no zombie is left for us to reap), reading nothing and writing
// nowhere (it never holds a pipe of ours open), with no descriptor of ours. Returns the pid of
// the started program once it has executed; throws DetachedFailure.
qint64 startDetached(const DetachedSpawn& spawn);

} // namespace tovik::platform::process
