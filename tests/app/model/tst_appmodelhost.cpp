// The application's model and its bus presence running headless as a process of its own
// (tests/helpers/model_apphost.cpp) on buses of the test's own, reached as the real tool and
// the desktop reach it: the tool's launch notices and status requests, named actions and the
// workspace interface, and the quit path on SIGTERM.

#include "app/cli/cli_sandbox.h"
#include "app/model/DesktopActions.h"
#include "core/common/Uuid.h"
#include "core/engine/PortScanner.h"
#include "core/model/WorkspaceMatcher.h"
#include "helpers/ports_listener_client.h"
#include "support/PrivateBus.h"
#include "support/TestSupport.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

using namespace tovik;
using namespace tovik::test;

namespace {

// Fixed workspace ids, used both in the JSON written to the sandbox and in the expected state and
// replies, so results can be compared as text.
const QString site = QStringLiteral("5D1B2A44-0C8E-4F6A-9B3D-2E7C1A9F0B11");
const QString blog = QStringLiteral("6E2C3B55-1D9F-4A7B-8C4E-3F8D2B0A1C22");
const QString docs = QStringLiteral("7F3D4C66-2EA0-4B8C-9D5F-4A9E3C1B2D33");

// The application, headless, in the sandbox's folders and on its buses.
class AppHost final {
public:
    // The child takes the sandbox's environment, plus the test's system bus and the offscreen
    // platform, so it needs no display. Its stderr is forwarded to the test, while stdout carries
    // a line protocol.
    AppHost(ToolSandbox& sandbox, const QString& systemBus) {
        QProcessEnvironment environment = sandbox.environment();
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemBus);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The tool the tests run is the one whose notices it takes, as the application takes the
        // notices of its own program file.
        m_process.start(helperPath(QStringLiteral("model_apphost")),
                        {QStringLiteral(TOVIK_APP_BIN_DIR "/dozadazazevav")});
        // readLine returns an empty line on timeout or exit, so a helper that dies or never says
        // "ready" leaves isReady false.
        m_ready = readLine(10000) == "ready";
    }
    // Kills a helper that is still running when a test returns early. A helper that already
    // finished, as after SIGTERM, is left alone.
    ~AppHost() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // The class owns a running QProcess, so copies are disallowed.
    AppHost(const AppHost&) = delete;
    AppHost& operator=(const AppHost&) = delete;

    bool isReady() const { return m_ready; }
    QProcess& process() { return m_process; }

    // Writes one "state" request and reads one JSON line back. An empty or malformed line yields
    // an empty object, so lookups in it read as missing or false.
    QJsonObject state() {
        m_process.write("state\n");
        return QJsonDocument::fromJson(readLine(5000)).object();
    }
    QStringList lastLaunched() {
        QStringList ids;
        for (const QJsonValue& id : state().value(QLatin1String("lastLaunched")).toArray())
            ids.append(id.toString());
        // Sorted so comparisons do not depend on the order the host reports.
        ids.sort();
        return ids;
    }

private:
    // Polls in 50 ms steps until a whole line is buffered, the process exits or the deadline
    // passes. It then returns whatever is buffered, trimmed, which may be empty.
    QByteArray readLine(int timeoutMs) {
        QDeadlineTimer deadline(timeoutMs);
        while (m_process.state() != QProcess::NotRunning && !m_process.canReadLine() &&
               !deadline.hasExpired())
            m_process.waitForReadyRead(50);
        return m_process.readLine().trimmed();
    }

    QProcess m_process;
    bool m_ready = false;
};

// Ends the servers that steps started in the sandbox's folders, and only those.
void stopServersUnder(const QString& root) {
    try {
        for (const ListeningProcess& process : PortScanner().listeningProcesses()) {
            // The appended slash keeps a sibling folder whose name merely starts with the root
            // from matching. Processes with no known working directory are skipped.
            if (process.workingDirectory &&
                process.workingDirectory->localPath().startsWith(root + QLatin1Char('/')))
                ::kill(process.pid, SIGKILL);
        }
    } catch (const std::exception&) {
    }
}

