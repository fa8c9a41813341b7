/*
 * Runs WorkspaceLauncher::run against real processes, listeners, files and git repositories, and
 * checks the outcome lists it returns. Every case goes through the launch helper, which builds a
 * throwaway Workspace, runs it on the calling thread and checks the shape every launch must have;
 * the case then compares the readable lines from describe with its expected text. initTestCase
 * must run first: it creates the bin and work folders, writes the login shell, builds the launcher
 * from it and installs the shared application and sound objects. The temporary folder lasts across
 * all cases, so cases that depend on a marker file or on bin/shortcuts remove it before they run.
 */
#include "core/common/Text.h"
#include "core/engine/ShellEnvironment.h"
#include "core/engine/WorkspaceLauncher.h"
#include "core/model/WorkspaceQueries.h"
#include "platform/applications/Applications.h"
#include "platform/sound/Sound.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <thread>

using namespace tovik;
using test::git;

// Registers the step list, condition and step kind so they can travel through QTest data columns
// and come back out with QFETCH.
Q_DECLARE_METATYPE(QList<tovik::Step>)
Q_DECLARE_METATYPE(tovik::Condition)
Q_DECLARE_METATYPE(tovik::StepKind)

namespace {

// Gives each step a fresh random id, so two steps share an id only when a case sets it afterwards.
// enabled defaults to true and no condition is attached.
Step step(StepKind kind, bool enabled = true, std::optional<Condition> onlyIf = std::nullopt) {
    Step s;
    s.id = QUuid::createUuid();
    s.enabled = enabled;
    s.kind = std::move(kind);
    s.onlyIf = std::move(onlyIf);
    return s;
}

// Wraps a script in a RunCommand kind. Without a folder, the command is given no working folder of
// its own.
StepKind command(const QString& script, std::optional<FileUrl> cwd = std::nullopt) {
    return kind::RunCommand{script, std::move(cwd)};
}

// One line per outcome, as a person would read it: "failed: <message>", "succeeded — <detail>".
QString describe(const StepOutcome& outcome) {
    QString line;
    // Each StepStatus kind has its own prefix, and only failed and didNotRun carry the status
    // text. A skipped step with a detail therefore reads skipped — only if flag.txt exists.
    switch (outcome.status.kind()) {
    case StepStatus::Kind::skipped:
        line = QStringLiteral("skipped");
        break;
    case StepStatus::Kind::succeeded:
        line = QStringLiteral("succeeded");
        break;
    case StepStatus::Kind::failed:
        line = QStringLiteral("failed: ") + outcome.status.text();
        break;
    case StepStatus::Kind::didNotRun:
        line = QStringLiteral("didNotRun: ") + outcome.status.text();
        break;
    }
    if (outcome.detail)
        line += QStringLiteral(" — ") + *outcome.detail;
    return line;
}

QStringList describe(const QList<StepOutcome>& outcomes) {
    QStringList lines;
    for (const StepOutcome& outcome : outcomes)
        lines.append(describe(outcome));
    return lines;
}

// A port that nothing listens on now: one a listener just gave back.
qint64 closedPort() {
    // Listening on port 0 makes the system choose a free port, which is read back through
    // serverPort. If listen fails, the function gives 0 instead.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const qint64 port = probe.serverPort();
    probe.close();
    return port;
}

// Counts newline bytes, so each echo appended by a condition evaluation adds one. A missing or
// unreadable file counts as 0.
int lineCount(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return int(file.readAll().count('\n'));
}

} // namespace

