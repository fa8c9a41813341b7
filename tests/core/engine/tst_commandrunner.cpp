/*
 * Tests CommandRunner::run and the CommandResult and CommandError it produces. Commands go to a
 * login shell as "-lc <command>"; results carry the exit code, decoded output, the last line or a
 * message tail, and counts of lines dropped from very large output. Other checks cover working
 * folders, start failures, time limits that kill the command's whole process group, standard input
 * at its end, environment inheritance and descriptors the command may see. Many tests write a fake
 * login shell with writeFakeShell and pass it through ShellEnvironment::Options::recordedShell,
 * either to one runner or as the shared environment. The files those shells append to (.args,
 * starts) show their arguments and how often a shell was started. cleanup clears the shared
 * environment after every test function so no fake shell reaches the next one.
 */
#include "core/common/Text.h"
#include "core/engine/CommandRunner.h"
#include "core/engine/ShellEnvironment.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace tovik;

// Lets std::optional<QString> be a QTest column, for the expected last line.
Q_DECLARE_METATYPE(std::optional<QString>)

// Found by argument-dependent lookup, so failures print the value.
char* toString(const std::optional<QString>& value) {
    // QTest deletes the returned string with delete[], so both branches give it memory from new[]:
    // QTest::toString and qstrdup.
    return value ? QTest::toString(*value) : qstrdup("(none)");
}

namespace {

// Seconds; used where a run must not time out, long enough that a normal run stays well below it.
constexpr double generousLimit = 20;

// Writes an executable stand-in for a login shell. It is started as "<shell> -lc <command>",
// runs profileLines as a profile would, and then the command.
QString writeFakeShell(const QTemporaryDir& dir, const QString& name, const QString& profileLines) {
    const QString path = dir.filePath(name);
    QFile file(path);
    // On failure to open, an empty path is returned and the test's shell start fails.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("#!/bin/sh\n");
    // Writes $1 and $2, one per line, to "<path>.args" so a test can read back "-lc" and the exact
    // command. The path sits inside single quotes, so it must contain none.
    file.write(QStringLiteral("printf '%s\\n' \"$1\" \"$2\" > '%1.args'\n").arg(path).toUtf8());
    file.write(profileLines.toUtf8());
    // Runs after profileLines, so a PATH they export is what the command sees; exec replaces this
    // script with /bin/sh instead of adding a process.
    file.write("\nexec /bin/sh -c \"$2\"\n");
    file.close();
    // Owner read, write and execute only, enough for this test process to start it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// The ids of the live (not zombie) processes in a process group, from /proc.
QList<int> liveMembersOfGroup(int group) {
    QList<int> members;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // "pid (comm) state ppid pgrp ...": comm may hold spaces and parentheses.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields.at(0) != "Z" && fields.at(2).toInt() == group)
            members.append(pid);
    }
    return members;
}

} // namespace

class TestCommandRunner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function, including failed ones, so a fake shared environment never
    // outlives its test.
    void cleanup() { ShellEnvironment::setShared(nullptr); }

    void commandsRunToTheirEnd_data();
    void commandsRunToTheirEnd();
    void lastLineSplitsAtEveryLineBreak_data();
    void lastLineSplitsAtEveryLineBreak();
    void messagePrefersStandardError_data();
    void messagePrefersStandardError();
    void largeOutputOnBothStreamsDoesNotBlock();
    void endlessOutputKeepsItsEnd();
    void messageTail_data();
    void messageTail();
    void workingFolder_data();
    void workingFolder();
    void startFailures_data();
    void startFailures();
    void timeLimit_data();
    void timeLimit();
    void nothingOfTheGroupOutlivesTheTimeLimit();
    void standardInputIsAtItsEnd();
    void loginShellGetsLcAndTheCommandUnchanged();
    void pathIsReplacedAndEverythingElseInherited();
    void firstCommandDoesNotWaitForThePathQuery();
    void firstCommandsShellAnswersThePathQuery_data();
    void firstCommandsShellAnswersThePathQuery();
    void readersGetTheSharedAnswerWhileTheCommandRuns();
    void onlyTheStandardStreamsReachTheCommand();
    void errorDescriptions_data();
    void errorDescriptions();
};

