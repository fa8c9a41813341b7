// How long open-workspace detection takes with the real application and window layers: 20
// workspaces of 6 steps each against 10 running test applications (two windows each) and a few
// listeners in workspace folders. The resident application detects on every refresh, every 3 s
// while the launcher is shown, on the GUI thread.
// Run by hand under the test desktop: scripts/with-desktop.sh bench_workspacestatusdetector [rounds]
//
// "spaced" rounds are 300 ms apart, so the application layer reads the process table afresh each
// time, as a refresh does; "back to back" rounds reuse its listing.

#include "core/engine/PortScanner.h"
#include "core/engine/WorkspaceStatusDetector.h"
#include "core/engine/bench_scene.h"
#include "support/BenchFigures.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace tovik;
using Clock = std::chrono::steady_clock;

namespace {

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    if (!test::hasDisplay() || !WindowCloser::isTrusted()) {
        std::fprintf(stderr,
                     "needs an X display with a window manager: run it through scripts/with-desktop.sh\n");
        return 1;
    }

    test::BenchScene scene({QStringLiteral("--v4")});
    if (!scene.isReady())
        return 1;
    const QList<Workspace>& workspaces = scene.workspaces;
    QSet<QUuid> launched;
    for (int w = 0; w < 20; w += 2)
        launched.insert(workspaces.at(w).id);

    // The log lines are still formatted, as in the application, but not printed over the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    const WorkspaceStatusDetector detector;
    const auto scanStart = Clock::now();
    const QList<ListeningProcess> listening = PortScanner().listeningProcesses();
    const double scanTime = millisecondsSince(scanStart);

    const auto coldStart = Clock::now();
    QList<OpenStatus> statuses = detector.detect(workspaces, listening, launched);
    const double cold = millisecondsSince(coldStart);

    std::vector<double> spaced;
    for (int round = 0; round < rounds; ++round) {
        QThread::msleep(300);
        const auto start = Clock::now();
        statuses = detector.detect(workspaces, listening, launched);
        spaced.push_back(millisecondsSince(start));
    }
    std::vector<double> backToBack;
    for (int round = 0; round < rounds * 3; ++round) {
        const auto start = Clock::now();
        statuses = detector.detect(workspaces, listening, launched);
        backToBack.push_back(millisecondsSince(start));
    }

    // A developer's machine has more listeners than a workspace's servers (databases, caches,
    // containers): the same detection with 30 processes listening elsewhere as well.
    QList<ListeningProcess> crowded = listening;
    for (int i = 0; i < 30; ++i)
        crowded.append({100000 + i,
                        QStringLiteral("service%1").arg(i),
                        {qint64(30000 + i)},
                        scene.desktop.folder(QStringLiteral("services/s%1").arg(i)),
                        60.0});
    std::vector<double> crowdedRounds;
    for (int round = 0; round < rounds * 3; ++round) {
        const auto start = Clock::now();
        detector.detect(workspaces, crowded, launched);
        crowdedRounds.push_back(millisecondsSince(start));
    }

    qsizetype verified = 0;
    for (const OpenStatus& status : std::as_const(statuses))
        verified += status.isVerified ? 1 : 0;
    std::printf("20 workspaces x 6 steps, 10 applications x 2 windows, %lld listening processes; "
                "%lld open (%lld verified)\n",
                static_cast<long long>(listening.size()), static_cast<long long>(statuses.size()),
                static_cast<long long>(verified));
    std::printf("port scan (the caller's, for reference): %.2f ms\n", scanTime);
    std::printf("first detection: %.2f ms\n", cold);
    test::printBenchFigures(QStringLiteral("spaced, %1 rounds:").arg(rounds).toUtf8().constData(),
                            test::benchFigures(spaced));
    test::printBenchFigures(QStringLiteral("back to back, %1 rounds:").arg(rounds * 3).toUtf8().constData(),
                            test::benchFigures(backToBack));
    test::printBenchFigures("back to back, 30 more listeners:", test::benchFigures(crowdedRounds));
    return 0;
}
