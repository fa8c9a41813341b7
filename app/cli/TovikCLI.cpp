/*
 * Routes the command line to the tool's commands and holds what they share. That includes the
 * program name used in messages and usage, output that stops after the first failed write, and the
 * loading of workspaces.json with its problems turned into error lines. run calls dispatch, which
 * matches the first word against fixed command words and aliases. Any other word is taken as a
 * workspace to launch, unless it looks like a mistyped command and no workspace name fits it.
 * setProcessArguments must run before invokedName() is used, or the name falls back to the
 * default, and a failed write to standard output turns any exit code into 1.
 */
#include "app/cli/TovikCLI.h"

#include "core/common/FileUrl.h"
#include "core/common/Text.h"
#include "core/model/WorkspaceStore.h"
#include "platform/system/DataFile.h"

#include "app/cli/ToolFormatting.h"
#include "app/cli/ToolLogging.h"
#include "core/model/WorkspaceMatcher.h"
#include "core/tracking/SessionStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace tovik::TovikCLI {

namespace {

// Set by setProcessArguments; as a function-local static, it is created on first use and shared by
// every caller.
QStringList& storedArguments() {
    static QStringList arguments;
    return arguments;
}

// The errno of the first failed write to standard output; 0 while every write went through.
int& outputFailure() {
    static int error = 0;
    return error;
}

// 0 when every byte went out, else the errno of the failed write.
int writeAll(int fd, const QByteArray& bytes) {
    // Loops because write may send only part of the buffer. An interruption by a signal (EINTR)
    // retries, and a write of zero bytes is reported as EIO so the loop cannot spin forever.
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        written += n;
    }
    return 0;
}

// The command words and their aliases a mistyped first word is compared with, commands first so
// that a tie names the command.
const QStringList& commandWords() {
    // Only mistypedCommand reads this list, while dispatch matches words on its own, so a new
    // command word has to appear in both places.
    static const QStringList words{QStringLiteral("launch"),
                                   QStringLiteral("close"),
                                   QStringLiteral("switch"),
                                   QStringLiteral("status"),
                                   QStringLiteral("log"),
                                   QStringLiteral("list"),
                                   QStringLiteral("add"),
                                   QStringLiteral("check"),
                                   QStringLiteral("agent-guide"),
                                   QStringLiteral("export"),
                                   QStringLiteral("import"),
                                   QStringLiteral("open"),
                                   QStringLiteral("ports"),
                                   QStringLiteral("stop"),
                                   QStringLiteral("version"),
                                   QStringLiteral("help"),
                                   QStringLiteral("completions"),
                                   QStringLiteral("run"),
                                   QStringLiteral("open-workspace"),
                                   QStringLiteral("show"),
                                   QStringLiteral("new"),
                                   QStringLiteral("st"),
                                   QStringLiteral("time"),
                                   QStringLiteral("history"),
                                   QStringLiteral("quit"),
                                   QStringLiteral("sw"),
                                   QStringLiteral("running"),
                                   QStringLiteral("ps"),
                                   QStringLiteral("validate"),
                                   QStringLiteral("agents"),
                                   QStringLiteral("ai"),
                                   QStringLiteral("completion"),
                                   QStringLiteral("kill"),
                                   QStringLiteral("ls")};
    return words;
}