void TestCommandRunner::commandsRunToTheirEnd_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("standardOutput");
    QTest::addColumn<QString>("standardError");
    QTest::addColumn<std::optional<QString>>("lastLine");

    // An empty command exits with 0 and gives no output and no last line.
    QTest::newRow("empty command") << QString() << 0 << QString() << QString() << std::optional<QString>();
    QTest::newRow("hi with its line feed") << QStringLiteral("echo hi") << 0 << QStringLiteral("hi\n")
                                           << QString() << std::optional<QString>(QStringLiteral("hi"));
    QTest::newRow("failure on standard error only")
        << QStringLiteral("echo 'no such thing' >&2; exit 3") << 3 << QString()
        << QStringLiteral("no such thing\n") << std::optional<QString>(QStringLiteral("no such thing"));
    // The last line is the last non-blank one, trimmed: "  b  " gives "b", and the empty line
    // after it is skipped.
    QTest::newRow("last line trimmed, empty line after it")
        << QStringLiteral("printf 'a\\n  b  \\n\\n'") << 0 << QStringLiteral("a\n  b  \n\n") << QString()
        << std::optional<QString>(QStringLiteral("b"));
    QTest::newRow("last line from standard error when output is empty")
        << QStringLiteral("printf 'starting\\nwarning\\n' >&2") << 0 << QString()
        << QStringLiteral("starting\nwarning\n") << std::optional<QString>(QStringLiteral("warning"));
    QTest::newRow("standard output wins over standard error")
        << QStringLiteral("echo out; echo err >&2") << 0 << QStringLiteral("out\n") << QStringLiteral("err\n")
        << std::optional<QString>(QStringLiteral("out"));
    // Bytes that are not valid UTF-8 become U+FFFD each, and the rest of the text is kept on both
    // streams.
    QTest::newRow("odd byte becomes a replacement character, the rest stays")
        << QStringLiteral("printf 'caf\\351 ok\\n'; printf 'bad \\377\\n' >&2; exit 1") << 1
        << QStringLiteral("caf\uFFFD ok\n") << QStringLiteral("bad \uFFFD\n")
        << std::optional<QString>(QStringLiteral("caf\uFFFD ok"));
    QTest::newRow("UTF-8 passes through") << QStringLiteral("printf '\\342\\234\\223 gr\\303\\274n\\n'") << 0
                                          << QStringLiteral("\u2713 gr\u00FCn\n") << QString()
                                          << std::optional<QString>(QStringLiteral("\u2713 gr\u00FCn"));
    QTest::newRow("command spanning lines")
        << QStringLiteral("echo one\necho two\nexit 4") << 4 << QStringLiteral("one\ntwo\n") << QString()
        << std::optional<QString>(QStringLiteral("two"));
    // A shell killed by SIGTERM reports 15, the signal number itself, as its exit code.
    QTest::newRow("shell ended by a signal gives the signal number")
        << QStringLiteral("kill -TERM $$") << 15 << QString() << QString() << std::optional<QString>();
}

void TestCommandRunner::commandsRunToTheirEnd() {
    QFETCH(QString, command);
    QFETCH(int, exitCode);
    QFETCH(QString, standardOutput);
    QFETCH(QString, standardError);
    QFETCH(std::optional<QString>, lastLine);

    // nullopt as the working folder means this process's current folder, as the workingFolder rows
    // show.
    const CommandResult result = CommandRunner().run(command, std::nullopt, generousLimit);
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.standardOutput, standardOutput);
    QCOMPARE(result.standardError, standardError);
    QCOMPARE(result.lastLine(), lastLine);
    QCOMPARE(result.succeeded(), exitCode == 0);
}

void TestCommandRunner::lastLineSplitsAtEveryLineBreak_data() {
    QTest::addColumn<QString>("standardOutput");
    QTest::addColumn<QString>("standardError");
    QTest::addColumn<std::optional<QString>>("lastLine");

    const auto line = [](const char* text) { return std::optional<QString>(QString::fromUtf8(text)); };
    QTest::newRow("both empty") << QString() << QString() << std::optional<QString>();
    // Splitting happens at CR, LF, VT, FF, NEL, LS and PS, and trimming covers Unicode blanks such
    // as no-break and ideographic space. Blank standard output falls back to standard error; both
    // blank gives no line.
    QTest::newRow("only blanks and breaks")
        << QStringLiteral(" \n\t\r\n") << QStringLiteral("\u2028 ") << std::optional<QString>();
    QTest::newRow("no final break") << QStringLiteral("a\nb") << QString() << line("b");
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb\r\n") << QString() << line("b");
    // Lone carriage returns split lines too, so the last progress state, "100%", is the line.
    QTest::newRow("lone CR, as progress bars write")
        << QStringLiteral("10%\r50%\r100%\r") << QString() << line("100%");
    QTest::newRow("vertical tab") << QStringLiteral("a\vb\v") << QString() << line("b");
    QTest::newRow("form feed") << QStringLiteral("a\fb\f") << QString() << line("b");
    QTest::newRow("next line") << QStringLiteral("a\u0085b\u0085") << QString() << line("b");
    QTest::newRow("line separator") << QStringLiteral("a\u2028b\u2028") << QString() << line("b");
    QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b\u2029") << QString() << line("b");
    QTest::newRow("tabs and no-break spaces trimmed")
        << QStringLiteral("\t\u00A0b \u3000\n") << QString() << line("b");
    QTest::newRow("inner spaces kept")
        << QStringLiteral("done in  3 s\n") << QString() << line("done in  3 s");
    QTest::newRow("blank output falls back to standard error")
        << QStringLiteral(" \n") << QStringLiteral("error: x\n\n") << line("error: x");
}

