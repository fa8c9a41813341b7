// Tab completion: the three scripts as `tovik completions <shell>` prints them and as the
// installer writes them, checked by the shells themselves, and real completion runs of bash and
// fish against the built tool.

#include "app/install/Completions.h"
#include "cli_sandbox.h"
#include "core/common/Text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>

#include <csignal>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tovik;
using test::ToolRun;
using test::ToolSandbox;

namespace {

const QString usage = QStringLiteral("tovik: Usage: tovik completions <zsh|bash|fish>\n");

struct ShellRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the shell, writes all of the input, then closes stdin so that a shell reading its script
// from stdin sees end of file instead of waiting. It waits up to 30 seconds; a run that ends by a
// crash gets exit code -1.
ShellRun runShell(const QString& shell, const QStringList& arguments, const QProcessEnvironment& environment,
                  const QByteArray& input = {}) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(shell, arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Runs an interactive bash on a pseudo-terminal, types the input and returns what the terminal
// showed once bash has ended.
QByteArray runInTerminal(const QProcessEnvironment& environment, const QByteArray& input) {
    // envp points into these byte arrays, so they have to stay alive until the fork and execve
    // below.
    QList<QByteArray> variables;
    for (const QString& key : environment.keys())
        variables.append((key + '=' + environment.value(key)).toLocal8Bit());
    // These are appended after the sandbox variables. A plain prompt and a dumb terminal keep the
    // transcript short when it is printed as a failure message.
    variables.append("PS1=$ ");
    variables.append("TERM=dumb");
    std::vector<char*> envp;
    for (QByteArray& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    // The bash path is looked up before the fork, so the child only has to call execve and _exit.
    const QByteArray bash = QStandardPaths::findExecutable("bash").toLocal8Bit();
    // With --norc and --noprofile, no startup file of the machine adds completions of its own.
    // With -i, bash runs interactively on the terminal, so a Tab character triggers completion.
    char* argv[] = {const_cast<char*>("bash"), const_cast<char*>("--norc"), const_cast<char*>("--noprofile"),
                    const_cast<char*>("-i"), nullptr};

    int terminal = -1;
    // forkpty makes the pseudo-terminal the child's controlling terminal and its stdin, stdout and
    // stderr; terminal receives the parent's end of it.
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    // If execve fails, the child leaves through _exit(127), which skips the exit handlers of the
    // copied test process.
    if (pid == 0) {
        ::execve(bash.constData(), argv, envp.data());
        ::_exit(127);
    }
    if (pid < 0)
        return "forkpty failed";
    // All input is typed at once; bash reads it from the terminal line by line. The caller's input
    // must end with exit, or the loop runs until the 30-second deadline.
    if (::write(terminal, input.constData(), size_t(input.size())) != input.size())
        return "could not type";
    QByteArray transcript;
    QDeadlineTimer deadline(30000);
    // Polling in 100 ms slices lets the deadline be checked even while bash prints nothing.
    for (;;) {
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(terminal, buffer, sizeof buffer);
            if (n <= 0)
                break; // EIO: bash has gone and the terminal is closed
            transcript.append(buffer, n);
        } else if (deadline.hasExpired()) {
            ::kill(pid, SIGKILL);
            break;
        }
    }
    // waitpid reaps the child, so no zombie is left; its status is not used.
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(terminal);
    return transcript;
}

// The sandbox's environment with the built tool first on the search path.
QProcessEnvironment withTool(ToolSandbox& sandbox) {
    QProcessEnvironment environment = sandbox.environment();
    // Scripts that call tovik then reach the tool under test rather than any copy that is
    // installed on the machine.
    environment.insert("PATH", test::appBinDir() + ":" + environment.value("PATH"));
    return environment;
}

} // namespace

class TestCompletions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scriptsCarryTheName_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("tovik") << "tovik";
        QTest::newRow("tl") << "tl";
    }
    // Checks that the command name is substituted everywhere in all three scripts and that no
    // __CMD__ placeholder is left.
    void scriptsCarryTheName() {
        QFETCH(QString, name);
        const QString zsh = TovikCLI::completionScript("zsh", name);
        // Because the last line must be the compdef line itself, the zsh script carries no
        // trailing newline.
        QCOMPARE(zsh.split('\n').last(), QStringLiteral("compdef _%1 %1").arg(name));
        QVERIFY(zsh.startsWith(QStringLiteral("_%1() {\n").arg(name)));
        QVERIFY(zsh.contains(QStringLiteral("command %1 __names 2>/dev/null").arg(name)));
        QVERIFY(zsh.contains(QStringLiteral("command %1 __ports 2>/dev/null").arg(name)));
        QVERIFY(zsh.contains("# Case-insensitive, so \"st\" completes \"Stomp\".\n"));
        QVERIFY(zsh.contains("'m:{a-zA-Z}={A-Za-z}'"));

        const QString bash = TovikCLI::completionScript("bash", name);
        QVERIFY(bash.contains(QStringLiteral("\n_%1() {\n").arg(name)));
        QVERIFY(bash.endsWith(QStringLiteral("\ncomplete -F _%1 %1").arg(name)));
        QVERIFY(bash.contains("printf -v word '%q' \"$word\""));
        // For bash, names are asked for with -0, so a name that contains a line break still
        // arrives as one word.
        QVERIFY(bash.contains(QStringLiteral("command %1 __names -0 2>/dev/null").arg(name)));
        QVERIFY(!bash.contains("__CMD__") && !zsh.contains("__CMD__"));

        const QString fish = TovikCLI::completionScript("fish", name);
        // The fish script is compared line for line; a trailing newline would add an empty last
        // element and fail the comparison.
        QCOMPARE(
            fish.split('\n'),
            (QStringList{
                QStringLiteral("complete -c %1 -f").arg(name),
                QStringLiteral("complete -c %1 -n '__fish_use_subcommand' -a 'launch close switch status log "
                               "list add check agent-guide export import ports stop open version help "
                               "completions'")
                    .arg(name),
                QStringLiteral(
                    "complete -c %1 -n '__fish_use_subcommand' -a '(command %1 __names)' -d workspace")
                    .arg(name),
                QStringLiteral(
                    "complete -c %1 -n '__fish_seen_subcommand_from launch run close quit switch sw' "
                    "-a '(command %1 __names)' -d workspace")
                    .arg(name),
                QStringLiteral("complete -c %1 -n '__fish_seen_subcommand_from stop kill' -a '(command %1 "
                               "__ports) pid' -d port")
                    .arg(name),
                QStringLiteral(
                    "complete -c %1 -n '__fish_seen_subcommand_from completions' -a 'zsh bash fish'")
                    .arg(name)}));

        // The shell name is matched case-sensitively: ZSH, like an empty name, yields an empty
        // script.
        QVERIFY(TovikCLI::completionScript("ZSH", name).isEmpty());
        QVERIFY(TovikCLI::completionScript("", name).isEmpty());
    }

    // The site-function form for zsh starts with #compdef and ends by calling the function with
    // "$@" instead of registering it with compdef.
    void zshSiteFunctionCallsItself() {
        const QString file = TovikCLI::zshSiteFunction("tovik");
        QVERIFY(file.startsWith("#compdef tovik\n_tovik() {\n"));
        QVERIFY(!file.contains("compdef _tovik tovik"));
        QVERIFY(file.endsWith("}\n\n_tovik \"$@\"\n"));
        QVERIFY(TovikCLI::zshSiteFunction("tl").startsWith("#compdef tl\n_tl() {\n"));
    }

    void shellsAcceptTheScripts_data() {
        QTest::addColumn<QString>("shell");
        QTest::addColumn<QString>("script");
        // Four rows per name (three scripts plus the zsh site function), so eight rows in all.
        for (const QString name : {"tovik", "tl"}) {
            for (const QString shell : {"zsh", "bash", "fish"})
                QTest::addRow("%s for %s", qPrintable(shell), qPrintable(name))
                    << shell << TovikCLI::completionScript(shell, name);
            QTest::addRow("zsh site function for %s", qPrintable(name))
                << "zsh" << TovikCLI::zshSiteFunction(name);
        }
    }
    void shellsAcceptTheScripts() {
        QFETCH(QString, shell);
        QFETCH(QString, script);
        const QString program = QStandardPaths::findExecutable(shell);
        if (program.isEmpty())
            QSKIP("the shell is not installed (scripts/install-deps.sh installs it)");
        // A newline is appended because the scripts end without one. The file is closed before the
        // shell reads it, so the written bytes are flushed.
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(script.toUtf8() + '\n');
        file.close();
        const ShellRun run =
            runShell(program, {"-n", file.fileName()}, QProcessEnvironment::systemEnvironment());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
    }

    void printsTheScriptForTheInvokedName() {
        ToolSandbox sandbox;
        ToolRun run = sandbox.run({"completions", "zsh"});
        // The tool prints the script followed by exactly one newline.
        QCOMPARE(run.out, TovikCLI::completionScript("zsh", "tovik") + "\n");
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.endsWith("\ncompdef _tovik tovik\n"));

        QProcess tl;
        tl.setProcessEnvironment(sandbox.environment());
        // tl is started directly from the build folder so that it runs under that name. The
        // singular completion is accepted as a subcommand too.
        tl.start(QDir(test::appBinDir()).filePath("tl"), {"completion", "zsh"});
        QVERIFY(tl.waitForFinished(20000));
        QVERIFY(QString::fromUtf8(tl.readAllStandardOutput()).endsWith("\ncompdef _tl tl\n"));

        // An uppercase shell, a missing shell and an unknown shell each print nothing on stdout,
        // print the usage line on stderr and exit with status 2.
        for (const QStringList& arguments : {QStringList{"completions", "ZSH"}, QStringList{"completions"},
                                             QStringList{"completion", "powershell"}}) {
            run = sandbox.run(arguments);
            QCOMPARE(run.out, QString());
            QCOMPARE(run.err, usage);
            QCOMPARE(run.exitCode, 2);
        }
    }

    // A real completion in bash: the function as bash-completion would call it.
    void bashCompletes_data() {
        // words are the words after tovik, the last being the one being completed; offered is
        // COMPREPLY in its exact order.
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("offered");
        const QStringList commands{"launch", "close", "switch",      "status", "log",        "list",
                                   "add",    "check", "agent-guide", "export", "import",     "ports",
                                   "stop",   "open",  "version",     "help",   "completions"};
        // With nothing typed, every command comes first, then the names escaped as printf %q
        // leaves them, which keeps $(...) from running.
        QTest::newRow("first word, nothing typed")
            << QStringList{""} << commands + QStringList{"My\\ Project", "Stomp", "\\$\\(touch\\ pwned\\)"};
        // Matching ignores case, so ST offers status and stop before the name Stomp.
        QTest::newRow("first word, any case") << QStringList{"ST"} << QStringList{"status", "stop", "Stomp"};
        QTest::newRow("name with spaces") << QStringList{"my"} << QStringList{"My\\ Project"};
        QTest::newRow("name after launch, typed with its backslash")
            << QStringList{"launch", "My\\ P"} << QStringList{"My\\ Project"};
        // kill is accepted in place of stop, and its arguments include the word pid.
        QTest::newRow("stop offers pid") << QStringList{"kill", "p"} << QStringList{"pid"};
        QTest::newRow("completions") << QStringList{"completions", ""} << QStringList{"zsh", "bash", "fish"};
        QTest::newRow("nothing after list") << QStringList{"list", ""} << QStringList{};
    }
    void bashCompletes() {
        QFETCH(QStringList, words);
        QFETCH(QStringList, offered);
        ToolSandbox sandbox;
        QVERIFY(sandbox.writeWorkspaces("[{\"name\": \"My Project\"}, {\"name\": \"Stomp\"}, "
                                        "{\"name\": \"$(touch pwned)\"}]"));
        // Each word is shell-quoted, so COMP_WORDS receives it exactly as written in the row.
        QString typed;
        for (const QString& word : words)
            typed += ' ' + text::shellQuoted(word);
        // One run with nocasematch off and one with it on: the person's setting survives both.
        const QString script =
            QStringLiteral("eval \"$(tovik completions bash)\"\n"
                           "for before in -u -s; do\n"
                           "  shopt $before nocasematch\n"
                           "  COMP_WORDS=(tovik%1); COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))\n"
                           "  _tovik\n"
                           "  [ $before = -u ] && printf '%s\\n' \"${COMPREPLY[@]}\"\n"
                           "  shopt -q nocasematch && echo on || echo off\n"
                           "done\n")
                .arg(typed);
        const ShellRun run =
            runShell("bash", {"--norc", "--noprofile", "-c", script}, withTool(sandbox), QByteArray());
        QCOMPARE(run.err, QString());
        // SkipEmptyParts drops blank lines. An empty COMPREPLY therefore leaves only off and on;
        // for ST the output is status, stop, Stomp, off, on.
        QCOMPARE(run.out.split('\n', Qt::SkipEmptyParts), offered + QStringList({"off", "on"}));
        // The names were compared, never run.
        QVERIFY(!QFileInfo::exists(sandbox.path("work/pwned")));
    }

    // An interactive bash on a terminal of its own, completing with Tab and running the line:
    // the completed name arrives as one literal argument and nothing in it runs.
    void completedLineRunsNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        // @ROOT@ becomes the sandbox root, so anything that did run would create its file inside
        // the sandbox, where the check looks.
        QTest::newRow("command separator") << "deploy;touch${IFS}@ROOT@/pwned"
                                           << "dep";
        QTest::newRow("command substitution") << "site$(touch @ROOT@/pwned)"
                                              << "sit";
        QTest::newRow("backquotes and a line break") << "multi\nline`touch @ROOT@/pwned`"
                                                     << "mul";
        QTest::newRow("quotes, glob and redirection") << "it's \"a\" *>@ROOT@/pwned"
                                                      << "it";
        // The user types the semicolon escaped with a backslash, as bash would show it, and
        // completion must still match the name.
        QTest::newRow("typed with a backslash") << "semi;colon && touch @ROOT@/pwned"
                                                << "semi\\;c";
    }
    void completedLineRunsNothing() {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        ToolSandbox sandbox;
        name.replace("@ROOT@", sandbox.root());
        // Building the list through QJsonDocument escapes the line break and the quotes in the
        // name. Only the first name matches the typed prefix, so Tab completes it in full.
        QVERIFY(sandbox.writeWorkspaces(
            QJsonDocument(QJsonArray{QJsonObject{{"name", name}}, QJsonObject{{"name", "Other"}}}).toJson()));
        const QString argumentsFile = sandbox.path("arguments");
        // The function stands in for the tool on the completed line; completion still asks the
        // real one for the names.
        const QByteArray input = "eval \"$(command tovik completions bash)\"\n"
                                 "tovik() { printf '%s\\0' \"$@\" > " +
                                 text::shellQuoted(argumentsFile).toUtf8() +
                                 "; }\n"
                                 "tovik " +
                                 typed.toUtf8() + "\t\nexit\n";
        const QByteArray transcript = runInTerminal(withTool(sandbox), input);
        QFile arguments(argumentsFile);
        // The transcript is given as the failure message, so a failed row shows what the terminal
        // displayed.
        QVERIFY2(arguments.open(QIODevice::ReadOnly), transcript.constData());
        // Exactly one argument is expected: the name unchanged, followed by its NUL byte.
        QCOMPARE(QString::fromUtf8(arguments.readAll()), name + QChar(0));
        QVERIFY2(!QFileInfo::exists(sandbox.path("pwned")), transcript.constData());
    }

    void fishCompletes() {
        const QString fish = QStandardPaths::findExecutable("fish");
        if (fish.isEmpty())
            QSKIP("fish is not installed (scripts/install-deps.sh installs it)");
        ToolSandbox sandbox;
        QVERIFY(sandbox.writeWorkspaces("[{\"name\": \"My Project\"}, {\"name\": \"Stomp\"}]"));
        // complete -C prints each candidate with its description after a tab. fish sorts the
        // candidates it prints, so the shells come back as bash, fish, zsh; the commands that
        // match st carry no description.
        const ShellRun run =
            runShell(fish,
                     {"--no-config", "-c",
                      "tovik completions fish | source; complete -C 'tovik st'; echo ==; "
                      "complete -C 'tovik switch '; echo ==; complete -C 'tovik completions '"},
                     withTool(sandbox));
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, QStringLiteral(
                              "status\nstop\nStomp\tworkspace\n==\nMy Project\tworkspace\nStomp\tworkspace\n"
                              "==\nbash\nfish\nzsh\n"));
    }
};

// The tests create no widgets, so a main without a GUI is enough.
QTEST_GUILESS_MAIN(TestCompletions)
#include "tst_completions.moc"
