#include "app/cli/TovikCLI.h"

#include "core/common/FileUrl.h"
#include "core/common/Text.h"
#include "core/model/WorkspaceStore.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

namespace tovik::TovikCLI {

namespace {

QStringList& storedArguments() {
    static QStringList arguments;
    return arguments;
}

void writeAll(int fd, const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n <= 0)
            return; // a closed pipe or a full disk is not reported
        written += n;
    }
}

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
    return name == QLatin1String("tovik") || name == QLatin1String("tl");
}

void setProcessArguments(const QStringList& processArguments) {
    storedArguments() = processArguments;
}

void printError(const QString& message) {
    writeAll(STDERR_FILENO, (QStringLiteral("tovik: ") + message + QLatin1Char('\n')).toUtf8());
}

void printLine(const QString& line) {
    printRaw(line + QLatin1Char('\n'));
}

void printRaw(const QString& text) {
    std::fflush(stdout);
    writeAll(STDOUT_FILENO, text.toUtf8());
}

QString usageText(const QString& name) {
    QString text = QString::fromUtf8(usageLiteral);
    text.replace(QStringLiteral("tovik "), name + QLatin1Char(' '));
    return text;
}

QString version() {
    return QStringLiteral(TOVIK_VERSION " (" TOVIK_BUILD_NUMBER ")");
}

std::optional<QList<Workspace>> loadWorkspaces() {
    WorkspaceStore store;
    try {
        return store.load();
    } catch (const std::exception& error) {
        printError(QStringLiteral("Couldn't read workspaces.json: ") + WorkspaceStore::describe(error));
        return std::nullopt;
    }
}

int names() {
    const QList<Workspace> workspaces = loadWorkspaces().value_or(QList<Workspace>{});
    for (const Workspace& workspace : workspaces)
        printLine(text::trimmed(workspace.name));
    return 0;
}

int run(const QStringList& arguments) {
    if (arguments.isEmpty()) {
        printLine(usageText(invokedName()));
        return 0;
    }
    const QString word = arguments.first();
    const QStringList rest = arguments.mid(1);
    auto is = [&word](std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (word == QLatin1String(w))
                return true;
        return false;
    };
    auto firstOr = [&rest](const QString& fallback) { return rest.isEmpty() ? fallback : rest.first(); };

    if (is({"help", "-h", "--help"})) {
        printLine(usageText(invokedName()));
        return 0;
    }
    if (is({"version", "--version", "-v"})) {
        printLine(QStringLiteral("Tovik Launcher ") + version());
        return 0;
    }
    if (is({"list", "ls"}))
        return list(rest.contains(QStringLiteral("--json")));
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
    if (is({"__names"}))
        return names();
    if (is({"__ports"}))
        return devServerPorts();
    if (is({"stop", "kill"}))
        return stop(rest);
    return launch(arguments.join(QLatin1Char(' ')));
}

} // namespace tovik::TovikCLI