void TestCommandRunner::lastLineSplitsAtEveryLineBreak() {
    QFETCH(QString, standardOutput);
    QFETCH(QString, standardError);
    QFETCH(std::optional<QString>, lastLine);
    // Built with only three fields; the dropped-line counts keep their defaults.
    QCOMPARE((CommandResult{0, standardOutput, standardError}.lastLine()), lastLine);
}

void TestCommandRunner::messagePrefersStandardError_data() {
    QTest::addColumn<QString>("standardOutput");
    QTest::addColumn<QString>("standardError");
    QTest::addColumn<QString>("message");

    QTest::newRow("both empty") << QString() << QString() << QString();
    // message() takes standard error, trimmed as a whole, and uses standard output only when
    // standard error is blank; inner line breaks stay.
    QTest::newRow("error trimmed") << QStringLiteral("ignored\n") << QStringLiteral("\n  fatal: no repo \n")
                                   << QStringLiteral("fatal: no repo");
    QTest::newRow("blank error falls back to output")
        << QStringLiteral(" \tused\r\n") << QStringLiteral(" \n") << QStringLiteral("used");
    QTest::newRow("inner line breaks kept")
        << QString() << QStringLiteral("one\ntwo\n") << QStringLiteral("one\ntwo");
}

void TestCommandRunner::messagePrefersStandardError() {
    QFETCH(QString, standardOutput);
    QFETCH(QString, standardError);
    QFETCH(QString, message);
    QCOMPARE((CommandResult{1, standardOutput, standardError}.message()), message);
}

void TestCommandRunner::largeOutputOnBothStreamsDoesNotBlock() {
    // Far more than a pipe holds, written to both streams in turns: a runner that read one stream
    // to its end before the other would wait for ever. The shell's own printf writes the blocks,
    // so the run costs no process per block.
    const QString command = QStringLiteral("o=$(head -c 65536 /dev/zero | tr '\\0' o); "
                                           "e=$(head -c 65536 /dev/zero | tr '\\0' e); "
                                           "i=0; while [ $i -lt 64 ]; do printf %s \"$o\"; "
                                           "printf %s \"$e\" >&2; i=$((i+1)); done");
    // Each stream gets 64 × 65536 bytes = 4 MiB. With 8 MiB given as the fourth argument, both are
    // expected back whole.
    const CommandResult result = CommandRunner().run(command, std::nullopt, generousLimit, 8 * 1024 * 1024);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.standardOutput, QString(64 * 65536, QLatin1Char('o')));
    QCOMPARE(result.standardError, QString(64 * 65536, QLatin1Char('e')));
}

void TestCommandRunner::endlessOutputKeepsItsEnd() {
    // About 15 MB of numbered lines on each stream: only the end is kept, from a line start, and
    // the lines before it are counted.
    const CommandResult result =
        CommandRunner().run(QStringLiteral("seq 1 2000000; seq 1 2000000 >&2"), std::nullopt, generousLimit);
    QCOMPARE(result.exitCode, 0);
    for (const auto& [text, dropped] : {std::pair{result.standardOutput, result.droppedOutputLines},
                                        std::pair{result.standardError, result.droppedErrorLines}}) {
        // The kept text is ASCII, so its QString length equals its byte count and can be compared
        // with keptOutputBytes.
        QVERIFY(text.size() <= 2 * CommandRunner::keptOutputBytes);
        QVERIFY(text.size() >= CommandRunner::keptOutputBytes / 2);
        QVERIFY(text.endsWith(QStringLiteral("1999999\n2000000\n")));
        const QStringList kept = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The first kept line's number gives the dropped count: if 1,800,000 lines were dropped,
        // the kept text starts at "1800001".
        QCOMPARE(kept.first().toLongLong(), dropped + 1);
        QCOMPARE(dropped + kept.size(), 2000000);
    }
    QCOMPARE(result.lastLine(), std::optional<QString>(QStringLiteral("2000000")));
}

