// How the application answers a person while the desktop's services hang: the inhibitors (the
// portal and the screen saver), the file manager and the notification server take every call and
// never answer, and a keep-awake workspace is open, so the refreshes keep asking an inhibitor.
// Measured from outside on the real executable with 20 workspaces, in rounds that alternate
// between the hung services and no services at all (calls then fail at once):
//  - the time from the launcher shortcut (xdotool key) to the panel's window being mapped;
//  - after the panel has shown for a while (its 3 s loop refreshing meanwhile), the time from
//    typing a workspace's name and Return to its launch having run (a step that writes a file),
//    which needs the typing to have filtered the list.
// Prints both sides and the ratio of their medians.
//
// Run on a desktop: scripts/with-desktop.sh build/tests/bench_unansweredbus [rounds] (default 20).

#include "core/model/WorkspaceStore.h"
#include "helpers/ports_listener_client.h"
#include "support/AppWindows.h"
#include "support/BenchFigures.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <xcb/xcb.h>

using namespace tovik;
using Clock = std::chrono::steady_clock;

namespace {

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

const QString launcherKeys = QStringLiteral("super+ctrl+alt+k");

// The panel's window, while it shows: created once at start-up and shown and hidden afterwards.
// (Qt's hidden group leader carries the same title.)
std::optional<xcb_window_t> panelWindow() {
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), QStringLiteral("^Tovik Launcher$")});
    search.waitForFinished(5000);
    const QList<QByteArray> ids = search.readAllStandardOutput().split('\n');
    for (const QByteArray& id : ids) {
        bool ok = false;
        const uint window = id.trimmed().toUInt(&ok);
        if (ok)
            return xcb_window_t(window);
    }
    return std::nullopt;
}

