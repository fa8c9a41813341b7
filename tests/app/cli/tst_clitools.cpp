// `tovik log`, `ports`, `stop`, `check`, `__ports` and the agent guide. The texts are checked
// against a fixed clock, zone, locale and process table; the commands then run end to end
// through the built tool, against real listeners and process trees on loopback. A sentinel
// process started by the test must outlive every stop.

#include "app/cli/ToolCommands.h"
#include "app/cli/TovikCLI.h"
#include "clitools_support.h"
#include "core/model/WorkspaceStore.h"
#include "core/tracking/SessionStore.h"
#include "platform/processes/ProcessesFake.h"
#include "platform/processes/ProcessesLinux.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

using namespace tovik;
using platform::FakeProcesses;
using test::ToolRun;
using test::ToolSandbox;
using test::workspaceIn;

namespace {

// Tests the command-line tool's log, ports, stop, check and agent-guide commands at three levels.
// Pure functions such as dayHeadingDate, logLines and parseStopArguments get fixed dates, zones
// and locales. Some ports and stop cases run inside this process against a FakeProcesses table
// that ScopedProcesses installs, with output taken by test::captureOutput. The rest run the built
// binary through a ToolSandbox, whose environment and folders each test sets before calling run.
// stopUsage is the exact stderr expected from every stop refused at parsing.
const QString stopUsage = QStringLiteral("tovik: Usage: tovik stop <port>  or  tovik stop pid <pid>\n");

// Parses ISO 8601 text; the trailing Z in every call here gives a UTC time.
QDateTime at(const QString& text) {
    return QDateTime::fromString(text, Qt::ISODate);
}

// A missing end makes an open session, which logLines counts up to now.
WorkspaceSession session(const QString& name, const QString& start, const std::optional<QString>& end) {
    // One id per name, so the sessions of one name are one workspace's.
    const QUuid workspace = QUuid::createUuidV5(QUuid(), name);
    // Each session still gets its own random id.
    return WorkspaceSession(QUuid::createUuid(), workspace, name, at(start),
                            end ? std::optional(at(*end)) : std::nullopt);
}

// A process table in which one process survives even SIGKILL, as a process of another user or
// one stuck in the kernel does.
class ProcessesWithSurvivor final : public platform::Processes {
public:
    ProcessesWithSurvivor(std::shared_ptr<FakeProcesses> table, qint32 survivor)
        : m_table(std::move(table)), m_survivor(survivor) {}
    // Every query but sendSignal goes straight to the shared table, so the survivor still lists
    // its port and folder.
    std::optional<QList<platform::ListeningSocketOwner>> listeningSocketOwners() const override {
        return m_table->listeningSocketOwners();
    }
    std::optional<QString> workingDirectory(qint32 pid) const override {
        return m_table->workingDirectory(pid);
    }
    std::optional<double> uptime(qint32 pid) const override { return m_table->uptime(pid); }
    std::optional<quint64> startMark(qint32 pid) const override { return m_table->startMark(pid); }
    QList<qint32> children(qint32 pid) const override { return m_table->children(pid); }
    // For the survivor the signal is reported as delivered but never passed to the table, so the
    // table never sees it signalled; every other pid is handled by the table.
    bool sendSignal(qint32 pid, platform::ProcessSignal signal) override {
        return pid == m_survivor || m_table->sendSignal(pid, signal);
    }
    bool isAlive(qint32 pid) const override { return m_table->isAlive(pid); }
    void pause(std::chrono::milliseconds length) const override { m_table->pause(length); }

private:
    std::shared_ptr<FakeProcesses> m_table;
    qint32 m_survivor;
};

// Installs a process table for the test process and restores the real one afterwards.
class ScopedProcesses final {
public:
    // The table becomes the shared instance for TovikCLI calls in this test process; a binary run
    // through the sandbox is a separate process and does not see it.
    explicit ScopedProcesses(std::shared_ptr<platform::Processes> table) {
        platform::Processes::setShared(std::move(table));
    }
    ~ScopedProcesses() { platform::Processes::setShared(nullptr); }
    // Copies are deleted so that each scope installs and clears the table exactly once.
    ScopedProcesses(const ScopedProcesses&) = delete;
    ScopedProcesses& operator=(const ScopedProcesses&) = delete;
};

// Asks the real Linux process table directly, so the answer does not depend on any table installed
// with ScopedProcesses.
bool isAlive(qint32 pid) {
    return platform::LinuxProcesses().isAlive(pid);
}

// Runs the tool as "tl" with the sandbox's environment.
ToolRun runAsTl(ToolSandbox& sandbox, const QStringList& arguments) {
    QProcess tool;
    tool.setProcessEnvironment(sandbox.environment());
    tool.setWorkingDirectory(sandbox.path("work"));
    // The binary is looked up as tl in the application's bin folder and run in the sandbox's work
    // folder, with up to 30 seconds to finish before its output is read.
    tool.start(QDir(test::appBinDir()).filePath("tl"), arguments);
    tool.waitForFinished(30000);
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()),
            QString::fromUtf8(tool.readAllStandardError())};
}

