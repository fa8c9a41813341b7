// `tovik status`: the application's report read back, and the tool's own view of dev servers
// when the application does not run or does not answer. The end-to-end cases run the built tool
// against a stand-in application on a bus of the test's own and real listeners on loopback.

#include "app/cli/StatusCommand.h"
#include "clitools_support.h"

#include <QElapsedTimer>
#include <QTest>

using namespace tovik;
using test::ToolRun;
using test::ToolSandbox;
using test::workspaceIn;
using TovikCLI::statusReport::OpenEntry;

namespace {

// Checks how `tovik status` reads the application's status report and how it falls back to its own
// list of dev servers. freshReport, openListLines and devServerEntries are called directly with
// fixed times, rows and process lists. The other cases run the built tool through a ToolSandbox.
// Some of them put a StatusPeer on a private bus, given the report path data/status.json and a
// template. The three notes are the lines the tool prints after the list when it falls back or
// when windows are hidden.
const QString notRunningNote =
    QStringLiteral("(Tovik Launcher isn't running, so only dev servers are shown.)");
// Unlike notRunningNote, this one is printed when the application was reached over the bus but
// gave no fresh report.
const QString noAnswerNote = QStringLiteral("(Tovik Launcher didn't answer, so only dev servers are shown.)");
// Printed after the list when the report says canSeeWindows is false.
const QString windowNote =
    QStringLiteral("(Windows aren't visible until Tovik Launcher 2 has window access.)");
// The request and read times bracket the freshness check in readsTheReport: a report generated at
// 1764950400.25 is accepted, one at 1764950400.24 is not.
const double requestTime = 1764950400.25;
// The report is read two seconds after the request.
const double readTime = requestTime + 2;

// Resolves a fixture name under tests/app/cli/fixtures through test::sourcePath.
QString fixturePath(const QString& name) {
    return test::sourcePath(QStringLiteral("tests/app/cli/fixtures/") + name);
}

// Builds a node process with the given ports; an empty folder leaves workingDirectory unset, as
// for process 14 in gathersDevServerPortsPerWorkspace, which then matches no workspace.
ListeningProcess listening(qint32 pid, QList<qint64> ports, const QString& folder) {
    ListeningProcess process;
    process.pid = pid;
    process.command = QStringLiteral("node");
    process.ports = std::move(ports);
    if (!folder.isEmpty())
        process.workingDirectory = FileUrl::fromLocalPath(folder, true);
    return process;
}

} // namespace

// Registers QList<OpenEntry> with the meta-type system, which QTest::addColumn and QFETCH need for
// a column of that type.
Q_DECLARE_METATYPE(QList<OpenEntry>)