QByteArray runCommandStep(const QString& script, const QString& folder) {
    QJsonObject kind{{QStringLiteral("type"), QStringLiteral("runCommand")},
                     {QStringLiteral("script"), script},
                     {QStringLiteral("cwd"), FileUrl::fromLocalPath(folder, true).text()}};
    return QJsonDocument(QJsonObject{{QStringLiteral("kind"), kind}}).toJson(QJsonDocument::Compact);
}

// Joins text with no escaping, so ids and names must contain no quotes or backslashes. An empty
// steps value gives "steps":[].
QByteArray workspaceJson(const QString& id, const QString& name, const QByteArray& steps) {
    return "{\"id\":\"" + id.toUtf8() + "\",\"name\":\"" + name.toUtf8() + "\",\"steps\":[" + steps + "]}";
}

QDBusMessage call(const QString& address, const QString& interface, const QString& method,
                  const QVariantList& arguments) {
    // Qt returns the existing connection when the name "desktop" is already in use. That is why
    // cleanup disconnects it, so the next test's new bus address takes effect.
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("desktop"));
    QDBusMessage message =
        QDBusMessage::createMethodCall(QStringLiteral("com.dorvane.dozadazazevav"),
                                       QStringLiteral("/com/dorvane/dozadazazevav"), interface, method);
    message.setArguments(arguments);
    // A blocking call with a 10 s limit; a timeout comes back as an error message.
    return bus.call(message, QDBus::Block, 10000);
}

QList<WorkspaceEntity> entitiesOf(const QDBusMessage& reply) {
    // Errors and replies with an unexpected argument count become an empty list, which surfaces as
    // a list mismatch in the checks.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return {};
    // The demarshalling needs the metatypes registered in initTestCase.
    return qdbus_cast<QList<WorkspaceEntity>>(reply.arguments().first());
}

} // namespace

class TestAppModelHost : public QObject {
    Q_OBJECT

    std::optional<PrivateBus> m_session;
    // Both buses are optional so that each test can start fresh ones and cleanup can stop them.
    std::optional<PrivateBus> m_system;

private Q_SLOTS:
    // The metatypes are registered once for the whole run, before any reply is cast.
    void initTestCase() {
        qDBusRegisterMetaType<WorkspaceEntity>();
        qDBusRegisterMetaType<QList<WorkspaceEntity>>();
    }
    void init() {
        m_session.emplace();
        m_system.emplace();
        // Without a dbus-daemon there are no private buses, so the test is skipped rather than
        // failed.
        if (!m_session->isRunning() || !m_system->isRunning())
            QSKIP("dbus-daemon is needed for buses of the test's own");
    }
    void cleanup() {
        // Drops the named connection before its bus goes away, so the next test reconnects to its
        // own bus.
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
        m_session.reset();
        m_system.reset();
    }