// The rows of `tovik ports` by pid, each split into its four cells.
struct PortRow {
    QString ports;
    QString command;
    QString place;
    // Index where the command begins, -1 until a row sets it; equal values in two rows mean their
    // columns line up.
    qsizetype commandColumn = -1;
};
// ":8000 :8001  python3  77   ~/proj" gives ports ":8000 :8001", command "python3", pid 77, place
// "~/proj" and a command column of 13. The place may be empty. Lines that don't fit, such as the
// empty-list messages, are skipped, and a later row with the same pid replaces an earlier one.
QHash<qint32, PortRow> portRowsByPid(const QString& output) {
    static const QRegularExpression row(QStringLiteral("^(:\\d+(?: :\\d+)*) +(\\S+) +(\\d+) +(.*)$"));
    QHash<qint32, PortRow> rows;
    for (const QString& line : output.split('\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = row.match(line);
        if (match.hasMatch())
            rows.insert(match.captured(3).toInt(),
                        {match.captured(1), match.captured(2), match.captured(4), match.capturedStart(2)});
    }
    return rows;
}

} // namespace

class TestCliTools : public QObject {
    Q_OBJECT

    // A process of our own that no stop may touch: it listens beside the others.
    std::unique_ptr<test::PortsListener> m_sentinel;
    // The sentinel's working folder, removed together with the test object.
    QTemporaryDir m_sentinelFolder;

private Q_SLOTS:
    // Started once for the whole program, listening on IPv4 like the processes the stops go after.
    void initTestCase() {
        // It must outlive the whole program, which takes minutes in a sanitizer build.
        m_sentinel = test::startListener({"--v4", "--name", "clitools-sentry", "--life", "900"},
                                         m_sentinelFolder.filePath("sentry"));
        QVERIFY(m_sentinel);
    }
    // Runs after every test function, so a stop that reached the sentinel fails the test that
    // issued it.
    void cleanup() {
        QVERIFY2(m_sentinel->isRunning() && isAlive(m_sentinel->pid), "a stop reached the sentinel");
    }
    // Ends the sentinel explicitly before the test object and its folder go away.
    void cleanupTestCase() { m_sentinel.reset(); }

    // --- log ---

