#include "app/cli/TovikCLI.h"
#include "app/main/ApplicationMain.h"
#include "platform/DesktopBackends.h"
#include "platform/system/Process.h"

#include <QCoreApplication>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

int interruptionPipe[2] = {-1, -1};
std::atomic<bool> interrupted{false};

// Only records the signal: the rest happens on the watcher thread, in ordinary code.
void noteInterruption(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(interruptionPipe[1], &number, 1);
    errno = saved;
}

void noteBrokenPipe(int) {}

// Ctrl-C in the terminal reaches the tool's process group, not the groups of the commands it runs
// (each has its own, for its time limit): the tool passes the interruption on to them as the time
// limit would (SIGTERM, a short grace, SIGKILL for whatever is left) and then ends as an
// interrupted program does. Applications and terminals that steps opened are detached on purpose
// and stay. Set up before the first command starts: until then an interruption has nothing to
// pass on and ends the tool as it would any program, and a command line that runs nothing starts
// no second thread (in a virtual machine a second thread makes every later page fault and
// unmapping dearer).
void watchForInterruptions() {
    if (::pipe2(interruptionPipe, O_CLOEXEC) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = noteInterruption;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);

    std::thread([] {
        unsigned char number = 0;
        while (::read(interruptionPipe[0], &number, 1) != 1) {
        }
        const int signal = number;
        interrupted.store(true);
        tovik::platform::process::endRunningCommands(2s);
        // Ends with the signal's own status.
        std::signal(signal, SIG_DFL);
        ::raise(signal);
        std::_Exit(128 + signal);
    }).detach();
}

// Caught rather than ignored: an ignored SIGPIPE would be inherited by every program a step
// opens, a caught one goes back to its default at exec. The failed write reports EPIPE.
void catchBrokenPipes() {
    struct sigaction action {};
    action.sa_handler = noteBrokenPipe;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGPIPE, &action, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    QStringList processArguments;
    for (int i = 0; i < argc; ++i)
        processArguments.append(QString::fromLocal8Bit(argv[i]));
    tovik::TovikCLI::setProcessArguments(processArguments);
    tovik::platform::installDesktopBackends();

    if (!tovik::TovikCLI::isToolName(tovik::TovikCLI::invokedName()))
        return tovik::runApplication(argc, argv);

    // The tool creates no GUI object and needs no display; the core application gives it an event
    // loop for the session bus and for commands that wait on child processes.
    catchBrokenPipes();
    tovik::platform::process::setBeforeFirstCommand(watchForInterruptions);
    QCoreApplication app(argc, argv);
    // Numbers in files and output never follow the person's locale; dates in texts still may.
    std::setlocale(LC_NUMERIC, "C");
    const int code = tovik::TovikCLI::run(processArguments.mid(1));
    // A command ended by the interruption lets the launch finish early: the watcher ends the
    // process with the signal's status once the commands' groups are gone.
    while (interrupted.load())
        ::pause();
    return code;
}
