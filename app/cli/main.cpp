#include "app/cli/TovikCLI.h"
#include "app/shell/ApplicationMain.h"
#include "platform/DesktopBackends.h"

#include <QCoreApplication>

#include <clocale>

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
    // Numbers in files and output never follow the person's locale; dates in texts still may.
    std::setlocale(LC_NUMERIC, "C");
    return tovik::TovikCLI::run(processArguments.mid(1));
}
