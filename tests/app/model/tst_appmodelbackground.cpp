// The model's background work against real things: listeners on loopback in workspace folders,
// the real port scan and detection, the time log on disk, logind and the desktop portal as
// stand-ins on buses of the test's own.

#include "app/cli/cli_sandbox.h"
#include "app/model/AppModel.h"
#include "app/model/BackgroundJob.h"
#include "app/model/DesktopActions.h"
#include "app/model/ToolNotices.h"
#include "app/model/UserDefaults.h"
#include "core/common/Uuid.h"
#include "core/model/WorkspaceMatcher.h"
#include "helpers/ports_listener_client.h"
#include "platform/desktop/FakeDesktopBus.h"
#include "platform/desktop/power/KeepAwakeFake.h"
#include "platform/desktop/power/KeepAwakeLinux.h"
#include "platform/desktop/power/SessionEventsLinux.h"
#include "platform/desktop/seams/FileDialogs.h"
#include "support/PrivateBus.h"
#include "support/TestSupport.h"
#include "tests/app/model/ManualTimers.h"
#include "tests/app/model/ModelTestSupport.h"
#include "tests/app/model/OwnListeners.h"

#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;
using namespace tovik::test;

namespace {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Runs one of the model's asynchronous operations to its end.
bool finish(const std::function<void(std::function<void()>)>& operation, int timeoutMs = 10000) {
    auto done = std::make_shared<bool>(false);
    operation([done] { *done = true; });
    return waitUntil([done] { return *done; }, timeoutMs);
}

// A workspace whose one step runs in the folder, so listeners working there are its own.
Workspace workspaceIn(const QString& name, const QString& folder, bool keepAwake = false) {
    Workspace workspace = workspaceNamed(name);
    Step step;
    step.id = QUuid::createUuid();
    step.kind = kind::OpenPath{FileUrl::fromLocalPath(folder, true)};
    workspace.steps.append(step);
    if (keepAwake)
        workspace.keepAwake = true;
    return workspace;
}

// Unless told otherwise it answers every connection at once with something that is not HTTP, so
// no refresh waits out a web probe's time limit on it.
std::unique_ptr<PortsListener>
listenIn(const QString& folder, QStringList options = {QStringLiteral("--v4"), QStringLiteral("--garbage")}) {
    auto listener = std::make_unique<PortsListener>();
    QDir().mkpath(folder);
    if (!listener->start(options, folder))
        return nullptr;
    return listener;
}

QJsonArray sessionsOnDisk(const QString& dataFolder) {
    QFile file(dataFolder + QStringLiteral("/sessions.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

int openSessionsOnDisk(const QString& dataFolder) {
    int open = 0;
    for (const QJsonValue& session : sessionsOnDisk(dataFolder))
        open += session.toObject().contains(QLatin1String("end")) ? 0 : 1;
    return open;
}

// An inhibitor that answers only when the test lets it (or after 5 s, so a GUI thread it held
// up is not held for ever).
class SlowKeepAwake final : public platform::KeepAwake {
public:
    std::optional<quint32> hold(const QString&) override {
        note();
        ++holds;
        m_answer.tryAcquire(1, 5000);
        return ++m_lastId;
    }
    void release(quint32) override {
        note();
        ++releases;
    }
    void answer() { m_answer.release(); }

    std::atomic<int> holds{0};
    std::atomic<int> releases{0};
    std::atomic<bool> onMainThread{false};

private:
    void note() {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            onMainThread = true;
    }

    QSemaphore m_answer;
    std::atomic<quint32> m_lastId{0};
};
// The workspace the tool's launch notices name.
const Workspace noticed = [] {
    Workspace workspace;
    workspace.id = QUuid(QStringLiteral("8A4E5D77-3FB1-4C9D-8E6A-5B0F4D2C3E44"));
    workspace.name = QStringLiteral("Noticed");
    return workspace;
}();

QString known() {
    return uuidText(noticed.id);
}

// A clock the test moves by hand.
struct TestClock {
    QDateTime start = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    double offset = 0;
    QDateTime now() const { return start.addMSecs(qint64(offset * 1000.0)); }
    AppModel::Clock function() {
        return [this] { return now(); };
    }
};

} // namespace

class TestAppModelBackground : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    std::optional<ScopedEnv> m_dataDir;

    QString folder(const QString& name) const { return m_root.filePath(name); }
    QString dataFolder() const { return folder(QStringLiteral("data")); }

    std::unique_ptr<AppModel> model(const QList<Workspace>& workspaces) {
        auto model = modelIn(dataFolder());
        model->setWorkspaces(workspaces);
        return model;
    }

private Q_SLOTS:
    void init() {
        UserDefaults::open()->clear();
        // The session store and the status file follow the data folder of the environment.
        QDir(dataFolder()).removeRecursively();
        QDir().mkpath(dataFolder());
        m_dataDir.emplace("TOVIK_DATA_DIR", dataFolder().toUtf8());
        platform::Processes::setShared(std::make_shared<OwnListeners>());
    }
    void cleanup() {
        platform::Processes::setShared(nullptr);
        m_dataDir.reset();
    }

    // When a tick writes sessions.json: at once when a session opens or ends, otherwise only
    // more than 55 s after the last write, and never while paused.
    void timeLogWrites_data() {
        QTest::addColumn<bool>("openBefore");
        QTest::addColumn<bool>("openAfter");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("written");

        QTest::newRow("nothing open, exactly 55 s later") << false << false << false << 55.0 << false;
        QTest::newRow("nothing open, just over 55 s later") << false << false << false << 55.001 << true;
        QTest::newRow("still open 30 s later") << true << true << false << 30.0 << false;
        QTest::newRow("a session opens a second later") << false << true << false << 1.0 << true;
        QTest::newRow("a session ends a second later") << true << false << false << 1.0 << true;
        QTest::newRow("paused, two minutes later") << false << true << true << 120.0 << false;
    }
    void timeLogWrites() {
        QFETCH(bool, openBefore);
        QFETCH(bool, openAfter);
        QFETCH(bool, paused);
        QFETCH(double, seconds);
        QFETCH(bool, written);

        const Workspace site = workspaceNamed(QStringLiteral(" Site "));
        auto model = this->model({site});
        TestClock clock;
        model->setClock(clock.function());
        const QString file = dataFolder() + QStringLiteral("/sessions.json");

        model->setOpenStatus(openBefore ? QHash<QUuid, QStringList>{{site.id, {":3000"}}}
                                        : QHash<QUuid, QStringList>{});
        model->trackingTick();
        QVERIFY2(waitUntil([&] { return QFile::exists(file); }),
                 "the first tick after start-up always writes");
        // The write runs beside the GUI thread; the next one must not find this one under way.
        QVERIFY(settleBackgroundJobs());
        QVERIFY(QFile::remove(file));

        model->setTrackingPaused(paused);
        model->setOpenStatus(openAfter ? QHash<QUuid, QStringList>{{site.id, {":3000"}}}
                                       : QHash<QUuid, QStringList>{});
        clock.offset = seconds;
        model->trackingTick();
        // A write the tick started has ended once no job runs.
        QVERIFY(settleBackgroundJobs());
        QCOMPARE(QFile::exists(file), written);
        if (openAfter && !paused) {
            QCOMPARE(model->sessionLog().openSessions().size(), 1);
            QCOMPARE(model->sessionLog().openSessions().first().workspaceName, QStringLiteral("Site"));
        }
    }

    // logind's sleep, lock and seat changes pause the log (every open session ends on disk) and
    // resume it with a refresh that opens a new session for what is still open.
    void logindPausesAndResumes_data() {
        QTest::addColumn<QByteArray>("pause");
        QTest::addColumn<QByteArray>("resume");
        QTest::newRow("sleep") << QByteArray("sleep true") << QByteArray("sleep false");
        QTest::newRow("lock") << QByteArray("locked true") << QByteArray("locked false");
        QTest::newRow("another user takes the seat")
            << QByteArray("active false") << QByteArray("active true");
    }
    void logindPausesAndResumes() {
        QFETCH(QByteArray, pause);
        QFETCH(QByteArray, resume);

        PrivateBus system;
        if (!system.isRunning())
            QSKIP("dbus-daemon is needed for a bus of the test's own");
        FakeDesktopBus logind(system.address(), {QStringLiteral("logind")});
        QVERIFY(logind.isReady());
        ScopedEnv sessionId("XDG_SESSION_ID", QByteArray("31"));

        const Workspace site = workspaceIn(QStringLiteral("Site"), folder(QStringLiteral("site")));
        const auto listener = listenIn(folder(QStringLiteral("site")));
        QVERIFY(listener);
        AppModelServices services;
        auto model = modelIn(dataFolder(), services);
        model->setWorkspaces({site});
        TestClock clock;
        model->setClock(clock.function());
        platform::LinuxSessionEvents events(
            QDBusConnection::connectToBus(system.address(), QString::fromLatin1(QTest::currentDataTag())));
        QVERIFY(!logind.takeCall(QStringLiteral("GetSession")).isEmpty());
        model->startBackgroundTracking(&events);
        QVERIFY(waitUntil([&] { return openSessionsOnDisk(dataFolder()) == 1; }));

        // Long enough that the ended session is kept rather than pruned as too short.
        clock.offset = 120;
        QVERIFY(logind.command(pause));
        QVERIFY(waitUntil([&] { return model->isTrackingPaused(); }));
        QCOMPARE(openSessionsOnDisk(dataFolder()), 0);
        QCOMPARE(sessionsOnDisk(dataFolder()).size(), 1);

        clock.offset = 180;
        QVERIFY(logind.command(resume));
        QVERIFY(waitUntil([&] { return openSessionsOnDisk(dataFolder()) == 1; }));
        QVERIFY(!model->isTrackingPaused());
        QCOMPARE(sessionsOnDisk(dataFolder()).size(), 2);
    }

    // Two keep-awake workspaces open: one inhibition naming both in file order; it stays while
    // one of them is open and goes when both are closed. A workspace that does not ask never
    // takes one.
    void keepAwakeAgainstThePortal() {
        PrivateBus session;
        if (!session.isRunning())
            QSKIP("dbus-daemon is needed for a bus of the test's own");
        FakeDesktopBus portal(session.address(), {QStringLiteral("portal")});
        QVERIFY(portal.isReady());

        const Workspace site = workspaceIn(QStringLiteral("Site"), folder(QStringLiteral("site")), true);
        const Workspace notes = workspaceIn(QStringLiteral("Notes"), folder(QStringLiteral("notes")));
        const Workspace blog = workspaceIn(QStringLiteral("Blog"), folder(QStringLiteral("blog")), true);
        auto siteListener = listenIn(folder(QStringLiteral("site")));
        auto notesListener = listenIn(folder(QStringLiteral("notes")));
        auto blogListener = listenIn(folder(QStringLiteral("blog")));
        QVERIFY(siteListener && notesListener && blogListener);

        auto model = this->model({site, notes, blog});
        model->setKeepAwake(std::make_shared<platform::LinuxKeepAwake>(
            QDBusConnection::connectToBus(session.address(), QStringLiteral("keepawake")),
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                          QStringLiteral("none"))));

        QVERIFY(finish([&](auto done) { model->refreshStatus(done); }));
        QCOMPARE(model->openStatus().size(), 3);
        const QJsonObject inhibit = portal.takeCall(QStringLiteral("Inhibit"));
        QCOMPARE(inhibit[QLatin1String("reason")].toString(),
                 QStringLiteral("Tovik Launcher: Site, Blog is open"));
        // The portal's answer reaches the model once the worker that asked has it.
        QTRY_VERIFY(model->sleepAssertion());

        siteListener->stop();
        QVERIFY(finish([&](auto done) { model->refreshStatus(done); }));
        QVERIFY(!model->openStatus().contains(site.id));
        QVERIFY(!portal.receivesCall(QStringLiteral("Inhibit"), 200));
        QVERIFY(!portal.receivesCall(QStringLiteral("Close"), 0));

        blogListener->stop();
        QVERIFY(finish([&](auto done) { model->refreshStatus(done); }));
        QVERIFY(!portal.takeCall(QStringLiteral("Close")).isEmpty());
        QVERIFY(!model->sleepAssertion());
        QVERIFY(model->openStatus().contains(notes.id));
        QVERIFY(!portal.receivesCall(QStringLiteral("Inhibit"), 200));
    }

    // While paused, refreshes neither take nor release keep-awake; after the resume they do.
    void keepAwakeWaitsOutAPause() {
        const Workspace site = workspaceNamed(QStringLiteral("Site"));
        Workspace asks = site;
        asks.keepAwake = true;
        auto model = this->model({asks});
        auto keepAwake = std::make_shared<platform::FakeKeepAwake>();
        model->setKeepAwake(keepAwake);

        // The system is asked and told beside the GUI thread; each check waits until it was.
        const auto settled = [] { return settleBackgroundJobs(); };
        model->setTrackingPaused(true);
        model->setOpenStatus({{site.id, {":3000"}}});
        model->updateSleepAssertion();
        QVERIFY(settled());
        QVERIFY(keepAwake->reasons.isEmpty());
        model->setTrackingPaused(false);
        model->updateSleepAssertion();
        QVERIFY(settled());
        QCOMPARE(keepAwake->held.size(), 1);

        model->setTrackingPaused(true);
        model->setOpenStatus({});
        model->updateSleepAssertion();
        QVERIFY(settled());
        QCOMPARE(keepAwake->held.size(), 1);
        model->setTrackingPaused(false);
        model->updateSleepAssertion();
        QVERIFY(settled());
        QVERIFY(keepAwake->held.isEmpty());
        QVERIFY(!keepAwake->askedOnMainThread);
    }

    // The desktop's inhibitor may take seconds to answer, or never: it is asked beside the GUI
    // thread, once at a time however many refreshes come meanwhile, and an answer that comes
    // after the workspace closed is let go at once.
    void keepAwakeIsAskedBesideTheGuiThread_data() {
        QTest::addColumn<bool>("closesWhileAsked");
        QTest::newRow("the workspace stays open") << false;
        QTest::newRow("the workspace closes while the system is asked") << true;
    }
    void keepAwakeIsAskedBesideTheGuiThread() {
        QFETCH(bool, closesWhileAsked);
        Workspace site = workspaceNamed(QStringLiteral("Site"));
        site.keepAwake = true;
        auto model = this->model({site});
        auto keepAwake = std::make_shared<SlowKeepAwake>();
        model->setKeepAwake(keepAwake);

        model->setOpenStatus({{site.id, {":3000"}}});
        model->updateSleepAssertion();
        model->updateSleepAssertion();
        QTRY_COMPARE(keepAwake->holds.load(), 1);
        QVERIFY(!model->sleepAssertion());
        if (closesWhileAsked) {
            model->setOpenStatus({});
            model->updateSleepAssertion();
        }
        keepAwake->answer();
        QVERIFY(settleBackgroundJobs());
        QCOMPARE(keepAwake->holds.load(), 1);
        QCOMPARE(model->sleepAssertion().has_value(), !closesWhileAsked);
        QCOMPARE(keepAwake->releases.load(), closesWhileAsked ? 1 : 0);

        model->setOpenStatus({});
        model->updateSleepAssertion();
        QVERIFY(settleBackgroundJobs());
        QVERIFY(!model->sleepAssertion());
        QCOMPARE(keepAwake->releases.load(), 1);
        QVERIFY(!keepAwake->onMainThread);
    }

    // A port that answered HTTP is never probed again; one that did not is probed again only
    // more than 30 s after its last probe; a new process on the same port is probed at once.
    void webProbesFollowTheirKeys() {
        const auto web = listenIn(folder(QStringLiteral("web")),
                                  {QStringLiteral("--v4"), QStringLiteral("--http"), QStringLiteral("200")});
        auto other = listenIn(folder(QStringLiteral("other")));
        QVERIFY(web && other);
        const QString webKey = AppModel::probeKey(web->pid, web->ports.value(0));
        const QString otherKey = AppModel::probeKey(other->pid, other->ports.value(0));

        auto model = this->model({});
        TestClock clock;
        model->setClock(clock.function());
        // Only the test's own listeners: the machine's other servers are none of its business.
        const auto ours = [&] {
            QList<ListeningProcess> processes;
            for (const ListeningProcess& process : PortScanner().listeningProcesses()) {
                if (process.pid == web->pid || process.pid == other->pid)
                    processes.append(process);
            }
            return processes;
        };
        const auto probeAt = [&](double seconds) {
            clock.offset = seconds;
            const QList<ListeningProcess> processes = ours();
            return finish([&](auto done) { model->refreshListeners(processes, done); });
        };

        QVERIFY(probeAt(0));
        QCOMPARE(model->webPorts().value(webKey), true);
        QCOMPARE(model->webPorts().value(otherKey), false);
        QCOMPARE(model->probesStarted(), 2u);

        QVERIFY(probeAt(10));
        QVERIFY(probeAt(30));
        QCOMPARE(model->probesStarted(), 2u);
        QVERIFY(probeAt(30.001));
        QCOMPARE(model->probesStarted(), 3u);
        QCOMPARE(model->statusMonitor()->webProbeTimes.value(otherKey), clock.now());
        QVERIFY(probeAt(100));
        QCOMPARE(model->probesStarted(), 4u);
        QVERIFY(model->statusMonitor()->webProbeTimes.value(webKey) < clock.start.addSecs(1));

        const qint64 port = other->ports.value(0);
        other->stop();
        other = listenIn(folder(QStringLiteral("other")),
                         {QStringLiteral("--port"), QString::number(port), QStringLiteral("--garbage")});
        QVERIFY(other);
        QVERIFY(probeAt(100));
        QCOMPARE(model->probesStarted(), 5u);
        QVERIFY(model->statusMonitor()->webProbeTimes.contains(AppModel::probeKey(other->pid, port)));
    }

    // The refresh keeps the highlight on its workspace when the open ones move to the top, and
    // assigns open status only when it changed.
    void refreshFollowsTheHighlight_data() {
        QTest::addColumn<int>("highlighted");
        QTest::addColumn<int>("expected");
        // Rows before: Alpha, Beta, Gamma (none open). Gamma opens and moves to the top.
        QTest::newRow("third row highlighted: follows Gamma") << 2 << 0;
        QTest::newRow("second row highlighted: follows Alpha") << 1 << 2;
        QTest::newRow("first row highlighted: stays on the first row") << 0 << 0;
    }
    void refreshFollowsTheHighlight() {
        QFETCH(int, highlighted);
        QFETCH(int, expected);
        const QList<Workspace> list{workspaceIn(QStringLiteral("Alpha"), folder(QStringLiteral("alpha"))),
                                    workspaceIn(QStringLiteral("Beta"), folder(QStringLiteral("beta"))),
                                    workspaceIn(QStringLiteral("Gamma"), folder(QStringLiteral("gamma")))};
        auto model = this->model(list);
        QVERIFY(finish([&](auto done) { model->refreshStatus(done); }));
        QVERIFY(model->openStatus().isEmpty());
        model->setSelectionIndex(highlighted);
        const std::optional<Workspace> before = model->selectedWorkspace();

        QSignalSpy openChanges(model.get(), &AppModel::openStatusChanged);
        const auto listener = listenIn(folder(QStringLiteral("gamma")));
        QVERIFY(listener);
        QVERIFY(finish([&](auto done) { model->refreshStatus(done); }));
        QCOMPARE(model->openStatus().keys(), QList<QUuid>{list.at(2).id});
        QCOMPARE(model->selectionIndex(), expected);
        if (highlighted != 0)
            QCOMPARE(model->selectedWorkspace()->id, before->id);

        QVERIFY(finish([&](auto done) { model->refreshStatus(done); }));
        QCOMPARE(openChanges.size(), 1);
    }

    // A hand-edited file with one id twice: the refresh does not fall over, the first status
    // for the id wins, and both workspaces stay as stored.
    void repeatedIdsDoNotBreakTheRefresh() {
        Workspace first = workspaceIn(QStringLiteral("First"), folder(QStringLiteral("first")));
        Workspace second = workspaceIn(QStringLiteral("Second"), folder(QStringLiteral("second")));
        second.id = first.id;
        const auto firstListener = listenIn(folder(QStringLiteral("first")));
        const auto secondListener = listenIn(folder(QStringLiteral("second")));
        QVERIFY(firstListener && secondListener);

        auto model = this->model({first, second});
        QVERIFY(finish([&](auto done) { model->writeStatusFile(done); }));
        QCOMPARE(model->openStatus().size(), 1);
        QCOMPARE(model->openStatus().value(first.id),
                 QStringList{QStringLiteral(":%1").arg(firstListener->ports.value(0))});
        QCOMPARE(model->workspaces().size(), 2);
        QCOMPARE(model->sessionLog().openSessions().size(), 1);
    }

    // A link placed where status.json goes (the data folder may be shared or planted): the
    // report replaces the link and never lands in the file it points to; the report is the
    // person's alone.
    void statusFileReplacesALinkInItsPlace() {
        auto model = this->model({});
        const QString target = dataFolder() + QStringLiteral("/someone-elses-file");
        QFile victim(target);
        QVERIFY(victim.open(QIODevice::WriteOnly));
        victim.write("keep me");
        victim.close();
        QFile::remove(AppModel::statusFilePath());
        QVERIFY(QFile::link(target, AppModel::statusFilePath()));

        QVERIFY(finish([&](auto done) { model->writeStatusFile(done); }));
        QVERIFY(!QFileInfo(AppModel::statusFilePath()).isSymLink());
        QFile report(AppModel::statusFilePath());
        QVERIFY(report.open(QIODevice::ReadOnly));
        QVERIFY(QJsonDocument::fromJson(report.readAll()).object().contains(QLatin1String("generated")));
        QVERIFY(victim.open(QIODevice::ReadOnly));
        QCOMPARE(victim.readAll(), QByteArray("keep me"));
        QCOMPARE(QFileInfo(AppModel::statusFilePath()).permissions() &
                     (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                      QFileDevice::WriteOther),
                 QFileDevice::Permissions());
    }

    // status.json after a refresh: the open workspaces most recently launched first, names
    // trimmed, slashes escaped as in the system's other files, their evidence as items.
    void statusFileListsWhatIsOpen() {
        const Workspace older = workspaceIn(QStringLiteral(" Site/Docs "), folder(QStringLiteral("docs")));
        const Workspace newer = workspaceIn(QStringLiteral("Blog"), folder(QStringLiteral("blog")));
        const Workspace closed = workspaceIn(QStringLiteral("Closed"), folder(QStringLiteral("closed")));
        auto model = this->model({older, newer, closed});
        QVERIFY(finish([&](auto done) { model->writeStatusFile(done); }));
        QFile file(AppModel::statusFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonObject report = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        QCOMPARE(report.value(QLatin1String("open")).toArray(), QJsonArray());
        QVERIFY(report.value(QLatin1String("canSeeWindows")).isBool());

        const auto olderListener = listenIn(folder(QStringLiteral("docs")));
        const auto newerListener = listenIn(folder(QStringLiteral("blog")));
        QVERIFY(olderListener && newerListener);
        model->setLastLaunched({{uuidText(older.id), 1000.0}, {uuidText(newer.id), 2000.0}});
        const double requested = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        QVERIFY(finish([&](auto done) { model->writeStatusFile(done); }));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        report = QJsonDocument::fromJson(bytes).object();
        QVERIFY(report.value(QLatin1String("generated")).toDouble() >= requested);
        const QJsonArray open = report.value(QLatin1String("open")).toArray();
        QCOMPARE(open.size(), 2);
        QCOMPARE(open.at(0).toObject().value(QLatin1String("name")).toString(), QStringLiteral("Blog"));
        QCOMPARE(open.at(1).toObject().value(QLatin1String("name")).toString(), QStringLiteral("Site/Docs"));
        QCOMPARE(open.at(1).toObject().value(QLatin1String("id")).toString(), uuidText(older.id));
        QCOMPARE(open.at(1).toObject().value(QLatin1String("items")).toArray(),
                 QJsonArray{QStringLiteral(":%1").arg(olderListener->ports.value(0))});
        QVERIFY(bytes.contains("Site\\/Docs"));
    }

    // The tool's notices on the bus: a launch by the UUID string of a workspace in the list is
    // recorded; anything else is ignored; a status request writes a fresh file.
    void toolNotices_data() {
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<bool>("recorded");
        const QString known = uuidText(noticed.id);
        const QString deleted = uuidText(QUuid::createUuid());
        QTest::newRow("the UUID of a workspace") << QVariantList{known} << true;
        QTest::newRow("lower-case UUID") << QVariantList{known.toLower()} << true;
        QTest::newRow("the UUID of a deleted workspace") << QVariantList{deleted} << false;
        QTest::newRow("not a UUID") << QVariantList{QStringLiteral("Site")} << false;
        QTest::newRow("UUID in braces") << QVariantList{QLatin1Char('{') + known + QLatin1Char('}')} << false;
        QTest::newRow("a number") << QVariantList{42} << false;
        QTest::newRow("no argument") << QVariantList{} << false;
        QTest::newRow("two arguments") << QVariantList{known, known} << false;
    }
    void toolNotices() {
        QFETCH(QVariantList, arguments);
        QFETCH(bool, recorded);
        PrivateBus session;
        if (!session.isRunning())
            QSKIP("dbus-daemon is needed for a bus of the test's own");
        auto model = this->model({noticed});
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        ToolNotices notices(QDBusConnection::connectToBus(session.address(), QStringLiteral("app ") + tag),
                            *model);
        QVERIFY(notices.isListening());
        // This process runs the same program file as the listener: it counts as the tool.
        QDBusConnection tool =
            QDBusConnection::connectToBus(session.address(), QStringLiteral("tool ") + tag);

        QDBusMessage didLaunch =
            QDBusMessage::createSignal(QStringLiteral("/com/dorvane/dozadazazevav"),
                                       QStringLiteral("com.dorvane.dozadazazevav"), AppModel::didLaunchName);
        didLaunch.setArguments(arguments);
        QVERIFY(tool.send(didLaunch));
        // The status request behind it arrives after the notice, so its answer shows it was seen.
        QVERIFY(tool.send(QDBusMessage::createSignal(QStringLiteral("/com/dorvane/dozadazazevav"),
                                                     QStringLiteral("com.dorvane.dozadazazevav"),
                                                     AppModel::statusRequestName)
                          << QString()));
        QVERIFY(waitUntil([] { return QFile::exists(AppModel::statusFilePath()); }));
        QCOMPARE(model->lastLaunched().size(), recorded ? 1 : 0);
        if (recorded) {
            QVERIFY(model->lastLaunched().contains(known()));
            QVERIFY(model->launchedThisSession().contains(noticed.id));
        }
    }

    // A flood of notices from the tool is taken as one: each workspace once, one status file
    // for all the requests, and the settings file written once, holding only workspaces of the
    // list however many ids arrived.
    void noticesArriveInFloods() {
        PrivateBus session;
        if (!session.isRunning())
            QSKIP("dbus-daemon is needed for a bus of the test's own");
        auto model = this->model({noticed});
        ToolNotices notices(QDBusConnection::connectToBus(session.address(), QStringLiteral("app flood")),
                            *model);
        QDBusConnection tool = QDBusConnection::connectToBus(session.address(), QStringLiteral("tool flood"));
        const auto signal = [](const QString& name) {
            return QDBusMessage::createSignal(QStringLiteral("/com/dorvane/dozadazazevav"),
                                              QStringLiteral("com.dorvane.dozadazazevav"), name);
        };
        for (int i = 0; i < 500; ++i) {
            QVERIFY(tool.send(signal(AppModel::didLaunchName) << uuidText(QUuid::createUuid())));
            QVERIFY(tool.send(signal(AppModel::didLaunchName) << known()));
            QVERIFY(tool.send(signal(AppModel::statusRequestName) << QString()));
        }
        QVERIFY(waitUntil([] { return QFile::exists(AppModel::statusFilePath()); }));
        QCOMPARE(model->lastLaunched().keys(), QStringList{known()});
        QCOMPARE(notices.sendersJudged(), 1);
        const QFileInfo settings(UserDefaults::open()->fileName());
        QVERIFY2(settings.size() < 1024, qPrintable(QString::number(settings.size())));
        QCOMPARE(UserDefaults::readLastLaunched(UserDefaults::value(UserDefaults::lastLaunchedKey)).keys(),
                 QStringList{known()});
    }

    // Only a process that runs the tool's program file counts: the same signals from a program
    // still on the bus that runs another file change nothing. Here the tool is said to be another
    // program file than the test's own.
    void noticesFromOtherProgramsAreIgnored() {
        PrivateBus session;
        if (!session.isRunning())
            QSKIP("dbus-daemon is needed for a bus of the test's own");
        auto model = this->model({noticed});
        const QString otherProgram =
            QFileInfo(QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"))).canonicalFilePath();
        ToolNotices notices(QDBusConnection::connectToBus(session.address(), QStringLiteral("app other")),
                            *model, otherProgram);
        QDBusConnection other =
            QDBusConnection::connectToBus(session.address(), QStringLiteral("other program"));
        for (const QString& member : {AppModel::didLaunchName, AppModel::statusRequestName}) {
            QVERIFY(other.send(QDBusMessage::createSignal(QStringLiteral("/com/dorvane/dozadazazevav"),
                                                          QStringLiteral("com.dorvane.dozadazazevav"), member)
                               << known()));
        }
        QTRY_COMPARE(notices.sendersJudged(), 1);
        QVERIFY(model->lastLaunched().isEmpty());
        QVERIFY(!QFile::exists(AppModel::statusFilePath()));
    }

    // Idle means idle: with the panel hidden the minute loop is the only timer armed; the
    // panel's loop runs while it shows and goes with it, and each loop arms again after its pass.
    void onlyTheMinuteLoopRunsWhileHidden() {
        auto timers = std::make_shared<ManualTimers>();
        AppModelServices services;
        services.startPanelRefresh = &AppModel::startPanelRefreshLoop;
        services.timers = timers;
        auto model = modelIn(dataFolder(), services);
        model->setWorkspaces({workspaceIn(QStringLiteral("Site"), folder(QStringLiteral("site")))});
        model->startBackgroundTracking(nullptr);
        QVERIFY(timers->advance(std::chrono::milliseconds(0)));
        QCOMPARE(timers->armed(), 1);

        model->setIsMenuPresented(true);
        QVERIFY(timers->advance(std::chrono::milliseconds(0)));
        QCOMPARE(timers->armed(), 2);
        QVERIFY(timers->advance(std::chrono::milliseconds(AppModel::panelRefreshMilliseconds)));
        QCOMPARE(timers->armed(), 2);

        model->setIsMenuPresented(false);
        QCOMPARE(timers->armed(), 1);
        QVERIFY(timers->advance(std::chrono::milliseconds(AppModel::backgroundRefreshMilliseconds)));
        QCOMPARE(timers->armed(), 1);
    }

    // Results that come back after the model is gone are dropped.
    void resultsOutliveNoModel() {
        const auto listener = listenIn(folder(QStringLiteral("site")));
        const auto stopped = listenIn(folder(QStringLiteral("stopped")));
        QVERIFY(listener && stopped);
        ListeningProcess toStop;
        toStop.pid = stopped->pid;
        toStop.ports = stopped->ports;
        auto calls = std::make_shared<int>(0);
        {
            AppModelServices services;
            services.startPanelRefresh = &AppModel::startPanelRefreshLoop;
            auto model = modelIn(dataFolder(), services);
            model->setWorkspaces({workspaceIn(QStringLiteral("Site"), folder(QStringLiteral("site")))});
            model->refreshStatus([calls] { ++*calls; });
            model->writeStatusFile([calls] { ++*calls; });
            model->refreshGitStatusesIfDue([calls] { ++*calls; });
            model->setIsMenuPresented(true);
            model->stopProcesses({toStop}, [calls] { ++*calls; });
        }
        // Every job the model started has ended and handed back what it had, to nobody.
        QVERIFY(settleBackgroundJobs());
        QCOMPARE(*calls, 0);
    }

    // Git status is recomputed only more than 15 s after the last time.
    void gitRefreshIsThrottled() {
        const QString repo = folder(QStringLiteral("repo"));
        QDir().mkpath(repo);
        QVERIFY(git(repo, {QStringLiteral("init"), QStringLiteral("-q")}));
        const Workspace workspace = workspaceIn(QStringLiteral("Repo"), repo);
        auto model = this->model({workspace});
        TestClock clock;
        model->setClock(clock.function());

        QVERIFY(finish([&](auto done) { model->refreshGitStatusesIfDue(done); }));
        QVERIFY(model->gitStatuses().contains(workspace.id));
        QCOMPARE(model->statusMonitor()->lastGitRefresh, clock.now());
        clock.offset = 15;
        QVERIFY(finish([&](auto done) { model->refreshGitStatusesIfDue(done); }));
        QCOMPARE(model->statusMonitor()->lastGitRefresh, clock.start);
        clock.offset = 15.5;
        QVERIFY(finish([&](auto done) { model->refreshGitStatusesIfDue(done); }));
        QCOMPARE(model->statusMonitor()->lastGitRefresh, clock.now());
    }

    // The running view's groups: each listener in the group of the first workspace in file
    // order that claims it, the rest in one group without a workspace.
    void listenerGroups_data() {
        QTest::addColumn<bool>("showsAll");
        QTest::addColumn<QStringList>("listenerFolders"); // relative to the root; "/" is the root folder
        QTest::addColumn<QStringList>("groups");          // "Name: pid pid"; "-" for no workspace

        QTest::newRow("none listening") << false << QStringList{} << QStringList{};
        QTest::newRow("claimed by the first workspace only")
            << false << QStringList{"shared", "shared/sub", "blog"} << QStringList{"Shared: 1 2", "Blog: 3"};
        QTest::newRow("unclaimed listeners last")
            << false << QStringList{"elsewhere", "blog"} << QStringList{"Blog: 2", "-: 1"};
        QTest::newRow("root folder left out") << false << QStringList{"/", "blog"} << QStringList{"Blog: 2"};
        QTest::newRow("root folder with every listener")
            << true << QStringList{"/", "blog"} << QStringList{"Blog: 2", "-: 1"};
    }
    void listenerGroups() {
        QFETCH(bool, showsAll);
        QFETCH(QStringList, listenerFolders);
        QFETCH(QStringList, groups);
        Workspace shared = workspaceIn(QStringLiteral("Shared"), folder(QStringLiteral("shared")));
        Workspace blog = workspaceIn(QStringLiteral("Blog"), folder(QStringLiteral("blog")));
        Workspace alsoShared = workspaceIn(QStringLiteral("Also shared"), folder(QStringLiteral("shared")));
        auto model = this->model({shared, blog, alsoShared});
        QList<ListeningProcess> processes;
        for (qsizetype i = 0; i < listenerFolders.size(); ++i) {
            ListeningProcess process;
            process.pid = qint32(i + 1);
            process.ports = {4000 + i};
            const QString path = listenerFolders.at(i) == QLatin1String("/") ? QStringLiteral("/")
                                                                             : folder(listenerFolders.at(i));
            QDir().mkpath(path);
            process.workingDirectory = FileUrl::fromLocalPath(path, true);
            processes.append(process);
        }
        model->setListeningProcesses(processes);
        model->setShowsAllListeners(showsAll);
        QStringList actual;
        for (const AppModel::ListenerGroup& group : model->listenerGroups()) {
            QStringList pids;
            for (const ListeningProcess& process : group.processes)
                pids.append(QString::number(process.pid));
            actual.append((group.workspace ? group.workspace->name : QStringLiteral("-")) +
                          QStringLiteral(": ") + pids.join(QLatin1Char(' ')));
        }
        QCOMPARE(actual, groups);
    }

    // The history view's export: a cancelled dialog changes nothing; a chosen file gets the
    // log's CSV; a failed write is told in the banner.
    void timeLogExport_data() {
        QTest::addColumn<QString>("answer"); // relative to the root; empty: cancelled
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("fails");
        QTest::newRow("cancelled") << QString() << false << false;
        QTest::newRow("saved") << QStringLiteral("log.csv") << true << false;
        QTest::newRow("into a file that is no folder")
            << QStringLiteral("log.csv/inner.csv") << false << true;
    }
    void timeLogExport() {
        QFETCH(QString, answer);
        QFETCH(bool, written);
        QFETCH(bool, fails);
        QFile::remove(folder(QStringLiteral("log.csv")));
        if (fails)
            QVERIFY(writeBytes(folder(QStringLiteral("log.csv")), "in the way"));
        const Workspace site = workspaceNamed(QStringLiteral("Site"));
        auto model = this->model({site});
        model->setOpenStatus({{site.id, {":3000"}}});
        model->trackingTick();
        auto dialogs = std::make_shared<platform::FakeFileDialogs>();
        if (!answer.isEmpty())
            dialogs->answers.append(folder(answer));
        model->setFileDialogs(dialogs);

        model->exportTimeLog();
        QCOMPARE(dialogs->requests.size(), 1);
        QVERIFY(dialogs->requests.first().start.endsWith(QStringLiteral("/Tovik Launcher time log.csv")));
        QCOMPARE(dialogs->requests.first().kind, platform::FakeFileDialogs::Kind::Save);
        QFile file(folder(QStringLiteral("log.csv")));
        QCOMPARE(written, file.open(QIODevice::ReadOnly) &&
                              file.readAll() == model->sessionLog().csv(model->now()).toUtf8());
        QCOMPARE(model->lastFailure().startsWith(AppModel::exportFailurePrefix), fails);
        QCOMPARE(model->hasLastFailure(), fails);
    }

    // The detail view's three questions about a workspace's time.
    void timeQueries() {
        const Workspace site = workspaceNamed(QStringLiteral("Site"));
        const Workspace blog = workspaceNamed(QStringLiteral("Blog"));
        auto model = this->model({site, blog});
        TestClock clock;
        clock.start = QDateTime::currentDateTime().addSecs(-600);
        model->setClock(clock.function());
        model->setOpenStatus({{site.id, {":3000"}}, {blog.id, {":4000"}}});
        model->trackingTick();
        clock.offset = 300;
        model->setOpenStatus({{blog.id, {":4000"}}});
        model->trackingTick();

        QCOMPARE(model->openSessionStart(blog.id), clock.start);
        QVERIFY(!model->openSessionStart(site.id));
        QCOMPARE(model->recentSession(site.id)->duration, 300.0);
        QVERIFY(!model->recentSession(blog.id));
        QVERIFY(model->todayDuration(blog.id).has_value());
        QVERIFY(!model->todayDuration(QUuid::createUuid()));
    }

    // The desktop actions find workspaces by id alone, name them as they are now, and refuse an
    // id no workspace has with the failure's sentence.
    void desktopActions_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("parameter"); // "@Name" stands for that workspace's id
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<QString>("text");

        const QString unknown = uuidText(QUuid::createUuid());
        QTest::newRow("close by id") << "close-workspace"
                                     << "@Site" << true << "Closing Site.";
        QTest::newRow("unknown id") << "close-workspace" << unknown << false
                                    << "Tovik Launcher has no workspace called " + unknown + ".";
        QTest::newRow("no UUID") << "switch-workspace"
                                 << "Site" << false << "Tovik Launcher has no workspace called Site.";
        QTest::newRow("no such action") << "delete-workspace"
                                        << "@Site" << false << "No action called delete-workspace.";
    }
    void desktopActions() {
        QFETCH(QString, action);
        QFETCH(QString, parameter);
        QFETCH(bool, succeeded);
        QFETCH(QString, text);
        Workspace site = workspaceNamed(QStringLiteral(" Site "));
        auto model = this->model({site});
        DesktopActions actions(*model);
        if (parameter.startsWith(QLatin1Char('@')))
            parameter = uuidText(site.id);
        const DesktopActions::Reply reply = actions.activateAction(action, {parameter});
        QCOMPARE(reply.succeeded, succeeded);
        QCOMPARE(reply.text, text);
        QCOMPARE(reply.errorName.isEmpty(), succeeded);
    }

    void desktopActionsListAndMatch() {
        const QList<Workspace> list{workspaceNamed(QStringLiteral("Docs site")),
                                    workspaceNamed(QStringLiteral(" Site ")),
                                    workspaceNamed(QStringLiteral("Blog"))};
        auto model = this->model(list);
        DesktopActions actions(*model);
        QStringList listed;
        for (const WorkspaceEntity& entity : actions.suggestedEntities())
            listed.append(entity.name);
        QCOMPARE(listed, (QStringList{"Docs site", "Site", "Blog"}));
        QCOMPARE(actions.suggestedEntities().first().symbol, QStringLiteral("square.stack"));

        QStringList matched;
        for (const WorkspaceEntity& entity : actions.entitiesMatching(QStringLiteral("site")))
            matched.append(entity.id);
        QStringList ranked;
        for (const Workspace& workspace : WorkspaceMatcher::ranked(QStringLiteral("site"), list))
            ranked.append(uuidText(workspace.id));
        QCOMPARE(matched, ranked);
        QCOMPARE(matched.first(), uuidText(list.at(1).id));

        QCOMPARE(
            actions.entitiesFor({list.at(2).id, QUuid::createUuid(), list.at(0).id, list.at(2).id}).size(),
            2);

        actions.showLauncher();
        QVERIFY(model->isMenuPresented());
    }
};

QTEST_GUILESS_MAIN(TestAppModelBackground)
#include "tst_appmodelbackground.moc"
