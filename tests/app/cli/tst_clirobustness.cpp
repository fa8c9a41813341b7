// The tool under hostile names and broken surroundings, run for real: what reaches the terminal,
// where exports land, which data files are opened at all, failed writes, the git it runs, which
// listeners a workspace claims, failures that must not look like success, and a missing HOME.

#include "app/cli/ToolCommands.h"
#include "app/cli/TovikCLI.h"
#include "cli_sandbox.h"
#include "core/engine/PortScanner.h"
#include "platform/paths/UserFolders.h"
#include "tests/helpers/ports_listener_client.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tovik;
using test::ToolRun;
using test::ToolSandbox;

namespace {

// The raw escape byte. Every row of hostileInputAndFailures requires that neither stdout nor
// stderr contains it, so each control in a name, an argument or a step's output must reach the
// terminal as visible text.
const QByteArray escape = "\x1b";

// Gives an ISO 8601 UTC timestamp the given number of minutes before now. For example, 10 gives
// the time ten minutes ago, so session entries built with it fall inside a recent range such as
// the one --week asks for, whenever the test runs.
QString isoMinutesAgo(int minutes) {
    return QDateTime::currentDateTimeUtc().addSecs(-60 * minutes).toString(Qt::ISODate);
}

// Gives the current user's home folder as the password database records it, independent of HOME.
// Returns an empty string when there is no entry or the entry has no folder.
QString passwordHome() {
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? QString::fromLocal8Bit(entry->pw_dir) : QString();
}

// Reports success only when git exits normally with code 0 within 20 seconds. A timeout, a crash
// or a failing command all count as failure.
bool runGit(const QString& folder, const QStringList& arguments) {
    QProcess git;
    git.setWorkingDirectory(folder);
    git.start(QStringLiteral("git"), arguments);
    return git.waitForFinished(20000) && git.exitStatus() == QProcess::NormalExit && git.exitCode() == 0;
}

} // namespace

