// The launcher's panes on a real model offscreen: the detail pane, the banners, history, the
// open-workspace view, the servers page against real listeners, and the welcome card.

#include "app/launcher/EngineModel.h"
#include "app/launcher/Look.h"
#include "app/launcher/PaneControllers.h"
#include "app/launcher/RunningController.h"
#include "app/launcher/WorkspaceColor.h"
#include "core/common/Uuid.h"
#include "helpers/ports_listener_client.h"
#include "launcher_fixture.h"
#include "platform/processes/ProcessesFake.h"
#include "tests/app/model/ManualTimers.h"
#include "tests/app/model/OwnListeners.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace tovik;
using namespace tovik::test;

namespace {

// Takes the workspace by value and returns the changed copy, so it can wrap a fixture call inline
// while a list is built.
Workspace withSymbol(Workspace w, const QString& symbol, const QString& color) {
    w.symbol = symbol;
    w.color = color;
    return w;
}

// Sessions over the last seven days: each day some of the workspaces for some hours.
SessionLog weekOfSessions(const QList<Workspace>& workspaces, const QDateTime& now) {
    SessionLog log;
    const QDate today = now.date();
    // Walks from six days back to today; each day's sessions start at 8:00 and end four hours
    // later, so a log read at 20:00 covers all seven days.
    for (int back = 6; back >= 0; --back) {
        const QDateTime morning(today.addDays(-back), QTime(8, 0));
        // A day whose four-hour window would end after now is skipped, so when now is before 12:00
        // today gets no session.
        if (morning.addSecs(4 * 3600) > now)
            continue;
        QHash<QUuid, QString> open;
        for (qsizetype i = 0; i < workspaces.size(); ++i) {
            // Leaves out one workspace in three, shifted by the day: with back = 6, workspace 0
            // gives 6 % 3 = 0 and opens, workspace 2 gives 8 % 3 = 2 and stays out, so the open
            // set changes from day to day.
            if ((back + i) % 3 != 2)
                open.insert(workspaces.at(i).id, workspaces.at(i).name);
        }
        // A single update at 8:00 opens every chosen workspace together.
        log.update(open, morning);
        // Each leaves at its own time, so the bars differ.
        int hours = 1;
        // Each pass removes the next workspace, whether or not it was open, and logs the set still
        // open.
        for (qsizetype i = 0; i < workspaces.size(); ++i) {
            open.remove(workspaces.at(i).id);
            // Leaves come 40 minutes apart plus ten minutes per day back: on back = 6 the first
            // leaves at 9:40 and the second at 10:20; with four workspaces the last leave is
            // before 12:00.
            log.update(open, morning.addSecs(hours * 2400 + back * 600));
            ++hours;
        }
        // The closing empty update at the four-hour mark ends the day with nothing open.
        log.update({}, morning.addSecs(4 * 3600));
    }
    return log;
}

// An empty folder becomes no folder; every process gets the same trailing value.
ListeningProcess process(qint32 pid, const QString& command, QList<qint64> ports, const QString& folder) {
    return {pid, command, ports,
            folder.isEmpty() ? std::nullopt : std::optional(FileUrl::fromLocalPath(folder, true)), 3725.0};
}

// Visible items with the name anywhere in the window.
int visibleNamed(QQuickItem* within, const QString& name) {
    // isVisible also reflects the parents, so an item under a hidden parent is not counted even
    // though the walk still visits it; only childItems are walked, so items in other windows are
    // not reached.
    int count = within->objectName() == name && within->isVisible() ? 1 : 0;
    for (QQuickItem* child : within->childItems())
        count += visibleNamed(child, name);
    return count;
}

// Visible items with the name anywhere in the window, in the order they are met.
void collectNamed(QQuickItem* within, const QString& name, QList<QQuickItem*>& found) {
    // Pre-order: a parent comes before its children and siblings keep childItems order, which lets
    // tests compare texts in the order they are drawn.
    if (within->objectName() == name && within->isVisible())
        found.append(within);
    for (QQuickItem* child : within->childItems())
        collectNamed(child, name, found);
}

// Every item with the name under `within`, shown or not.
void collectAllNamed(QQuickItem* within, const QString& name, QList<QPointer<QQuickItem>>& found) {
    // Hidden items are kept too, so a delegate that is merely hidden still counts as the same
    // object; the QPointer lets a later check see which were destroyed.
    if (within->objectName() == name)
        found.append(within);
    for (QQuickItem* child : within->childItems())
        collectAllNamed(child, name, found);
}

// How many of the delegates now under `within` were made since `before` was taken, or -1 when
// one of those went (a row whose delegate was re-created).
int delegatesMadeSince(const QList<QPointer<QQuickItem>>& before, QQuickItem* within, const QString& name) {
    // Flushes pending deleteLater calls first, so a delegate scheduled for deletion is really gone
    // and its QPointer reads null before the comparison.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<QPointer<QQuickItem>> now;
    collectAllNamed(within, name, now);
    // Any earlier delegate that was deleted, or is no longer under `within`, means a row was
    // rebuilt, and the result is -1 whatever was added.
    for (const QPointer<QQuickItem>& item : before) {
        if (!item || !now.contains(item))
            return -1;
    }
    // With every earlier delegate still in place, the size difference is the number of new ones:
    // two before and three now gives 1.
    return int(now.size() - before.size());
}

// Pixels of the band that are darker than the colour by at least `by` in every channel: where a
// shadow falls on a plain background.
int darkerThan(const QImage& image, const QRect& band, const QColor& color, int by) {
    int count = 0;
    // Clipping keeps pixelColor inside the image, so a band that reaches past an edge only counts
    // the part inside.
    const QRect clipped = band.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // All three channels must be at least `by` below the reference: with a channel of 240
            // and by = 4, 236 counts and 237 does not.
            if (pixel.red() <= color.red() - by && pixel.green() <= color.green() - by &&
                pixel.blue() <= color.blue() - by)
                ++count;
        }
    }
    return count;
}

} // namespace

// Each slot builds its own LauncherFixture, so model, temporary folder and loaded view are fresh
// for every data row.
class LauncherPanesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void detailPane_data();
    void detailPane();
    void detailPrimaryAction_data();
    void detailPrimaryAction();
    void stepsCardFollowsTheLayout_data();
    void stepsCardFollowsTheLayout();
    void banners_data();
    void banners();
    void bannersMoveOnlyWhileOnScreen_data();
    void bannersMoveOnlyWhileOnScreen();
    void projectListSlidesOnlyWhileOnScreen_data();
    void projectListSlidesOnlyWhileOnScreen();
    void raisedCardsCastShadows_data();
    void raisedCardsCastShadows();
    void failureClearsAfterEightSecondsOnItsOwnClock();
    void history();
    void openWorkspaces_data();
    void openWorkspaces();
    void serversAgainstRealListeners();
    void listsKeepTheirDelegatesAcrossRefreshes_data();
    void listsKeepTheirDelegatesAcrossRefreshes();
    void hiddenServersPageScansNoMore();
    void welcomeLoginCheckboxFollowsTheLoginItem_data();
    void welcomeLoginCheckboxFollowsTheLoginItem();
    void questionAndLastLaunchLinesKeepTheirDelegates_data();
    void questionAndLastLaunchLinesKeepTheirDelegates();
};

void LauncherPanesTest::detailPane_data() {
    QTest::addColumn<QString>("state");
    QTest::newRow("detail-closed") << "closed";
    QTest::newRow("detail-open") << "open";
    QTest::newRow("detail-failed") << "failed";
    QTest::newRow("detail-unverified") << "unverified";
}

