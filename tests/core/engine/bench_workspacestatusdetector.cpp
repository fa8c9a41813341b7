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
#include "core/engine/closer_desktop.h"
#include "helpers/ports_listener_client.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tovik;
using Clock = std::chrono::steady_clock;

namespace {

struct Figures {
    double mean = 0;
    double median = 0;
    double p95 = 0;
    double worst = 0;
};

Figures figures(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    Figures result;
    for (double sample : samples)
        result.mean += sample;
    result.mean /= double(samples.size());
    result.median = samples[samples.size() / 2];
    result.p95 = samples[std::min(samples.size() - 1, samples.size() * 95 / 100)];
    result.worst = samples.back();
    return result;
}

void print(const char* what, const Figures& f) {
    std::printf("%-34s mean %7.2f ms, median %7.2f ms, 95th %7.2f ms, worst %7.2f ms\n", what, f.mean,
                f.median, f.p95, f.worst);
}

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

    test::TestDesktop desktop;
    QStringList programs;
    for (int i = 0; i < 10; ++i)
        programs.append(desktop.addWindowApplication(QStringLiteral("bench.app%1").arg(i),
                                                     QStringLiteral("Bench App %1").arg(i)));

    // 20 workspaces: each opens its folder and a sub-folder in two applications, the folder in the
    // file manager, runs a command there, waits for a port and opens a third application alone.
    QList<Workspace> workspaces;
    for (int w = 0; w < 20; ++w) {
        const QString name = QStringLiteral("project%1").arg(w);
        const FileUrl folder = desktop.folder(name);
        const FileUrl docs = desktop.folder(name + QStringLiteral("/docs"));
        workspaces.append(test::makeWorkspace(
            name, {
                      test::openApp(QStringLiteral("bench.app%1").arg(w % 10), folder),
                      test::openApp(QStringLiteral("bench.app%1").arg((w + 3) % 10), docs),
                      test::makeStep(kind::OpenPath{folder}),
                      test::makeStep(kind::RunCommand{QStringLiteral("make"), folder}),
                      test::makeStep(kind::WaitFor{Condition{Condition::Port{qint64(20000 + w)}}, 60}),
                      test::openApp(QStringLiteral("bench.app%1").arg((w + 7) % 10)),
                  }));
    }
    QSet<QUuid> launched;
    for (int w = 0; w < 20; w += 2)
        launched.insert(workspaces.at(w).id);

    // Ten instances, two windows each: the first named after a workspace that uses the
    // application, the second after nothing.
    std::vector<std::unique_ptr<test::AppInstance>> instances;
    for (int i = 0; i < 10; ++i) {
        instances.push_back(std::make_unique<test::AppInstance>(
            programs.at(i),
            QStringList{QStringLiteral("--title"), QStringLiteral("project%1 — Bench App %2").arg(i).arg(i),
                        QStringLiteral("--title"), QStringLiteral("scratch — Bench App %1").arg(i)}));
    }
    for (int i = 0; i < 10; ++i) {
        if (!instances[size_t(i)]->waitReady(QStringLiteral("bench.app%1").arg(i))) {
            std::fprintf(stderr, "test application %d did not come up\n", i);
            return 1;
        }
    }
    std::vector<std::unique_ptr<test::PortsListener>> listeners;
    for (int w = 0; w < 3; ++w) {
        listeners.push_back(std::make_unique<test::PortsListener>());
        if (!listeners.back()->start({QStringLiteral("--v4")},
                                     desktop.folder(QStringLiteral("project%1").arg(w)).localPath())) {
            std::fprintf(stderr, "listener did not come up\n");
            return 1;
        }
    }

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
                        desktop.folder(QStringLiteral("services/s%1").arg(i)),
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
    print(QStringLiteral("spaced, %1 rounds:").arg(rounds).toUtf8().constData(), figures(spaced));
    print(QStringLiteral("back to back, %1 rounds:").arg(rounds * 3).toUtf8().constData(),
          figures(backToBack));
    print("back to back, 30 more listeners:", figures(crowdedRounds));
    return 0;
}