    // The tool launches a workspace whose step starts a server in its folder; the application
    // hears of it, and `tovik status` gets the application's fresh report of it. Launch notices
    // from programs other than the tool change nothing.
    void toolGetsTheApplicationsReport() {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is needed for a server that outlives the tool");
        ToolSandbox sandbox;
        QVERIFY(sandbox.isValid());
        sandbox.setBus(m_session->address());
        const QString folder = sandbox.path(QStringLiteral("work/site"));
        QDir().mkpath(folder);
        // Detached from the tool, which ends right after its launch; it ends by itself later.
        const QString server = QStringLiteral("setsid -f timeout 60 ") + python +
                               QStringLiteral(" -m http.server 0 --bind 127.0.0.1 >/dev/null 2>&1");
        // The name is padded with spaces, yet the tool launches "Site" and the status line begins
        // with "Site", so both lookup and report go by the trimmed name.
        QVERIFY(sandbox.writeWorkspaces(
            "[" + workspaceJson(site, QStringLiteral(" Site "), runCommandStep(server, folder)) + "," +
            workspaceJson(blog, QStringLiteral("Blog"), {}) + "]"));
        // Servers under the sandbox are killed even when a check returns early.
        const auto cleanup = qScopeGuard([&] { stopServersUnder(sandbox.root()); });

        AppHost host(sandbox, m_system->address());
        QVERIFY(host.isReady());
        ToolRun status = sandbox.run({QStringLiteral("status")});
        QCOMPARE(status.exitCode, 0);
        // Before any launch, status reports nothing open. The absence of "isn't running" shows the
        // tool reached the application.
        QCOMPARE(status.out.section(QLatin1Char('\n'), 0, 0), QStringLiteral("No workspaces are open."));
        QVERIFY(!status.out.contains(QStringLiteral("isn't running")));

        const ToolRun launch = sandbox.run({QStringLiteral("launch"), QStringLiteral("Site")});
        QCOMPARE(launch.exitCode, 0);
        // The server takes a moment to listen after the tool has ended.
        const QRegularExpression siteLine(QStringLiteral("^Site  :\\d+$"));
        QDeadlineTimer deadline(10000);
        do {
            status = sandbox.run({QStringLiteral("status")});
        } while (!siteLine.match(status.out.section(QLatin1Char('\n'), 0, 0)).hasMatch() &&
                 !deadline.hasExpired() && (QTest::qWait(100), true));
        QVERIFY2(siteLine.match(status.out.section(QLatin1Char('\n'), 0, 0)).hasMatch(),
                 qPrintable(status.out));
        QVERIFY(!status.out.contains(QStringLiteral("isn't running")));
        // Only the workspace the tool launched is recorded; Blog was never launched.
        QCOMPARE(host.lastLaunched(), QStringList{site});

        // Any other program on the bus may send the same signals: they change nothing, however
        // many, and the application goes on answering at once. Here the test itself is that
        // program.
        QDBusConnection other =
            QDBusConnection::connectToBus(m_session->address(), QStringLiteral("desktop"));
        // Sends didLaunch with the given arguments from the test's own connection. send returns
        // whether the message was queued.
        const auto notice = [&](const QVariantList& arguments) {
            QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/com/dorvane/dozadazazevav"),
                                                              QStringLiteral("com.dorvane.dozadazazevav"),
                                                              QStringLiteral("didLaunch"));
            message.setArguments(arguments);
            return other.send(message);
        };
        // A name instead of an id, a wrong type, no argument, a known id the tool never launched,
        // and then 500 random ids follow.
        QVERIFY(notice({QStringLiteral("Site")}));
        QVERIFY(notice({7}));
        QVERIFY(notice({}));
        QVERIFY(notice({blog}));
        for (int i = 0; i < 500; ++i)
            QVERIFY(notice({uuidText(QUuid::createUuid())}));
        // A call after the notices reaches the application after them.
        const QDBusMessage listed = other.call(QDBusMessage::createMethodCall(
            QStringLiteral("com.dorvane.dozadazazevav"), QStringLiteral("/com/dorvane/dozadazazevav"),
            QStringLiteral("com.dorvane.dozadazazevav.Workspaces"), QStringLiteral("List")));
        QCOMPARE(listed.type(), QDBusMessage::ReplyMessage);
        // None of the notices added to lastLaunched.
        QCOMPARE(host.lastLaunched(), QStringList{site});
        const QFileInfo settings(sandbox.path(QStringLiteral("xdg-config/dorvane/dozadazazevav.conf")));
        QVERIFY(settings.exists());
        // The settings file stays small, so none of the 500 random ids were stored.
        QVERIFY2(settings.size() < 4096, qPrintable(QString::number(settings.size())));