// The launch loop and the steps that need no application: real commands through a login shell of
// the test's own (its PATH starts with a folder the test controls), real listeners, a real git
// repository, real files. No application is installed and there is no sound server, so opening
// and sound steps fail the way they do on a machine without them.
class TestWorkspaceLauncher : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Empty until initTestCase emplaces it with a runner built on the test's login shell. Every
    // case dereferences it, so initTestCase must run first.
    std::optional<WorkspaceLauncher> launcher;

    // Every helper path resolves inside the one temporary folder that lives for the whole test
    // class.
    QString path(const QString& relative) const { return QDir(dir.path()).filePath(relative); }
    // The boolean given to fromLocalPath is true for folders and false for files. folderUrl serves
    // working folders and searched folders; fileUrl serves files and conditions.
    FileUrl folderUrl(const QString& relative) const { return FileUrl::fromLocalPath(path(relative), true); }
    FileUrl fileUrl(const QString& relative) const { return FileUrl::fromLocalPath(path(relative), false); }
    // Paths pasted into scripts are shell-quoted, so a temporary folder with spaces still reaches
    // touch as one argument.
    QString quotedPath(const QString& relative) const { return text::shellQuoted(path(relative)); }

    // Writes a /bin/sh script and makes it readable, writable and executable by its owner only. A
    // failing QVERIFY returns from this helper alone, so callers learn of the failure through
    // QTest's failure state.
    void writeProgram(const QString& relative, const QByteArray& body) {
        QFile file(path(relative));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("#!/bin/sh\n" + body);
        file.close();
        QVERIFY(
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    // Runs the launch and checks what every launch must give: one outcome per step, in step order,
    // with the step's id and summary, each handed to the callback once, in order, on the thread
    // that runs the launch.
    QList<StepOutcome> launch(const QList<Step>& steps, const Cancellation& cancellation = {}) {
        // Builds a fresh workspace with a random id on every call; only the steps differ between
        // cases.
        Workspace workspace;
        workspace.id = QUuid::createUuid();
        workspace.name = QStringLiteral("Test");
        workspace.steps = steps;
        QList<StepOutcome> reported;
        // Records whether any callback came from a thread other than the caller. The flag is
        // OR-ed, so one stray call keeps it set.
        bool otherThread = false;
        const auto caller = std::this_thread::get_id();
        const QList<StepOutcome> outcomes = launcher->run(
            workspace,
            [&](const StepOutcome& outcome) {
                reported.append(outcome);
                otherThread = otherThread || std::this_thread::get_id() != caller;
            },
            cancellation);
        // The checks run in an immediately invoked lambda. QCOMPARE and QVERIFY return from the
        // enclosing function on failure, and this function must still return the outcomes, so
        // callers check QTest::currentTestFailed afterwards.
        [&] {
            QCOMPARE(outcomes.size(), steps.size());
            // Comparing the whole lists proves each outcome reached the callback once and in the
            // same order as the returned list.
            QCOMPARE(reported, outcomes);
            QVERIFY(!otherThread);
            for (qsizetype i = 0; i < steps.size(); ++i) {
                QCOMPARE(outcomes.at(i).id, steps.at(i).id);
                // Each outcome's summary must equal summary() of its own step's kind. For example,
                // Run make for a command step.
                QCOMPARE(outcomes.at(i).summary, summary(steps.at(i).kind));
            }
        }();
        return outcomes;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // bin receives fake programs such as shortcuts. work is the folder that the OpenLatest and
        // working-folder cases point at.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("bin")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("work")));
        // A login shell whose profile puts the test's own bin folder first, as a person's
        // profile adds ~/bin; it runs the command with the plain shell.
        writeProgram(QStringLiteral("login-shell"),
                     "PATH=" + QFile::encodeName(path(QStringLiteral("bin"))) +
                         ":/usr/bin:/bin\nexport PATH\n[ \"$1\" = -lc ] && shift\nexec /bin/sh -c \"$1\"\n");
        // The recorded shell is the script written just above. It drops a leading -lc argument and
        // runs the command with /bin/sh -c, so commands see PATH as bin, then /usr/bin, then /bin.
        auto environment = std::make_shared<ShellEnvironment>(
            ShellEnvironment::Options{.recordedShell = path(QStringLiteral("login-shell"))});
        // Confirms the environment read PATH back from that shell. Without bin first, the fake
        // shortcuts program installed later would not be found.
        QVERIFY(environment->path().startsWith(path(QStringLiteral("bin"))));
        // The launcher gets a CommandRunner built on that environment, so the commands it starts
        // use that PATH.
        launcher.emplace(CommandRunner(environment));
        // No shared applications object and the NoSound backend. The outcomes case expects
        // opening, terminal and audio steps to report their own failures under this setup.
        platform::Applications::setShared(nullptr);
        platform::Sound::setShared(std::make_shared<platform::NoSound>());
    }

    // Each row gives steps, the expected describe lines, and a marker file that a step after the
    // stop point would create. An empty marker means no file is checked.
    void outcomes_data() {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("mustNotExist"); // a file a step that must not run would create

        // An empty workspace must give an empty outcome list, which launch also checks against an
        // empty callback record.
        QTest::newRow("no steps") << QList<Step>{} << QStringList{} << QString();

        // The second command fails, so the touch and the delay after it are skipped. The message
        // is standard error with its surrounding spaces trimmed, preceded by the exit code in
        // brackets: Command failed (1): missing config.
        QTest::newRow("a failed command stops the rest")
            << QList<Step>{step(command(QStringLiteral("echo ready"))),
                           step(command(QStringLiteral("echo '  missing config  ' >&2; exit 1"))),
                           step(command(QStringLiteral("touch ") + quotedPath(QStringLiteral("ran-3")))),
                           step(kind::Delay{0})}
            << QStringList{QStringLiteral("succeeded — ready"),
                           QStringLiteral("failed: Command failed (1): missing config"),
                           QStringLiteral("skipped"), QStringLiteral("skipped")}
            << QStringLiteral("ran-3");

        // When standard error holds only spaces, tabs and newlines, the message falls back to the
        // exit-code text with code 3.
        QTest::newRow("white space only on standard error gives the exit code alone")
            << QList<Step>{step(command(QStringLiteral("printf ' \\n\\t \\n' >&2; exit 3"))),
                           step(command(QStringLiteral("touch ") + quotedPath(QStringLiteral("ran-2"))))}
            << QStringList{QStringLiteral("failed: Command exited with code 3"), QStringLiteral("skipped")}
            << QStringLiteral("ran-2");

        // The condition would create asked and then sleep 100 seconds. If it were evaluated, the
        // marker would exist and the case would stall, so a disabled step must be skipped before
        // its condition is considered.
        QTest::newRow("a disabled step is skipped and its condition is never asked")
            << QList<Step>{step(command(QStringLiteral("touch ") + quotedPath(QStringLiteral("ran-1"))),
                                false,
                                Condition{Condition::CommandSucceeds{QStringLiteral("touch ") +
                                                                     quotedPath(QStringLiteral("asked")) +
                                                                     QStringLiteral("; sleep 100")}})}
            << QStringList{QStringLiteral("skipped")} << QStringLiteral("asked");

        // flag.txt is never created, so PathExists is false and the first step skips with the
        // condition's summary as detail. PathMissing holds, so the second step runs; a skip does
        // not stop the steps after it.
        QTest::newRow("an unmet condition skips with its summary and is no failure")
            << QList<Step>{step(command(QStringLiteral("touch ") + quotedPath(QStringLiteral("ran-1"))), true,
                                Condition{Condition::PathExists{fileUrl(QStringLiteral("flag.txt"))}}),
                           step(command(QStringLiteral("echo ran")), true,
                                Condition{Condition::PathMissing{fileUrl(QStringLiteral("flag.txt"))}})}
            << QStringList{QStringLiteral("skipped — only if flag.txt exists"),
                           QStringLiteral("succeeded — ran")}
            << QStringLiteral("ran-1");

        // Read once, so the port in the expected text is the same one the step waits on.
        const qint64 port = closedPort();
        // A time-out of 0.5 seconds shows as 0s in the message. The failed WaitFor stops the
        // launch just like a failed command.
        QTest::newRow("a wait that times out stops the rest")
            << QList<Step>{step(kind::WaitFor{Condition{Condition::Port{port}}, 0.5}),
                           step(command(QStringLiteral("touch ") + quotedPath(QStringLiteral("ran-2"))))}
            << QStringList{QStringLiteral("failed: Gave up after 0s waiting until localhost:%1 responds")
                               .arg(port),
                           QStringLiteral("skipped")}
            << QStringLiteral("ran-2");

        // Each kind's own failure, with nothing installed: reported, and the launch goes on.
        QTest::newRow("failed opens, terminal, shortcut, sound and file search go on")
            << QList<Step>{step(kind::OpenApp{
                               ApplicationRef::name(QStringLiteral("Nowhere")), std::nullopt, {}}),
                           step(kind::OpenURL{*FileUrl::fromText(QStringLiteral("https://example.com/")),
                                              ApplicationRef::name(QStringLiteral("No Browser"))}),
                           step(kind::OpenURL{*FileUrl::fromText(QStringLiteral("https://example.com/docs")),
                                              std::nullopt}),
                           step(kind::OpenPath{fileUrl(QStringLiteral("work/notes.txt"))}),
                           step(kind::RevealInFinder{fileUrl(QStringLiteral("work/notes.txt"))}),
                           step(kind::RunInTerminal{QStringLiteral("make dev"), std::nullopt,
                                                    ApplicationRef::name(QStringLiteral("No Terminal"))}),
                           step(kind::RunShortcut{QStringLiteral("Missing Shortcut")}),
                           step(kind::SetAudio{QStringLiteral("Studio"), std::nullopt, std::nullopt}),
                           step(kind::OpenLatest{folderUrl(QStringLiteral("work")), QStringLiteral("*.blend"),
                                                 std::nullopt}),
                           step(command(QStringLiteral("echo still going")))}
            << QStringList{QStringLiteral("failed: Could not find the app \"Nowhere\""),
                           QStringLiteral("failed: Could not find the app \"No Browser\""),
                           QStringLiteral("failed: Nothing could open https://example.com/docs"),
                           QStringLiteral("failed: Nothing could open notes.txt"),
                           QStringLiteral("failed: Nothing could open notes.txt"),
                           QStringLiteral("failed: Could not find the app \"No Terminal\""),
                           QStringLiteral("failed: Command failed (127): /bin/sh: 1: shortcuts: not found"),
                           QStringLiteral("failed: No sound device called “Studio” is connected"),
                           QStringLiteral("failed: No *.blend file in work"),
                           QStringLiteral("succeeded — still going")}
            << QString();

        // QuitApps with nothing running succeeds with a detail, even for an empty list. A short
        // delay succeeds with no detail.
        QTest::newRow("steps without a failure path succeed with nothing installed")
            << QList<Step>{step(kind::QuitApps{
                               {ApplicationRef::name(QStringLiteral("Nowhere")),
                                ApplicationRef::bundleIdentifier(QStringLiteral("org.example.gone"))}}),
                           step(kind::QuitApps{{}}), step(kind::Delay{0.01})}
            << QStringList{QStringLiteral("succeeded — nothing was running"),
                           QStringLiteral("succeeded — nothing was running"), QStringLiteral("succeeded")}
            << QString();

        // Hand-copied steps may share an id: the steps after the failing position are skipped,
        // each once, and nothing is skipped twice.
        Step first = step(command(QStringLiteral("echo one")));
        // The second command fails with exit code 4, so only the third is skipped.
        Step second = step(command(QStringLiteral("exit 4")));
        Step third = step(command(QStringLiteral("touch ") + quotedPath(QStringLiteral("ran-3"))));
        // All three steps share the first one's id, so the launcher must decide by list position.
        // launch still checks every outcome id against its own step.
        second.id = third.id = first.id;
        QTest::newRow("the stop rule counts positions, not ids")
            << QList<Step>{first, second, third}
            << QStringList{QStringLiteral("succeeded — one"),
                           QStringLiteral("failed: Command exited with code 4"), QStringLiteral("skipped")}
            << QStringLiteral("ran-3");

        // A disabled step after a failure reads skipped, the same as the enabled delay after it.
        QTest::newRow("disabled steps after a failure are skipped like the rest")
            << QList<Step>{step(command(QStringLiteral("exit 1"))),
                           step(command(QStringLiteral("true")), false), step(kind::Delay{0})}
            << QStringList{QStringLiteral("failed: Command exited with code 1"), QStringLiteral("skipped"),
                           QStringLiteral("skipped")}
            << QString();
    }

    void outcomes() {
        QFETCH(QList<Step>, steps);
        QFETCH(QStringList, expected);
        QFETCH(QString, mustNotExist);
        // Removes any fake shortcuts program left over from the shortcuts case, so the RunShortcut
        // step here fails with the shell's 127.
        QFile::remove(path(QStringLiteral("bin/shortcuts")));
        const QList<StepOutcome> outcomes = launch(steps);
        // launch has already recorded a failure, so the checks below would only compare outcomes
        // of the wrong shape.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(describe(outcomes), expected);
        if (!mustNotExist.isEmpty())
            QVERIFY2(!QFile::exists(path(mustNotExist)), "a step that must not run ran");
    }

    void gitPull_data() {
        QTest::addColumn<QString>("setUp"); // "branch", "detached" or "no repository"
        QTest::addColumn<QStringList>("expected");

        // A fresh repository has a local main branch with no upstream, so the launcher turns the
        // pull failure into a didNotRun hint. Unlike failed, this lets the echo after it run.
        QTest::newRow("a branch that was never pushed")
            << "branch"
            << QStringList{
                   QStringLiteral("didNotRun: This branch hasn't been pushed, so there's nothing to pull"),
                   QStringLiteral("succeeded — after")};
        QTest::newRow("a detached HEAD")
            << "detached"
            << QStringList{
                   QStringLiteral("didNotRun: Not on a branch (detached HEAD), so there's nothing to pull"),
                   QStringLiteral("succeeded — after")};
        // Outside a repository, git exits 128 with a fatal message whose wording can vary. gitPull
        // checks that prefix, then reduces the line to failed.
        QTest::newRow("any other failure of git pull fails and stops")
            << "no repository" << QStringList{QStringLiteral("failed"), QStringLiteral("skipped")};
    }

    void gitPull() {
        QFETCH(QString, setUp);
        QFETCH(QStringList, expected);
        // Each row gets a new temporary folder, so no row sees another's repository.
        QTemporaryDir repo;
        QVERIFY(repo.isValid());
        if (setUp != QLatin1String("no repository")) {
            // init with -b main fixes the branch name. The empty commit gives HEAD a commit, which
            // checkout --detach needs.
            QVERIFY(git(repo.path(), {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"),
                                      QStringLiteral("main")}));
            QVERIFY(git(repo.path(),
                        {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"),
                         QStringLiteral("-m"), QStringLiteral("first")}));
            if (setUp == QLatin1String("detached"))
                QVERIFY(git(repo.path(),
                            {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("--detach")}));
        }
        // The repository is the command's working folder, so git runs there through the test's
        // login shell.
        const QList<StepOutcome> outcomes = launch(
            {step(command(QStringLiteral("git pull --ff-only"), FileUrl::fromLocalPath(repo.path(), true))),
             step(command(QStringLiteral("echo after")))});
        if (QTest::currentTestFailed())
            return;
        QStringList lines = describe(outcomes);
        // Only the stable prefix is checked; the rest of git's fatal text is replaced before the
        // whole-list compare.
        if (setUp == QLatin1String("no repository")) {
            QVERIFY2(lines.first().startsWith(QStringLiteral("failed: Command failed (128): fatal:")),
                     qPrintable(lines.first()));
            lines.first() = QStringLiteral("failed");
        }
        QCOMPARE(lines, expected);
    }

    void gitPullHint_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("hint"); // null: none

        const QString tracking = QStringLiteral("There is no tracking information for the current branch.");
        const QString detached = QStringLiteral("You are not currently on a branch.");
        const QString pushed = QStringLiteral("This branch hasn't been pushed, so there's nothing to pull");
        const QString head = QStringLiteral("Not on a branch (detached HEAD), so there's nothing to pull");

        // The rows below pin the matching rules. The command must start with lower-case git pull,
        // allowing only leading spaces and tabs. The output texts match case-sensitively. The
        // no-upstream text wins when both appear. Any other command gets no hint.
        QTest::newRow("no upstream") << "git pull --ff-only" << tracking << pushed;
        QTest::newRow("detached HEAD") << "git pull" << detached << head;
        QTest::newRow("both: the missing upstream wins") << "git pull" << detached + tracking << pushed;
        QTest::newRow("spaces and tabs before the command") << " \t git pull" << tracking << pushed;
        QTest::newRow("the command in capitals") << "GIT PULL" << tracking << QString();
        QTest::newRow("the output in other case") << "git pull"
                                                  << "NO TRACKING INFORMATION" << QString();
        QTest::newRow("a line break before the command is not trimmed")
            << "\ngit pull" << tracking << QString();
        QTest::newRow("git pull later in the command") << "cd site && git pull" << tracking << QString();
        QTest::newRow("another failure of git pull") << "git pull"
                                                     << "fatal: unable to access" << QString();
        QTest::newRow("another command with the same output") << "git fetch" << tracking << QString();
    }

    void gitPullHint() {
        QFETCH(QString, command);
        QFETCH(QString, output);
        QFETCH(QString, hint);
        // A null hint string stands for no hint, so rows pass QString() for none rather than an
        // empty literal.
        QCOMPARE(WorkspaceLauncher::gitPullHint(command, output),
                 hint.isNull() ? std::nullopt : std::optional<QString>(hint));
    }

    void launchErrorTexts_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("message");

        // which indexes the errors list built in launchErrorTexts, so row numbers and list order
        // must stay aligned.
        QTest::newRow("could not open a file") << 0 << "Nothing could open notes.txt";
        QTest::newRow("could not open a web address") << 1 << "Nothing could open https://example.com/docs/";
        QTest::newRow("no matching file") << 2 << "No *.blend, *.c4d file in Renders";
        // A pattern containing %1%2 must appear unchanged, so the pattern is not treated as
        // placeholders by a later substitution.
        QTest::newRow("a pattern with placeholders stays as written") << 3 << "No %1%2 file in Renders";
        QTest::newRow("command failed with a message") << 4 << "Command failed (2): bad flag";
        QTest::newRow("command failed without a message") << 5 << "Command exited with code -9";
        // The time-out is shown as whole seconds: 60 gives 60s, 0.5 gives 0s, and infinity gives
        // infs rather than an integer conversion.
        QTest::newRow("timed out after 60 s")
            << 6 << "Gave up after 60s waiting until localhost:5173 responds";
        QTest::newRow("timed out after 0.5 s")
            << 7 << "Gave up after 0s waiting until localhost:5173 responds";
        QTest::newRow("a time-out beyond any integer")
            << 8 << "Gave up after infs waiting until localhost:5173 responds";
    }

    void launchErrorTexts() {
        QFETCH(int, which);
        QFETCH(QString, message);
        // The condition's summary passed to conditionTimedOut; the message places it after waiting
        // until.
        const QString port = QStringLiteral("localhost:5173 responds");
        // The trailing slash on the folder is dropped; the message names only the last folder,
        // Renders.
        const FileUrl renders = *FileUrl::fromText(QStringLiteral("/home/me/Renders/"));
        const QList<LaunchError> errors{
            LaunchError::couldNotOpen(*FileUrl::fromText(QStringLiteral("/home/me/Site/notes.txt"))),
            LaunchError::couldNotOpen(*FileUrl::fromText(QStringLiteral("https://example.com/docs/"))),
            LaunchError::noMatchingFile(QStringLiteral("*.blend, *.c4d"), renders),
            LaunchError::noMatchingFile(QStringLiteral("%1%2"), renders),
            LaunchError::commandFailed(2, QStringLiteral("bad flag")),
            LaunchError::commandFailed(-9, QString()),
            LaunchError::conditionTimedOut(port, 60),
            LaunchError::conditionTimedOut(port, 0.5),
            LaunchError::conditionTimedOut(port, std::numeric_limits<double>::infinity()),
        };
        // message() and what() must carry the same text, with what() as UTF-8 bytes.
        QCOMPARE(errors.at(which).message(), message);
        QCOMPARE(QString::fromUtf8(errors.at(which).what()), message);
    }

    void commandDetails_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("folder"); // relative to the test folder; empty: none
        QTest::addColumn<QString>("expected");

        // Trailing empty lines are dropped, so printing done plus a blank line gives the detail
        // done.
        QTest::newRow("a line then an empty line") << "printf 'done\\n\\n'"
                                                   << ""
                                                   << "succeeded — done";
        QTest::newRow("nothing printed") << "true"
                                         << ""
                                         << "succeeded";
        // With nothing on standard output, standard error becomes the detail.
        QTest::newRow("only standard error") << "echo warning >&2"
                                             << ""
                                             << "succeeded — warning";
        // pwd prints the working folder, proving the command ran inside work.
        QTest::newRow("in its working folder") << "pwd"
                                               << "work"
                                               << "succeeded — " + path("work");
        // A working folder that does not exist fails before the command starts. The message names
        // the path and the system's error text.
        QTest::newRow("a missing working folder")
            << "true"
            << "gone"
            << "failed: Could not start the command: " + path("gone") + ": No such file or directory";
    }

    void commandDetails() {
        QFETCH(QString, script);
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        const QList<StepOutcome> outcomes = launch(
            {step(command(script, folder.isEmpty() ? std::nullopt : std::optional(folderUrl(folder))))});
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(describe(outcomes.first()), expected);
    }

    void shortcuts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("program"); // the shortcuts program's body; empty: none installed
        QTest::addColumn<QString>("expected");   // a pattern

        // The fake program exits 9 unless it gets exactly the arguments run and the name, then
        // prints started and the bracketed name. The expected detail holds only the bracketed
        // line, and the $ in the pattern is escaped because the column is a regular expression.
        QTest::newRow("a name with quotes reaches the program unchanged")
            << "Mike's \"Morning\" $HOME `x`"
            << QByteArray(
                   "[ \"$1\" = run ] && [ $# -eq 2 ] || exit 9\nprintf 'started\\n<%s>\\n\\n' \"$2\"\n")
            << "^succeeded — <Mike's \"Morning\" \\$HOME `x`>$";
        QTest::newRow("a Shortcut that prints nothing") << "Quiet" << QByteArray("exit 0\n") << "^succeeded$";
        QTest::newRow("a Shortcut that fails")
            << "Gone" << QByteArray("echo 'No shortcut named Gone' >&2\nexit 1\n")
            << "^failed: Command failed \\(1\\): No shortcut named Gone$";
        // With no program installed, the shell reports not found with code 127. The pattern
        // accepts any shell's wording around shortcuts.
        QTest::newRow("no shortcuts program on this system")
            << "Anything" << QByteArray() << "^failed: Command failed \\(127\\): .*shortcuts.*not found$";
    }

    void shortcuts() {
        QFETCH(QString, name);
        QFETCH(QByteArray, program);
        QFETCH(QString, expected);
        const QString installed = path(QStringLiteral("bin/shortcuts"));
        QFile::remove(installed);
        if (!program.isEmpty())
            writeProgram(QStringLiteral("bin/shortcuts"), program);
        const QList<StepOutcome> outcomes = launch({step(kind::RunShortcut{name})});
        // Removed straight after the launch, so later cases that expect no shortcuts program are
        // not affected.
        QFile::remove(installed);
        if (QTest::currentTestFailed())
            return;
        const QString line = describe(outcomes.first());
        QVERIFY2(QRegularExpression(expected).match(line).hasMatch(), qPrintable(line));
    }

    void waitForAsksAtLeastOnce_data() {
        QTest::addColumn<double>("timeout");
        QTest::addColumn<int>("holdsFrom"); // the evaluation from which the condition holds; 0: never
        QTest::addColumn<int>("evaluations");
        QTest::addColumn<QString>("seconds"); // the time-out in the failure; empty: it succeeds

        // Each row gives the time-out, the evaluation from which the condition holds, the expected
        // number of evaluations, and the seconds shown on failure.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("time-out 0, the condition holds") << 0.0 << 1 << 1 << "";
        QTest::newRow("time-out 0, the condition does not hold") << 0.0 << 0 << 1 << "0";
        // A negative or NaN time-out is printed as given, -5 or nan, yet the condition is still
        // evaluated once.
        QTest::newRow("a negative time-out still asks once") << -5.0 << 0 << 1 << "-5";
        QTest::newRow("a NaN time-out still asks once") << nan << 0 << 1 << "nan";
        // With a 0.2 second time-out, the first evaluation fails. The next poll comes half a
        // second later, past the deadline, and also fails, so there are two evaluations and the
        // message shows 0s.
        QTest::newRow("the first answer after the deadline is the last") << 0.2 << 0 << 2 << "0";
        // The counter reaches three lines on the third evaluation, so the wait succeeds about one
        // second after it starts.
        QTest::newRow("holds on the third poll") << 30.0 << 3 << 3 << "";
    }

    void waitForAsksAtLeastOnce() {
        QFETCH(double, timeout);
        QFETCH(int, holdsFrom);
        QFETCH(int, evaluations);
        QFETCH(QString, seconds);
        const QString counter = path(QStringLiteral("evaluations"));
        QFile::remove(counter);
        // Each evaluation appends a line to the counter before testing, so the line count equals
        // the number of evaluations. With holdsFrom 3, wc gives 1, 2, then 3, and the test passes
        // on the third.
        const QString test =
            holdsFrom == 0
                ? QStringLiteral("false")
                : QStringLiteral("[ $(wc -l < %1) -ge %2 ]").arg(text::shellQuoted(counter)).arg(holdsFrom);
        const Condition condition{Condition::CommandSucceeds{
            QStringLiteral("echo >> %1; %2").arg(text::shellQuoted(counter), test)}};
        QElapsedTimer timer;
        timer.start();
        const QList<StepOutcome> outcomes = launch({step(kind::WaitFor{condition, timeout})});
        if (QTest::currentTestFailed())
            return;
        // The counter file confirms exactly how many times the launcher evaluated the condition.
        QCOMPARE(lineCount(counter), evaluations);
        // Polls are half a second apart.
        QVERIFY(timer.elapsed() >= (evaluations - 1) * 500 - 50);
        // The failure text embeds summary(condition), the same summary the launcher reports for
        // the waited condition.
        QCOMPARE(describe(outcomes.first()),
                 seconds.isEmpty() ? QStringLiteral("succeeded")
                                   : QStringLiteral("failed: Gave up after %1s waiting until %2")
                                         .arg(seconds, summary(condition)));
    }

    void cancellation_data() {
        QTest::addColumn<StepKind>("kind");
        QTest::newRow("a long delay") << StepKind(kind::Delay{1000});
        QTest::newRow("an endless delay") << StepKind(kind::Delay{std::numeric_limits<double>::infinity()});
        // 1e300 seconds cannot be expressed as a nanosecond count, yet the pause must still end
        // when cancelled.
        QTest::newRow("a delay too long to count in nanoseconds") << StepKind(kind::Delay{1e300});
        QTest::newRow("a wait that would poll for long")
            << StepKind(kind::WaitFor{Condition{Condition::Port{closedPort()}}, 1000});
    }

    // The application cancels a launch when it quits: the pause ends at once, its step fails and
    // nothing further is started.
    void cancellation() {
        QFETCH(StepKind, kind);
        const QString marker = path(QStringLiteral("ran-after-cancel"));
        QFile::remove(marker);
        Cancellation cancellation;
        // The Cancellation is copied into the thread, and cancelling the copy must reach the
        // launch, so copies share one cancelled state.
        std::thread canceller([cancellation] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            cancellation.cancel();
        });
        QElapsedTimer timer;
        timer.start();
        const QList<StepOutcome> outcomes =
            launch({step(kind), step(command(QStringLiteral("touch ") + text::shellQuoted(marker))),
                    step(kind::Delay{0}, false)},
                   cancellation);
        canceller.join();
        if (QTest::currentTestFailed())
            return;
        // The bound is far above the 300 ms before cancelling, but below every pause in the rows,
        // so only cancellation can end them in time.
        QVERIFY2(timer.elapsed() < 60'000, "the pause did not end when the launch was cancelled");
        // The interrupted step fails with Cancelled. The touch and the disabled delay are skipped,
        // so the marker is never created.
        QCOMPARE(describe(outcomes), (QStringList{QStringLiteral("failed: Cancelled"),
                                                  QStringLiteral("skipped"), QStringLiteral("skipped")}));
        QVERIFY(!QFile::exists(marker));
    }

    void cancelledBeforeItStarts() {
        const QString marker = path(QStringLiteral("ran-after-cancel"));
        QFile::remove(marker);
        Cancellation cancellation;
        // Cancelled before run is called, so every step is expected to read skipped and none to
        // fail, unlike a cancel during a step.
        cancellation.cancel();
        const QList<StepOutcome> outcomes = launch(
            {step(command(QStringLiteral("touch ") + text::shellQuoted(marker))), step(kind::Delay{0})},
            cancellation);
        QCOMPARE(describe(outcomes), (QStringList{QStringLiteral("skipped"), QStringLiteral("skipped")}));
        QVERIFY(!QFile::exists(marker));
    }

    void delaysThatCannotBeWaited_data() {
        // Each row is a delay that cannot be slept as a positive duration. Every one must end
        // quickly and succeed with no detail.
        QTest::addColumn<double>("seconds");
        QTest::newRow("negative") << -5.0;
        QTest::newRow("negative below a nanosecond") << -1e-12;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
        QTest::newRow("below a nanosecond") << 1e-12;
    }

    void delaysThatCannotBeWaited() {
        QFETCH(double, seconds);
        QElapsedTimer timer;
        timer.start();
        const QList<StepOutcome> outcomes = launch({step(kind::Delay{seconds})});
        // Five seconds is far above any real pause here; the bound only catches a hang.
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(describe(outcomes), QStringList{QStringLiteral("succeeded")});
    }

    void delayPausesForItsSeconds() {
        QElapsedTimer timer;
        timer.start();
        const QList<StepOutcome> outcomes = launch({step(kind::Delay{0.3})});
        // The launch must take at least the full 300 ms of the delay.
        QVERIFY(timer.elapsed() >= 300);
        QCOMPARE(describe(outcomes), QStringList{QStringLiteral("succeeded")});
    }

    // The application runs the launch on a worker thread and shows each row as it ends: every
    // outcome reaches the callback on that thread before the next step begins.
    void progressComesFromTheLaunchThreadAsEachStepEnds() {
        const QString marker = path(QStringLiteral("second-step-ran"));
        QFile::remove(marker);
        Workspace workspace;
        workspace.steps = {step(command(QStringLiteral("echo first"))),
                           step(command(QStringLiteral("touch ") + text::shellQuoted(marker)))};
        std::thread::id launchThread;
        QList<std::thread::id> callbackThreads;
        QList<bool> secondHadRun;
        QList<StepOutcome> outcomes;
        // Calls run directly on its own thread instead of through launch, because launch insists
        // the callback runs on the caller's thread.
        std::thread worker([&] {
            launchThread = std::this_thread::get_id();
            outcomes = launcher->run(workspace, [&](const StepOutcome&) {
                callbackThreads.append(std::this_thread::get_id());
                // Notes whether the second step's marker existed at each callback. false at the
                // first shows that outcome was reported before the second step ran.
                secondHadRun.append(QFile::exists(marker));
            });
        });
        worker.join();
        QCOMPARE(outcomes.size(), 2);
        QCOMPARE(callbackThreads, (QList<std::thread::id>{launchThread, launchThread}));
        QCOMPARE(secondHadRun, (QList<bool>{false, true}));
    }

    void stopsRunOnFailureOnlyForCommandsAndWaits() {
        // Each kind appears once in its default form. Only runCommand and waitFor, in that order,
        // may report that they stop the run on failure.
        const QList<StepKind> kinds{kind::OpenApp{},       kind::OpenPath{},    kind::RevealInFinder{},
                                    kind::OpenURL{},       kind::RunShortcut{}, kind::RunCommand{},
                                    kind::RunInTerminal{}, kind::WaitFor{},     kind::Delay{},
                                    kind::OpenLatest{},    kind::QuitApps{},    kind::SetAudio{}};
        QStringList stopping;
        for (const StepKind& k : kinds) {
            if (stopsRunOnFailure(k))
                stopping.append(kindTag(k));
        }
        QCOMPARE(stopping, (QStringList{QStringLiteral("runCommand"), QStringLiteral("waitFor")}));
    }

    void outcomesCompareAndHashByAllFields() {
        const QUuid id = QUuid::createUuid();
        const StepOutcome base{id, QStringLiteral("Run make"), StepStatus::failed(QStringLiteral("x")),
                               std::nullopt};
        // Five copies of base, each changed in one field. Detail goes from nullopt to an empty
        // string, which must still count as different.
        QList<StepOutcome> variants{base, base, base, base, base};
        variants[0].id = QUuid::createUuid();
        variants[1].summary = QStringLiteral("Run make check");
        variants[2].status = StepStatus::failed(QStringLiteral("y"));
        variants[3].status = StepStatus::didNotRun(QStringLiteral("x"));
        variants[4].detail = QString();
        for (const StepOutcome& other : variants) {
            QVERIFY(!(other == base));
            // Each variant must hash differently from base, so qHash has to mix in every field,
            // including whether detail is set.
            QVERIFY(qHash(other) != qHash(base));
        }
        StepOutcome copy = base;
        QVERIFY(copy == base);
        QCOMPARE(qHash(copy), qHash(base));
    }
};

// Runs without a GUI application object, since none of the cases needs windows.
QTEST_GUILESS_MAIN(TestWorkspaceLauncher)
#include "tst_workspacelauncher.moc"