// messageTail(n) takes the stream message() would use, keeps its last n lines, and appends a count
// of the lines not shown. That count includes lines kept but cut and the lines the run dropped.
void TestCommandRunner::messageTail_data() {
    QTest::addColumn<QString>("standardOutput");
    QTest::addColumn<QString>("standardError");
    QTest::addColumn<qint64>("droppedOutputLines");
    QTest::addColumn<qint64>("droppedErrorLines");
    QTest::addColumn<QString>("tail");
    QTest::newRow("short message whole") << ""
                                         << "one\ntwo\n"
                                         << qint64(0) << qint64(0) << "one\ntwo";
    QTest::newRow("exactly three lines whole") << ""
                                               << "a\nb\nc" << qint64(0) << qint64(0) << "a\nb\nc";
    QTest::newRow("the last three, then the count") << ""
                                                    << "a\nb\nc\nd\ne\n"
                                                    << qint64(0) << qint64(0) << "c\nd\ne\n(2 more lines)";
    // Only two lines are kept, so no line is cut; the 1000 dropped lines alone make the count.
    QTest::newRow("lines the run did not keep count too")
        << ""
        << "x\ny\n"
        << qint64(0) << qint64(1000) << "x\ny\n(1000 more lines)";
    // Standard error is blank, so standard output is used. One kept line "1" is cut, plus 7
    // dropped: 8 more lines.
    QTest::newRow("standard output when the error is empty")
        << "1\n2\n3\n4\n"
        << "  \n"
        << qint64(7) << qint64(0) << "2\n3\n4\n(8 more lines)";
    QTest::newRow("empty") << ""
                           << "" << qint64(0) << qint64(0) << "";
}

void TestCommandRunner::messageTail() {
    QFETCH(QString, standardOutput);
    QFETCH(QString, standardError);
    QFETCH(qint64, droppedOutputLines);
    QFETCH(qint64, droppedErrorLines);
    QFETCH(QString, tail);
    const CommandResult result{1, standardOutput, standardError, droppedOutputLines, droppedErrorLines};
    QCOMPARE(result.messageTail(3), tail);
}

void TestCommandRunner::workingFolder_data() {
    QTest::addColumn<QString>("folderName"); // created in a temporary folder; empty: none given
    QTest::addColumn<bool>("asUrl");

    QTest::newRow("no folder: this process's current folder") << QString() << false;
    QTest::newRow("folder URL") << QStringLiteral("site") << true;
    QTest::newRow("folder path") << QStringLiteral("site") << false;
    // A folder name with a single quote and spaces must still reach the command as the working
    // folder.
    QTest::newRow("folder with a quote and spaces, as URL") << QStringLiteral("it's my site") << true;
}

void TestCommandRunner::workingFolder() {
    QFETCH(QString, folderName);
    QFETCH(bool, asUrl);

    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    WorkingFolder folder;
    // With no folder, the child must report this process's own current folder.
    QString expected = QDir::currentPath();
    if (!folderName.isEmpty()) {
        // Made canonical because pwd -P resolves symbolic links, and the temporary folder's path
        // may pass through one.
        expected = QDir(temporary.path()).canonicalPath() + QLatin1Char('/') + folderName;
        QVERIFY(QDir().mkpath(expected));
        folder = asUrl ? WorkingFolder(FileUrl::fromLocalPath(expected, true)) : WorkingFolder(expected);
    }
    const CommandResult result = CommandRunner().run(QStringLiteral("pwd -P"), folder, generousLimit);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.standardOutput, expected + QLatin1Char('\n'));
}

void TestCommandRunner::startFailures_data() {
    QTest::addColumn<QString>("shellText"); // the login shell's file content; empty: the real one
    QTest::addColumn<QString>("folder");    // relative to a temporary folder
    QTest::addColumn<QString>("reason");    // after "Could not start the command: ", %1 = temporary folder

    // The reason carries the path and the system's error text, as from a failed chdir or exec in
    // the child.
    QTest::newRow("working folder that does not exist")
        << QString() << QStringLiteral("missing/deeper")
        << QStringLiteral("%1/missing/deeper: No such file or directory");
    QTest::newRow("working folder that is a file")
        << QString() << QStringLiteral("file.txt") << QStringLiteral("%1/file.txt: Not a directory");
    // The shebang points at a missing interpreter, so starting the shell fails with "No such file
    // or directory" for the shell's own path.
    QTest::newRow("login shell whose interpreter is missing")
        << QStringLiteral("#!/nonexistent/interpreter\n") << QString()
        << QStringLiteral("%1/shell: No such file or directory");
    // Split into two literals because a hex escape takes every hex digit after it, and "E" is one:
    // "\x7fELF" would not be byte 0x7f followed by "ELF".
    QTest::newRow("login shell that is no program")
        << QStringLiteral("\x7f"
                          "ELF but not really\n")
        << QString() << QStringLiteral("%1/shell: Exec format error");
}