void LauncherPanesTest::detailPane() {
    QFETCH(QString, state);
    LauncherFixture f;
    f.model->setLauncherLayout(AppModel::LauncherLayout::full);
    // workspaceIn gives the workspace a folder, and the listening processes in the open states use
    // that same folder.
    Workspace web = withSymbol(f.workspaceIn(QStringLiteral("Web shop"), QStringLiteral("web")),
                               QStringLiteral("cart"), QStringLiteral("orange"));
    Step wait;
    wait.id = QUuid::createUuid();
    // A wait on port 3000, the port setWebPorts later marks as answering.
    wait.kind = kind::WaitFor{Condition{Condition::Port{3000}}, 30};
    web.steps.append(wait);
    const QList<Workspace> list{web, f.workspace(QStringLiteral("Docs")),
                                f.workspace(QStringLiteral("Backend"))};
    f.model->setWorkspaces(list);
    const QDateTime now = QDateTime::currentDateTime();
    // A fixed clock makes durations exact: the expected texts below are worked out from this same
    // now.
    f.model->setClock([now] { return now; });
    SessionLog log;
    if (state == QLatin1String("closed")) {
        // Open from a day and 3900 s before now until a day before now: 3900 s is 1 h 5 m, giving
        // "Last open yesterday for 1h 5m".
        log.update({{web.id, web.name}}, now.addDays(-1).addSecs(-3900));
        log.update({}, now.addDays(-1));
    } else {
        // Opened 25 minutes before now and never closed, which gives "Open · 25m" in both the open
        // and unverified states.
        log.update({{web.id, web.name}}, now.addSecs(-25 * 60));
        f.model->setOpenStatus(
            {{web.id,
              {QStringLiteral("Firefox — shop"), QStringLiteral("Terminal"), QStringLiteral(":3000")}}});
        // The node process lists 5432 before 3000, and only pid 4123 on port 3000 is marked as
        // answering, so the link has to choose the second port.
        f.model->setListeningProcesses(
            {process(4123, QStringLiteral("node"), {5432, 3000}, f.path(QStringLiteral("web"))),
             process(4124, QStringLiteral("redis-server"), {6379}, f.path(QStringLiteral("web")))});
        f.model->setWebPorts({{QStringLiteral("4123:3000"), true}});
        f.model->setGitStatuses({{web.id, GitStatus{QStringLiteral("main"), 3, 2, 0, true}}});
    }
    f.model->setSessionLog(log);
    if (state == QLatin1String("unverified"))
        f.model->setUnverifiedOpen({web.id});
    if (state == QLatin1String("failed")) {
        RunProgress run;
        run.workspaceName = web.name;
        run.isFinished = true;
        run.steps = {
            {QUuid::createUuid(), QStringLiteral("Open Firefox"), RunProgress::State::done(), std::nullopt},
            {QUuid::createUuid(), QStringLiteral("Run npm start"),
             RunProgress::State::failed(QStringLiteral("exit code 1")), std::nullopt},
            {QUuid::createUuid(), AppModel::restoreLayoutSummary,
             RunProgress::State::didNotRun(AppModel::layoutNeedsAccessReason), std::nullopt}};
        // One failed step and one that did not run, summed up in the header as "1 step failed, 1
        // step didn't run"; the done step is not counted.
        f.model->setLastRuns({{web.id, run}});
    }
    f.model->setSelectionIndex(0);
    QVERIFY(f.load());
    QImage image = f.grab();
    auto* status = f.shot.item(QStringLiteral("statusText"));
    QVERIFY(status);
    // Closed gives the last-open text, unverified its own text, and the open and failed states the
    // 25-minute open text, since both logged the open session.
    const QString expected = state == QLatin1String("closed")
                                 ? QStringLiteral("Last open yesterday for 1h 5m")
                             : state == QLatin1String("unverified") ? QStringLiteral("Open (not verified)")
                                                                    : QStringLiteral("Open · 25m");
    QCOMPARE(status->property("text").toString(), expected);
    // Every state except closed has an open session, which turns the primary action into bringing
    // the workspace forward.
    QCOMPARE(f.shot.item(QStringLiteral("primaryTitle"))->property("text").toString(),
             state == QLatin1String("closed") ? QStringLiteral("Launch") : QStringLiteral("Bring to Front"));
    QCOMPARE(f.shot.item(QStringLiteral("accessCard"))->isVisible(), state == QLatin1String("unverified"));
    if (state == QLatin1String("open")) {
        QVERIFY(f.shot.item(QStringLiteral("serversCard"))->isVisible());
        QVERIFY(f.shot.item(QStringLiteral("gitCard"))->isVisible());
        QVERIFY(f.shot.item(QStringLiteral("windowsCard"))->isVisible());
        // The link is on the port that answered, not on the first port.
        QCOMPARE(f.shot.item(QStringLiteral("serverLink"))->property("text").toString(),
                 QStringLiteral("localhost:3000"));
    }
    if (state == QLatin1String("failed")) {
        QQuickItem* header = f.shot.item(QStringLiteral("lastLaunchText"));
        QVERIFY(header);
        QCOMPARE(header->property("text").toString(),
                 QStringLiteral("Last launch: 1 step failed, 1 step didn't run"));
        // The rows stay folded until the header is clicked; QTRY waits for them to show, and the
        // image is taken again so the saved picture includes them.
        QTest::mouseClick(f.shot.window(), Qt::LeftButton, {},
                          windowCentre(f.shot.item(QStringLiteral("lastLaunchHeader"))));
        QTRY_VERIFY(f.shot.item(QStringLiteral("lastLaunchRows"))->isVisible());
        image = f.grab();
    }
    QVERIFY(!isBlank(image));
    // Saved under the data tag, so each state leaves its own launcher-detail-… image.
    QVERIFY(!ViewShot::save(image, QStringLiteral("launcher-") + QString::fromLatin1(QTest::currentDataTag()))
                 .isEmpty());
}

// The detail pane's primary button does what every "open this workspace" does: an open workspace
// comes to the front with the panel out of the way; a closed one launches, or first asks when
// another process holds one of its wait ports.
void LauncherPanesTest::detailPrimaryAction_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("portHeld");
    QTest::newRow("open: brought to the front, nothing launched") << true << false;
    QTest::newRow("closed: launched") << false << false;
    QTest::newRow("closed, a wait port held by another process: asked first") << false << true;
}

void LauncherPanesTest::detailPrimaryAction() {
    QFETCH(bool, open);
    QFETCH(bool, portHeld);
    LauncherFixture f;
    // A separate listener process holds a real port, so the port check meets a process other than
    // the test itself.
    PortsListener listener;
    QVERIFY(listener.start({QStringLiteral("--v4")}));
    Workspace web = f.workspace(QStringLiteral("Web"));
    Step delay;
    delay.id = QUuid::createUuid();
    // A zero-length delay gives the launch a step that finishes at once, so the run can reach
    // isFinished quickly.
    delay.kind = kind::Delay{0};
    web.steps.append(delay);
    if (portHeld) {
        Step wait;
        wait.id = QUuid::createUuid();
        // The wait is on a port the listener already holds when the launch begins.
        wait.kind = kind::WaitFor{Condition{Condition::Port{listener.ports.first()}}, 5};
        web.steps.append(wait);
    }
    f.model->setWorkspaces({web});
    if (open)
        f.markOpen({web});
    // The menu starts presented so the open case can show the panel getting out of the way.
    f.model->setIsMenuPresented(true);
    DetailController detail;
    detail.setModelObject(f.model.get());
    detail.setWorkspaceId(uuidText(web.id));

    detail.primary();

    // Bringing an open workspace forward closes the menu and starts no run, checked straight after
    // primary() returns.
    if (open) {
        QVERIFY(!f.model->isMenuPresented());
        QCOMPARE(f.model->runProgress(), std::nullopt);
        return;
    }
    if (!portHeld) {
        // Launching sets run progress at once; QTRY then waits for the zero-length delay to finish
        // the run.
        QVERIFY(f.model->runProgress().has_value());
        QTRY_VERIFY(f.model->runProgress()->isFinished);
        return;
    }
    // The conflict appears asynchronously; while it is unanswered no run starts, its pid is the
    // listener's, and the menu stays up to ask.
    QTRY_VERIFY(f.model->portConflict().has_value());
    QCOMPARE(f.model->portConflict()->processes.first().pid, listener.pid);
    QCOMPARE(f.model->runProgress(), std::nullopt);
    QVERIFY(f.model->isMenuPresented());
}

