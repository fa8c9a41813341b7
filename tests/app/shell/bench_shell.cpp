// What the resident application costs and how quickly it answers a link, with 20 workspaces:
//  - its resident memory a few seconds after start (the real executable on the desktop it is run
//    on), and again after the panel was shown once;
//  - the time from a link's arrival on the session bus to the panel's first frame, in this
//    process: a second bus connection sends Open("dozadazazevav://show") and the clock stops when
//    the panel's first frame is on screen. Prints the median and the 95th percentile, and how much
//    of it the bus and the showing took.
//
// Run on a desktop (scripts/with-desktop.sh build/tests/bench_shell [rounds], default 40).

#include "app/model/AppModel.h"
#include "app/shell/AppModelShell.h"
#include "app/shell/AppShell.h"
#include "app/shell/ApplicationService.h"
#include "app/shell/PanelWindow.h"
#include "core/engine/WorkspaceLauncher.h"
#include "core/model/WorkspaceStore.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDBusMessage>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace tovik;
using Clock = std::chrono::steady_clock;

namespace {

// Builds 20 workspaces of 4 steps each, 80 steps in all, every workspace with its own folder and a
// fresh id for the workspace and for each step.
QList<Workspace> twentyWorkspaces() {
    QList<Workspace> workspaces;
    for (int w = 0; w < 20; ++w) {
        Workspace workspace;
        workspace.id = QUuid::createUuid();
        workspace.name = QStringLiteral("Project %1").arg(w);
        const FileUrl folder = FileUrl::fromLocalPath(QStringLiteral("/home/me/Projects/p%1").arg(w), true);
        for (int i = 0; i < 4; ++i) {
            Step step;
            step.id = QUuid::createUuid();
            // Even steps open the folder and odd steps run a command in it, so each workspace
            // alternates open, run, open, run.
            if (i % 2 == 0)
                step.kind = kind::OpenPath{folder};
            else
                step.kind = kind::RunCommand{QStringLiteral("npm run dev"), folder};
            workspace.steps.append(step);
        }
        workspaces.append(workspace);
    }
    return workspaces;
}

// Reads the VmRSS line of /proc/<pid>/status: "VmRSS:   123456 kB" becomes "123456 kB" after the
// label is cut and trimmed, and its first word gives 123456. Returns -1 when the file cannot be
// opened or has no such line.
qint64 residentKiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

void measureMemory(const QString& dataFolder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Dropping the variable lets the child pick its own platform, even after main has forced xcb
    // in this process's environment.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Points the child at the folder where main saved the 20 workspaces.
    environment.insert(QStringLiteral("TOVIK_DATA_DIR"), dataFolder);
    QProcess app;
    app.setProcessEnvironment(environment);
    app.start(test::appExecutable(), {});
    if (!app.waitForStarted())
        return;
    // The first figure is taken 3 s after start, so start-up work has settled.
    QTest::qWait(3000);
    const qint64 afterStart = residentKiB(app.processId());
    // Runs a second copy of the executable with the show link and blocks until that copy exits,
    // then waits 1.5 s before the second reading.
    QProcess::execute(test::appExecutable(), {QStringLiteral("dozadazazevav://show")});
    QTest::qWait(1500);
    const qint64 afterShow = residentKiB(app.processId());
    // A failed reading of -1 prints as -0.0 MB.
    std::printf("resident memory after start: %.1f MB; after showing the panel: %.1f MB\n",
                afterStart / 1024.0, afterShow / 1024.0);
    app.terminate();
    app.waitForFinished(5000);
}

// Takes a copy and sorts it, then picks by nearest rank: with 20 values and 0.5, ceil(10) - 1 = 9,
// the 10th smallest. The min keeps a fraction of 1 or above on the last element.
double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(std::ceil(fraction * values.size())) - 1;
    return values[std::min(index, values.size() - 1)];
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Called before the QApplication is built.
    PanelWindow::chooseRenderer();
    QApplication application(argc, argv);
    // Without this, hiding the panel at the end of a round could end the application.
    application.setQuitOnLastWindowClosed(false);
    // A missing argument gives 40; an argument of zero, a negative one or one that is not a number
    // gives 1 round.
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 40;

    QTemporaryDir data;
    // The same file feeds both the separate process measured next and this process's model below.
    WorkspaceStore store(FileUrl::fromLocalPath(data.filePath(QStringLiteral("workspaces.json")), false));
    store.save(twentyWorkspaces());
    measureMemory(data.path());

