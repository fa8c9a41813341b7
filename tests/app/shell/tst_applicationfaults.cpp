// The real application under faults and races, each on an X server and a session bus of the
// test's own: a stuck main thread still ends on SIGTERM, quitting in the middle of a launch ends
// the launch's commands and closes the time log, a session bus that goes away ends the
// application cleanly, one instance per data folder also without a bus, and twenty starts at
// once leave exactly one.

#include "core/model/WorkspaceStore.h"
#include "helpers/ports_listener_client.h"
#include "support/AppWindows.h"
#include "support/ApplicationCall.h"
#include "support/PrivateBus.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <map>
#include <memory>
#include <optional>

using namespace tovik;
using test::applicationCall;

namespace {

const QString applicationName = QStringLiteral("com.dorvane.dozadazazevav");
const QString objectPath = QStringLiteral("/com/dorvane/dozadazazevav");
const QString applicationInterface = QStringLiteral("org.freedesktop.Application");

// An Xvfb of the test's own, which the test may stop (SIGSTOP) as a hung X server would be,
// or end.
class PrivateDisplay final {
public:
    PrivateDisplay() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        // Xvfb picks a free display and writes its number on the descriptor it is given. No window
        // manager holds this server open, so it would reset whenever its last client leaves and
        // drop the connections being set up at that moment (starts at the same moment see that
        // as an unreachable display): -noreset keeps it as a desktop's server is.
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!m_server.waitForStarted(5000))
            return;
        QDeadlineTimer deadline(10000);
        while (!m_server.canReadLine() && !deadline.hasExpired())
            m_server.waitForReadyRead(100);
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty())
            m_display = QLatin1Char(':') + QString::fromLatin1(number);
    }
    ~PrivateDisplay() { end(); }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    bool isRunning() const { return !m_display.isEmpty(); }
    const QString& display() const { return m_display; }
    void stop() { ::kill(pid_t(m_server.processId()), SIGSTOP); }
    void end() {
        if (m_server.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_server.processId()), SIGCONT);
        m_server.kill();
        m_server.waitForFinished(5000);
    }

private:
    QProcess m_server;
    QString m_display;
};

Step commandStep(const QString& script, const QString& folder) {
    Step step;
    step.id = QUuid::createUuid();
    step.kind = kind::RunCommand{script, FileUrl::fromLocalPath(folder, true)};
    return step;
}