void LauncherPanesTest::stepsCardFollowsTheLayout_data() {
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("keepAwake");
    QTest::addColumn<QStringList>("rows");
    // The only listed row is the "true" command that workspaceIn adds, shown as "Run true"; the
    // wait and the disabled delay are left out.
    QTest::newRow("full layout") << true << false << false << QStringList{"Run true"};
    QTest::newRow("full layout, open") << true << true << false << QStringList{"Run true"};
    // keepAwake adds a second row after the steps.
    QTest::newRow("full layout, keeps awake")
        << true << false << true << QStringList{"Run true", "Keep the computer awake while it's open"};
    // The slim layout shows no step rows and no steps card, even when the workspace is open and
    // keeps the computer awake.
    QTest::newRow("slim layout, open") << false << true << true << QStringList{};
}

void LauncherPanesTest::stepsCardFollowsTheLayout() {
    QFETCH(bool, full);
    QFETCH(bool, open);
    QFETCH(bool, keepAwake);
    QFETCH(QStringList, rows);
    LauncherFixture f;
    f.model->setLauncherLayout(full ? AppModel::LauncherLayout::full : AppModel::LauncherLayout::slim);
    Workspace web = f.workspaceIn(QStringLiteral("Web shop"), QStringLiteral("web"));
    // Waits and disabled steps are not listed.
    Step wait;
    wait.id = QUuid::createUuid();
    wait.kind = kind::WaitFor{Condition{Condition::Port{3000}}, 30};
    web.steps.append(wait);
    Step off;
    off.id = QUuid::createUuid();
    off.enabled = false;
    off.kind = kind::Delay{2};
    web.steps.append(off);
    if (keepAwake)
        web.keepAwake = true;
    f.model->setWorkspaces({web, f.workspace(QStringLiteral("Docs"))});
    if (open)
        f.markOpen({web});
    f.model->setSelectionIndex(0);
    QVERIFY(f.load());
    const QImage image = f.grab();
    QList<QQuickItem*> stepRows;
    // Collected in tree order, so the texts compare in the order the card shows them.
    collectNamed(f.shot.window()->contentItem(), QStringLiteral("stepRow"), stepRows);
    QStringList texts;
    for (QQuickItem* row : stepRows)
        texts.append(f.shot.item(row, QStringLiteral("stepText"))->property("text").toString());
    QCOMPARE(texts, rows);
    // One visible steps card when rows are expected, none otherwise.
    QCOMPARE(visibleNamed(f.shot.window()->contentItem(), QStringLiteral("stepsCard")),
             rows.isEmpty() ? 0 : 1);
    // Only one combination is saved as a picture, under a fixed name.
    if (full && !open && keepAwake)
        QVERIFY(!ViewShot::save(image, QStringLiteral("launcher-detail-steps")).isEmpty());
}