void TestCommandRunner::startFailures() {
    QFETCH(QString, shellText);
    QFETCH(QString, folder);
    QFETCH(QString, reason);

    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    // An empty file, so the "is a file" row has something that is not a folder.
    QFile file(temporary.filePath(QStringLiteral("file.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    CommandRunner runner;
    if (!shellText.isEmpty()) {
        const QString shell = temporary.filePath(QStringLiteral("shell"));
        QFile shellFile(shell);
        QVERIFY(shellFile.open(QIODevice::WriteOnly));
        shellFile.write(shellText.toUtf8());
        shellFile.close();
        // Read and execute only: the file must be runnable but not a valid program or script.
        QVERIFY(shellFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        runner = CommandRunner(
            std::make_shared<ShellEnvironment>(ShellEnvironment::Options{.recordedShell = shell}));
        // The PATH query fails the same way; the default PATH stands in.
        QCOMPARE(runner.environment()->path(), ShellEnvironment::defaultPath());
    }
    // An empty folder column means no working folder, so the login shell is the only cause of
    // failure.
    const WorkingFolder workingFolder =
        folder.isEmpty() ? WorkingFolder() : WorkingFolder(temporary.filePath(folder));
    try {
        runner.run(QStringLiteral("echo should not run"), workingFolder, generousLimit);
        QFAIL("no error");
    } catch (const CommandError& error) {
        // A start failure is reported as LaunchFailed, never as a run with an exit code.
        QCOMPARE(error.kind(), CommandError::Kind::LaunchFailed);
        QCOMPARE(error.errorDescription(),
                 QStringLiteral("Could not start the command: ") + reason.arg(temporary.path()));
    }
}

void TestCommandRunner::timeLimit_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<double>("limit");
    QTest::addColumn<QString>("description");
    // earliest and latest bound the elapsed time in seconds, from the row's limit to a margin
    // after it.
    QTest::addColumn<double>("earliest"); // seconds after the start
    QTest::addColumn<double>("latest");

    QTest::newRow("sleeper stopped at 1 s")
        << QStringLiteral("sleep 30") << 1.0 << QStringLiteral("Command timed out after 1s") << 1.0 << 2.5;
    QTest::newRow("fraction dropped from the limit")
        << QStringLiteral("sleep 30") << 0.5 << QStringLiteral("Command timed out after 0s") << 0.5 << 2.0;
    // The shell ignores SIGTERM, so the run ends only when the runner escalates to a kill about 2
    // s after the 0.5 s limit: no earlier than 2.4 s.
    QTest::newRow("command ignoring SIGTERM killed 2 s after the limit")
        << QStringLiteral("trap '' TERM; sleep 30; sleep 30") << 0.5
        << QStringLiteral("Command timed out after 0s") << 2.4 << 4.0;
    // The background sleep keeps the output pipes open after the shell ends, so the run must not
    // wait for the pipes to close.
    QTest::newRow("background child keeping output open")
        << QStringLiteral("sleep 30 & echo started") << 1.0 << QStringLiteral("Command timed out after 1s")
        << 1.0 << 2.5;
    // The pipes are closed at once while the shell keeps running, so closed pipes must not count
    // as the end of the command.
    QTest::newRow("outputs closed, shell still running")
        << QStringLiteral("exec >/dev/null 2>&1; sleep 30") << 1.0
        << QStringLiteral("Command timed out after 1s") << 1.0 << 2.5;
}

void TestCommandRunner::timeLimit() {
    QFETCH(QString, command);
    QFETCH(double, limit);
    QFETCH(QString, description);
    QFETCH(double, earliest);
    QFETCH(double, latest);

    QElapsedTimer clock;
    clock.start();
    try {
        CommandRunner().run(command, std::nullopt, limit);
        QFAIL("no time-out");
    } catch (const CommandError& error) {
        const double elapsed = clock.elapsed() / 1000.0;
        QCOMPARE(error.kind(), CommandError::Kind::TimedOut);
        // The error keeps the limit with its fraction (0.5), even though the description shows
        // whole seconds.
        QCOMPARE(error.timeLimit(), limit);
        QCOMPARE(error.errorDescription(), description);
        QVERIFY2(elapsed >= earliest && elapsed < latest, qPrintable(QString::number(elapsed)));
    }
}

void TestCommandRunner::nothingOfTheGroupOutlivesTheTimeLimit() {
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString groupFile = temporary.filePath(QStringLiteral("group"));
    // A foreground sleeper, a background one with its outputs closed, and one that ignores
    // SIGTERM: the shell dies at SIGTERM and the pipes close at once, yet the last one is still
    // there unless the group is killed as well.
    const QString command =
        QStringLiteral("echo $$ > '%1'; sleep 60 & (trap '' TERM; exec sleep 61) >/dev/null 2>&1 & "
                       "sleep 62")
            .arg(groupFile);
    // A 1 s limit; the three sleeps would otherwise run for a minute.
    QVERIFY_THROWS_EXCEPTION(CommandError, CommandRunner().run(command, std::nullopt, 1));

    QFile file(groupFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const int group = file.readAll().trimmed().toInt();
    // An empty or unreadable file would give 0; 1 would be init. Either means no real group was
    // recorded.
    QVERIFY(group > 1);
    // SIGKILL is delivered at once, but the dying take a moment to go.
    QTRY_COMPARE_WITH_TIMEOUT(liveMembersOfGroup(group), QList<int>(), 3000);
}

void TestCommandRunner::standardInputIsAtItsEnd() {
    QElapsedTimer clock;
    clock.start();
    const CommandResult result =
        CommandRunner().run(QStringLiteral("cat; read line; echo \"read: $?\""), std::nullopt, generousLimit);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.standardOutput, QStringLiteral("read: 1\n"));
    // Half the limit shows the run did not wait for a time-out.
    QVERIFY(clock.elapsed() < generousLimit * 1000 / 2);
}

void TestCommandRunner::loginShellGetsLcAndTheCommandUnchanged() {
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString shell = writeFakeShell(temporary, QStringLiteral("shell"), QString());
    ShellEnvironment::setShared(
        std::make_shared<ShellEnvironment>(ShellEnvironment::Options{.recordedShell = shell}));

    // The PATH query starts the same shell; it is over before, so the record is the command's.
    ShellEnvironment::shared()->path();
    // Quotes, $HOME, a double space, a line break and non-ASCII text must all reach the shell byte
    // for byte as its second argument.
    const QString command = QStringLiteral("echo \"it's\" $HOME 'a  b'\n\u00E9t\u00E9");
    const CommandResult result = CommandRunner().run(command, std::nullopt, generousLimit);
    // The second line of the command is not a program name, so the shell reports 127.
    QCOMPARE(result.exitCode, 127); // the made-up last line is no command
    QFile arguments(shell + QStringLiteral(".args"));
    QVERIFY(arguments.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(arguments.readAll()), QStringLiteral("-lc\n") + command + QLatin1Char('\n'));
}

void TestCommandRunner::firstCommandDoesNotWaitForThePathQuery() {
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString starts = temporary.filePath(QStringLiteral("starts"));
    const QString shell = writeFakeShell(
        temporary, QStringLiteral("shell"),
        QStringLiteral("echo started >> '%1'; PATH=\"/profile/bin:$PATH\"; export PATH").arg(starts));
    const auto environment =
        std::make_shared<ShellEnvironment>(ShellEnvironment::Options{.recordedShell = shell});
    const CommandRunner runner(environment);

    // Its own profile gives the first command the PATH the query reports.
    const CommandResult first =
        runner.run(QStringLiteral("printf %s \"$PATH\""), std::nullopt, generousLimit);
    const QString loginPath = QStringLiteral("/profile/bin:") + qEnvironmentVariable("PATH");
    QCOMPARE(first.standardOutput, loginPath);
    QCOMPARE(environment->path(), loginPath);
    // Later commands are handed the login PATH, which the profile builds on.
    const CommandResult second =
        runner.run(QStringLiteral("printf %s \"$PATH\""), std::nullopt, generousLimit);
    // Later commands receive the login PATH, and their profile adds /profile/bin once more:
    // "/profile/bin:/profile/bin:...".
    QCOMPARE(second.standardOutput, QStringLiteral("/profile/bin:") + loginPath);

    // Two commands and one query: the PATH was asked for once.
    QFile record(starts);
    QVERIFY(record.open(QIODevice::ReadOnly));
    // A shell named "shell" is not taken as a POSIX one, so the query runs in its own start beside
    // the first command: command + query + command = 3 lines.
    QCOMPARE(record.readAll().count('\n'), 3);
}

void TestCommandRunner::firstCommandsShellAnswersThePathQuery_data() {
    QTest::addColumn<QString>("shellName");
    QTest::addColumn<QString>("extraProfile");
    QTest::addColumn<int>("shellsStarted"); // by the first command and the PATH query together
    QTest::newRow("POSIX shell answers it") << QStringLiteral("sh") << QString() << 1;
    QTest::newRow("zsh answers it") << QStringLiteral("zsh") << QString() << 1;
    // The prefix finds the descriptor closed: the query then runs on its own, and the command's
    // output shows nothing of it.
    QTest::newRow("profile closes the channel") << QStringLiteral("bash") << QStringLiteral("exec 3>&-") << 2;
    // A shell whose language may not be POSIX gets the command alone, and a query beside it.
    QTest::newRow("other shell") << QStringLiteral("fish") << QString() << 2;
}

void TestCommandRunner::firstCommandsShellAnswersThePathQuery() {
    QFETCH(QString, shellName);
    QFETCH(QString, extraProfile);
    QFETCH(int, shellsStarted);
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString starts = temporary.filePath(QStringLiteral("starts"));
    // The file is named after shellName, and the rows show the runner deciding by that name
    // whether the first command's shell can also answer the PATH query.
    const QString shell =
        writeFakeShell(temporary, shellName,
                       QStringLiteral("echo started >> '%1'; PATH=\"/profile/bin:$PATH\"; export PATH; %2")
                           .arg(starts, extraProfile));
    const auto environment =
        std::make_shared<ShellEnvironment>(ShellEnvironment::Options{.recordedShell = shell});
    const CommandRunner runner(environment);

    // The command runs as it would alone: its outputs, its exit code, its messages' line
    // numbers, and no descriptor beyond the standard ones.
    const CommandResult first = runner.run(
        QStringLiteral(
            "printf %s \"$PATH\"; { true >&3; } 2>/dev/null && echo leaked >&2; nosuchcommand; exit 3"),
        std::nullopt, generousLimit);
    const QString loginPath = QStringLiteral("/profile/bin:") + qEnvironmentVariable("PATH");
    QCOMPARE(first.exitCode, 3);
    QCOMPARE(first.standardOutput, loginPath);
    QCOMPARE(first.standardError, QStringLiteral("/bin/sh: 1: nosuchcommand: not found\n"));
    QCOMPARE(environment->path(), loginPath);

    QFile record(starts);
    QVERIFY(record.open(QIODevice::ReadOnly));
    QCOMPARE(record.readAll().count('\n'), shellsStarted);
}

void TestCommandRunner::readersGetTheSharedAnswerWhileTheCommandRuns() {
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString starts = temporary.filePath(QStringLiteral("starts"));
    const QString shell =
        writeFakeShell(temporary, QStringLiteral("sh"),
                       QStringLiteral("echo started >> '%1'; PATH=/profile/bin; export PATH").arg(starts));
    const auto environment =
        std::make_shared<ShellEnvironment>(ShellEnvironment::Options{.recordedShell = shell});
    const CommandRunner runner(environment);

    QElapsedTimer clock;
    clock.start();
    // The command sleeps 2 s while the main thread asks for the PATH.
    std::thread command([&] { runner.run(QStringLiteral("/bin/sleep 2"), std::nullopt, generousLimit); });
    // Read once the command has surely been started.
    QTRY_VERIFY(QFileInfo(starts).size() > 0);
    const QString read = environment->path();
    const qint64 readAfter = clock.elapsed();
    command.join();
    QCOMPARE(read, QStringLiteral("/profile/bin"));
    // An answer under 1.5 s shows the reader did not wait for the 2 s command to finish.
    QVERIFY2(readAfter < 1500, qPrintable(QString::number(readAfter)));
    QFile record(starts);
    QVERIFY(record.open(QIODevice::ReadOnly));
    // One start in all: the command's own shell gave the answer the reader got.
    QCOMPARE(record.readAll().count('\n'), 1);
}

void TestCommandRunner::pathIsReplacedAndEverythingElseInherited() {
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    // Like a real profile, the fake one puts a folder in front of whatever PATH it was given.
    const QString shell = writeFakeShell(temporary, QStringLiteral("shell"),
                                         QStringLiteral("PATH=\"/profile/bin:$PATH\"; export PATH"));
    ShellEnvironment::setShared(
        std::make_shared<ShellEnvironment>(ShellEnvironment::Options{.recordedShell = shell}));
    // A value with a double space and a UTF-8 "ü" checks that variables pass to the child
    // unchanged.
    const test::ScopedEnv probe("TOVIK_RUNNER_PROBE", QByteArray("a value with  spaces \xC3\xBC"));
    const QString loginPath = ShellEnvironment::shared()->path();
    QCOMPARE(loginPath, QStringLiteral("/profile/bin:") + qEnvironmentVariable("PATH"));

    const CommandResult result = CommandRunner().run(QStringLiteral("env"), std::nullopt, generousLimit);
    QCOMPARE(result.exitCode, 0);
    QHash<QString, QString> child;
    for (const QString& line : result.standardOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        child.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));

    // The profile ran once more on top of the login PATH it was given.
    QCOMPARE(child.value(QStringLiteral("PATH")), QStringLiteral("/profile/bin:") + loginPath);
    QCOMPARE(child.value(QStringLiteral("TOVIK_RUNNER_PROBE")),
             QStringLiteral("a value with  spaces \u00FC"));
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    const QStringList setByTheShell{QStringLiteral("PATH"), QStringLiteral("PWD"), QStringLiteral("OLDPWD"),
                                    QStringLiteral("SHLVL"), QStringLiteral("_")};
    for (const QString& name : own.keys()) {
        // Variables the shell sets itself are skipped, as are values with line breaks, which the
        // line-by-line parse above cannot read back.
        if (setByTheShell.contains(name) || own.value(name).contains(QLatin1Char('\n')))
            continue;
        QVERIFY2(child.contains(name), qPrintable(name));
        QCOMPARE(child.value(name), own.value(name));
    }
}

void TestCommandRunner::onlyTheStandardStreamsReachTheCommand() {
    // A descriptor some library opened without close-on-exec, and another run in progress with
    // pipes of its own: neither may reach the command.
    const int stray = ::open("/dev/null", O_RDONLY);
    // A descriptor above 0 to 2, opened without close-on-exec, so it would be inherited if nothing
    // closed it.
    QVERIFY(stray > 2);
    // The other run says when it has started and goes on until this one is done.
    QTemporaryDir dir;
    const QString started = dir.filePath(QStringLiteral("started"));
    const QString done = dir.filePath(QStringLiteral("done"));
    std::thread other([&] {
        CommandRunner().run(QStringLiteral("touch %1; until [ -e %2 ]; do sleep 0.01; done")
                                .arg(text::shellQuoted(started), text::shellQuoted(done)),
                            std::nullopt, generousLimit);
    });
    // Creating the done file and joining run on every exit, so a failed check still ends the other
    // command and its thread.
    const auto finish = qScopeGuard([&] {
        QFile file(done);
        if (file.open(QIODevice::WriteOnly))
            file.close();
        other.join();
    });
    // The other run must have started, with its pipes open, before this command runs.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(started), 20000);
    const CommandResult result =
        CommandRunner().run(QStringLiteral("ls /proc/$$/fd; :"), std::nullopt, generousLimit);
    ::close(stray);
    QCOMPARE(result.standardOutput, QStringLiteral("0\n1\n2\n"));
}

void TestCommandRunner::errorDescriptions_data() {
    QTest::addColumn<double>("limit");
    QTest::addColumn<QString>("description");

    QTest::newRow("whole seconds") << 15.0 << QStringLiteral("Command timed out after 15s");
    // The seconds are written with no digit grouping, and the fraction is dropped, not rounded:
    // 4.99 gives 4s.
    QTest::newRow("ten minutes, no grouping") << 600.0 << QStringLiteral("Command timed out after 600s");
    QTest::newRow("fraction dropped") << 4.99 << QStringLiteral("Command timed out after 4s");
    QTest::newRow("below one second") << 0.5 << QStringLiteral("Command timed out after 0s");
}

void TestCommandRunner::errorDescriptions() {
    QFETCH(double, limit);
    QFETCH(QString, description);
    QCOMPARE(CommandError::timedOut(limit).errorDescription(), description);
    QCOMPARE(QString::fromUtf8(CommandError::timedOut(limit).what()), description);
    // A launch failure's description is the fixed prefix followed by the given reason as is.
    QCOMPARE(
        CommandError::launchFailed(QStringLiteral("/bin/zz: No such file or directory")).errorDescription(),
        QStringLiteral("Could not start the command: /bin/zz: No such file or directory"));
}

QTEST_GUILESS_MAIN(TestCommandRunner)
#include "tst_commandrunner.moc"