// The application with a home, a data folder and a runtime folder of its own.
class Application final {
public:
    Application(const QString& root, const QString& display, const std::optional<QString>& bus)
        : m_root(root) {
        QDir().mkpath(dataFolder());
        QDir().mkpath(runtimeFolder());
        QFile::setPermissions(runtimeFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(QStringLiteral("HOME"), root);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
        environment.insert(QStringLiteral("TOVIK_DATA_DIR"), dataFolder());
        environment.insert(QStringLiteral("DISPLAY"), display);
        if (bus)
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), *bus);
        else
            environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    }

    QString dataFolder() const { return m_root + QStringLiteral("/data"); }
    QString runtimeFolder() const { return m_root + QStringLiteral("/runtime"); }

    bool write(const QList<Workspace>& workspaces) const {
        try {
            WorkspaceStore(FileUrl::fromLocalPath(dataFolder() + QStringLiteral("/workspaces.json"), false))
                .save(workspaces);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    // Returns once the executable runs: until then the child still has the test's own signal
    // handlers, which /proc would show as the application's.
    void start(QProcess& process, const QStringList& arguments = {}) const {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(test::appExecutable(), arguments);
        process.waitForStarted(10000);
    }

    QProcessEnvironment environment;

private:
    QString m_root;
};

// Whether an application that has ended did so by returning 0; otherwise a failure's message tells
// how it ended and what it said on the way.
bool endedCleanly(const QProcess& process) {
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
QByteArray howItEnded(const QProcess& process, const QByteArray& said) {
    return (process.exitStatus() == QProcess::CrashExit ? QByteArray("ended by signal ")
                                                        : QByteArray("exited with ")) +
           QByteArray::number(process.exitCode()) + ", saying:\n" + said;
}

QDBusConnection connectTo(const QString& address, const QString& name) {
    return QDBusConnection::connectToBus(address, name);
}

bool ownsName(QDBusConnection& bus) {
    return bus.isConnected() && bus.interface()->isServiceRegistered(applicationName).value();
}

// The application's objects answer on its main thread: an answer shows that its start-up is
// over and its event loop runs.
bool answers(QDBusConnection& bus) {
    QDBusMessage call = QDBusMessage::createMethodCall(applicationName, objectPath,
                                                       QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                       QStringLiteral("Introspect"));
    call.setAutoStartService(false);
    return bus.call(call, QDBus::Block, 1000).type() == QDBusMessage::ReplyMessage;
}

QJsonArray sessionsIn(const QString& dataFolder, bool* whole) {
    QFile file(dataFolder + QStringLiteral("/sessions.json"));
    *whole = false;
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    *whole = error.error == QJsonParseError::NoError && document.isArray();
    return document.array();
}

int openSessions(const QJsonArray& sessions) {
    int open = 0;
    for (const QJsonValue& session : sessions)
        open += session.toObject().contains(QLatin1String("end")) ? 0 : 1;
    return open;
}

// The rows of the tests whose applications start together (see ApplicationFaultsTest::Prepared).
const QList<std::pair<const char*, QList<int>>> stuckRows{
    {"SIGTERM", {SIGTERM}}, {"SIGTERM twice", {SIGTERM, SIGTERM}}, {"SIGTERM and SIGINT", {SIGTERM, SIGINT}}};
const QList<std::pair<const char*, int>> launchRows{
    {"SIGTERM (logout)", SIGTERM}, {"SIGINT (Ctrl+C)", SIGINT}, {"SIGHUP (terminal closed)", SIGHUP}};

} // namespace

class ApplicationFaultsTest : public QObject {
    Q_OBJECT

    // Made when the tests start, not with the object: asked only for its functions (-functions),
    // the program ends without destroying it, and the folder would stay behind.
    std::optional<QTemporaryDir> m_root;

    // One row's application, with an X server, a session bus and a home of its own. A test's rows
    // start theirs together with its first row, so that their start-ups overlap; each row then
    // drives its own.
    struct Prepared {
        PrivateDisplay display;
        test::PrivateBus bus;
        std::unique_ptr<QTemporaryDir> home;
        std::optional<Application> app;
        bool written = false;
        // The launch rows' workspace: a server listening in its folder and a command step.
        test::PortsListener server;
        bool serving = false;
        QString pidFile;
        // Last: the application ends before its server, home, bus and display go.
        QProcess process;
    };
    std::map<QString, std::unique_ptr<Prepared>> m_prepared;

    // The current row's application, started with those of the rows given unless it already is.
    template <typename Rows, typename Prepare>
    std::unique_ptr<Prepared> takePrepared(const Rows& rows, const Prepare& prepare) {
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        if (!m_prepared.count(tag)) {
            for (const auto& row : rows) {
                auto prepared = std::make_unique<Prepared>();
                if (prepared->display.isRunning() && prepared->bus.isRunning())
                    prepare(*prepared);
                m_prepared[QString::fromLatin1(row.first)] = std::move(prepared);
            }
        }
        auto found = m_prepared.find(tag);
        std::unique_ptr<Prepared> taken = std::move(found->second);
        m_prepared.erase(found);
        return taken;
    }

    void startStuck(Prepared& row) {
        row.home = std::make_unique<QTemporaryDir>(m_root->filePath(QStringLiteral("stuck-XXXXXX")));
        row.app.emplace(row.home->path(), row.display.display(), row.bus.address());
        row.written = row.app->write({});
        row.app->start(row.process);
    }

    void startLaunch(Prepared& row) {
        row.home = std::make_unique<QTemporaryDir>(m_root->filePath(QStringLiteral("launch-XXXXXX")));
        row.app.emplace(row.home->path(), row.display.display(), row.bus.address());
        // The workspace is open (a server listens in its folder), so a session is under way.
        const QString folder = row.home->filePath(QStringLiteral("site"));
        QDir().mkpath(folder);
        row.serving = row.server.start({QStringLiteral("--v4")}, folder);
        row.pidFile = row.home->filePath(QStringLiteral("sleep.pid"));
        Workspace site;
        site.id = QUuid::createUuid();
        site.name = QStringLiteral("Site");
        site.steps.append(commandStep(
            QStringLiteral("echo $$ > '") + row.pidFile + QStringLiteral("'; exec sleep 300"), folder));
        row.written = row.app->write({site});
        row.app->start(row.process);
    }

private Q_SLOTS:
    void initTestCase() {
        m_root.emplace();
        QVERIFY(m_root->isValid());
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("needs Xvfb and dbus-daemon");
    }

    // The main thread waits on an X server that stopped answering. The first SIGTERM is written
    // to a pipe the stuck loop never reads; the application still ends, by the signal, with one
    // line: at once on a second SIGTERM or SIGINT, else after a few seconds without an answer.
    void aStuckMainThreadStillEnds_data() {
        QTest::addColumn<QList<int>>("signalsSent");
        for (const auto& [tag, signalsSent] : stuckRows)
            QTest::newRow(tag) << signalsSent;
    }
    void aStuckMainThreadStillEnds() {
        QFETCH(QList<int>, signalsSent);
        const std::unique_ptr<Prepared> row =
            takePrepared(stuckRows, [this](Prepared& prepared) { startStuck(prepared); });
        PrivateDisplay& display = row->display;
        QVERIFY(display.isRunning() && row->bus.isRunning());
        QVERIFY(row->written);
        QProcess& process = row->process;
        QDBusConnection client = connectTo(row->bus.address(), QStringLiteral("stuck"));
        QVERIFY(QTest::qWaitFor([&] { return ownsName(client); }, 30000));
        QTRY_VERIFY_WITH_TIMEOUT(test::catchesSignal(process.processId(), SIGTERM), 10000);

        // Showing the panel asks the X server where the pointer is, and waits for its answer.
        display.stop();
        client.asyncCall(applicationCall(QStringLiteral("Activate"), {QVariantMap()}));
        QTest::qWait(500);
        const QDBusMessage answer =
            client.call(applicationCall(QStringLiteral("Activate"), {QVariantMap()}), QDBus::Block, 1000);
        QCOMPARE(answer.type(), QDBusMessage::ErrorMessage);

        for (int signal : signalsSent)
            QCOMPARE(::kill(pid_t(process.processId()), signal), 0);
        QVERIFY2(process.waitForFinished(20000), "the application did not end");
        // By one of the signals sent (two sent at once may be taken in either order), with one line.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QVERIFY(signalsSent.contains(process.exitCode()));
        const QString said = QString::fromLocal8Bit(process.readAll());
        const QString line =
            QStringLiteral("Tovik Launcher did not answer %1 in time; ending it now.")
                .arg(process.exitCode() == SIGINT ? QStringLiteral("SIGINT") : QStringLiteral("SIGTERM"));
        QVERIFY2(said.contains(line), qPrintable(said));
        QDBusConnection::disconnectFromBus(QStringLiteral("stuck"));
    }

    // Quitting in the middle of a launch: the step's command under way ends with the
    // application (its process group gets SIGTERM), and the time log on disk is whole with no
    // session left open.
    void quittingMidLaunchEndsItsCommands_data() {
        QTest::addColumn<int>("signal");
        for (const auto& [tag, signal] : launchRows)
            QTest::newRow(tag) << signal;
    }
    void quittingMidLaunchEndsItsCommands() {
        QFETCH(int, signal);
        const std::unique_ptr<Prepared> row =
            takePrepared(launchRows, [this](Prepared& prepared) { startLaunch(prepared); });
        QVERIFY(row->display.isRunning() && row->bus.isRunning());
        QVERIFY(row->serving);
        QVERIFY(row->written);
        const Application& app = *row->app;
        const QString& pidFile = row->pidFile;
        QProcess& process = row->process;
        QDBusConnection client = connectTo(row->bus.address(), QStringLiteral("launch"));
        QVERIFY(QTest::qWaitFor([&] { return ownsName(client); }, 30000));
        bool whole = false;
        QTRY_VERIFY_WITH_TIMEOUT(openSessions(sessionsIn(app.dataFolder(), &whole)) == 1, 30000);

        const QDBusMessage opened = client.call(
            applicationCall(QStringLiteral("Open"),
                            {QStringList{QStringLiteral("dozadazazevav://launch/Site")}, QVariantMap()}));
        QCOMPARE(opened.type(), QDBusMessage::ReplyMessage);
        QTRY_VERIFY_WITH_TIMEOUT(QFile(pidFile).size() > 0, 30000);
        QFile pidText(pidFile);
        QVERIFY(pidText.open(QIODevice::ReadOnly));
        const qint64 sleeper = pidText.readAll().trimmed().toLongLong();
        QVERIFY(sleeper > 0 && test::isRunning(sleeper));

        QTRY_VERIFY_WITH_TIMEOUT(test::catchesSignal(process.processId(), signal), 10000);
        QCOMPARE(::kill(pid_t(process.processId()), signal), 0);
        QVERIFY(process.waitForFinished(20000));
        QVERIFY2(endedCleanly(process), howItEnded(process, process.readAll()).constData());
        QVERIFY2(!test::isRunning(sleeper), "the step's command outlived the application");
        // The session was ended on the way out (and, shorter than a minute, dropped).
        const QJsonArray sessions = sessionsIn(app.dataFolder(), &whole);
        QVERIFY(whole);
        QCOMPARE(openSessions(sessions), 0);
        QDBusConnection::disconnectFromBus(QStringLiteral("launch"));
    }

    // The session bus ends under the running application: nothing could reach it any more, so it
    // quits through its quit path with one line, and the next start on a new bus is the
    // application again. It must be running: a bus that ends in the middle of the blocking call
    // Qt's tray icon makes while it is created leaves that call waiting for good.
    void aLostSessionBusEndsTheApplication() {
        PrivateDisplay display;
        QVERIFY(display.isRunning());
        QTemporaryDir home(m_root->filePath(QStringLiteral("bus-XXXXXX")));
        QString address;
        QProcess process;
        {
            test::PrivateBus bus;
            QVERIFY(bus.isRunning());
            address = bus.address();
            Application app(home.path(), display.display(), bus.address());
            QVERIFY(app.write({}));
            app.start(process);
            QDBusConnection client = connectTo(bus.address(), QStringLiteral("lost"));
            QVERIFY(QTest::qWaitFor([&] { return ownsName(client); }, 30000));
            QVERIFY(QTest::qWaitFor([&] { return answers(client); }, 30000));
            QDBusConnection::disconnectFromBus(QStringLiteral("lost"));
        }
        QVERIFY(process.waitForFinished(20000));
        const QByteArray said = process.readAll();
        QVERIFY2(endedCleanly(process), howItEnded(process, said).constData());
        QVERIFY2(said.contains("Tovik Launcher lost its session bus and quits."), said.constData());

        test::PrivateBus next;
        QVERIFY(next.isRunning());
        Application app(home.path(), display.display(), next.address());
        QProcess again;
        app.start(again);
        QDBusConnection client = connectTo(next.address(), QStringLiteral("next"));
        QVERIFY(QTest::qWaitFor([&] { return ownsName(client); }, 30000));
        again.terminate();
        QVERIFY(again.waitForFinished(20000));
        QDBusConnection::disconnectFromBus(QStringLiteral("next"));
    }

    // The X server goes away under the application: it ends with one line, after closing the
    // time log's open session as quitting does.
    void aLostDisplayEndsTheApplicationWithOneLine() {
        PrivateDisplay display;
        test::PrivateBus bus;
        QVERIFY(display.isRunning() && bus.isRunning());
        QTemporaryDir home(m_root->filePath(QStringLiteral("display-XXXXXX")));
        Application app(home.path(), display.display(), bus.address());
        const QString folder = home.filePath(QStringLiteral("site"));
        QVERIFY(QDir().mkpath(folder));
        test::PortsListener server;
        QVERIFY(server.start({QStringLiteral("--v4")}, folder));
        Workspace site;
        site.id = QUuid::createUuid();
        site.name = QStringLiteral("Site");
        site.steps.append(commandStep(QStringLiteral("true"), folder));
        QVERIFY(app.write({site}));
        QProcess process;
        app.start(process);
        bool whole = false;
        QTRY_VERIFY_WITH_TIMEOUT(openSessions(sessionsIn(app.dataFolder(), &whole)) == 1, 30000);

        display.end();
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QStringList lines =
            QString::fromLocal8Bit(process.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(QLatin1String("X11")), qPrintable(lines.first()));
        const QJsonArray sessions = sessionsIn(app.dataFolder(), &whole);
        QVERIFY(whole);
        QCOMPARE(openSessions(sessions), 0);
    }

    // The tray goes away and another comes: the application lives on and its icon is back.
    void theIconReturnsWithTheTray() {
        if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
            QSKIP("needs trayer");
        PrivateDisplay display;
        test::PrivateBus bus;
        QVERIFY(display.isRunning() && bus.isRunning());
        QTemporaryDir home(m_root->filePath(QStringLiteral("tray-XXXXXX")));
        Application app(home.path(), display.display(), bus.address());
        QVERIFY(app.write({}));
        QProcessEnvironment onDisplay = QProcessEnvironment::systemEnvironment();
        onDisplay.insert(QStringLiteral("DISPLAY"), display.display());
        const auto startTray = [&](QProcess& tray) {
            tray.setProcessEnvironment(onDisplay);
            tray.setStandardOutputFile(QProcess::nullDevice());
            tray.setStandardErrorFile(QProcess::nullDevice());
            tray.start(QStringLiteral("trayer"),
                       {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                        QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                        QStringLiteral("--height"), QStringLiteral("24")});
            return tray.waitForStarted(5000);
        };
        // The 22 px icon the tray embeds, as the X server shows it.
        const auto iconShows = [&] {
            const test::ProgramResult ids =
                test::runProgram(QStringLiteral("xdotool"),
                                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--classname"), QStringLiteral("dozadazazevav")},
                                 onDisplay);
            for (const QString& id : ids.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                const test::ProgramResult info = test::runProgram(
                    QStringLiteral("xwininfo"), {QStringLiteral("-id"), id.trimmed()}, onDisplay);
                if (info.output.contains(QLatin1String("Width: 22")) &&
                    info.output.contains(QLatin1String("Height: 22")))
                    return true;
            }
            return false;
        };
        auto tray = std::make_unique<QProcess>();
        QVERIFY(startTray(*tray));
        QProcess process;
        app.start(process);
        QVERIFY(QTest::qWaitFor(iconShows, 30000));

        tray->kill();
        tray->waitForFinished(5000);
        QVERIFY(QTest::qWaitFor([&] { return !iconShows(); }, 10000));
        QTest::qWait(500);
        QCOMPARE(process.state(), QProcess::Running);

        tray = std::make_unique<QProcess>();
        QVERIFY(startTray(*tray));
        QVERIFY2(QTest::qWaitFor(iconShows, 20000), "the icon did not come back with the tray");
        QCOMPARE(process.state(), QProcess::Running);
        process.terminate();
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 0);
        tray->kill();
        tray->waitForFinished(5000);
    }

    // Without a session bus the data folder's lock decides: a second start on the same folder
    // says so and ends; one on another folder is an application of its own.
    void withoutABusOneApplicationPerDataFolder_data() {
        QTest::addColumn<bool>("sameFolder");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("line");
        QTest::newRow("same folder, nothing to open")
            << true << QStringList() << 0 << QStringLiteral("Tovik Launcher is already running.\n");
        QTest::newRow("same folder, a link it can't hand over")
            << true << QStringList{QStringLiteral("dozadazazevav://show")} << 1
            << QStringLiteral("Tovik Launcher is already running but can't be reached.\n");
        QTest::newRow("another folder") << false << QStringList() << -1 << QString();
    }
    void withoutABusOneApplicationPerDataFolder() {
        QFETCH(bool, sameFolder);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, line);
        PrivateDisplay display;
        QVERIFY(display.isRunning());
        QTemporaryDir home(m_root->filePath(QStringLiteral("nobus-XXXXXX")));
        Application first(home.path(), display.display(), std::nullopt);
        QVERIFY(first.write({}));
        Application second = first;
        if (!sameFolder)
            second.environment.insert(QStringLiteral("TOVIK_DATA_DIR"),
                                      home.filePath(QStringLiteral("other")));
        QProcess one;
        first.start(one);
        QTRY_VERIFY_WITH_TIMEOUT(test::catchesSignal(one.processId(), SIGTERM), 30000);

        QProcess two;
        second.start(two, arguments);
        if (exitCode < 0) {
            QTRY_VERIFY_WITH_TIMEOUT(test::catchesSignal(two.processId(), SIGTERM), 30000);
            QCOMPARE(two.state(), QProcess::Running);
            two.terminate();
            QVERIFY(two.waitForFinished(20000));
        } else {
            QVERIFY(two.waitForFinished(20000));
            QCOMPARE(two.exitCode(), exitCode);
            QCOMPARE(QString::fromLocal8Bit(two.readAll()), line);
        }
        QCOMPARE(one.state(), QProcess::Running);
        one.terminate();
        QVERIFY(one.waitForFinished(20000));
        QCOMPARE(one.exitCode(), 0);
    }

    // Twenty starts at the same moment: one of them is the application, every other hands over
    // to it and ends with status 0.
    void twentyStartsLeaveOne() {
        PrivateDisplay display;
        test::PrivateBus bus;
        QVERIFY(display.isRunning() && bus.isRunning());
        QTemporaryDir home(m_root->filePath(QStringLiteral("twenty-XXXXXX")));
        Application app(home.path(), display.display(), bus.address());
        QVERIFY(app.write({}));
        std::vector<std::unique_ptr<QProcess>> starts;
        for (int i = 0; i < 20; ++i) {
            starts.push_back(std::make_unique<QProcess>());
            app.start(*starts.back());
        }
        const auto running = [&] {
            int count = 0;
            for (const auto& start : starts)
                count += start->state() != QProcess::NotRunning ? 1 : 0;
            return count;
        };
        QTRY_COMPARE_WITH_TIMEOUT(running(), 1, 120000);
        QProcess* application = nullptr;
        for (const auto& start : starts) {
            if (start->state() != QProcess::NotRunning) {
                application = start.get();
                continue;
            }
            QVERIFY2(endedCleanly(*start), howItEnded(*start, start->readAll()).constData());
        }
        QDBusConnection client = connectTo(bus.address(), QStringLiteral("twenty"));
        QVERIFY(ownsName(client));
        QCOMPARE(qint64(client.interface()->servicePid(applicationName).value()), application->processId());
        application->terminate();
        QVERIFY(application->waitForFinished(20000));
        QVERIFY2(endedCleanly(*application), howItEnded(*application, application->readAll()).constData());
        QDBusConnection::disconnectFromBus(QStringLiteral("twenty"));
    }
};

QTEST_GUILESS_MAIN(ApplicationFaultsTest)
#include "tst_applicationfaults.moc"