class TestCliStatus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the report bytes, whether freshReport accepts them against requestTime and
    // readTime, and, for accepted rows, the entries and the windowsHidden flag it yields.
    void readsTheReport_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("fresh");
        QTest::addColumn<QList<OpenEntry>>("entries");
        QTest::addColumn<bool>("windowsHidden");

        const QList<OpenEntry> none;
        const QList<OpenEntry> website{{"Website", "Firefox"}};
        QTest::newRow("generated at the request time")
            << QByteArray("{\"generated\": 1764950400.25, \"open\": []}") << true << none << false;
        // Items are joined with a space, a middle dot and a space: ["Code", ":3000"] becomes "Code
        // · :3000".
        QTest::newRow("generated after it, items joined")
            << QByteArray("{\"generated\": 1764950401, \"open\": [{\"name\": \"api\", \"items\": [\"Code\", "
                          "\":3000\"]}]}")
            << true << QList<OpenEntry>{{"api", "Code \u00B7 :3000"}} << false;
        QTest::newRow("generated before it")
            << QByteArray("{\"generated\": 1764950400.24, \"open\": []}") << false << none << false;
        QTest::newRow("generated at the time of reading")
            << QByteArray("{\"generated\": 1764950402.25, \"open\": []}") << true << none << false;
        // A report stamped shortly after the read time still counts: 1764950403.2 lies 0.95 s
        // after readTime 1764950402.25.
        QTest::newRow("generated within the clock's second after reading")
            << QByteArray("{\"generated\": 1764950403.2, \"open\": []}") << true << none << false;
        // A stamp further ahead is refused, so the planted entry is never returned.
        QTest::newRow("generated in the future")
            << QByteArray("{\"generated\": 1764950460, \"open\": [{\"name\": \"Planted\"}]}") << false << none
            << false;
        QTest::newRow("generated far in the future")
            << QByteArray("{\"generated\": 99999999999, \"open\": []}") << false << none << false;
        // Without a numeric generated member the report is rejected outright; the text and Boolean
        // rows below fail the same way.
        QTest::newRow("generated missing") << QByteArray("{\"open\": []}") << false << none << false;
        QTest::newRow("generated as text")
            << QByteArray("{\"generated\": \"1764950401\"}") << false << none << false;
        QTest::newRow("generated as a Boolean")
            << QByteArray("{\"generated\": true}") << false << none << false;
        QTest::newRow("not JSON") << QByteArray("{\"generated\": 1764950401,") << false << none << false;
        QTest::newRow("a list at the top")
            << QByteArray("[{\"generated\": 1764950401}]") << false << none << false;
        QTest::newRow("empty file") << QByteArray() << false << none << false;
        // From here on the report is fresh and only the open list varies: a missing open member,
        // or one that is not a list, yields no entries.
        QTest::newRow("without open") << QByteArray("{\"generated\": 1764950401}") << true << none << false;
        QTest::newRow("open that is not a list")
            << QByteArray("{\"generated\": 1764950401, \"open\": {}}") << true << none << false;
        // One element that is not an object drops the whole list, not just that element, while the
        // report stays fresh.
        QTest::newRow("open with one entry that is not an object")
            << QByteArray("{\"generated\": 1764950401, \"open\": [{\"name\": \"Website\"}, 3]}") << true
            << none << false;
        // A name that is not a string shows as "?", and an entry without items gets an empty
        // detail.
        QTest::newRow("entry without a string name")
            << QByteArray(
                   "{\"generated\": 1764950401, \"open\": [{\"name\": 7, \"items\": [\"Firefox\"]}, {}]}")
            << true << QList<OpenEntry>{{"?", "Firefox"}, {"?", ""}} << false;
        // A single non-string item empties the whole detail instead of skipping that item.
        QTest::newRow("items that are not all strings")
            << QByteArray(
                   "{\"generated\": 1764950401, \"open\": [{\"name\": \"Website\", \"items\": [\"Firefox\", "
                   "2]}]}")
            << true << QList<OpenEntry>{{"Website", ""}} << false;
        // windowsHidden is true only when canSeeWindows is the Boolean false; true, a missing
        // member or 0 all leave it false.
        QTest::newRow("cannot see windows")
            << QByteArray(
                   "{\"generated\": 1764950401, \"canSeeWindows\": false, \"open\": [{\"name\": \"Website\", "
                   "\"items\": [\"Firefox\"]}]}")
            << true << website << true;
        QTest::newRow("can see windows")
            << QByteArray(
                   "{\"generated\": 1764950401, \"canSeeWindows\": true, \"open\": [{\"name\": \"Website\", "
                   "\"items\": [\"Firefox\"]}]}")
            << true << website << false;
        QTest::newRow("canSeeWindows not a Boolean")
            << QByteArray("{\"generated\": 1764950401, \"canSeeWindows\": 0}") << true << none << false;
    }
    // Entries and the windows flag are compared only for rows where a report comes back.
    void readsTheReport() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, fresh);
        QFETCH(QList<OpenEntry>, entries);
        QFETCH(bool, windowsHidden);
        const auto report = TovikCLI::statusReport::freshReport(bytes, requestTime, readTime);
        QCOMPARE(report.has_value(), fresh);
        if (!report)
            return;
        QCOMPARE(report->entries, entries);
        QCOMPARE(report->windowsHidden, windowsHidden);
    }

    void printsTheOpenList() {
        using TovikCLI::statusReport::openListLines;
        // An empty list prints one fixed line instead of nothing.
        QCOMPARE(openListLines({}), QStringList{"No workspaces are open."});
        // Names are trimmed before the width is measured; a 10-character name puts every
        // detail in column 13, and an empty detail still gets its padding.
        QCOMPARE(openListLines({{" \tWebsite  ", "Firefox"}, {"Client API", ":3000"}, {"docs", ""}}),
                 (QStringList{"Website     Firefox", "Client API  :3000", "docs        "}));
        // Width counts characters, so the precomposed é in "Café" takes one column: four
        // characters plus two spaces put "a" in column 7, and "api" gets three spaces to match.
        QCOMPARE(openListLines({{"Caf\u00E9", "a"}, {"api", "b"}}), (QStringList{"Caf\u00E9  a", "api   b"}));
    }

    void gathersDevServerPortsPerWorkspace() {
        QTemporaryDir root;
        const QString site = root.filePath("site");
        const QString api = root.filePath("api");
        const QList<Workspace> workspaces{
            workspaceIn("Site", site), workspaceIn("Idle", root.filePath("idle")), workspaceIn("API", api)};
        // Process 10 works in a subfolder of site and still counts for Site. Process 11 adds 3000
        // and a second 8080, which is listed once, sorted. Idle has no process and gets no row,
        // and processes 13 and 14 match no workspace folder. Rows follow the workspace order.
        const QList<ListeningProcess> processes{listening(10, {8080}, site + "/web"),
                                                listening(11, {3000, 8080}, site), listening(12, {5173}, api),
                                                listening(13, {4000}, root.filePath("elsewhere")),
                                                listening(14, {9000}, QString())};
        QCOMPARE(TovikCLI::statusReport::devServerEntries(workspaces, processes),
                 (QList<OpenEntry>{{"Site", ":3000 :8080"}, {"API", ":5173"}}));
    }

    // The application answers: its report is printed as it stands, without a scan of our own.
    void printsTheApplicationsReport_data() {
        // Each row names a report fixture and the exact stdout the tool should print for it.
        QTest::addColumn<QString>("reportTemplate");
        QTest::addColumn<QString>("expected");
        // Names are padded to the longest, "Website", plus two; the window note follows the list.
        QTest::newRow("two open, windows not visible")
            << "clitools_status_report.json"
            << QStringLiteral("api      Visual Studio Code \u00B7 :3000\nWebsite  Firefox\n") + windowNote +
                   "\n";
        QTest::newRow("windows visible") << "clitools_status_seeswindows.json"
                                         << "Website  Firefox\n";
        QTest::newRow("no canSeeWindows member") << "clitools_status_nowindowsflag.json"
                                                 << "Website  Firefox\n";
        QTest::newRow("no open member") << "clitools_status_noopen.json"
                                        << "No workspaces are open.\n";
    }
    void printsTheApplicationsReport() {
        QFETCH(QString, reportTemplate);
        QFETCH(QString, expected);
        test::PrivateBus bus;
        // Without a dbus-daemon there is no private bus for the peer, so the case is skipped
        // rather than failed.
        if (!bus.isRunning())
            QSKIP("dbus-daemon is not available");
        ToolSandbox sandbox;
        sandbox.setBus(bus.address());
        QVERIFY(sandbox.writeWorkspacesFixture("clitools_status_workspaces.json"));
        // A listener in a workspace's folder: were the tool to scan, it would show.
        auto listener = test::startListener({"--v4"}, sandbox.path("work/site"));
        QVERIFY(listener);
        test::StatusPeer peer(bus.address(), sandbox.path("data/status.json"), fixturePath(reportTemplate));
        QVERIFY(peer.isReady());

        // The expected output never contains the work/site listener's port, so a match shows the
        // report was printed without a scan; requests() being 1 shows the tool asked exactly once.
        const ToolRun run = sandbox.run({"status"});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, expected);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(peer.requests(), 1);
    }

    // No fresh answer within the 50 reads from an application that runs: the tool shows what it
    // can see itself, and says the application did not answer (not that it isn't running).
    void fallsBackWithoutAFreshReport_data() {
        QTest::addColumn<QString>("reportTemplate");
        QTest::addColumn<bool>("staleFileBefore");
        // Each row leaves the tool without a fresh report in its own way: stale, malformed or
        // future-stamped from a template, or no template at all with an old report already on
        // disk.
        QTest::newRow("stale report") << "clitools_status_stale.json" << false;
        QTest::newRow("malformed report") << "clitools_status_malformed.json" << false;
        // An empty template name is passed on as a null string, and the report written beforehand
        // is stamped 1000, long before any request.
        QTest::newRow("silent application, old report on disk") << QString() << true;
        QTest::newRow("report from the future") << "clitools_status_future.json" << false;
    }
    void fallsBackWithoutAFreshReport() {
        QFETCH(QString, reportTemplate);
        QFETCH(bool, staleFileBefore);
        test::PrivateBus bus;
        if (!bus.isRunning())
            QSKIP("dbus-daemon is not available");
        ToolSandbox sandbox;
        sandbox.setBus(bus.address());
        QVERIFY(sandbox.writeWorkspacesFixture("clitools_status_workspaces.json"));
        if (staleFileBefore)
            QVERIFY(
                test::writeBytes(sandbox.path("data/status.json"),
                                 "{\"generated\": 1000, \"open\": [{\"name\": \"Old\", \"items\": []}]}"));
        auto listener = test::startListener({"--v4"}, sandbox.path("work/api"));
        QVERIFY(listener);
        test::StatusPeer peer(bus.address(), sandbox.path("data/status.json"),
                              reportTemplate.isEmpty() ? QString() : fixturePath(reportTemplate));
        QVERIFY(peer.isReady());

        // Only the tool's own run is timed, after the bus, listener and peer are ready.
        QElapsedTimer timer;
        timer.start();
        const ToolRun run = sandbox.run({"status"});
        const qint64 elapsed = timer.elapsed();
        // The fallback still scans: the work/api listener shows under API, padded to three
        // characters plus two, followed by noAnswerNote rather than notRunningNote.
        QCOMPARE(run.out, QStringLiteral("API  :%1\n").arg(listener->ports.value(0)) + noAnswerNote + "\n");
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(peer.requests(), 1);
        // 50 reads with 50 ms after each.
        QVERIFY2(elapsed >= 2400, qPrintable(QString::number(elapsed)));
    }

    // No bus is set on this sandbox, so the tool finds no application and ends with
    // notRunningNote.
    void fallsBackWhenTheApplicationIsNotRunning() {
        ToolSandbox sandbox;
        QVERIFY(sandbox.writeWorkspacesFixture("clitools_status_workspaces.json"));
        // A report on disk is never read when nobody was asked for one.
        QVERIFY(test::writeBytes(
            sandbox.path("data/status.json"),
            "{\"generated\": 99999999999, \"open\": [{\"name\": \"Ghost\", \"items\": []}]}"));
        // Site: a listener, a second one on the same port number over IPv6 in a subfolder, and a
        // third on another port; API: one listener; Idle: none.
        auto first = test::startListener({"--v4"}, sandbox.path("work/site"));
        QVERIFY(first);
        // The second listener reuses this port number over IPv6; Site must still show it once.
        const qint64 shared = first->ports.value(0);
        auto second =
            test::startListener({"--port6", QString::number(shared)}, sandbox.path("work/site/sub"));
        // Only the IPv6 listener may be missing because of the machine; every other listener must
        // start.
        if (!second)
            QSKIP("IPv6 loopback is not available");
        auto third = test::startListener({"--v4"}, sandbox.path("work/site"));
        auto api = test::startListener({"--v4"}, sandbox.path("work/api"));
        QVERIFY(third && api);
        // Elsewhere: belongs to no workspace.
        auto stray = test::startListener({"--v4"}, sandbox.path("work/stray"));
        QVERIFY(stray);

        const qint64 other = third->ports.value(0);
        // Ports print in ascending order, so the expected text puts the smaller of the two Site
        // ports first, whichever numbers the system assigned.
        const QString sitePorts =
            QStringLiteral(":%1 :%2").arg(std::min(shared, other)).arg(std::max(shared, other));
        // "st" is accepted for status, and the trailing words are ignored.
        const ToolRun run = sandbox.run({"st", "ignored", "words"});
        QCOMPARE(run.err, QString());
        // Site and API are padded to four characters plus two; Idle, the stray listener and the
        // Ghost entry from disk do not appear.
        QCOMPARE(run.out, QStringLiteral("Site  %1\nAPI   :%2\n").arg(sitePorts).arg(api->ports.value(0)) +
                              notRunningNote + "\n");
        QCOMPARE(run.exitCode, 0);
    }

    // No listener runs in any workspace folder, so the scan finds nothing and the empty-list line
    // comes before the not-running note.
    void saysWhenNothingIsOpen() {
        ToolSandbox sandbox;
        QVERIFY(sandbox.writeWorkspacesFixture("clitools_status_workspaces.json"));
        const ToolRun run = sandbox.run({"status"});
        QCOMPARE(run.out, "No workspaces are open.\n" + notRunningNote + "\n");
        QCOMPARE(run.exitCode, 0);
    }

    void failsWhenTheWorkspaceFileCannotBeRead() {
        ToolSandbox sandbox;
        // A name that is a number makes the workspace file unreadable; the tool then prints
        // nothing on stdout and exits 1 with the reason after the fixed prefix.
        QVERIFY(sandbox.writeWorkspaces("[{\"name\": 3}]"));
        const ToolRun run = sandbox.run({"status"});
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith("tovik: Couldn't read workspaces.json: "), qPrintable(run.err));
        QCOMPARE(run.exitCode, 1);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCliStatus)
#include "tst_clistatus.moc"
