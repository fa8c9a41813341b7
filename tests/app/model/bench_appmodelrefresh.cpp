// What one open-status refresh of the application model costs the GUI thread, and what the
// application costs the computer while its panel is hidden: 20 workspaces of 6 steps each, 10
// running test applications (two windows each) and a few listeners in workspace folders.
// Run by hand under the test desktop: scripts/with-desktop.sh bench_appmodelrefresh [rounds]
//
// GUI-thread time is the time spent handling events on the main thread between the start of a
// refresh and its end (the scan, the probes and detection run on threads of their own), and the
// longest of those events: what a refresh could make the panel wait.
// The idle minute runs tests/helpers/model_apphost on a bus of its own with the same workspaces
// and reads its CPU time and the main thread's wake-ups from /proc.

#include "app/model/AppModel.h"
#include "core/engine/bench_scene.h"
#include "support/BenchFigures.h"
#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tovik;
using Clock = std::chrono::steady_clock;

namespace {

// Times every event the main thread handles, outermost deliveries only.
class TimedApplication final : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (m_depth++ > 0 || QThread::currentThread() != thread()) {
            const bool handled = QCoreApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        const auto start = Clock::now();
        const bool handled = QCoreApplication::notify(receiver, event);
        const double spent = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        busy += spent;
        longest = std::max(longest, spent);
        --m_depth;
        return handled;
    }

    double busy = 0;
    double longest = 0;

private:
    int m_depth = 0;
};

// utime + stime of the process in clock ticks, and the main thread's voluntary context switches.
std::pair<long long, long long> processCost(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    long long ticks = 0;
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        ticks = fields.value(11).toLongLong() + fields.value(12).toLongLong();
    }
    QFile status(QStringLiteral("/proc/%1/task/%1/status").arg(pid));
    long long switches = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                switches = line.mid(24).trimmed().toLongLong();
        }
    }
    return {ticks, switches};
}

} // namespace

int main(int argc, char** argv) {
    TimedApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    if (!test::hasDisplay() || !WindowCloser::isTrusted()) {
        std::fprintf(stderr,
                     "needs an X display with a window manager: run it through scripts/with-desktop.sh\n");
        return 1;
    }
    QTemporaryDir data;
    qputenv("TOVIK_DATA_DIR", data.path().toUtf8());

    test::BenchScene scene({QStringLiteral("--v4"), QStringLiteral("--http"), QStringLiteral("200")});
    if (!scene.isReady())
        return 1;
    const QList<Workspace>& workspaces = scene.workspaces;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    AppModel model(
        std::make_shared<WorkspaceStore>(FileUrl::fromLocalPath(data.filePath("workspaces.json"), false)),
        std::make_shared<const WorkspaceLauncher>());
    model.setWorkspaces(workspaces);
    QHash<QUuid, QDateTime> launched;
    for (int w = 0; w < 20; w += 2)
        launched.insert(workspaces.at(w).id, QDateTime::currentDateTime());
    model.setLaunchedThisSession(launched);

    const auto refresh = [&](double& wall, double& busy, double& longest) {
        app.busy = 0;
        app.longest = 0;
        bool done = false;
        const auto start = Clock::now();
        model.refreshStatus([&done] { done = true; });
        QDeadlineTimer deadline(30000);
        while (!done && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        busy = app.busy;
        longest = app.longest;
    };

    double wall = 0, busy = 0, longest = 0;
    refresh(wall, busy, longest);
    std::printf(
        "20 workspaces x 6 steps, 10 applications x 2 windows, %lld listening processes seen, %lld open\n",
        static_cast<long long>(model.listeningProcesses().size()),
        static_cast<long long>(model.openStatus().size()));
    std::printf(
        "first refresh (probes every port): wall %.2f ms, GUI thread %.2f ms, longest event %.2f ms\n", wall,
        busy, longest);
    std::vector<double> walls, busies, longests;
    for (int round = 0; round < rounds; ++round) {
        QThread::msleep(300);
        refresh(wall, busy, longest);
        walls.push_back(wall);
        busies.push_back(busy);
        longests.push_back(longest);
    }
    test::printBenchFigures(QStringLiteral("refresh, wall, %1 rounds:").arg(rounds).toUtf8().constData(),
                            test::benchFigures(walls));
    test::printBenchFigures("refresh, GUI thread:", test::benchFigures(busies));
    test::printBenchFigures("refresh, longest GUI event:", test::benchFigures(longests));

    // The application with its panel hidden, for one idle minute.
    const int idleSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;
    test::PrivateBus session;
    test::PrivateBus system;
    if (!session.isRunning() || !system.isRunning()) {
        std::fprintf(stderr, "dbus-daemon is needed for the idle minute\n");
        return 1;
    }
    {
        QFile file(data.filePath(QStringLiteral("workspaces.json")));
        if (!file.open(QIODevice::WriteOnly) || file.write(WorkspaceStore::encoded(workspaces)) <= 0) {
            std::fprintf(stderr, "cannot write workspaces.json\n");
            return 1;
        }
    }
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session.address());
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), system.address());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    host.setProcessEnvironment(environment);
    host.start(test::helperPath(QStringLiteral("model_apphost")), {});
    if (!host.waitForReadyRead(10000) || host.readLine().trimmed() != "ready") {
        std::fprintf(stderr, "the application did not come up\n");
        return 1;
    }
    // Past start-up and the first refresh.
    QThread::sleep(5);
    const auto before = processCost(host.processId());
    QThread::sleep(static_cast<unsigned long>(idleSeconds));
    const auto after = processCost(host.processId());
    const double tick = double(sysconf(_SC_CLK_TCK));
    std::printf("idle %d s with the panel hidden: CPU %.0f ms (%.3f %%), main-thread wake-ups %lld\n",
                idleSeconds, double(after.first - before.first) * 1000.0 / tick,
                double(after.first - before.first) * 100.0 / tick / idleSeconds,
                after.second - before.second);
    host.kill();
    host.waitForFinished(5000);
    return 0;
}