// Edits between two words: insertions, deletions, substitutions and swaps of neighbours.
qsizetype editDistance(const QString& a, const QString& b) {
    // Computes the optimal string alignment distance over a full table, where d[i][j] is the cost
    // between the first i characters of a and the first j of b. For example, "stauts" to "status"
    // is 1: one swap of neighbours.
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    QList<QList<qsizetype>> d(n + 1, QList<qsizetype>(m + 1, 0));
    for (qsizetype i = 0; i <= n; ++i)
        d[i][0] = i;
    for (qsizetype j = 0; j <= m; ++j)
        d[0][j] = j;
    for (qsizetype i = 1; i <= n; ++i) {
        for (qsizetype j = 1; j <= m; ++j) {
            const qsizetype cost = a.at(i - 1) == b.at(j - 1) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // A swap is counted only between two adjacent characters, and the swapped pair is not
            // edited again.
            if (i > 1 && j > 1 && a.at(i - 1) == b.at(j - 2) && a.at(i - 2) == b.at(j - 1))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[n][m];
}

// True when the query is a name, the beginning of one, or one of a name's words: a person who
// typed that meant the workspace, whatever command it resembles.
bool namesAWorkspace(const QString& query, const QList<Workspace>& workspaces) {
    // The trimmed, lowercased query is compared with whole words, while the matcher receives the
    // query as given.
    const QString wanted = text::lowercased(text::trimmed(query));
    for (const Workspace& workspace : workspaces) {
        // A matcher score of 500 or more counts as naming the workspace; a missing score counts as
        // 0.
        if (WorkspaceMatcher::score(workspace.name, query).value_or(0) >= 500)
            return true;
        // Words are runs of letters and digits, so "My-Site 2" gives my, site and 2, and the query
        // "site" names that workspace.
        const QStringList words =
            text::lowercased(workspace.name)
                .split(QRegularExpression(QStringLiteral("[^\\p{L}\\p{N}]+")), Qt::SkipEmptyParts);
        if (words.contains(wanted))
            return true;
    }
    return false;
}

// Every "tovik " here is replaced with the invoked name by usageText.
const char* const usageLiteral =
    "Usage: tovik <command>\n"
    "\n"
    "  tovik <workspace>          Launch a workspace (fuzzy match: \"tovik stomp\")\n"
    "  tovik launch <workspace>   Same, explicitly\n"
    "  tovik close <workspace>    Stop its dev servers and close what it opened\n"
    "  tovik switch <workspace>   Close the other open workspaces, then launch this one\n"
    "  tovik status               Show which workspaces are open, and what's open\n"
    "  tovik log [--week|--csv]   Time spent per workspace today, this week, or as CSV\n"
    "  tovik list [--json]        List workspaces and their steps\n"
    "  tovik add [folder]         Add a workspace for a folder (default: here)\n"
    "  tovik check                Validate workspaces.json (after editing it by hand)\n"
    "  tovik agent-guide          How to set up workspaces by editing the file (for AI "
    "agents)\n"
    "  tovik export <ws> [file]   Save a workspace as a shareable .tovik file\n"
    "  tovik import <file.tovik>  Add a shared workspace (paths move to your home)\n"
    "  tovik open                 Show the Tovik Launcher popover\n"
    "  tovik ports [--all]        List dev servers (or every listening port)\n"
    "  tovik stop <port>          Stop whatever is listening on a port\n"
    "  tovik stop pid <pid>       Stop a process and its children\n"
    "  tovik version              Print the version\n"
    "  tovik completions <shell>  Print tab completion for zsh, bash or fish;\n"
    "                             add `eval \"$(tovik completions zsh)\"` to ~/.zshrc\n"
    "\n"
    "Launching from the terminal runs the steps right here and prints each\n"
    "result. The exit code is 1 if any step failed.";

} // namespace

// "/usr/local/bin/tl/" gives "tl", a bare "tovik" stays as it is, "/" stays "/", and an empty
// argument list gives "tovik".
QString invokedName(const QStringList& processArguments) {
    if (processArguments.isEmpty())
        return QStringLiteral("tovik");
    QString first = processArguments.first();
    // The last component of the argument read as a path: trailing slashes do not count.
    while (first.size() > 1 && first.endsWith(QLatin1Char('/')))
        first.chop(1);
    const qsizetype slash = first.lastIndexOf(QLatin1Char('/'));
    return slash < 0 || first == QLatin1String("/") ? first : first.mid(slash + 1);
}

QString invokedName() {
    return invokedName(storedArguments());
}

bool isToolName(const QString& name) {
    // The comparison is exact, so case matters and any path must already be stripped, as
    // invokedName does.
    return name == QLatin1String("tovik") || name == QLatin1String("tl");
}

void setProcessArguments(const QStringList& processArguments) {
    storedArguments() = processArguments;
}

void printError(const QString& message) {
    // Errors always carry the fixed "tovik: " prefix rather than the invoked name. A failed write
    // here is ignored and does not set outputFailure.
    writeAll(STDERR_FILENO, (QStringLiteral("tovik: ") + message + QLatin1Char('\n')).toUtf8());
}

std::optional<QString> mistypedCommand(const QString& firstWord, const QString& query,
                                       const QList<Workspace>& workspaces) {
    const QString word = text::lowercased(firstWord);
    if (word.isEmpty() || namesAWorkspace(query, workspaces))
        return std::nullopt;
    std::optional<QString> closest;
    // Starting at 3 means only a distance of 1 or 2 can be suggested, and the strict < keeps the
    // earlier word on a tie.
    qsizetype best = 3;
    for (const QString& command : commandWords()) {
        // Two edits that replace a whole short word leave nothing of it: "bf" is no "st".
        const qsizetype distance = editDistance(word, command);
        // "prots" against "ports" is 1, which is below 3 and below 5, so ports is suggested. A
        // two-letter word can only match at distance 1.
        if (distance < best && distance < std::min(word.size(), command.size())) {
            best = distance;
            closest = command;
        }
    }
    return closest;
}

bool outputFailed() {
    return outputFailure() != 0;
}

void printLine(const QString& line) {
    printRaw(line + QLatin1Char('\n'));
}

void printRaw(const QString& text) {
    printRaw(text.toUtf8());
}

void printRaw(const QByteArray& utf8) {
    // After a failed write nothing more is printed: a reader that went away must not cost the
    // rest of a launch, and a full disk gets one report, not one per line.
    if (outputFailed())
        return;
    // Flushes stdio first so that text buffered through stdout is not overtaken by this direct
    // write to the descriptor.
    std::fflush(stdout);
    if (const int error = writeAll(STDOUT_FILENO, utf8)) {
        // Once the errno is recorded, every later printRaw returns at once, and run turns the exit
        // code into 1.
        outputFailure() = error;
        printError(QStringLiteral("Couldn't write the output: ") +
                   QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString usageText(const QString& name) {
    QString text = QString::fromUtf8(usageLiteral);
    // Replaces every occurrence, including the one inside the completions hint, so a tool run as
    // "tl" shows "tl launch" and "tl completions zsh".
    text.replace(QStringLiteral("tovik "), name + QLatin1Char(' '));
    return text;
}

QString version() {
    // Both macros must be string literals defined by the build; they are joined at compile time.
    return QStringLiteral(TOVIK_VERSION " (" TOVIK_BUILD_NUMBER ")");
}

// Asks dataFile::problem about the path and prefixes its answer with a readable path, written with
// "~" for the home folder; returns nothing when the file shows no problem.
std::optional<QString> workspacesFileProblem() {
    const QString path = WorkspaceStore().fileURL().localPath();
    if (const auto problem = dataFile::problem(path))
        return QStringLiteral("Couldn't read ") + abbreviatingWithTilde(path) + QStringLiteral(": ") +
               *problem;
    return std::nullopt;
}

std::optional<QString> sessionsFileProblem() {
    const QString path = SessionStore().fileURL().localPath();
    if (const auto problem = dataFile::problem(path))
        return QStringLiteral("Couldn't read ") + abbreviatingWithTilde(path) + QStringLiteral(": ") +
               *problem;
    return std::nullopt;
}

// Each failure is printed here, so callers only return 1 when they get nothing.
std::optional<QList<Workspace>> loadWorkspaces() {
    if (const auto problem = workspacesFileProblem()) {
        printError(visible(*problem));
        return std::nullopt;
    }
    WorkspaceStore store;
    try {
        return store.load();
    } catch (const std::exception& error) {
        printError(QStringLiteral("Couldn't read workspaces.json: ") + WorkspaceStore::describe(error));
        return std::nullopt;
    }
}

int names(bool nulSeparated) {
    const auto workspaces = loadWorkspaces();
    if (!workspaces)
        return 1;
    // Raw names for the completion scripts, which quote them themselves; with -0 a name that
    // holds a line break stays one entry.
    QString out;
    for (const Workspace& workspace : *workspaces)
        out += text::trimmed(workspace.name) + (nulSeparated ? QChar(0) : QChar(u'\n'));
    printRaw(out);
    return 0;
}

namespace {

// The workspaces for a look at their names; none when the file does not load (the launch then
// reports why).
std::optional<QList<Workspace>> loadQuietly() {
    if (workspacesFileProblem())
        return std::nullopt;
    try {
        return WorkspaceStore().load();
    } catch (const std::exception& error) {
        qCInfo(toolLog, "Couldn't read workspaces.json: %s", qPrintable(WorkspaceStore::describe(error)));
        return std::nullopt;
    }
}

int dispatch(const QStringList& arguments) {
    if (arguments.isEmpty()) {
        printLine(usageText(invokedName()));
        return 0;
    }
    const QString word = arguments.first();
    const QStringList rest = arguments.mid(1);
    // Words are compared exactly and case-sensitively, so "Status" falls through to the workspace
    // launch path.
    auto is = [&word](std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (word == QLatin1String(w))
                return true;
        return false;
    };
    // Returns the first word after the command, or the fallback when none follows; import, add and
    // completions ignore any later words.
    auto firstOr = [&rest](const QString& fallback) { return rest.isEmpty() ? fallback : rest.first(); };

    if (is({"help", "-h", "--help"})) {
        printLine(usageText(invokedName()));
        return 0;
    }
    if (is({"version", "--version", "-v"})) {
        printLine(QStringLiteral("Tovik Launcher ") + version());
        return 0;
    }
    // Flags are found anywhere among the remaining words, and unknown ones are ignored.
    if (is({"list", "ls"}))
        return list(rest.contains(QStringLiteral("--json")));
    // The remaining words are joined with single spaces into one workspace query.
    if (is({"launch", "run", "open-workspace"}))
        return launch(rest.join(QLatin1Char(' ')));
    if (is({"open", "show"}))
        return openAppURL(QStringLiteral("dozadazazevav://show"));
    if (is({"export"}))
        return exportWorkspace(rest);
    if (is({"import"}))
        return importFile(firstOr(QString()));
    if (is({"add", "new"}))
        return add(firstOr(QStringLiteral(".")));
    if (is({"status", "st"}))
        return status();
    // --week selects 7 days and otherwise 1 is used; --csv is independent of it.
    if (is({"log", "time", "history"}))
        return log(rest.contains(QStringLiteral("--week")) ? 7 : 1, rest.contains(QStringLiteral("--csv")));
    if (is({"close", "quit"}))
        return sendToApp(QStringLiteral("close"), QStringLiteral("Closing"), rest.join(QLatin1Char(' ')));
    if (is({"switch", "sw"}))
        return sendToApp(QStringLiteral("switch"), QStringLiteral("Switching to"),
                         rest.join(QLatin1Char(' ')));
    if (is({"ports", "running", "ps"}))
        return ports(rest.contains(QStringLiteral("--all")));
    if (is({"check", "validate"}))
        return check();
    if (is({"agent-guide", "agents", "ai"})) {
        printLine(agentGuideText());
        return 0;
    }
    if (is({"completions", "completion"}))
        return completions(firstOr(QString()));
    // Double-underscore words do not appear in the usage text; __names serves the completion
    // scripts.
    if (is({"__names"}))
        return names(rest.contains(QStringLiteral("-0")));
    if (is({"__ports"}))
        return devServerPorts();
    if (is({"stop", "kill"}))
        return stop(rest);

    // Anything else is a workspace to launch, unless it looks like a mistyped command and no
    // name fits it well: running some workspace's steps because "port" is in its name is worse
    // than asking.
    const QString query = arguments.join(QLatin1Char(' '));
    // The typo check runs only when workspaces load; otherwise the query goes straight to launch,
    // which reports the file problem.
    if (const auto workspaces = loadQuietly()) {
        if (const auto command = mistypedCommand(word, query, *workspaces)) {
            // Exit code 2 marks the suggestion as a usage mistake, and nothing is launched.
            printError(QStringLiteral("Did you mean `tovik %1`?").arg(*command));
            return 2;
        }
    }
    // The whole argument list, first word included, becomes the query.
    return launch(query);
}

} // namespace

int run(const QStringList& arguments) {
    const int code = dispatch(arguments);
    // A failed write to standard output at any point during the command overrides its code with 1.
    return outputFailed() ? 1 : code;
}

} // namespace tovik::TovikCLI