void LauncherPanesTest::banners_data() {
    QTest::addColumn<QString>("which");
    // One row per banner kind, plus "all", which raises every kind except request-add and
    // failure-window-access at once, with the progress in its running form.
    for (const char* name :
         {"request-add", "request-launch", "close", "ports", "failure", "failure-window-access",
          "progress-running", "progress-failed", "progress-didnt-run", "progress-done", "all"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void LauncherPanesTest::banners() {
    QFETCH(QString, which);
    LauncherFixture f;
    const QList<Workspace> list{
        withSymbol(f.workspace(QStringLiteral("Web shop")), QStringLiteral("cart"), QStringLiteral("orange")),
        f.workspace(QStringLiteral("Docs")), f.workspace(QStringLiteral("Backend"))};
    f.model->setWorkspaces(list);
    f.model->setShowsAllWorkspaces(true);
    const bool all = which == QLatin1String("all");
    if (which == QLatin1String("request-add")) {
        // A folder holding a package.json with a dev script; the pending request it produces
        // arrives later, so QTRY waits for it.
        const QString folder = f.path(QStringLiteral("shop"));
        QDir().mkpath(folder);
        QFile package(folder + QStringLiteral("/package.json"));
        QVERIFY(package.open(QIODevice::WriteOnly));
        package.write(R"({"scripts":{"dev":"vite"}})");
        package.close();
        // canonicalPath resolves symbolic links in the temporary path, so the proposed URL names
        // the folder by its real path.
        f.model->proposeWorkspace(FileUrl::fromLocalPath(QDir(folder).canonicalPath(), true));
        QTRY_VERIFY(f.model->pendingRequest().has_value());
    }
    if (which == QLatin1String("request-launch") || all) {
        // A workspace marked unconfirmed and launched on behalf of another program is expected to
        // show a request banner, not a run.
        f.model->markUnconfirmed(list.at(1).id);
        f.model->actForOthers(AppModel::OutsideAction::launch, list.at(1));
    }
    if (which == QLatin1String("close") || all)
        f.model->setPendingClose(list.first());
    if (which == QLatin1String("ports") || all) {
        PortConflict conflict;
        conflict.workspace = list.first();
        conflict.processes = {
            process(41, QStringLiteral("node"), {3000, 3001}, QDir::homePath() + QStringLiteral("/shop")),
            process(42, QStringLiteral("redis-server"), {6379}, {})};
        f.model->setPortConflict(conflict);
    }
    if (which == QLatin1String("failure") || all)
        f.model->setLastFailure(QStringLiteral("Run npm start — exit code 1"));
    if (which == QLatin1String("failure-window-access"))
        f.model->setLastFailure(AppModel::saveLayoutNeedsAccess);
    if (which.startsWith(QLatin1String("progress")) || all) {
        RunProgress p;
        p.workspaceName = QStringLiteral("Web shop");
        using S = RunProgress::State;
        // Only the running case, and so also "all", leaves the run unfinished, with the third step
        // pending.
        const bool running = which == QLatin1String("progress-running") || all;
        p.isFinished = !running;
        // The second step carries the outcome the row names; in progress-done all three steps are
        // done.
        const S second = which == QLatin1String("progress-failed") ? S::failed(QStringLiteral("exit 1"))
                         : which == QLatin1String("progress-didnt-run")
                             ? S::didNotRun(QStringLiteral("no port"))
                         : running ? S::pending()
                                   : S::done();
        p.steps = {{QUuid::createUuid(), QStringLiteral("Open Firefox"), S::done(), std::nullopt},
                   {QUuid::createUuid(), QStringLiteral("Run npm start"), second, std::nullopt},
                   {QUuid::createUuid(), QStringLiteral("Open the shop"), running ? S::pending() : S::done(),
                    std::nullopt}};
        f.model->setRunProgress(p);
    }
    QVERIFY(f.load());
    const QImage image = f.grab();
    QVERIFY(!isBlank(image));
    QVERIFY(!ViewShot::save(image, QStringLiteral("banner-") + which).isEmpty());
    QQuickItem* stack = f.shot.item(QStringLiteral("bannerStack"));
    QVERIFY(stack);
    if (which == QLatin1String("ports")) {
        // Return answers "Stop it and launch", which stops another program: it alone has the
        // accent fill of a default answer.
        const QColor accent = Look().accent();
        // The default answer needs more than 100 pixels within 12 of the accent, while the other
        // two buttons may have none even within 40.
        QVERIFY(countNear(image, windowRect(f.shot.item(QStringLiteral("stopAndLaunch"))), accent, 12) > 100);
        QCOMPARE(countNear(image, windowRect(f.shot.item(QStringLiteral("launchAnyway"))), accent, 40), 0);
        QCOMPARE(countNear(image, windowRect(f.shot.item(QStringLiteral("cancelPorts"))), accent, 40), 0);
    }
    // While running, one done step out of three reads "1/3".
    if (which == QLatin1String("progress-running"))
        QCOMPARE(f.shot.item(QStringLiteral("progressText"))->property("text").toString(),
                 QStringLiteral("Launching Web shop · 1/3"));
    // Finished with one step that did not run, the text counts it instead of a step number.
    if (which == QLatin1String("progress-didnt-run"))
        QCOMPARE(f.shot.item(QStringLiteral("progressText"))->property("text").toString(),
                 QStringLiteral("Launched Web shop · 1 step didn't run"));
    if (which.startsWith(QLatin1String("request"))) {
        QQuickItem* request = f.shot.item(QStringLiteral("requestBanner"));
        QVERIFY(request && request->isVisible());
        // The question's confirming button answers it.
        QTest::mouseClick(f.shot.window(), Qt::LeftButton, {},
                          windowCentre(f.shot.item(QStringLiteral("confirmRequest"))));
        // The click clears pendingRequest synchronously, so no QTRY is needed.
        QVERIFY(!f.model->pendingRequest());
    }
    if (all) {
        // Top to bottom: another program's question, close, ports, failure, progress.
        const QStringList order{QStringLiteral("requestBanner"), QStringLiteral("closeBanner"),
                                QStringLiteral("portBanner"), QStringLiteral("failureBanner"),
                                QStringLiteral("runProgress")};
        // Starting below any real y, each banner must sit strictly lower than the one before, so
        // two at the same height fail too.
        double y = -1;
        for (const QString& name : order) {
            QQuickItem* item = f.shot.item(name);
            QVERIFY2(item && item->isVisible(), qPrintable(name));
            QVERIFY2(item->y() > y, qPrintable(name));
            y = item->y();
        }
        // The panel grew so the questions have room.
        QVERIFY(f.view->implicitHeight() >= 200);
    }
}

void LauncherPanesTest::bannersMoveOnlyWhileOnScreen_data() {
    QTest::addColumn<bool>("onScreen");
    QTest::newRow("panel shown: in and out with a motion") << true;
    QTest::newRow("panel hidden: at once, nothing moves") << false;
}

void LauncherPanesTest::bannersMoveOnlyWhileOnScreen() {
    QFETCH(bool, onScreen);
    LauncherFixture f;
    f.model->setWorkspaces({f.workspace(QStringLiteral("Web shop"))});
    QVERIFY(f.load());
    QQuickItem* card = f.shot.item(QStringLiteral("failureBanner"));
    QVERIFY(card);
    QVERIFY(!card->isVisible());
    // Hiding before the failure arrives checks that a hidden panel shows the banner in its final
    // state straight away.
    if (!onScreen)
        f.shot.window()->hide();

    f.model->setLastFailure(QStringLiteral("Couldn't save: disk full"));
    // setLastFailure makes the card visible synchronously in both cases.
    QVERIFY(card->isVisible());
    if (onScreen) {
        // Shown, the card is caught in motion and partly transparent; QTRY then waits for the
        // motion to end at full opacity.
        QVERIFY(card->property("moving").toBool());
        QVERIFY(card->opacity() < 1);
        QTRY_VERIFY(!card->property("moving").toBool());
        QCOMPARE(card->opacity(), 1.0);
        f.grab();
    } else {
        QVERIFY(!card->property("moving").toBool());
        QCOMPARE(card->opacity(), 1.0);
    }

    // Leaving: it keeps its text while it goes.
    f.model->clearLastFailure();
    // Leaving, the card still shows the old message although the model's failure is already
    // cleared.
    const QString text = f.shot.item(QStringLiteral("failureText"))->property("text").toString();
    QCOMPARE(text, QStringLiteral("Couldn't save: disk full"));
    // On screen it stays visible and moving while it goes; in a hidden panel it is gone at once.
    QCOMPARE(card->isVisible(), onScreen);
    QCOMPARE(card->property("moving").toBool(), onScreen);
    QTRY_VERIFY(!card->isVisible());
    QVERIFY(!card->property("moving").toBool());

    // A panel hidden while a banner comes ends the motion at once.
    if (onScreen) {
        f.model->setLastFailure(QStringLiteral("Couldn't save: disk full"));
        QVERIFY(card->property("moving").toBool());
        // Hiding mid-entry ends the motion synchronously: the card stays visible, fully opaque and
        // still.
        f.shot.window()->hide();
        QVERIFY(!card->property("moving").toBool());
        QVERIFY(card->isVisible());
        QCOMPARE(card->opacity(), 1.0);
    }
}

void LauncherPanesTest::projectListSlidesOnlyWhileOnScreen_data() {
    QTest::addColumn<bool>("onScreen");
    QTest::newRow("panel shown: the list slides in and out") << true;
    QTest::newRow("panel hidden: at once, nothing moves") << false;
}

void LauncherPanesTest::projectListSlidesOnlyWhileOnScreen() {
    QFETCH(bool, onScreen);
    LauncherFixture f;
    const QList<Workspace> list{f.workspace(QStringLiteral("Web shop")), f.workspace(QStringLiteral("Docs"))};
    f.model->setLauncherLayout(AppModel::LauncherLayout::slim);
    f.model->setWorkspaces(list);
    // One open workspace in the slim layout, so the project list starts hidden.
    f.markOpen({list.first()});
    QVERIFY(f.load());
    QQuickItem* panel = f.shot.item(QStringLiteral("projectPanel"));
    QVERIFY(panel && !panel->isVisible());
    if (!onScreen)
        f.shot.window()->hide();

    f.model->setShowsAllWorkspaces(true);
    // On screen the list starts to the left of 0 and slides to 0; in a hidden panel it is already
    // at 0.
    QCOMPARE(panel->x() < 0, onScreen);
    QTRY_COMPARE(panel->x(), 0.0);
    // The panel hides and the list goes with it; in a hidden panel it is gone at once.
    if (onScreen)
        f.shot.window()->hide();
    // Once the panel is hidden the list goes at once, so this check needs no waiting.
    f.model->setShowsAllWorkspaces(false);
    QVERIFY(!panel->isVisible());
}

void LauncherPanesTest::raisedCardsCastShadows_data() {
    QTest::addColumn<QString>("card");
    QTest::newRow("failure") << "failureBanner";
    QTest::newRow("port question") << "portBanner";
    QTest::newRow("run progress") << "runProgress";
    QTest::newRow("project list") << "projectPanel";
}

void LauncherPanesTest::raisedCardsCastShadows() {
    QFETCH(QString, card);
    LauncherFixture f;
    const QList<Workspace> list{f.workspace(QStringLiteral("Web shop")), f.workspace(QStringLiteral("Docs")),
                                f.workspace(QStringLiteral("Backend"))};
    // The slim layout, where the panel grows for a banner and leaves bare background below the
    // card.
    f.model->setLauncherLayout(AppModel::LauncherLayout::slim);
    f.model->setWorkspaces(list);
    if (card == QLatin1String("failureBanner"))
        f.model->setLastFailure(QStringLiteral("Couldn't save: disk full"));
    if (card == QLatin1String("portBanner")) {
        PortConflict conflict;
        conflict.workspace = list.first();
        conflict.processes = {process(41, QStringLiteral("node"), {3000}, {})};
        f.model->setPortConflict(conflict);
    }
    if (card == QLatin1String("runProgress")) {
        RunProgress p;
        p.workspaceName = QStringLiteral("Web shop");
        p.steps = {{QUuid::createUuid(), QStringLiteral("Open Firefox"), RunProgress::State::pending(),
                    std::nullopt}};
        f.model->setRunProgress(p);
    }
    // The project list slides over the detail of the open workspaces, on a dimmed backdrop.
    if (card == QLatin1String("projectPanel")) {
        // Two open workspaces give the detail view that the list slides over.
        f.markOpen({list.at(0), list.at(1)});
        f.model->setShowsAllWorkspaces(true);
    }
    QVERIFY(f.load());
    QQuickItem* raised = f.shot.item(card);
    QVERIFY(raised && raised->isVisible());
    // Waits for any entry motion to end so the shadow is drawn at full strength.
    QTRY_COMPARE(raised->opacity(), 1.0);
    const QImage image = f.grab();
    // Spaces in the data tag become dashes in the file name, as in shadow-port-question.
    QVERIFY(!ViewShot::save(
                 image,
                 QStringLiteral("shadow-") +
                     QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')))
                 .isEmpty());
    const QRect edge = windowRect(raised);
    if (card == QLatin1String("projectPanel")) {
        // To the right of the list, on the backdrop over the empty lower part of the detail.
        const QColor backdrop = over(QColor::fromRgbF(0, 0, 0, 0.35f), Palette::panelBackground());
        // The backdrop reference is the panel background under black at 0.35 alpha; the band is 4
        // pixels wide, 2 pixels right of the list, from 80 to 20 pixels above its bottom: 240
        // pixels, more than 120 of which must be at least 3 darker in each channel.
        const QRect band(edge.right() + 2, edge.bottom() - 80, 4, 60);
        QVERIFY2(darkerThan(image, band, backdrop, 3) > band.width() * band.height() / 2,
                 "the list casts its shadow to the right");
        return;
    }
    // The panel grew for the banner: below the card lies the bare panel, where its shadow falls.
    const QRect band(edge.left() + edge.width() / 4, edge.bottom() + 2, edge.width() / 2, 3);
    // A band 3 pixels high, 2 pixels below the card, across its middle half: for a card 400 pixels
    // wide that is 200 × 3 = 600 pixels, more than 300 of which must be at least 4 darker than the
    // panel background.
    QVERIFY2(darkerThan(image, band, Palette::panelBackground(), 4) > band.width() * band.height() / 2,
             "the card casts its shadow below it");
}

void LauncherPanesTest::failureClearsAfterEightSecondsOnItsOwnClock() {
    LauncherFixture f;
    // The clock starts at a fixed moment and is moved only by hand; the banner controller reads it
    // through its own setClock.
    QDateTime clock(QDate(2026, 12, 12), QTime(12, 0));
    BannerController banners;
    banners.setModelObject(f.model.get());
    // Captured by reference, so each later assignment to clock is what checkFailure sees.
    banners.setClock([&clock] { return clock; });
    const QString first = QStringLiteral("Couldn't save: disk full");
    f.model->setLastFailure(first);
    clock = clock.addSecs(5);
    // 5 s after the first message, short of 8, so it stays.
    banners.checkFailure();
    QCOMPARE(f.model->lastFailure(), first);
    // A second message 5 s later gets its own full 8 s.
    const QString second = QStringLiteral("Couldn't save: still full");
    // The second message restarts the count: at its 5 s the first message would be 10 s old, yet
    // the second stays.
    f.model->setLastFailure(second);
    clock = clock.addSecs(5);
    banners.checkFailure();
    QCOMPARE(f.model->lastFailure(), second);
    // 3 s more makes 8 s for the second message, and this check clears it.
    clock = clock.addSecs(3);
    banners.checkFailure();
    QVERIFY(f.model->lastFailure().isEmpty());
    // The mistake text stays after 8 and 16 s; only dismissing removes it.
    const QString mistake = AppModel::mistakePrefix + QStringLiteral("line 3");
    f.model->setLastFailure(mistake);
    // Checks 8 and 16 s after the mistake text appeared; it is still there both times.
    for (int i = 0; i < 2; ++i) {
        clock = clock.addSecs(8);
        banners.checkFailure();
        QCOMPARE(f.model->lastFailure(), mistake);
    }
    // Dismissing is what removes the mistake text.
    banners.dismissFailure();
    QVERIFY(f.model->lastFailure().isEmpty());
}

void LauncherPanesTest::history() {
    LauncherFixture f;
    const QList<Workspace> list{
        withSymbol(f.workspace(QStringLiteral("Web shop")), QStringLiteral("cart"), QStringLiteral("orange")),
        withSymbol(f.workspace(QStringLiteral("Docs")), QStringLiteral("book"), QStringLiteral("teal")),
        f.workspace(QStringLiteral("Backend"))};
    f.model->setWorkspaces(list);
    // Now is 20:00 today, so weekOfSessions has room for today's 8:00 to 12:00 session and the
    // list can start with today.
    const QDateTime now = QDateTime(QDate::currentDate(), QTime(20, 0));
    f.model->setClock([now] { return now; });
    // One more name that no workspace carries any more: drawn with the stack symbol.
    QList<Workspace> logged = list;
    // This workspace goes into the log but not into setWorkspaces, so its name has no workspace
    // left.
    Workspace gone = f.workspace(QStringLiteral("Old prototype"));
    logged.append(gone);
    f.model->setSessionLog(weekOfSessions(logged, now));
    f.model->setShowsHistory(true);
    QVERIFY(f.load());
    const QImage image = f.grab();
    QVERIFY(!isBlank(image));
    QVERIFY(!ViewShot::save(image, QStringLiteral("history-week")).isEmpty());
    QQuickItem* first = f.shot.item(QStringLiteral("dayLabel"));
    QVERIFY(first);
    // The first dayLabel found in tree order is today's, so the days run from today backwards.
    QCOMPARE(first->property("text").toString(), QStringLiteral("TODAY"));
    QVERIFY(f.shot.item(QStringLiteral("weekTotal"))
                ->property("text")
                .toString()
                .startsWith(QStringLiteral("7 days: ")));

    // An empty log is expected to show the empty state and a week total of "7 days: 0s".
    f.model->setSessionLog({});
    const QImage empty = f.grab();
    QVERIFY(f.shot.item(QStringLiteral("historyEmpty"))->isVisible());
    QCOMPARE(f.shot.item(QStringLiteral("weekTotal"))->property("text").toString(),
             QStringLiteral("7 days: 0s"));
    QVERIFY(!ViewShot::save(empty, QStringLiteral("history-empty")).isEmpty());
}

void LauncherPanesTest::openWorkspaces_data() {
    QTest::addColumn<int>("open");
    QTest::addColumn<bool>("overlay");
    QTest::newRow("open-1") << 1 << false;
    QTest::newRow("open-2") << 2 << false;
    QTest::newRow("open-3") << 3 << false;
    QTest::newRow("open-2-projects") << 2 << true;
}

void LauncherPanesTest::openWorkspaces() {
    QFETCH(int, open);
    QFETCH(bool, overlay);
    LauncherFixture f;
    const QList<Workspace> list{
        withSymbol(f.workspaceIn(QStringLiteral("Web shop"), QStringLiteral("web")), QStringLiteral("cart"),
                   QStringLiteral("orange")),
        withSymbol(f.workspace(QStringLiteral("Docs")), QStringLiteral("book"), QStringLiteral("teal")),
        withSymbol(f.workspace(QStringLiteral("Backend")), QStringLiteral("server.rack"),
                   QStringLiteral("purple")),
        f.workspace(QStringLiteral("Design"))};
    f.model->setLauncherLayout(AppModel::LauncherLayout::slim);
    f.model->setWorkspaces(list);
    // list.mid(0, open) marks the first `open` workspaces open.
    f.markOpen(list.mid(0, open));
    QVERIFY(f.load());
    if (overlay) {
        // The projects button slides the project list in; QTRY waits for its x to reach 0 before
        // the title is read.
        QTest::mouseClick(f.shot.window(), Qt::LeftButton, {},
                          windowCentre(f.shot.item(QStringLiteral("projectsButton"))));
        QTRY_COMPARE(f.shot.item(QStringLiteral("projectPanel"))->x(), 0.0);
        QCOMPARE(f.shot.item(QStringLiteral("overlayTitle"))->property("text").toString(),
                 QStringLiteral("Projects"));
    }
    const QImage image = f.grab();
    QVERIFY(!isBlank(image));
    QVERIFY(!ViewShot::save(image, QStringLiteral("launcher-") + QString::fromLatin1(QTest::currentDataTag()))
                 .isEmpty());
    // A tab strip shows only with two or more open workspaces.
    QCOMPARE(visibleNamed(f.shot.window()->contentItem(), QStringLiteral("tabStrip")), open >= 2 ? 1 : 0);
    if (open >= 2) {
        // With two open both tab names show, with three only one does: 2 gives 2 and 3 gives 1.
        QCOMPARE(visibleNamed(f.shot.window()->contentItem(), QStringLiteral("tabName")),
                 open >= 3 ? 1 : open);
    }
}

void LauncherPanesTest::serversAgainstRealListeners() {
    // The scope guard sets the shared process source back to nullptr on every exit, including an
    // early return from a failed check.
    platform::Processes::setShared(std::make_shared<OwnListeners>());
    const auto restore = qScopeGuard([] { platform::Processes::setShared(nullptr); });
    // Under manual timers the scans after the first wait for timers->advance.
    auto timers = std::make_shared<ManualTimers>();
    AppModelServices services;
    services.timers = timers;
    LauncherFixture f(services);
    QDir().mkpath(f.path(QStringLiteral("shop")));
    QDir().mkpath(f.path(QStringLiteral("api")));
    Workspace shop = withSymbol(f.workspaceIn(QStringLiteral("Web shop"), QStringLiteral("shop")),
                                QStringLiteral("cart"), QStringLiteral("orange"));
    Workspace api = f.workspaceIn(QStringLiteral("API"), QStringLiteral("api"));
    f.model->setWorkspaces({shop, api});
    PortsListener web, assets, worker;
    // Each listener runs in one workspace folder: two in shop and one in api, which the group
    // checks below expect.
    QVERIFY(web.start({QStringLiteral("--v4"), QStringLiteral("--http"), QStringLiteral("200")},
                      f.path(QStringLiteral("shop"))));
    // The others answer at once with something that is not HTTP.
    QVERIFY(assets.start({QStringLiteral("--v4"), QStringLiteral("--v4"), QStringLiteral("--garbage")},
                         f.path(QStringLiteral("shop"))));
    QVERIFY(
        worker.start({QStringLiteral("--v4"), QStringLiteral("--garbage")}, f.path(QStringLiteral("api"))));
    f.model->setShowsRunning(true);
    QVERIFY(f.load());
    auto* page = f.shot.item(QStringLiteral("runningView"));
    QVERIFY(page);
    auto* running = page->property("controller").value<RunningController*>();
    QVERIFY(running);
    // Both helpers search every group's process rows afresh on each call, so they see the latest
    // scan; an unknown pid gives an empty title or nullopt.
    const auto groupOf = [&](qint32 pid) -> QString {
        for (const ProcessGroupRow& g : running->groups().rows()) {
            for (const ProcessRow& row : running->processes(g)->rows()) {
                if (row.pid == pid)
                    return g.title;
            }
        }
        return {};
    };
    const auto rowOf = [&](qint32 pid) -> std::optional<ProcessRow> {
        for (const ProcessGroupRow& g : running->groups().rows()) {
            for (const ProcessRow& row : running->processes(g)->rows()) {
                if (row.pid == pid)
                    return row;
            }
        }
        return std::nullopt;
    };
    // The probe answers over HTTP only for the first listener.
    QTRY_VERIFY_WITH_TIMEOUT(rowOf(web.pid) && rowOf(web.pid)->webPort > 0, 15000);
    QCOMPARE(groupOf(web.pid), shop.name);
    QCOMPARE(groupOf(assets.pid), shop.name);
    QCOMPARE(groupOf(worker.pid), api.name);
    // The web row's answering port is the listener's first port.
    QCOMPARE(qint64(rowOf(web.pid)->webPort), web.ports.first());
    QVERIFY(rowOf(assets.pid));
    QCOMPARE(rowOf(assets.pid)->webPort, 0);
    // No HTTP answer leaves webPort at 0 while both ports are still listed.
    QCOMPARE(rowOf(assets.pid)->ports.count(QLatin1Char(':')), 2);
    // The shop group, with two listeners, is expected to allow stopping all; the api group, with
    // one, is not.
    for (const ProcessGroupRow& group : running->groups().rows()) {
        if (group.title == shop.name)
            QVERIFY(group.canStopAll);
        if (group.title == api.name)
            QVERIFY(!group.canStopAll);
    }
    const QImage image = f.grab();
    QVERIFY(!isBlank(image));
    QVERIFY(!ViewShot::save(image, QStringLiteral("servers")).isEmpty());

    // Stop one: its row spins until the stop returns, and the listener ends.
    running->stop(worker.pid);
    // isStopping is true straight after stop(); both the listener's end and the flag clearing are
    // then waited for.
    QVERIFY(running->isStopping(worker.pid));
    QTRY_VERIFY_WITH_TIMEOUT(!worker.isRunning(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!running->isStopping(worker.pid), 10000);
    // The page's next scan finds it gone.
    QVERIFY(timers->advance(std::chrono::milliseconds(RunningController::scanIntervalMilliseconds)));
    // Nothing rescans by itself under manual timers; one advance of the interval starts the scan
    // that no longer finds the worker.
    QTRY_VERIFY_WITH_TIMEOUT(groupOf(worker.pid).isEmpty(), 10000);

    // "Stop all" of the shop's group ends both of its listeners.
    int shopIndex = -1;
    const QList<ProcessGroupRow> groups = running->groups().rows();
    // stopGroup takes an index into the current group rows, so the shop group is found by title
    // after the worker's group went.
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (groups.at(i).title == shop.name)
            shopIndex = int(i);
    }
    QVERIFY(shopIndex >= 0);
    running->stopGroup(shopIndex);
    // Both of the group's pids are marked as stopping as soon as stopGroup returns.
    QVERIFY(running->isStopping(web.pid) && running->isStopping(assets.pid));
    QTRY_VERIFY_WITH_TIMEOUT(!web.isRunning() && !assets.isRunning(), 10000);
}

void LauncherPanesTest::listsKeepTheirDelegatesAcrossRefreshes_data() {
    // Each row pairs a list with the objectName of its delegates.
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("delegate");
    QTest::newRow("servers page") << "running"
                                  << "process";
    QTest::newRow("detail pane's servers") << "servers"
                                           << "server";
    QTest::newRow("detail pane's steps") << "steps"
                                         << "stepRow";
    QTest::newRow("open tabs") << "tabs"
                               << "tab";
    QTest::newRow("history") << "history"
                             << "dayTotal";
}

// The session log changes at every tick and the servers page scans every few seconds: neither
// may re-create a row (its hover, or a press on Stop under way, would be lost), and a row that
// comes makes one delegate.
void LauncherPanesTest::listsKeepTheirDelegatesAcrossRefreshes() {
    QFETCH(QString, list);
    QFETCH(QString, delegate);
    auto processes = std::make_shared<platform::FakeProcesses>();
    platform::Processes::setShared(processes);
    const auto restore = qScopeGuard([] { platform::Processes::setShared(nullptr); });
    // The servers page's next scan comes when the test moves the clock on, not seconds later.
    auto timers = std::make_shared<ManualTimers>();
    AppModelServices services;
    // Manual timers only for the servers page; the other lists have no scan to drive.
    if (list == QLatin1String("running"))
        services.timers = timers;
    LauncherFixture f(services);
    // The tabs appear in the slim layout; every other list is checked in the full layout.
    f.model->setLauncherLayout(list == QLatin1String("tabs") ? AppModel::LauncherLayout::slim
                                                             : AppModel::LauncherLayout::full);
    Workspace web = f.workspaceIn(QStringLiteral("Web shop"), QStringLiteral("web"));
    // A second command gives the steps card two rows, enough for the check of at least two
    // delegates.
    Step second;
    second.id = QUuid::createUuid();
    second.kind = kind::RunCommand{QStringLiteral("npm run dev"), std::nullopt};
    web.steps.append(second);
    const Workspace docs = f.workspace(QStringLiteral("Docs"));
    const Workspace backend = f.workspace(QStringLiteral("Backend"));
    f.model->setWorkspaces({web, docs, backend});
    const QDateTime now = QDateTime(QDate::currentDate(), QTime(20, 0));
    f.model->setClock([now] { return now; });
    // A week of sessions for web and docs, then both opened an hour ago, so history has day totals
    // and the pair is open now.
    SessionLog log = weekOfSessions({web, docs}, now);
    log.update({{web.id, web.name}, {docs.id, docs.name}}, now.addSecs(-3600));
    f.model->setSessionLog(log);
    const QString folder = f.path(QStringLiteral("web"));
    const QList<ListeningProcess> servers{process(4101, QStringLiteral("node"), {3000}, folder),
                                          process(4102, QStringLiteral("vite"), {5173}, folder)};
    // The fake process source gets the same two servers that the detail-pane row sets on the model
    // directly.
    for (const ListeningProcess& p : servers)
        processes->add(p.pid, {1, p.command, p.ports, folder, 12.0});
    if (list == QLatin1String("running"))
        f.model->setShowsRunning(true);
    if (list == QLatin1String("history"))
        f.model->setShowsHistory(true);
    if (list == QLatin1String("servers"))
        f.model->setListeningProcesses(servers);
    f.markOpen({web, docs});
    // The selection index counts rows of the visible list, whose order is not set by
    // setWorkspaces, so web's row is found by id.
    const auto& rows = f.model->visibleList()->entries();
    const auto shop = std::find_if(rows.cbegin(), rows.cend(), [&](const WorkspaceListModel::Entry& e) {
        return e.workspace.id == web.id;
    });
    QVERIFY(shop != rows.cend());
    f.model->setSelectionIndex(int(shop - rows.cbegin()));
    QVERIFY(f.load());
    QQuickItem* root = f.shot.window()->contentItem();
    RunningController* running = nullptr;
    if (list == QLatin1String("running")) {
        running = f.item(QStringLiteral("runningView"))->property("controller").value<RunningController*>();
        QVERIFY(running);
        QTRY_COMPARE_WITH_TIMEOUT(running->groups().rows().size(), 1, 10000);
        // The first scan has ended, so each move of the clock below starts exactly one more.
        QVERIFY(settleBackgroundJobs());
    }
    QList<QPointer<QQuickItem>> before;
    // Delegates are gathered, hidden or shown, before any refresh.
    collectAllNamed(root, delegate, before);
    QVERIFY(before.size() >= 2);

    // Two refreshes with nothing new: the open time ticks on, and the servers page scans again.
    for (int tick = 1; tick <= 2; ++tick) {
        // Each tick logs the same two workspaces a second later, a change to the log that adds no
        // row.
        log.update({{web.id, web.name}, {docs.id, docs.name}}, now.addSecs(-100 + tick));
        f.model->setSessionLog(log);
        if (running) {
            // The spy exists before the advance, and one interval must finish exactly one scan
            // before the delegates are compared.
            QSignalSpy scanned(running, &RunningController::scanFinished);
            QVERIFY(timers->advance(std::chrono::milliseconds(RunningController::scanIntervalMilliseconds)));
            QCOMPARE(scanned.size(), 1);
        }
        // Zero means no delegate was rebuilt and none was added.
        QCOMPARE(delegatesMadeSince(before, root, delegate), 0);
    }

    // One row more.
    if (list == QLatin1String("running")) {
        // A third server in the same folder, found by the next scan.
        processes->add(4103, {1, QStringLiteral("rails"), {3001}, folder, 12.0});
        QSignalSpy scanned(running, &RunningController::scanFinished);
        QVERIFY(timers->advance(std::chrono::milliseconds(RunningController::scanIntervalMilliseconds)));
        QCOMPARE(scanned.size(), 1);
    } else if (list == QLatin1String("servers")) {
        // The list is copied before appending, so `servers` keeps its two entries.
        f.model->setListeningProcesses(QList<ListeningProcess>(servers)
                                       << process(4103, QStringLiteral("rails"), {3001}, folder));
    } else if (list == QLatin1String("steps")) {
        Step third;
        third.id = QUuid::createUuid();
        third.kind = kind::RunCommand{QStringLiteral("npm test"), std::nullopt};
        // Inserted between the two existing steps, so a row arriving mid-list must leave the
        // others' delegates alone.
        web.steps.insert(1, third);
        f.model->setWorkspaces({web, docs, backend});
    } else if (list == QLatin1String("tabs")) {
        // A third workspace marked open adds one tab.
        f.markOpen({web, docs, backend});
    } else {
        // Backend is open from 90 to 30 s before now, which is expected to add exactly one
        // dayTotal delegate.
        log.update({{web.id, web.name}, {docs.id, docs.name}, {backend.id, backend.name}}, now.addSecs(-90));
        log.update({{web.id, web.name}, {docs.id, docs.name}}, now.addSecs(-30));
        f.model->setSessionLog(log);
    }
    // Every old delegate survives and exactly one new one appears.
    QCOMPARE(delegatesMadeSince(before, root, delegate), 1);
}

void LauncherPanesTest::hiddenServersPageScansNoMore() {
    platform::Processes::setShared(std::make_shared<OwnListeners>());
    const auto restore = qScopeGuard([] { platform::Processes::setShared(nullptr); });
    auto timers = std::make_shared<ManualTimers>();
    AppModelServices services;
    services.timers = timers;
    LauncherFixture f(services);
    // A controller on its own, with no view, driven through setActive.
    RunningController running;
    running.setModelObject(f.model.get());
    QSignalSpy scans(&running, &RunningController::scanFinished);
    running.setActive(true);
    // Activating starts the first scan without any timer advance.
    QTRY_VERIFY_WITH_TIMEOUT(scans.count() >= 1, 10000);
    // Shown, the page scans again after its rest.
    QVERIFY(timers->advance(std::chrono::milliseconds(RunningController::scanIntervalMilliseconds)));
    // One interval later exactly one more scan has finished, two in all.
    QCOMPARE(scans.count(), 2);
    running.setActive(false);
    const int started = running.scansStarted();
    // scansStarted counts starts, not finished scans: three intervals while inactive must start
    // none.
    QVERIFY(timers->advance(std::chrono::milliseconds(RunningController::scanIntervalMilliseconds * 3)));
    QCOMPARE(running.scansStarted(), started);
    // A scan still under way when the page goes is dropped, never delivered to it.
    {
        // Destroyed with its first scan started; settleBackgroundJobs then lets that job end with
        // no page left.
        auto page = std::make_unique<RunningController>();
        page->setModelObject(f.model.get());
        page->setActive(true);
        QCOMPARE(page->scansStarted(), 1);
    }
    QVERIFY(settleBackgroundJobs());
    // So is a stop that returns after the page went: the listener still ends.
    PortsListener listener;
    QVERIFY(listener.start({QStringLiteral("--v4")}));
    // The listener is put on the model's list by hand, with no folder and no trailing value.
    f.model->setListeningProcesses({ListeningProcess{listener.pid, QStringLiteral("ports_listener"),
                                                     listener.ports, std::nullopt, std::nullopt}});
    {
        // This page is destroyed while its stop is still under way, and the listener must end
        // anyway.
        RunningController page;
        page.setModelObject(f.model.get());
        page.stop(listener.pid);
        QVERIFY(page.isStopping(listener.pid));
    }
    // The stop outlives the page that asked for it.
    QTRY_VERIFY_WITH_TIMEOUT(!listener.isRunning(), 10000);
    QVERIFY(settleBackgroundJobs());
}

void LauncherPanesTest::welcomeLoginCheckboxFollowsTheLoginItem_data() {
    QTest::addColumn<bool>("seenBefore");
    QTest::addColumn<bool>("loginItem");
    QTest::addColumn<bool>("checked");
    // A first run checks the box whatever the login item says; afterwards the box mirrors the
    // item.
    QTest::newRow("first run") << false << false << true;
    QTest::newRow("shown again, login item off") << true << false << false;
    QTest::newRow("shown again, login item on") << true << true << true;
}

void LauncherPanesTest::welcomeLoginCheckboxFollowsTheLoginItem() {
    QFETCH(bool, seenBefore);
    QFETCH(bool, loginItem);
    QFETCH(bool, checked);
    // Stored defaults are cleared so only the row decides whether the welcome was seen.
    UserDefaults::open()->clear();
    if (seenBefore)
        UserDefaults::setValue(UserDefaults::hasSeenWelcomeKey, true);
    QTemporaryDir folder;
    bool item = loginItem;
    int changes = 0;
    AppModelServices services;
    // The login item is a local bool behind the two services, and changes counts every set call.
    services.isLaunchAtLoginEnabled = [&item] { return item; };
    services.setLaunchAtLoginEnabled = [&item, &changes](bool on) -> std::optional<QString> {
        item = on;
        ++changes;
        return std::nullopt;
    };
    auto model = modelIn(folder.path(), services);
    model->checkFirstRun(false);
    QVERIFY(model->showsWelcome());
    {
        // A ViewShot of its own, in a block, so the strip goes before the model and the folder
        // leave scope.
        ViewShot shot;
        EngineModel::set(shot.engine(), model.get());
        QQuickItem* strip = shot.load("import QtQuick\nimport Tovik\nWelcomeStrip { width: 560 }\n");
        QVERIFY2(strip, qPrintable(shot.errors()));
        QCOMPARE(shot.item(QStringLiteral("loginCheckbox"))->property("checked").toBool(), checked);
        if (!seenBefore) {
            const QImage image = shot.grab();
            QVERIFY(!isBlank(image));
            // The tray's icon itself: its dark card, not an empty frame.
            const QQuickItem* trayIcon = shot.item(QStringLiteral("trayIconImage"));
            // The tray icon's area must hold pixels within 12 of that dark colour.
            QVERIFY(containsNear(image, windowRect(trayIcon), QColor(0x1C, 0x1C, 0x1E), 12));
            QVERIFY(!ViewShot::save(image, QStringLiteral("welcome-strip")).isEmpty());
        }
        // "Got it" leaves the person's login item as it is.
        QMetaObject::invokeMethod(strip->property("controller").value<QObject*>(), "gotIt");
        // The item ends on after a first run, since the checked box turns it on, or when it was
        // already on.
        QCOMPARE(item, loginItem || !seenBefore);
        // One set call only where box and item disagreed, which is the first-run row with the item
        // off.
        QCOMPARE(changes, loginItem == checked ? 0 : 1);
    }
}

void LauncherPanesTest::questionAndLastLaunchLinesKeepTheirDelegates_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("delegate");
    QTest::newRow("last launch's steps") << "lastLaunch"
                                         << "lastLaunchRow";
    QTest::newRow("another program's request") << "request"
                                               << "requestLine";
    QTest::newRow("port question") << "ports"
                                   << "portLine";
}

// The last launch's outcomes come a step at a time, and the panes refresh on every change of the
// model (the session log ticks on): the lines shown keep their delegates, a line that comes makes
// one, and an answered question leaves with the lines it had.
void LauncherPanesTest::questionAndLastLaunchLinesKeepTheirDelegates() {
    QFETCH(QString, list);
    QFETCH(QString, delegate);
    LauncherFixture f;
    f.model->setLauncherLayout(AppModel::LauncherLayout::full);
    // Each step gets a fresh id, so steps with the same command line are still different steps.
    const auto command = [](const QString& line) {
        Step step;
        step.id = QUuid::createUuid();
        step.kind = kind::RunCommand{line, std::nullopt};
        return step;
    };
    Workspace web = f.workspace(QStringLiteral("Web shop"));
    web.steps = {command(QStringLiteral("npm install")), command(QStringLiteral("npm run dev"))};
    Workspace docs = f.workspace(QStringLiteral("Docs"));
    docs.steps = {command(QStringLiteral("npm install")), command(QStringLiteral("npm run dev")),
                  command(QStringLiteral("npm test"))};
    f.model->setWorkspaces({web, docs});
    const QDateTime now = QDateTime(QDate::currentDate(), QTime(20, 0));
    f.model->setClock([now] { return now; });
    using S = RunProgress::State;
    RunProgress run;
    run.workspaceName = web.name;
    run.isFinished = true;
    // The run's steps carry web's step ids, so its lines match the workspace's steps.
    run.steps = {{web.steps.at(0).id, QStringLiteral("Run npm install"), S::done(), std::nullopt},
                 {web.steps.at(1).id, QStringLiteral("Run npm run dev"),
                  S::failed(QStringLiteral("exit code 1")), std::nullopt}};
    PortConflict conflict;
    conflict.workspace = web;
    // Two processes give two port lines to start from.
    conflict.processes = {process(41, QStringLiteral("node"), {3000}, {}),
                          process(42, QStringLiteral("redis-server"), {6379}, {})};
    if (list == QLatin1String("lastLaunch")) {
        f.model->setLastRuns({{web.id, run}});
    } else if (list == QLatin1String("request")) {
        // Web is marked unconfirmed and then launched for another program, which raises the
        // request whose lines are counted.
        f.model->markUnconfirmed(web.id);
        f.model->actForOthers(AppModel::OutsideAction::launch, web);
    } else {
        f.model->setPortConflict(conflict);
    }
    f.model->setSelectionIndex(0);
    QVERIFY(f.load());
    // The last launch's lines stay folded until the header is clicked.
    if (list == QLatin1String("lastLaunch"))
        QTest::mouseClick(f.shot.window(), Qt::LeftButton, {},
                          windowCentre(f.shot.item(QStringLiteral("lastLaunchHeader"))));
    QQuickItem* root = f.shot.window()->contentItem();
    QList<QPointer<QQuickItem>> before;
    collectAllNamed(root, delegate, before);
    // Two lines in every row: two run steps, two request lines, or two processes.
    QCOMPARE(before.size(), 2);

    SessionLog log;
    // The log ticks on, and in the lastLaunch row the failed step's text changes under the same
    // ids; the same delegates are expected.
    for (int tick = 1; tick <= 2; ++tick) {
        log.update({{web.id, web.name}}, now.addSecs(-100 + tick));
        f.model->setSessionLog(log);
        if (list == QLatin1String("lastLaunch")) {
            // The failure text becomes "exit code 2", then "exit code 3".
            run.steps[1].state = S::failed(QStringLiteral("exit code %1").arg(tick + 1));
            f.model->setLastRuns({{web.id, run}});
        }
        QCOMPARE(delegatesMadeSince(before, root, delegate), 0);
    }

    // One line more: the next outcome, the next request (the steps it shares keep their lines),
    // another process on a port.
    if (list == QLatin1String("lastLaunch")) {
        run.steps.append({QUuid::createUuid(), AppModel::restoreLayoutSummary,
                          S::didNotRun(AppModel::layoutNeedsAccessReason), std::nullopt});
        f.model->setLastRuns({{web.id, run}});
    } else if (list == QLatin1String("request")) {
        // Web's request is declined and docs is asked for next; docs shares two command lines with
        // web and has one more.
        f.model->answerRequest(false);
        f.model->markUnconfirmed(docs.id);
        // The call is expected to return false here.
        QVERIFY(!f.model->actForOthers(AppModel::OutsideAction::launch, docs));
    } else {
        conflict.processes.append(process(43, QStringLiteral("rails"), {3001}, {}));
        f.model->setPortConflict(conflict);
    }
    // Every old line keeps its delegate and exactly one new one appears.
    QCOMPARE(delegatesMadeSince(before, root, delegate), 1);

    if (list == QLatin1String("ports")) {
        // Clearing the conflict starts the banner's exit, during which its lines are still drawn.
        f.model->setPortConflict(std::nullopt);
        QList<QQuickItem*> leaving;
        collectNamed(root, delegate, leaving);
        // Three lines remain while it leaves, the rails process last, as it was added last.
        QCOMPARE(leaving.size(), 3);
        QVERIFY(leaving.last()->property("text").toString().contains(QStringLiteral("rails")));
    }
}

QTEST_MAIN(LauncherPanesTest)
#include "tst_launcherpanes.moc"