    void dayHeadings_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("heading");
        // Every row formats Friday 5 December 2025; each locale picks its own order, abbreviations
        // and punctuation, and the Japanese one puts month and day before the weekday.
        QTest::newRow("US English") << "en_US"
                                    << "Friday, Dec 5";
        QTest::newRow("British English") << "en_GB"
                                         << "Friday, 5 Dec";
        QTest::newRow("German") << "de_DE"
                                << "Freitag, 5. Dez.";
        QTest::newRow("French") << "fr_FR"
                                << "vendredi 5 d\u00E9c.";
        QTest::newRow("Spanish, quoted words") << "es_ES"
                                               << "viernes, 5 de dic";
        QTest::newRow("Japanese, year first") << "ja_JP"
                                              << "12\u67085\u65E5\u91D1\u66DC\u65E5";
    }
    void dayHeadings() {
        QFETCH(QString, locale);
        QFETCH(QString, heading);
        QCOMPARE(TovikCLI::dayHeadingDate(QDate(2025, 12, 5), QLocale(locale)), heading);
    }

    void logLines_data() {
        QTest::addColumn<QList<WorkspaceSession>>("sessions");
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("lines");

        // Now is Friday 5 December 2025, 15:00 in Berlin (14:00 UTC).
        const QList<WorkspaceSession> week{
            session("Site", "2025-12-05T08:00:00Z", "2025-12-05T09:30:00Z"),
            session("Docs", "2025-12-05T10:00:00Z", "2025-12-05T10:20:00Z"),
            session("API", "2025-12-05T13:30:00Z", std::nullopt),
            session("A much longer name", "2025-12-04T19:00:00Z", "2025-12-04T20:00:00Z"),
            // Across midnight in Berlin: half on Wednesday, half on Thursday.
            session("Site", "2025-12-03T22:30:00Z", "2025-12-03T23:30:00Z"),
            session("Site", "2025-11-20T10:00:00Z", "2025-11-20T12:00:00Z"),
        };
        // Today lists workspaces by time spent, longest first, each name padded to the longest
        // plus two: Site 90 min, API 30 min from its 13:30 start to now at 14:00, Docs 20 min.
        QTest::newRow("today") << week << 1 << QStringList{"Site  1h 30m", "API   30m", "Docs  20m"};
        // The week shows only days with time, newest first, each with its total. Names are
        // indented and padded to the longest in the whole week, 18 characters plus two. Thursday
        // gets 1h from the long name and 30m from the Site session across midnight. The total is
        // 140 + 90 + 30 = 260 minutes, 4h 20m. A whole hour shows as 1h 0m, and the November
        // session falls outside.
        QTest::newRow("week") << week << 7
                              << QStringList{"Friday, Dec 5  2h 20m",
                                             "  Site                1h 30m",
                                             "  API                 30m",
                                             "  Docs                20m",
                                             "",
                                             "Thursday, Dec 4  1h 30m",
                                             "  A much longer name  1h 0m",
                                             "  Site                30m",
                                             "",
                                             "Wednesday, Dec 3  30m",
                                             "  Site                30m",
                                             "",
                                             "7 days: 4h 20m"};
        const QList<WorkspaceSession> todayOnly{
            session("Site", "2025-12-05T08:00:00Z", "2025-12-05T08:45:00Z")};
        // With time on one day only, the week still ends with a blank line and the total.
        QTest::newRow("week with time only today")
            << todayOnly << 7 << QStringList{"Friday, Dec 5  45m", "  Site  45m", "", "7 days: 45m"};
        const QList<WorkspaceSession> old{session("Site", "2025-11-20T10:00:00Z", "2025-11-20T12:00:00Z")};
        // A session outside the range yields the same message as an empty log.
        QTest::newRow("nothing today") << old << 1 << QStringList{"No time logged today."};
        QTest::newRow("nothing this week") << old << 7 << QStringList{"No time logged in the last 7 days."};
        QTest::newRow("empty log") << QList<WorkspaceSession>{} << 1 << QStringList{"No time logged today."};
    }
    void logLines() {
        QFETCH(QList<WorkspaceSession>, sessions);
        QFETCH(int, days);
        QFETCH(QStringList, lines);
        // The zone is checked first, since a system without Europe/Berlin would shift every day
        // boundary.
        const QTimeZone berlin("Europe/Berlin");
        QVERIFY(berlin.isValid());
        QCOMPARE(TovikCLI::logLines(SessionLog{sessions}, days, at("2025-12-05T14:00:00Z"), berlin,
                                    QLocale("en_US")),
                 lines);
    }

    // The whole log, whatever --week says; sessions left open end where they were last seen and
    // short ones go, unless the application still runs them.
    void logsCsv_data() {
        QTest::addColumn<bool>("applicationRuns");
        QTest::newRow("application not running") << false;
        QTest::newRow("application running") << true;
    }
    void logsCsv() {
        QFETCH(bool, applicationRuns);
        test::PrivateBus bus;
        // Only the running-application row needs a bus; the other row never uses one.
        if (applicationRuns && !bus.isRunning())
            QSKIP("dbus-daemon is not available");
        ToolSandbox sandbox;
        sandbox.environment().insert("TZ", "UTC");
        QVERIFY(test::writeBytes(
            sandbox.path("data/sessions.json"),
            test::readText(test::sourcePath("tests/app/cli/fixtures/clitools_sessions.json")).toUtf8()));
        std::unique_ptr<test::StatusPeer> application;
        if (applicationRuns) {
            sandbox.setBus(bus.address());
            // The peer gets an empty template; the expected output shows that its presence on the
            // bus is enough for the tool to treat the application as running.
            application =
                std::make_unique<test::StatusPeer>(bus.address(), sandbox.path("data/status.json"), "");
            QVERIFY(application->isReady());
        }
        const ToolRun run = sandbox.run({"log", "--csv", "--week"});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        // Names are quoted with inner quotes doubled, times are UTC with Z, and minutes carry one
        // decimal: 08:00:00 to 08:45:30 is 45.5. The 2025-12-01 row appears even with --week,
        // since the whole log is written.
        const QString head = "workspace,start,end,minutes\n"
                             "\"Client \"\"API\"\"\",2025-12-01T08:00:00Z,2025-12-01T08:45:30Z,45.5\n";
        // Without the application, the 30-second Blip session is dropped and the open Site session
        // ends at 14:20.
        if (!applicationRuns) {
            QCOMPARE(run.out, head + "\"Site\",2025-12-05T09:00:00Z,2025-12-05T10:30:00Z,90.0\n"
                                     "\"Site\",2025-12-05T14:00:00Z,2025-12-05T14:20:00Z,20.0\n");
        } else {
            // With the application running, Blip is kept and the open session has an empty end;
            // its minutes depend on the current clock, so only the text up to that field and the
            // final newline are checked.
            const QString kept = head + "\"Blip\",2025-12-02T10:00:00Z,2025-12-02T10:00:30Z,0.5\n"
                                        "\"Site\",2025-12-05T09:00:00Z,2025-12-05T10:30:00Z,90.0\n"
                                        "\"Site\",2025-12-05T14:00:00Z,,";
            QVERIFY2(run.out.startsWith(kept) && run.out.endsWith('\n'), qPrintable(run.out));
        }
    }

    void logsTodayAndTheWeekInTheLocale() {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The session runs from 20 to 5 minutes before now; at 00:30 UTC or later its start, 00:10
        // or later, is still today.
        if (now.time() < QTime(0, 30))
            QSKIP("too close to midnight in UTC for a session of today");
        ToolSandbox sandbox;
        sandbox.environment().insert("TZ", "UTC");
        sandbox.environment().insert("LC_ALL", "de_DE.UTF-8");
        const QList<WorkspaceSession> sessions{WorkspaceSession(
            QUuid::createUuid(), QUuid::createUuid(), "Site", now.addSecs(-20 * 60), now.addSecs(-5 * 60))};
        QVERIFY(test::writeBytes(sandbox.path("data/sessions.json"), SessionStore::encoded(sessions)));

        // time and history are accepted in place of log; with LC_ALL set to de_DE, the week
        // heading is the German one dayHeadingDate gives for today.
        ToolRun run = sandbox.run({"time"});
        QCOMPARE(run.out, QStringLiteral("Site  15m\n"));
        QCOMPARE(run.exitCode, 0);
        run = sandbox.run({"history", "--week"});
        QCOMPARE(run.out, TovikCLI::dayHeadingDate(now.date(), QLocale("de_DE")) +
                              "  15m\n  Site  15m\n\n7 days: 15m\n");
        QCOMPARE(run.exitCode, 0);
    }

    void logsNothingWithoutATimeLog() {
        ToolSandbox sandbox;
        // Without a sessions file every form of log prints its empty message, and --csv prints the
        // header alone.
        QCOMPARE(sandbox.run({"log"}).out, QStringLiteral("No time logged today.\n"));
        QCOMPARE(sandbox.run({"log", "--week"}).out, QStringLiteral("No time logged in the last 7 days.\n"));
        QCOMPARE(sandbox.run({"log", "--csv"}).out, QStringLiteral("workspace,start,end,minutes\n"));
    }

    // --- ports and __ports ---

    void listsPortsFromTheProcessTable() {
        QTemporaryDir root;
        // Both variables are set before the store is created, so the saved workspaces and the
        // tool's lookup share root/data, and paths under root/home print with ~.
        test::ScopedEnv home("HOME", root.filePath("home").toUtf8());
        test::ScopedEnv data("TOVIK_DATA_DIR", root.filePath("data").toUtf8());
        WorkspaceStore().save(
            {workspaceIn("  Site ", root.filePath("site")), workspaceIn("Other", root.filePath("other"))});
        auto table = std::make_shared<FakeProcesses>();
        // Only node in site/web and python3 in home/proj count as dev servers; cupsd at /, helper
        // under /opt and mystery without a folder appear only with --all.
        table->add(501, {0, "node", {5173}, root.filePath("site/web"), 30.0});
        table->add(77, {0, "python3", {8001, 8000}, root.filePath("home/proj"), 30.0});
        table->add(1200, {0, "cupsd", {631}, QStringLiteral("/"), 30.0});
        table->add(90, {0, "helper", {7000}, QStringLiteral("/opt/Foo.app/Contents"), 30.0});
        table->add(91, {0, "mystery", {9000}, std::nullopt, 30.0});
        ScopedProcesses installed(table);

        // The default list sorts each process's ports, so 8001 and 8000 become ":8000 :8001". It
        // names the workspace by its trimmed name and shows other folders under home with ~. Each
        // column is as wide as its longest cell plus two.
        ToolRun run = test::captureOutput([] { return TovikCLI::ports(false); });
        QCOMPARE(run.out, QStringLiteral(":5173        node     501  Site\n"
                                         ":8000 :8001  python3  77   ~/proj\n"));
        QCOMPARE(run.exitCode, 0);
        // With --all, rows are ordered by their first port, the pid column widens to fit 1200, and
        // mystery ends with an empty place.
        run = test::captureOutput([] { return TovikCLI::ports(true); });
        QCOMPARE(run.out, QStringLiteral(":631         cupsd    1200  /\n"
                                         ":5173        node     501   Site\n"
                                         ":7000        helper   90    /opt/Foo.app/Contents\n"
                                         ":8000 :8001  python3  77    ~/proj\n"
                                         ":9000        mystery  91    \n"));
        // devServerPorts prints one port per line, ascending, only for dev servers, with every
        // port of a multi-port process included.
        run = test::captureOutput([] { return TovikCLI::devServerPorts(); });
        QCOMPARE(run.out, QStringLiteral("5173\n8000\n8001\n"));
    }

    void saysWhenNoPortsAreListed() {
        QTemporaryDir root;
        test::ScopedEnv data("TOVIK_DATA_DIR", root.filePath("data").toUtf8());
        auto table = std::make_shared<FakeProcesses>();
        table->add(1200, {0, "cupsd", {631}, QStringLiteral("/"), 1.0});
        {
            // Each block installs its own table; the ScopedProcesses destructor clears it before
            // the next block installs another.
            ScopedProcesses installed(table);
            ToolRun run = test::captureOutput([] { return TovikCLI::ports(false); });
            QCOMPARE(run.out,
                     QStringLiteral("No dev servers running. (`tovik ports --all` shows everything.)\n"));
            QCOMPARE(run.exitCode, 0);
            // With no dev servers the completion list is a single empty line, not an empty output.
            run = test::captureOutput([] { return TovikCLI::devServerPorts(); });
            QCOMPARE(run.out, QStringLiteral("\n"));
        }
        {
            ScopedProcesses installed(std::make_shared<FakeProcesses>());
            const ToolRun run = test::captureOutput([] { return TovikCLI::ports(true); });
            QCOMPARE(run.out, QStringLiteral("Nothing is listening.\n"));
        }
        {
            // A table whose listing fails makes ports exit 1, with the reason on stderr and
            // nothing on stdout.
            auto failing = std::make_shared<FakeProcesses>();
            failing->setListingFails(true);
            ScopedProcesses installed(failing);
            const ToolRun run = test::captureOutput([] { return TovikCLI::ports(true); });
            QVERIFY2(run.err.startsWith("tovik: Couldn't list ports: "), qPrintable(run.err));
            QCOMPARE(run.out, QString());
            QCOMPARE(run.exitCode, 1);
        }
    }

    void listsRealDevServers() {
        ToolSandbox sandbox;
        QVERIFY(sandbox.writeWorkspacesFixture("clitools_status_workspaces.json"));
        // Two --v4 options give this listener two ports; loose works in the sandbox's home and
        // rooted in /.
        auto site =
            test::startListener({"--v4", "--v4", "--name", "clitools-web"}, sandbox.path("work/site/app"));
        auto loose = test::startListener({"--v4", "--name", "clitools-loose"}, sandbox.path("home/proj"));
        auto rooted = test::startListener({"--v4", "--name", "clitools-root"}, "/");
        QVERIFY(site && loose && rooted);

        ToolRun run = sandbox.run({"ports"});
        QCOMPARE(run.exitCode, 0);
        QHash<qint32, PortRow> rows = portRowsByPid(run.out);
        QVERIFY2(rows.contains(site->pid) && rows.contains(loose->pid), qPrintable(run.out));
        // The listener working in / is left out of the default list, as cupsd is in the table
        // test.
        QVERIFY(!rows.contains(rooted->pid));
        QList<qint64> sitePorts = site->ports;
        std::sort(sitePorts.begin(), sitePorts.end());
        QCOMPARE(rows[site->pid].ports, QStringLiteral(":%1 :%2").arg(sitePorts[0]).arg(sitePorts[1]));
        // The command cell shows the --name given to the listener.
        QCOMPARE(rows[site->pid].command, QStringLiteral("clitools-web"));
        QCOMPARE(rows[site->pid].place, QStringLiteral("Site"));
        QCOMPARE(rows[loose->pid].place, QStringLiteral("~/proj"));
        // Every row's command starts in the same column.
        QCOMPARE(rows[site->pid].commandColumn, rows[loose->pid].commandColumn);

        // ps is accepted for ports.
        run = sandbox.run({"ps", "--all"});
        rows = portRowsByPid(run.out);
        QVERIFY2(rows.contains(rooted->pid), qPrintable(run.out));
        QCOMPARE(rows[rooted->pid].place, QStringLiteral("/"));

        // The completion list holds only dev-server ports: one of site's and loose's, but not
        // rooted's.
        const QStringList completionPorts = sandbox.run({"__ports"}).out.split('\n');
        QVERIFY(completionPorts.contains(QString::number(sitePorts[0])));
        QVERIFY(completionPorts.contains(QString::number(loose->ports[0])));
        QVERIFY(!completionPorts.contains(QString::number(rooted->ports[0])));
    }

    // --- stop ---

    void parsesStopArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("process");
        QTest::addColumn<qint64>("number");
        // A port needs a leading word that is a whole number. Later words are ignored and a sign
        // is allowed, so "-5" parses as -5 and "+80" as 80, while anything past the 64-bit range
        // is refused.
        QTest::newRow("port") << QStringList{"3000"} << true << false << qint64(3000);
        QTest::newRow("port with later words") << QStringList{"3000", "now"} << true << false << qint64(3000);
        QTest::newRow("negative port") << QStringList{"-5"} << true << false << qint64(-5);
        QTest::newRow("signed port") << QStringList{"+80"} << true << false << qint64(80);
        QTest::newRow("port beyond 64 bits")
            << QStringList{"9223372036854775808"} << false << false << qint64(0);
        // The pid form needs the lowercase word pid and a number from 2 up to 2147483647, the
        // largest 32-bit signed value.
        QTest::newRow("process") << QStringList{"pid", "4242"} << true << true << qint64(4242);
        QTest::newRow("largest pid") << QStringList{"pid", "2147483647"} << true << true
                                     << qint64(2147483647);
        QTest::newRow("pid 2") << QStringList{"pid", "2"} << true << true << qint64(2);
        QTest::newRow("nothing") << QStringList{} << false << false << qint64(0);
        QTest::newRow("pid alone") << QStringList{"pid"} << false << false << qint64(0);
        QTest::newRow("letters") << QStringList{"abc"} << false << false << qint64(0);
        QTest::newRow("empty word") << QStringList{""} << false << false << qint64(0);
        QTest::newRow("sign alone") << QStringList{"-"} << false << false << qint64(0);
        // A blank, an exponent or an empty word makes the argument invalid rather than being
        // trimmed or converted.
        QTest::newRow("blank before") << QStringList{" 80"} << false << false << qint64(0);
        QTest::newRow("exponent") << QStringList{"1e3"} << false << false << qint64(0);
        QTest::newRow("PID in capitals") << QStringList{"PID", "4242"} << false << false << qint64(0);
        QTest::newRow("pid letters") << QStringList{"pid", "abc"} << false << false << qint64(0);
        // 0, -1 and 1 are refused by value, as are 2147483648 and above.
        QTest::newRow("pid 0: own process group") << QStringList{"pid", "0"} << false << false << qint64(0);
        QTest::newRow("pid -1: every process") << QStringList{"pid", "-1"} << false << false << qint64(0);
        QTest::newRow("pid 1: init") << QStringList{"pid", "1"} << false << false << qint64(0);
        QTest::newRow("pid beyond 32 bits")
            << QStringList{"pid", "4294967297"} << false << false << qint64(0);
        QTest::newRow("pid just beyond") << QStringList{"pid", "2147483648"} << false << false << qint64(0);
        // 777 is the tool's own pid as passed to parseStopArguments below, so a stop of it is
        // refused.
        QTest::newRow("the tool's own pid") << QStringList{"pid", "777"} << false << false << qint64(0);
    }
    // For valid requests both the form and the parsed number are compared; invalid rows end at
    // has_value.
    void parsesStopArguments() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, valid);
        QFETCH(bool, process);
        QFETCH(qint64, number);
        const auto request = TovikCLI::parseStopArguments(arguments, 777);
        QCOMPARE(request.has_value(), valid);
        if (!request)
            return;
        QCOMPARE(request->form == TovikCLI::StopRequest::Form::Process, process);
        QCOMPARE(request->number, number);
    }

    void refusesInvalidStops_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        QTest::newRow("stop alone") << QStringList{"stop"} << stopUsage;
        QTest::newRow("stop pid") << QStringList{"stop", "pid"} << stopUsage;
        // kill is accepted for stop, so only the argument is at fault here.
        QTest::newRow("stop abc") << QStringList{"kill", "abc"} << stopUsage;
        QTest::newRow("stop pid 0") << QStringList{"stop", "pid", "0"} << stopUsage;
        QTest::newRow("stop pid -1") << QStringList{"stop", "pid", "-1"} << stopUsage;
        QTest::newRow("stop pid 1") << QStringList{"stop", "pid", "1"} << stopUsage;
        QTest::newRow("stop pid 4294967297") << QStringList{"stop", "pid", "4294967297"} << stopUsage;
        // "-5" passes parsing, so its refusal comes from the port lookup, with its own message,
        // yet it still exits 2 like the usage errors.
        QTest::newRow("stop -5") << QStringList{"stop", "-5"} << "tovik: Nothing is listening on port -5.\n";
    }
    // Every refusal exits 2 and prints nothing on stdout; no listener is involved.
    void refusesInvalidStops() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        ToolSandbox sandbox;
        const ToolRun run = sandbox.run(arguments);
        QCOMPARE(run.err, error);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.exitCode, 2);
    }

    void saysWhenThereIsNoSuchProcess() {
        ToolSandbox sandbox;
        // Beyond the kernel's pid limit, so surely nobody's.
        const ToolRun run = sandbox.run({"stop", "pid", "2147483647"});
        // A valid pid with no process behind it fails with exit 1, unlike the parse errors above.
        QCOMPARE(run.err, QStringLiteral("tovik: There is no process with PID 2147483647.\n"));
        QCOMPARE(run.out, QString());
        QCOMPARE(run.exitCode, 1);
    }

    void stopsAProcessTreeByPort() {
        ToolSandbox sandbox;
        // --child gives the server a child process; the stop by port must end both.
        auto server =
            test::startListener({"--v4", "--child", "--name", "clitools-srv"}, sandbox.path("work/site"));
        QVERIFY(server && server->childPid);
        const ToolRun run = sandbox.run({"stop", QString::number(server->ports[0])});
        QCOMPARE(run.err, QString());
        // The stop names the server by its --name and its own pid, not the child's.
        QCOMPARE(run.out, QStringLiteral("Stopped clitools-srv (PID %1)\n").arg(server->pid));
        QCOMPARE(run.exitCode, 0);
        QVERIFY(server->process().waitForFinished(5000));
        // The child is not this test's own process, so its end is polled with QTRY_VERIFY instead
        // of waited on.
        QTRY_VERIFY(!isAlive(*server->childPid));
    }

    void stopsEveryProcessOnThePortInScannerOrder() {
        ToolSandbox sandbox;
        auto first = test::startListener({"--v4", "--name", "clitools-one"}, sandbox.path("work/a"));
        QVERIFY(first);
        // Both listeners share one port number, one over IPv4 and one over IPv6, so a single stop
        // by port reaches both.
        auto second = test::startListener(
            {"--port6", QString::number(first->ports[0]), "--name", "clitools-two"}, sandbox.path("work/b"));
        if (!second)
            QSKIP("IPv6 loopback is not available");
        const ToolRun run = sandbox.run({"stop", QString::number(first->ports[0])});
        // The scanner lists processes of one port in pid order.
        const auto [low, high] = first->pid < second->pid ? std::pair(first.get(), second.get())
                                                          : std::pair(second.get(), first.get());
        // The names follow whichever listener got the lower pid.
        const QString lowName = low == first.get() ? "clitools-one" : "clitools-two";
        const QString highName = low == first.get() ? "clitools-two" : "clitools-one";
        QCOMPARE(run.out, QStringLiteral("Stopped %1 (PID %2)\nStopped %3 (PID %4)\n")
                              .arg(lowName)
                              .arg(low->pid)
                              .arg(highName)
                              .arg(high->pid));
        QCOMPARE(run.exitCode, 0);
        QVERIFY(first->process().waitForFinished(5000));
        QVERIFY(second->process().waitForFinished(5000));
    }

    void killsAChildThatIgnoresTerminate() {
        ToolSandbox sandbox;
        auto server =
            test::startListener({"--v4", "--child", "--child-ignore-term"}, sandbox.path("work/site"));
        QVERIFY(server && server->childPid);
        QElapsedTimer timer;
        timer.start();
        const ToolRun run = sandbox.run({"stop", "pid", QString::number(server->pid)});
        const qint64 elapsed = timer.elapsed();
        QCOMPARE(run.err, QString());
        // Without a name the process shows as "PID n", so the pid appears twice.
        QCOMPARE(run.out, QStringLiteral("Stopped PID %1 (PID %1)\n").arg(server->pid));
        QCOMPARE(run.exitCode, 0);
        // The run lasts at least 2800 ms, which shows the tool waited on the child that ignored
        // the terminate signal before it was killed.
        QVERIFY2(elapsed >= 2800, qPrintable(QString::number(elapsed)));
        QVERIFY(server->process().waitForFinished(5000));
        QTRY_VERIFY(!isAlive(*server->childPid));
    }

    // A process that outlives even the kill is reported as such, not as stopped.
    void reportsAProcessThatWouldNotStop() {
        auto table = std::make_shared<FakeProcesses>();
        // Both processes listen on 3000; 601 is made the survivor below.
        table->add(600, {0, "node", {3000}, QStringLiteral("/srv/a"), 1.0});
        table->add(601, {0, "stuck", {3000}, QStringLiteral("/srv/b"), 1.0});
        ScopedProcesses installed(std::make_shared<ProcessesWithSurvivor>(table, 601));
        // node stops and is reported on stdout, while stuck is reported on stderr; the one failure
        // is enough for exit 1.
        ToolRun run = test::captureOutput([] { return TovikCLI::stop({"3000"}); });
        QCOMPARE(run.out, QStringLiteral("Stopped node (PID 600)\n"));
        QCOMPARE(run.err, QStringLiteral("tovik: Couldn't stop stuck (PID 601).\n"));
        QCOMPARE(run.exitCode, 1);
        // Stopped by pid, the survivor shows as "PID 601" rather than by its command.
        run = test::captureOutput([] { return TovikCLI::stop({"pid", "601"}); });
        QCOMPARE(run.err, QStringLiteral("tovik: Couldn't stop PID 601 (PID 601).\n"));
        QCOMPARE(run.exitCode, 1);
    }

    // --- check ---

    void checksTheWorkspaceFile_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<int>("exitCode");
        // The fixture column has three cases: a null string writes no file, an empty string writes
        // an empty file, and any other value names a fixture to copy.
        const QString file = QStringLiteral("~/data/workspaces.json");
        QTest::newRow("missing file") << QString() << "No workspaces yet (" + file + " doesn't exist).\n"
                                      << QString() << 0;
        // An empty file makes the tool exit 1, printing a cross mark, the path and the JSON
        // parser's message with its character offset on stderr.
        QTest::newRow("empty file") << "" << QString()
                                    << "tovik: \u2717 " + file +
                                           "\n  Not valid JSON: illegal value around character 0.\n"
                                    << 1;
        QTest::newRow("broken JSON") << "clitools_check_broken.json" << QString()
                                     << "tovik: \u2717 " + file +
                                            "\n  Not valid JSON: unterminated object around character 57.\n"
                                     << 1;
        QTest::newRow("value of the wrong type")
            << "clitools_check_wrongtype.json" << QString()
            << "tovik: \u2717 " + file +
                   "\n  workspace 2 \u203A steps \u203A 1 \u203A kind \u203A seconds: Expected to decode "
                   "Double but found a string instead.\n"
            << 1;
        // Warnings go to stdout after the check mark and keep exit 0; names that differ only in
        // case count as duplicates.
        QTest::newRow("duplicates differing in case")
            << "clitools_check_duplicates.json"
            << "\u2713 5 workspaces, 0 steps\n"
               "  ! Two workspaces are named \u201Czeta\u201D; launching by name will be ambiguous\n"
               "  ! Two workspaces are named \u201Capi\u201D; launching by name will be ambiguous\n"
            << QString() << 0;
        // @ROOT@ is replaced by the sandbox root in both the fixture and the expected text, so an
        // absolute path outside home can be checked.
        QTest::newRow("missing folders and ids")
            << "clitools_check_missing.json"
            << "\u2713 2 workspaces, 4 steps\n"
               "  ! Site: ~/Projects/Gone/ doesn't exist\n"
               "  ! Site: @ROOT@/outside/notes.txt doesn't exist\n"
               "  Some ids are missing; Tovik adds them when it next loads the file.\n"
            << QString() << 0;
    }
    void checksTheWorkspaceFile() {
        QFETCH(QString, fixture);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(int, exitCode);
        ToolSandbox sandbox;
        // The data folder in the home folder, so its path shows with "~".
        sandbox.environment().insert("TOVIK_DATA_DIR", sandbox.path("home/data"));
        // A null fixture skips writing and an empty one writes an empty file; the QVERIFY catches
        // a fixture that reads back as empty.
        if (!fixture.isNull()) {
            QString text;
            if (!fixture.isEmpty()) {
                text = test::readText(test::sourcePath("tests/app/cli/fixtures/") + fixture);
                QVERIFY(!text.isEmpty());
            }
            text.replace("@ROOT@", sandbox.root());
            QVERIFY(test::writeBytes(sandbox.path("home/data/workspaces.json"), text.toUtf8()));
        }
        // validate is accepted for check.
        const ToolRun run = sandbox.run({"validate"});
        QCOMPARE(run.out, QString(out).replace("@ROOT@", sandbox.root()));
        QCOMPARE(run.err, err);
        QCOMPARE(run.exitCode, exitCode);
    }

    // --- agent guide ---

    void printsTheAgentGuide() {
        ToolSandbox sandbox;
        // A data folder with a space in its name shows unquoted, and under ~ because it sits in
        // the sandbox home.
        sandbox.environment().insert("TOVIK_DATA_DIR", sandbox.path("home/My Data"));
        const ToolRun guide = sandbox.run({"agent-guide"});
        QCOMPARE(guide.exitCode, 0);
        const QStringList lines = guide.out.split('\n');
        QCOMPARE(lines.first(),
                 QStringLiteral("# Tovik Launcher: setting up workspaces (for AI agents and scripts)"));
        QVERIFY(lines.contains(QStringLiteral("    ~/My Data/workspaces.json")));
        // The sections in their order.
        qsizetype previous = -1;
        for (const char* heading :
             {"## Rules", "## Workspace", "## Step", "## Step kinds",
              "## Conditions (for `onlyIf` and `waitFor`)", "## Recipes", "## Other commands"}) {
            // indexOf returns -1 for a missing heading, which fails the greater-than check, so
            // every heading must be present and come after the one before it.
            const qsizetype index = lines.indexOf(QString::fromLatin1(heading));
            QVERIFY2(index > previous, heading);
            previous = index;
        }
        QVERIFY(guide.out.contains("within about two seconds"));
        // The guide's example paths use /home, never /Users, and its last line is the import
        // entry.
        QVERIFY(guide.out.contains("\"file:///home/me/Projects/Site/\""));
        QVERIFY(!guide.out.contains("/Users/"));
        QVERIFY(guide.out.endsWith("    tovik import <file>      add a .tovik file\n"));

        // The same text under every alias and as "tl": the commands it teaches are tovik's.
        QCOMPARE(sandbox.run({"agents"}).out, guide.out);
        QCOMPARE(runAsTl(sandbox, {"ai"}).out, guide.out);

        // A data folder outside home prints as its absolute path, space included.
        sandbox.environment().insert("TOVIK_DATA_DIR", "/srv/shared data");
        QVERIFY(sandbox.run({"ai"}).out.split('\n').contains(
            QStringLiteral("    /srv/shared data/workspaces.json")));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCliTools)
#include "tst_clitools.moc"