// Most tests run the real tool binary inside a fresh ToolSandbox and judge it only by exit code,
// stdout, stderr and the files left behind. Two tests call the tool's functions in-process
// instead.
class TestCliRobustness : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A mistyped command asks instead of launching whatever name holds its letters; a name, its
    // beginning, one of its words or scattered letters with no command near still launch.
    void typos_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // Each mistyped row expects exactly this one line on stderr, exit code 2 and nothing on
        // stdout, with %1 filled in by the suggested command.
        const QString hint = QStringLiteral("tovik: Did you mean `tovik %1`?\n");
        QTest::newRow("port") << "port" << 2 << "" << hint.arg("ports");
        QTest::newRow("lst") << "lst" << 2 << "" << hint.arg("list");
        QTest::newRow("lsit") << "lsit" << 2 << "" << hint.arg("list");
        QTest::newRow("prots") << "prots" << 2 << "" << hint.arg("ports");
        QTest::newRow("statsu") << "statsu" << 2 << "" << hint.arg("status");
        // A full name launches with exit code 0. Stdout holds the launch header, then one checked
        // line per step with the step's own output after the dash.
        QTest::newRow("a name") << "site" << 0 << "Launching Site\n  ✓ Run echo site — site\n"
                                << "";
        // A beginning of a workspace's name launches that workspace, even when it looks like the
        // start of a command.
        QTest::newRow("a name's beginning that looks like a command")
            << "expo" << 0 << "Launching Exposure Lab\n  ✓ Run echo lab — lab\n"
            << "";
        // A whole word of "Sales Reports" picks it. "Reporting monitor" shares the letters but
        // must not run; its step would create work/wrong.
        QTest::newRow("a whole word of a name")
            << "reports" << 0 << "Launching Sales Reports\n  ✓ Run echo sales — sales\n"
            << "";
        QTest::newRow("scattered letters, no command near")
            << "slsrpt" << 0 << "Launching Sales Reports\n  ✓ Run echo sales — sales\n"
            << "";
    }
    void typos() {
        QFETCH(QString, typed);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        ToolSandbox sandbox;
        // Four workspaces for every typo row. "Reporting monitor" is a decoy whose only step
        // touches a file, so choosing it by mistake leaves evidence.
        QVERIFY(sandbox.writeWorkspaces(
            "[ {\"name\": \"Site\", \"steps\": [{\"kind\": {\"type\": \"runCommand\", \"script\": \"echo "
            "site\"}}]}, {\"name\": \"Exposure Lab\", \"steps\": [{\"kind\": {\"type\": \"runCommand\", "
            "\"script\": \"echo lab\"}}]}, {\"name\": \"Sales Reports\", \"steps\": [{\"kind\": {\"type\": "
            "\"runCommand\", \"script\": \"echo sales\"}}]}, {\"name\": \"Reporting monitor\", \"steps\": "
            "[{\"kind\": {\"type\": \"runCommand\", \"script\": \"touch wrong\"}}]} ]"));
        const ToolRun run = sandbox.run({typed});
        QCOMPARE(run.err, err);
        QCOMPARE(run.out, out);
        QCOMPARE(run.exitCode, exitCode);
        // Checked for every row, including the ones that launch correctly, so that no fuzzy match
        // fell on the decoy.
        QVERIFY(!QFileInfo::exists(sandbox.path("work/wrong")));
    }

    // Each row runs the real tool in a sandbox of its own. "@ROOT@" in the files and arguments
    // is the sandbox's folder.
    void hostileInputAndFailures_data() {
        // Names an environment prepared before the run. An empty setup means a plain sandbox and
        // an ordinary sandbox.run.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("workspaces");
        QTest::addColumn<QString>("sessions");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // Each entry is a substring that must appear after @ROOT@ substitution. createdFiles lists
        // sandbox-relative paths that must exist afterwards.
        QTest::addColumn<QStringList>("outHas");
        QTest::addColumn<QStringList>("errHas");
        QTest::addColumn<QStringList>("createdFiles");

        // An empty workspaces or sessions value means that file is not written at all. This lets
        // the missing-file and setup rows start without it.
        const QString none;
        // A workspace whose name holds controls, a newline and a reordering mark, and whose step
        // prints a control sequence. The expected strings show each one as a backslash escape.
        const QString evil =
            "[{\"name\": \"Evil\\u001b\\u005d0;owned\\u0007\\nFake row\\u202e\", \"steps\": [ {\"kind\": "
            "{\"type\": \"runCommand\", \"script\": \"printf \\u0027done\\\\033[2J\\\\n\\u0027\"}}]}]";

        // Controls and reordering marks reach the terminal as visible escapes.
        QTest::newRow("list shows controls")
            << "" << evil << none << QStringList{"list"} << 0
            << QStringList{"Evil\\x1B]0;owned\\x07\\x0AFake row\\u202E"} << QStringList{} << QStringList{};
        // The launch header and the step's output after the dash are both escaped, not only the
        // name in listings.
        QTest::newRow("launch lines show controls")
            << "" << evil << none << QStringList{"evil"} << 0
            << QStringList{"Launching Evil\\x1B]0;owned\\x07\\x0AFake row\\u202E\n", "— done\\x1B[2J\n"}
            << QStringList{} << QStringList{};
        // The unmatched argument itself carries an escape sequence. It is echoed back escaped in
        // the error, with exit code 2.
        QTest::newRow("errors show controls")
            << "" << evil << none << QStringList{"zzz\x1b[31m"} << 2 << QStringList{}
            << QStringList{"No workspace matches “zzz\\x1B[31m”"} << QStringList{};
        // The session starts 10 minutes ago and ends 1 minute ago, so it falls within --week and
        // its name is printed.
        QTest::newRow("log shows controls")
            << "" << none
            << QStringLiteral("[{\"id\": \"5A000000-0000-4000-8000-000000000001\", \"workspaceID\": "
                              "\"0E1D2C3B-4A59-4687-9766-554433221100\", \"workspaceName\": "
                              "\"Log\\u001b[5m\", \"start\": \"%1\", \"end\": \"%2\", \"lastSeen\": \"%2\"}]")
                   .arg(isoMinutesAgo(10), isoMinutesAgo(1))
            << QStringList{"log", "--week"} << 0 << QStringList{"Log\\x1B[5m"} << QStringList{}
            << QStringList{};

        // A failed step shows the end of what it said, and how much more there was.
        QTest::newRow("long failure shows its last lines")
            << ""
            << "[{\"name\": \"Noisy\", \"steps\": [{\"kind\": {\"type\": \"runCommand\", \"script\": \"seq 1 "
               "100000 >&2; exit 3\"}}]}]"
            << none << QStringList{"noisy"} << 1
            << QStringList{"  ✗ Run seq 1 100000 >&2; exit 3 — Command failed (3): "
                           "99996\n99997\n99998\n99999\n"
                           "100000\n(99995 more lines)\n"}
            << QStringList{} << QStringList{};

        // An export's default file name is the workspace's name made into one file name here.
        const QString exports =
            "[ {\"id\": \"E0000000-0000-4000-8000-000000000001\", \"name\": \"Frontend/Backend\"}, {\"id\": "
            "\"E0000000-0000-4000-8000-000000000002\", \"name\": \"..\"}, {\"id\": "
            "\"E0000000-0000-4000-8000-000000000003\", \"name\": \"/@ROOT@/escaped\"}, {\"id\": "
            "\"E0000000-0000-4000-8000-000000000004\", \"name\": \"   \"}, {\"id\": "
            "\"E0000000-0000-4000-8000-000000000005\", \"name\": \".hidden\"}]";
        // The slash in "Frontend/Backend" becomes a dash, so the export lands as one file in the
        // current folder rather than in a subfolder.
        QTest::newRow("export of a name with a slash")
            << "" << exports << none << QStringList{"export", "E0000000-0000-4000-8000-000000000001"} << 0
            << QStringList{"to @ROOT@/work/Frontend-Backend.tovik"} << QStringList{}
            << QStringList{"work/Frontend-Backend.tovik"};
        // A name of ".." cannot serve as a file name, so the default "Workspace" is used.
        QTest::newRow("export of ..")
            << "" << exports << none << QStringList{"export", "E0000000-0000-4000-8000-000000000002"} << 0
            << QStringList{"to @ROOT@/work/Workspace.tovik"} << QStringList{}
            << QStringList{"work/Workspace.tovik"};
        // After substitution the name begins with a slash followed by the sandbox's absolute path.
        // The output only has to show a name under work/ that begins with a dash, meaning the
        // slashes were replaced rather than followed. The checks after the run still demand
        // exactly one visible file in work.
        QTest::newRow("export of an absolute path")
            << "" << exports << none << QStringList{"export", "E0000000-0000-4000-8000-000000000003"} << 0
            << QStringList{"/work/-"} << QStringList{} << QStringList{};
        // A name of only blanks also falls back to Workspace.tovik.
        QTest::newRow("export of blanks")
            << "" << exports << none << QStringList{"export", "E0000000-0000-4000-8000-000000000004"} << 0
            << QStringList{"to @ROOT@/work/Workspace.tovik"} << QStringList{}
            << QStringList{"work/Workspace.tovik"};
        // The leading dot is dropped, so the export does not become a hidden file.
        QTest::newRow("export of a hidden name")
            << "" << exports << none << QStringList{"export", "E0000000-0000-4000-8000-000000000005"} << 0
            << QStringList{"to @ROOT@/work/hidden.tovik"} << QStringList{}
            << QStringList{"work/hidden.tovik"};

        // Only a regular file of a sane size is read; only a missing one "doesn't exist".
        QTest::newRow("check: a folder where the file should be")
            << "workspaces-folder" << none << none << QStringList{"check"} << 1 << QStringList{}
            << QStringList{"tovik: Couldn't read @ROOT@/data/workspaces.json: it is a folder, not a file\n"}
            << QStringList{};
        // A FIFO has no writer here, so opening it for reading would block. Exit code 1 and the
        // message show the tool rejected it by its type.
        QTest::newRow("list: a FIFO")
            << "workspaces-fifo" << none << none << QStringList{"list"} << 1 << QStringList{}
            << QStringList{"it is not a regular file"} << QStringList{};
        // The completion command takes the same check as list, with exit code 1.
        QTest::newRow("completion names: a FIFO")
            << "workspaces-fifo" << none << none << QStringList{"__names", "-0"} << 1 << QStringList{}
            << QStringList{"it is not a regular file"} << QStringList{};
        // The link points to /dev/zero, whose reading never ends. The link is followed and the
        // target is rejected as not regular.
        QTest::newRow("check: a link to an endless device")
            << "workspaces-zero" << none << none << QStringList{"check"} << 1 << QStringList{}
            << QStringList{"it is not a regular file"} << QStringList{};
        // The setup makes a 200 MiB file. The launch is refused by size with exit code 1.
        QTest::newRow("launch: a file too large")
            << "workspaces-huge" << none << none << QStringList{"site"} << 1 << QStringList{}
            << QStringList{"it is larger than"} << QStringList{};
        // The time log gets the same type check as the workspaces file, with the full path in the
        // message.
        QTest::newRow("log: a link to an endless device")
            << "sessions-zero" << none << none << QStringList{"log"} << 1 << QStringList{}
            << QStringList{"tovik: Couldn't read @ROOT@/data/sessions.json: it is not a regular file\n"}
            << QStringList{};
        // Only absence is harmless: check exits 0 and says on stdout that the file doesn't exist.
        QTest::newRow("check: missing") << "" << none << none << QStringList{"check"} << 0
                                        << QStringList{"doesn't exist"} << QStringList{} << QStringList{};

        // Output that cannot be written is a failure; a reader that goes away ends no launch.
        QTest::newRow("list to a full disk")
            << "stdout-full"
            << "[{\"name\": \"Site\"}]" << none << QStringList{"list", "--json"} << 1 << QStringList{}
            << QStringList{"tovik: Couldn't write the output: No space left on device\n"} << QStringList{};
        // Arguments stay empty because the setup branch starts "tovik steps" itself. The first
        // step kills the pipe's reader. Exit code 1 and "Broken pipe" are expected, and the third
        // step must still create last-step-ran.
        QTest::newRow("launch whose reader goes away")
            << "reader-goes"
            << "[{\"name\": \"Steps\", \"steps\": [ {\"kind\": {\"type\": \"runCommand\", \"script\": "
               "\"until [ -s \\u0027@ROOT@/reader.pid\\u0027 ]; do sleep 0.01; done; pid=$(cat "
               "\\u0027@ROOT@/reader.pid\\u0027); kill -9 $pid; while [ -e /proc/$pid/fd/0 ]; do sleep 0.01; "
               "done\"}}, {\"kind\": {\"type\": \"runCommand\", \"script\": \"echo two\"}}, {\"kind\": "
               "{\"type\": \"runCommand\", \"script\": \"touch \\u0027@ROOT@/last-step-ran\\u0027\"}}]}]"
            << none << QStringList{} << 1 << QStringList{}
            << QStringList{"Couldn't write the output: Broken pipe"} << QStringList{"last-step-ran"};

        // Listing never runs the repository's own file-system monitor.
        QTest::newRow("list in a repository with a monitor")
            << "git-monitor"
            << "[{\"name\": \"Repo\", \"steps\": [{\"kind\": {\"type\": \"runCommand\", \"script\": "
               "\"true\", \"cwd\": \"file://@ROOT@/repo/\"}}]}]"
            << none << QStringList{"list"} << 0 << QStringList{"Repo"} << QStringList{} << QStringList{};

        // Broad shared folders claim no listener; the server's own folder does.
        QTest::newRow("status: shared folders claim nothing")
            << "listener"
            << "[{\"name\": \"Whole tmp\", \"steps\": [{\"kind\": {\"type\": \"openPath\", \"path\": "
               "\"file:///tmp/\"}}]}, {\"name\": \"Above home\", \"steps\": [{\"kind\": {\"type\": "
               "\"openPath\", \"path\": \"file://@ROOT@/\"}}]}, {\"name\": \"Var\", \"steps\": [{\"kind\": "
               "{\"type\": \"openPath\", \"path\": \"file:///var/\"}}]}, {\"name\": \"Own server\", "
               "\"steps\": [{\"kind\": {\"type\": \"openPath\", \"path\": \"file://@ROOT@/work/server/\"}}]}]"
            << none << QStringList{"status"} << 0 << QStringList{"Own server  :"} << QStringList{}
            << QStringList{};

        // The listener's process name carries an escape and a reordering mark. The ports listing
        // must show both escaped.
        QTest::newRow("ports show process names with controls")
            << "listener"
            << "[]" << none << QStringList{"ports", "--all"} << 0 << QStringList{"srv\\x1B[31m\\u202E"}
            << QStringList{} << QStringList{};

        // Failures say what failed.
        QTest::newRow("reveal with nothing to show it")
            << ""
            << "[{\"name\": \"Reveal\", \"steps\": [{\"kind\": {\"type\": \"revealInFinder\", \"path\": "
               "\"file://@ROOT@/work/\"}}]}]"
            << none << QStringList{"reveal"} << 1
            << QStringList{"  ✗ Reveal work in the file manager — Nothing could open work\n"} << QStringList{}
            << QStringList{};
        // Nothing answers at this address, so the step fails with exit code 1 and says what it
        // could not open.
        QTest::newRow("an address nothing opens")
            << ""
            << "[{\"name\": \"Web\", \"steps\": [{\"kind\": {\"type\": \"openURL\", \"url\": "
               "\"http://127.0.0.1:1/\"}}]}]"
            << none << QStringList{"web"} << 1 << QStringList{"— Nothing could open http://127.0.0.1:1/\n"}
            << QStringList{} << QStringList{};
        // Text that is not JSON makes log fail with exit code 1 and a message naming the file.
        QTest::newRow("log of an unreadable time log")
            << "" << none << "not json" << QStringList{"log"} << 1 << QStringList{}
            << QStringList{"tovik: Couldn't read @ROOT@/data/sessions.json: it isn't a valid time log\n"}
            << QStringList{};
        // lastSeen is 65 minutes ago and start is 5 minutes ago, so lastSeen precedes start. The
        // CSV row must end in 0.0 rather than a negative figure, with exit code 0.
        QTest::newRow("a session seen last before it began")
            << "" << none
            << QStringLiteral("[{\"id\": \"5A000000-0000-4000-8000-000000000001\", \"workspaceID\": "
                              "\"0E1D2C3B-4A59-4687-9766-554433221100\", \"workspaceName\": \"Backwards\", "
                              "\"start\": \"%1\", \"lastSeen\": \"%2\"}]")
                   .arg(isoMinutesAgo(5), isoMinutesAgo(65))
            << QStringList{"log", "--csv"} << 0 << QStringList{",0.0\n"} << QStringList{} << QStringList{};

        // Without HOME the home folder comes from the password database.
        QTest::newRow("no HOME") << "no-home" << none << none << QStringList{"agent-guide"} << 0
                                 << QStringList{"\n    ~/.local/share/"} << QStringList{} << QStringList{};
    }
    void hostileInputAndFailures() {
        QFETCH(QString, setup);
        QFETCH(QString, workspaces);
        QFETCH(QString, sessions);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QStringList, outHas);
        QFETCH(QStringList, errHas);
        QFETCH(QStringList, createdFiles);

        ToolSandbox sandbox;
        const QString root = sandbox.root();
        // Replaces every @ROOT@ with the sandbox's folder. It is applied alike to arguments, file
        // contents and expected text, so rows can name absolute paths before the sandbox exists.
        auto rooted = [&root](QString text) { return text.replace(QStringLiteral("@ROOT@"), root); };
        for (QString& argument : arguments)
            argument = rooted(argument);
        // Files are written only for non-empty columns. Setup branches that put a folder, FIFO,
        // link or huge file at the same path therefore find it free.
        if (!workspaces.isEmpty())
            QVERIFY(sandbox.writeWorkspaces(rooted(workspaces).toUtf8()));
        if (!sessions.isEmpty())
            QVERIFY(test::writeBytes(sandbox.path("data/sessions.json"), rooted(sessions).toUtf8()));
        const QString workspacesFile = sandbox.path("data/workspaces.json");

        // Constructed for every row but started only for the "listener" setup. It lives until the
        // test returns, so the server is still listening while status and ports run.
        test::PortsListener listener;
        ToolRun run;
        if (setup == "workspaces-folder") {
            QVERIFY(QDir().mkpath(workspacesFile));
        } else if (setup == "workspaces-fifo") {
            // Creates the FIFO at the workspaces file's path with mode 0600. mkfifo returns 0 on
            // success.
            QCOMPARE(::mkfifo(QFile::encodeName(workspacesFile).constData(), 0600), 0);
        } else if (setup == "workspaces-zero") {
            QVERIFY(QFile::link("/dev/zero", workspacesFile));
        } else if (setup == "sessions-zero") {
            QVERIFY(QFile::link("/dev/zero", sandbox.path("data/sessions.json")));
        } else if (setup == "workspaces-huge") {
            QFile huge(workspacesFile);
            // resize extends the empty file to 200 × 1024 × 1024 = 209,715,200 bytes without
            // writing any data.
            QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(200) * 1024 * 1024));
        } else if (setup == "git-monitor") {
            QVERIFY(QDir().mkpath(sandbox.path("repo")));
            QVERIFY(runGit(sandbox.path("repo"), {"init", "-q"}));
            // The repository's monitor command touches monitor-ran and then fails. If any git the
            // tool runs consulted the monitor, that file would appear, and the check at the end
            // rejects it.
            QVERIFY(runGit(sandbox.path("repo"), {"config", "core.fsmonitor",
                                                  "touch '" + sandbox.path("monitor-ran") + "'; false"}));
        } else if (setup == "listener") {
            QVERIFY(QDir().mkpath(sandbox.path("work/server")));
            // The listener serves from work/server, the folder only the "Own server" workspace
            // names. Its process name carries controls for the ports row.
            QVERIFY(listener.start({"--v4", "--name", "srv\x1b[31m\u202e"}, sandbox.path("work/server")));
        } else if (setup == "no-home") {
            // With "/" as home, a path built from it would read "//.local", which the final check
            // for this setup rejects.
            if (passwordHome().isEmpty() || passwordHome() == "/")
                QSKIP("this user has no home folder in the password database");
            // All four variables are removed, so the home folder and data folders can only come
            // from the password database.
            for (const char* name : {"HOME", "TOVIK_DATA_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
                sandbox.environment().remove(QString::fromLatin1(name));
        }

        // Stdout goes to /dev/full, where every write fails with "No space left on device". Stdout
        // is not captured, so out stays empty.
        if (setup == "stdout-full") {
            QProcess tool;
            tool.setProcessEnvironment(sandbox.environment());
            tool.setWorkingDirectory(sandbox.path("work"));
            tool.setStandardOutputFile("/dev/full");
            tool.start(QDir(test::appBinDir()).filePath("tovik"), arguments);
            QVERIFY(tool.waitForFinished(60000));
            // The exit code counts only on a normal exit; a crash becomes -1 so it can never match
            // an expected code.
            run = {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1, QString(),
                   QString::fromUtf8(tool.readAllStandardError())};
        } else if (setup == "reader-goes") {
            // The first step ends the reader and waits until its end of the pipe is closed.
            QProcess shell;
            QProcessEnvironment environment = sandbox.environment();
            // PATH is extended so the bash script can start the built tovik by name.
            environment.insert("PATH", test::appBinDir() + ":" + environment.value("PATH"));
            shell.setProcessEnvironment(environment);
            shell.setWorkingDirectory(sandbox.path("work"));
            // "$1" is the sandbox root, since "bash" fills $0. The subshell writes its own pid,
            // then execs sleep under that pid, so the killed process is the pipe's reader.
            // PIPESTATUS[0] prints tovik's exit code on stdout.
            shell.start("bash", {"-c",
                                 "tovik steps | (echo $BASHPID > \"$1/reader.pid\"; exec sleep 60); "
                                 "echo \"${PIPESTATUS[0]}\"",
                                 "bash", root});
            QVERIFY(shell.waitForFinished(60000));
            // The exit code is the number the script printed, not bash's own status, which would
            // be sleep's.
            run = {QString::fromUtf8(shell.readAllStandardOutput()).trimmed().toInt(), QString(),
                   QString::fromUtf8(shell.readAllStandardError())};
        } else {
            // Other rows use a 30-second limit, which also bounds rows whose file reads could
            // otherwise wait forever.
            run = sandbox.run(arguments, QString(), 30000);
        }

        for (const QString& expected : outHas)
            QVERIFY2(run.out.contains(rooted(expected)), qPrintable(run.out));
        for (const QString& expected : errHas)
            QVERIFY2(run.err.contains(rooted(expected)), qPrintable(run.err));
        QVERIFY2(!run.out.contains(escape) && !run.err.contains(escape), qPrintable(run.out + run.err));
        // The reordering mark may never reach stdout raw, whatever the row.
        QVERIFY(!run.out.contains(QChar(0x202E)));
        QCOMPARE(run.exitCode, exitCode);
        for (const QString& file : createdFiles)
            QVERIFY2(QFileInfo::exists(sandbox.path(file)), qPrintable(file));

        // These checks apply only to export rows in a plain sandbox, where the sandbox's top level
        // has a known content.
        if (setup.isEmpty() && !arguments.isEmpty() && arguments.first() == "export") {
            // Nothing lands beside the current folder or above it.
            const QStringList around =
                QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            // The sandbox's top level must hold exactly these six entries, so no export landed
            // beside or above the current folder.
            QCOMPARE(around, (QStringList{"data", "data-dirs", "home", "work", "xdg-config", "xdg-data"}));
            const QStringList exported = QDir(sandbox.path("work")).entryList(QDir::Files | QDir::Hidden);
            // Exactly one file, and not a hidden one, must be in work after any export.
            QCOMPARE(exported.size(), 1);
            QVERIFY(!exported.first().startsWith('.'));
        }
        if (setup == "git-monitor")
            QVERIFY(!QFileInfo::exists(sandbox.path("monitor-ran")));
        if (setup == "listener") {
            // Broad folders such as /tmp, the sandbox root and /var must not claim the listener in
            // status. outHas already requires the server's own folder to claim it.
            for (const char* name : {"Whole tmp", "Above home", "Var"})
                QVERIFY2(!run.out.contains(QLatin1String(name)), qPrintable(run.out));
        }
        if (setup == "no-home")
            QVERIFY2(!run.out.contains("//.local"), qPrintable(run.out));
    }

    // The process table's names are shown as safely as the workspace names.
    void portRowsShowControls() {
        ListeningProcess process;
        process.pid = 4242;
        process.command = QStringLiteral("srv\x1b]2;x\x07");
        process.ports = {5173};
        process.workingDirectory = FileUrl::fromLocalPath(QStringLiteral("/srv/a\nb"), true);
        // The row reads port, command, pid and folder, separated by two spaces. The newline in the
        // folder shows as \x0A, just as controls do in the command.
        const QStringList rows = TovikCLI::portRows({process}, {});
        QCOMPARE(rows, QStringList{":5173  srv\\x1B]2;x\\x07  4242  /srv/a\\x0Ab"});
    }

    void homeFromThePasswordDatabase() {
        const QString home = passwordHome();
        if (home.isEmpty())
            QSKIP("this user has no entry in the password database");
        const QByteArray saved = qgetenv("HOME");
        // HOME is restored when the test ends, whichever way it ends, so later tests see the
        // original value.
        const auto restore = qScopeGuard([&saved] { qputenv("HOME", saved); });
        // Both an unset HOME and an empty HOME must fall back to the password database's folder.
        for (const bool empty : {false, true}) {
            if (empty)
                qputenv("HOME", "");
            else
                qunsetenv("HOME");
            QCOMPARE(platform::UserFolders::home(), home);
        }
    }
};

// The tests run under a QCoreApplication, with no GUI application object.
QTEST_GUILESS_MAIN(TestCliRobustness)
#include "tst_clirobustness.moc"