    AppModel model(std::make_shared<WorkspaceStore>(store.fileURL()),
                   std::make_shared<const WorkspaceLauncher>());
    model.startUp();
    // Every key combination is shown as the same fixed text.
    AppModelShell shellModel(model, [](const KeyCombo&) { return QStringLiteral("Meta+Ctrl+Alt+K"); });
    QQmlEngine engine;
    AppShell shell(
        shellModel, engine,
        QUrl::fromLocalFile(test::sourcePath(QStringLiteral("tests/app/shell/PanelPlaceholder.qml"))));
    shell.start();
    ApplicationService service(QDBusConnection::sessionBus());
    // Fails unless this process owns the bus name that the Open calls are sent to.
    if (service.claim() != ApplicationService::Claim::Owner) {
        std::printf("the application's bus name is taken or there is no bus\n");
        return 1;
    }
    Clock::time_point arrived, shown;
    // Stamps the time before and after openItems, so a round's showing time includes the bus time
    // as well.
    QObject::connect(&service, &ApplicationService::openRequested, &shell, [&](const QStringList& items) {
        arrived = Clock::now();
        shell.openItems(items);
        shown = Clock::now();
    });
    std::vector<double> arrivals, shows;
    // A second, named connection, so each Open call is sent over the session bus to the service's
    // name rather than from the connection that owns it.
    QDBusConnection sender =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("sender"));

    // The panel can swap frames off the main thread, hence the atomic and the direct connection;
    // the stamp is stored as a raw tick count.
    std::atomic<Clock::rep> firstFrame{0};
    QObject::connect(
        shell.panel(), &QQuickWindow::frameSwapped, shell.panel(),
        [&firstFrame] {
            Clock::rep expected = 0;
            // Only the first swap after a reset to 0 is recorded; later swaps find a non-zero
            // value and leave it alone.
            firstFrame.compare_exchange_strong(expected, Clock::now().time_since_epoch().count());
        },
        Qt::DirectConnection);

    std::vector<double> milliseconds;
    for (int round = 0; round < rounds; ++round) {
        firstFrame = 0;
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("com.dorvane.dozadazazevav"), QStringLiteral("/com/dorvane/dozadazazevav"),
            QStringLiteral("org.freedesktop.Application"), QStringLiteral("Open"));
        // The two arguments are the list of links and an empty platform-data map.
        call << QStringList{QStringLiteral("dozadazazevav://show")} << QVariantMap();
        const Clock::time_point sent = Clock::now();
        sender.send(call);
        // A real event loop, woken by the bus and the frame at once (a polling wait would sleep
        // between looks and add its own delay to the figures).
        QEventLoop loop;
        // A queued quit runs in the main thread after the handler has stamped its times; the
        // connection is dropped after each round so it does not pile up.
        const QMetaObject::Connection quit = QObject::connect(shell.panel(), &QQuickWindow::frameSwapped,
                                                              &loop, &QEventLoop::quit, Qt::QueuedConnection);
        // Bounds a round at 5 s, after which the missing frame ends the run.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        QObject::disconnect(quit);
        if (firstFrame.load() == 0) {
            std::printf("no frame in round %d\n", round);
            return 1;
        }
        // Rebuilds a time point from the stored tick count.
        const auto elapsed = Clock::time_point(Clock::duration(firstFrame.load())) - sent;
        milliseconds.push_back(std::chrono::duration<double, std::milli>(elapsed).count());
        arrivals.push_back(std::chrono::duration<double, std::milli>(arrived - sent).count());
        shows.push_back(std::chrono::duration<double, std::milli>(shown - sent).count());
        // Hides the panel and leaves 250 ms, so the next round shows it afresh.
        model.setIsMenuPresented(false);
        QTest::qWait(250);
    }
    std::printf("link to first frame over %d rounds: median %.1f ms, p95 %.1f ms, worst %.1f ms\n", rounds,
                percentile(milliseconds, 0.5), percentile(milliseconds, 0.95),
                *std::max_element(milliseconds.begin(), milliseconds.end()));
    std::printf(
        "of which the link's arrival: median %.1f ms, p95 %.1f ms; the panel's showing: median %.1f ms, "
        "p95 %.1f ms\n",
        percentile(arrivals, 0.5), percentile(arrivals, 0.95), percentile(shows, 0.5),
        percentile(shows, 0.95));
    return 0;
}
