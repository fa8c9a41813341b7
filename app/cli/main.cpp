#include "app/cli/TovikCLI.h"
#include "app/shell/ApplicationMain.h"
#include "core/engine/ChildProcess.h"
#include "platform/DesktopBackends.h"

#include <QCoreApplication>

#include <clocale>
#include <csignal>

namespace {

// Ctrl-C in the terminal reaches the tool's process group, not the groups of the commands it runs
// (each has its own, for its time limit): the tool passes the interruption on to them and then
// ends as an interrupted program does. Applications and terminals that steps opened are detached
// on purpose and stay.
void passInterruptionOn(int signal) {
    tovik::childprocess::signalRunningGroups(SIGTERM);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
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
    QCoreApplication app(argc, argv);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, passInterruptionOn);
    // Numbers in files and output never follow the person's locale; dates in texts still may.
    std::setlocale(LC_NUMERIC, "C");
    return tovik::TovikCLI::run(processArguments.mid(1));
}