        stopServersUnder(sandbox.root());
        // The same timer is reused with a fresh 10 s limit for the server to disappear from the
        // status.
        deadline.setRemainingTime(10000);
        do {
            status = sandbox.run({QStringLiteral("status")});
        } while (status.out.section(QLatin1Char('\n'), 0, 0) != QLatin1String("No workspaces are open.") &&
                 !deadline.hasExpired() && (QTest::qWait(100), true));
        QCOMPARE(status.out.section(QLatin1Char('\n'), 0, 0), QStringLiteral("No workspaces are open."));
    }

    // Logging out sends SIGTERM: the application quits through its quit path, which ends the
    // open sessions on disk.
    void sigtermEndsTheOpenSessions() {
        ToolSandbox sandbox;
        QVERIFY(sandbox.isValid());
        sandbox.setBus(m_session->address());
        const QString folder = sandbox.path(QStringLiteral("work/site"));
        QVERIFY(sandbox.writeWorkspaces(
            "[" +
            workspaceJson(site, QStringLiteral("Site"), runCommandStep(QStringLiteral("true"), folder)) +
            "]"));
        // A session that an earlier run left resumable five minutes ago: the first refresh
        // continues it, so the one that SIGTERM ends is long enough to stay in the log.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // UTC timestamps with a Z suffix.
        const QString format = QStringLiteral("yyyy-MM-ddTHH:mm:ssZ");
        // The earlier session started 300 s ago and ended 20 s ago, and is still marked resumable.
        const QJsonObject earlier{{QStringLiteral("id"), uuidText(QUuid::createUuid())},
                                  {QStringLiteral("workspaceID"), site},
                                  {QStringLiteral("workspaceName"), QStringLiteral("Site")},
                                  {QStringLiteral("start"), now.addSecs(-300).toString(format)},
                                  {QStringLiteral("end"), now.addSecs(-20).toString(format)},
                                  {QStringLiteral("lastSeen"), now.addSecs(-20).toString(format)},
                                  {QStringLiteral("resumable"), true}};
        const QString sessionsFile = sandbox.path(QStringLiteral("data/sessions.json"));
        QVERIFY(writeBytes(sessionsFile, QJsonDocument(QJsonArray{earlier}).toJson()));
        const auto sessions = [&] {
            return QJsonDocument::fromJson(readText(sessionsFile).toUtf8()).array();
        };
        // A session without an "end" field counts as open.
        const auto openSessions = [&] {
            int open = 0;
            for (const QJsonValue& session : sessions())
                open += session.toObject().contains(QLatin1String("end")) ? 0 : 1;
            return open;
        };

        PortsListener listener;
        QDir().mkpath(folder);
        // A process listening inside the workspace's folder gives the application an open
        // workspace to track.
        QVERIFY(listener.start({QStringLiteral("--v4")}, folder));
        AppHost host(sandbox, m_system->address());
        QVERIFY(host.isReady());
        QTRY_COMPARE_WITH_TIMEOUT(openSessions(), 1, 10000);

        QCOMPARE(::kill(pid_t(host.process().processId()), SIGTERM), 0);
        QVERIFY(host.process().waitForFinished(10000));
        // QProcess reports CrashExit when a signal kills the process, so NormalExit shows the
        // application handled SIGTERM and quit.
        QCOMPARE(host.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(openSessions(), 0);
        // Still one entry: the continued session, now ended and no longer resumable.
        QCOMPARE(sessions().size(), 1);
        const QJsonObject ended = sessions().first().toObject();
        QCOMPARE(ended.value(QLatin1String("start")).toString(),
                 earlier.value(QLatin1String("start")).toString());
        QVERIFY(!ended.contains(QLatin1String("resumable")) ||
                !ended.value(QLatin1String("resumable")).toBool());
    }

    // The desktop's named actions and the workspace interface, over the bus.
    void desktopActionsOverTheBus() {
        ToolSandbox sandbox;
        QVERIFY(sandbox.isValid());
        sandbox.setBus(m_session->address());
        const QString work = sandbox.path(QStringLiteral("work"));
        // Each step touches a marker file in the sandbox root, so the test can see that a launch
        // ran.
        const auto touching = [&](const QString& file) {
            return runCommandStep(QStringLiteral("touch ") + sandbox.path(file), work);
        };
        QVERIFY(sandbox.writeWorkspaces(
            "[" + workspaceJson(docs, QStringLiteral("Docs site"), {}) + "," +
            workspaceJson(site, QStringLiteral(" Site "), touching(QStringLiteral("site-ran"))) + "," +
            workspaceJson(blog, QStringLiteral("Blog"), touching(QStringLiteral("blog-ran"))) + "]"));
        AppHost host(sandbox, m_system->address());
        QVERIFY(host.isReady());
        const QString bus = m_session->address();
        const QString workspaces = QStringLiteral("com.dorvane.dozadazazevav.Workspaces");
        const QString application = QStringLiteral("org.freedesktop.Application");

        QStringList listed;
        for (const WorkspaceEntity& entity : entitiesOf(call(bus, workspaces, QStringLiteral("List"), {})))
            listed.append(entity.name);
        // List keeps the file's order and reports the padded name trimmed.
        QCOMPARE(listed, (QStringList{"Docs site", "Site", "Blog"}));

        QStringList matched;
        for (const WorkspaceEntity& entity :
             entitiesOf(call(bus, workspaces, QStringLiteral("Match"), {QStringLiteral("site")})))
            matched.append(entity.id);
        Workspace docsWorkspace, siteWorkspace;
        docsWorkspace.id = *parseUuid(docs);
        docsWorkspace.name = QStringLiteral("Docs site");
        siteWorkspace.id = *parseUuid(site);
        siteWorkspace.name = QStringLiteral(" Site ");
        QStringList ranked;
        for (const Workspace& workspace :
             WorkspaceMatcher::ranked(QStringLiteral("site"), {docsWorkspace, siteWorkspace}))
            ranked.append(uuidText(workspace.id));
        // The bus Match must rank exactly as WorkspaceMatcher does for the two names containing
        // "site". Blog matches neither.
        QCOMPARE(matched, ranked);
        QCOMPARE(matched, (QStringList{site, docs}));

        QDBusMessage reply = call(bus, workspaces, QStringLiteral("Launch"), {site});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        // The reply uses the trimmed name, and the step runs after the reply, so the marker file
        // is polled.
        QCOMPARE(reply.arguments().value(0).toString(), QStringLiteral("Launching Site."));
        QTRY_VERIFY(QFile::exists(sandbox.path(QStringLiteral("site-ran"))));

        const QString unknown = uuidText(QUuid::createUuid());
        // A fresh random id names no workspace, so Close reports the missing-workspace error with
        // that id in its message.
        reply = call(bus, workspaces, QStringLiteral("Close"), {unknown});
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorName(), DesktopActions::workspaceMissingError);
        QCOMPARE(reply.errorMessage(),
                 QStringLiteral("Tovik Launcher has no workspace called ") + unknown + ".");

        // A book sent as an argument is refused before any work and never sent back.
        const QString huge(10'000'000, QLatin1Char('x'));
        reply = call(bus, workspaces, QStringLiteral("Match"), {huge});
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorMessage(), DesktopActions::matchTooLongText());
        reply = call(bus, workspaces, QStringLiteral("Launch"), {huge});
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorName(), DesktopActions::workspaceMissingError);
        QVERIFY2(reply.errorMessage().size() < 200, qPrintable(QString::number(reply.errorMessage().size())));

        // ActivateAction takes an action name, its parameters as variants, and platform data. The
        // id is wrapped in QDBusVariant so it travels as a variant.
        reply = call(bus, application, QStringLiteral("ActivateAction"),
                     {QStringLiteral("launch-workspace"),
                      QVariantList{QVariant::fromValue(QDBusVariant(blog))}, QVariantMap()});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QTRY_VERIFY(QFile::exists(sandbox.path(QStringLiteral("blog-ran"))));

        reply = call(bus, application, QStringLiteral("ActivateAction"),
                     {QStringLiteral("switch-workspace"),
                      QVariantList{QVariant::fromValue(QDBusVariant(unknown))}, QVariantMap()});
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorMessage(),
                 QStringLiteral("Tovik Launcher has no workspace called ") + unknown + ".");

        // The launcher starts hidden, and show-launcher presents it.
        QCOMPARE(host.state().value(QLatin1String("presented")).toBool(), false);
        reply = call(bus, application, QStringLiteral("ActivateAction"),
                     {QStringLiteral("show-launcher"), QVariantList(), QVariantMap()});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(host.state().value(QLatin1String("presented")).toBool(), true);
    }
};

// Runs under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestAppModelHost)
#include "tst_appmodelhost.moc"