// Waits for the window's next MapNotify (mapped) or UnmapNotify; false after the deadline.
bool waitForMapping(xcb_connection_t* connection, bool mapped, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    const uint8_t wanted = mapped ? XCB_MAP_NOTIFY : XCB_UNMAP_NOTIFY;
    while (!deadline.hasExpired()) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const uint8_t type = event->response_type & 0x7f;
            free(event);
            if (type == wanted)
                return true;
        }
        QThread::usleep(200);
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        std::fprintf(stderr, "bench_unansweredbus: run it on a desktop (scripts/with-desktop.sh)\n");
        return 1;
    }

    // The hung services, on the desktop's own bus.
    QProcess services;
    services.setProcessChannelMode(QProcess::SeparateChannels);
    const auto startServices = [&services] {
        services.start(test::helperPath(QStringLiteral("desktop_fakebus")),
                       {qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("silent-portal"),
                        QStringLiteral("silent-screensaver"), QStringLiteral("silent-filemanager"),
                        QStringLiteral("silent-notifications")});
        if (services.waitForReadyRead(10000) && services.readLine().trimmed() == "ready")
            return true;
        std::fprintf(stderr, "bench_unansweredbus: the hung services did not start\n");
        return false;
    };
    if (!startServices())
        return 1;

    QTemporaryDir home;
    const QString data = home.filePath(QStringLiteral("data"));
    const QString siteFolder = home.filePath(QStringLiteral("site"));
    const QString marker = home.filePath(QStringLiteral("launched"));
    QDir().mkpath(siteFolder);
    QList<Workspace> workspaces;
    for (int i = 0; i < 20; ++i) {
        Workspace workspace;
        workspace.id = QUuid::createUuid();
        workspace.name = QStringLiteral("Project %1").arg(i);
        Step step;
        step.id = QUuid::createUuid();
        step.kind = kind::OpenPath{
            FileUrl::fromLocalPath(i == 0 ? siteFolder : home.filePath(QString::number(i)), true)};
        workspace.steps.append(step);
        if (i == 0) {
            // Open (a server listens in its folder) and asking to keep the computer awake.
            workspace.name = QStringLiteral("Awake Site");
            workspace.keepAwake = true;
        }
        workspaces.append(workspace);
    }
    Workspace typed;
    typed.id = QUuid::createUuid();
    typed.name = QStringLiteral("Zebra Marker");
    Step touch;
    touch.id = QUuid::createUuid();
    touch.kind = kind::RunCommand{QStringLiteral("touch '") + marker + QStringLiteral("'"), std::nullopt};
    typed.steps.append(touch);
    workspaces.append(typed);
    WorkspaceStore(FileUrl::fromLocalPath(data + QStringLiteral("/workspaces.json"), false)).save(workspaces);
    test::PortsListener server;
    if (!server.start({QStringLiteral("--v4"), QStringLiteral("--life"), QStringLiteral("3600")},
                      siteFolder)) {
        std::fprintf(stderr, "bench_unansweredbus: the listener did not start\n");
        return 1;
    }

    QProcess application;
    application.setProcessEnvironment(test::privateHomeEnvironment(home.path()));
    application.setProcessChannelMode(QProcess::ForwardedChannels);
    application.start(test::appExecutable(), {});
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QDeadlineTimer started(30000);
    while (!bus.interface()->isServiceRegistered(QStringLiteral("com.dorvane.dozadazazevav")).value() &&
           !started.hasExpired())
        QThread::msleep(50);
    // The first refresh has asked the hung inhibitor by the time it shows in its log.
    const QDeadlineTimer asked(30000);
    QByteArray calls;
    while (!calls.contains("\"Inhibit\"") && !asked.hasExpired()) {
        services.waitForReadyRead(100);
        calls += services.readAllStandardOutput();
    }
    if (!calls.contains("\"Inhibit\"")) {
        std::fprintf(stderr, "bench_unansweredbus: the application never asked to keep the computer awake\n");
        return 1;
    }

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // The first showing tells the panel's window apart; it is reused from then on.
    xdotool({QStringLiteral("key"), launcherKeys});
    QThread::msleep(1500);
    const std::optional<xcb_window_t> panel = panelWindow();
    if (!panel) {
        std::fprintf(stderr, "bench_unansweredbus: the panel never showed\n");
        return 1;
    }
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, *panel, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    waitForMapping(connection, false, 5000);

    // Rounds alternate between the hung services and none at all (a call to a missing service
    // fails at once), so both are measured on the machine as it is at that moment.
    std::vector<double> showings[2];
    std::vector<double> launches[2];
    // What starting xdotool and one round trip to the X server cost by themselves.
    std::vector<double> xdotoolAlone;
    int missed = 0;
    for (int round = 0; round < 2 * rounds; ++round) {
        const bool hung = round % 2 == 0;
        if (hung && services.state() == QProcess::NotRunning && !startServices())
            return 1;
        if (!hung && services.state() != QProcess::NotRunning) {
            services.kill();
            services.waitForFinished(5000);
        }
        QFile::remove(marker);
        const auto alone = Clock::now();
        xdotool({QStringLiteral("getmouselocation")});
        xdotoolAlone.push_back(millisecondsSince(alone));
        QThread::msleep(300 + 97 * (round % 7));
        const auto pressed = Clock::now();
        xdotool({QStringLiteral("key"), launcherKeys});
        if (!waitForMapping(connection, true, 20000)) {
            ++missed;
            continue;
        }
        showings[hung ? 0 : 1].push_back(millisecondsSince(pressed));
        // Shown for a while, so the panel's 3 s loop refreshes and asks the inhibitor again.
        QThread::msleep(400 + 631 * (round % 7));
        const auto typing = Clock::now();
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                 QStringLiteral("Zebra")});
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        const QDeadlineTimer launched(20000);
        while (!QFile::exists(marker) && !launched.hasExpired())
            QThread::msleep(2);
        if (!QFile::exists(marker)) {
            ++missed;
            continue;
        }
        launches[hung ? 0 : 1].push_back(millisecondsSince(typing));
        // The launch hides the panel.
        waitForMapping(connection, false, 10000);
    }
    if (services.state() != QProcess::NotRunning) {
        while (services.waitForReadyRead(200))
            calls += services.readAllStandardOutput();
    }

    std::printf("20 workspaces, one of them open and asking to keep the computer awake; %d rounds each\n",
                rounds);
    const test::BenchFigures showHung = test::benchFigures(showings[0]);
    const test::BenchFigures showNone = test::benchFigures(showings[1]);
    const test::BenchFigures launchHung = test::benchFigures(launches[0]);
    const test::BenchFigures launchNone = test::benchFigures(launches[1]);
    test::printBenchFigures("shortcut to panel mapped, hung services", showHung);
    test::printBenchFigures("shortcut to panel mapped, no services", showNone);
    test::printBenchFigures("typing to launch, hung services", launchHung);
    test::printBenchFigures("typing to launch, no services", launchNone);
    if (showNone.median > 0 && launchNone.median > 0)
        std::printf("hung / none (medians): showing %.2f, typing to launch %.2f\n",
                    showHung.median / showNone.median, launchHung.median / launchNone.median);
    test::printBenchFigures("xdotool alone (inside every figure)", test::benchFigures(xdotoolAlone));
    std::printf("(the typing figures also hold xdotool's typing delay of 5 x 20 ms)\n");
    if (missed > 0)
        std::printf("%d of %d rounds did not come through within 20 s\n", missed, 2 * rounds);

    xcb_disconnect(connection);
    application.terminate();
    application.waitForFinished(20000);
    services.kill();
    services.waitForFinished(5000);
    return missed == 0 ? 0 : 1;
}
