/*
 * Answers the application layer from a DesktopEntryIndex snapshot of the installed desktop
 * entries, asking GIO for default handlers and mapping a fixed set of identifiers from other
 * systems to local entries. Opening expands an entry's Exec line into one or more argument lists
 * and starts each one detached, with the entry's working directory and desktop file; a terminal is
 * given scripts one window each, and an entry marked Terminal is wrapped in the default terminal.
 * Running instances come from the ProcessTable, recognised by launch record, systemd unit or
 * executable path, and only the top process of each instance is listed. The process table is
 * invalidated before every open and every signal so the next listing sees the change, and signals
 * are sent only after isSameProcess confirms the pid.
 */
#include "platform/applications/Applications.h"
#include "platform/applications/DesktopEntryIndex.h"
#include "platform/applications/DetachedProcess.h"
#include "platform/applications/ProcessTable.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace tovik::platform {

namespace {

// How each well-known terminal is told to run a program: the arguments that come before it.
struct KnownTerminal {
    const char* program;
    QStringList runArguments;
};

// The order is the order of preference: the first one found on PATH is the default terminal.
const QList<KnownTerminal>& knownTerminals() {
    // Searched in this order when neither $TERMINAL nor the system's choice names one.
    static const QList<KnownTerminal> terminals = {
        {"gnome-terminal", {QStringLiteral("--")}},
        {"konsole", {QStringLiteral("-e")}},
        {"xfce4-terminal", {QStringLiteral("-x")}},
        {"mate-terminal", {QStringLiteral("-x")}},
        {"tilix", {QStringLiteral("-e")}},
        {"terminator", {QStringLiteral("-x")}},
        {"ptyxis", {QStringLiteral("--")}},
        {"kgx", {QStringLiteral("-e")}},
        {"alacritty", {QStringLiteral("-e")}},
        {"kitty", {}},
        {"foot", {}},
        {"wezterm", {QStringLiteral("start"), QStringLiteral("--")}},
        {"lxterminal", {QStringLiteral("-e")}},
        {"qterminal", {QStringLiteral("-e")}},
        {"xterm", {QStringLiteral("-e")}},
        {"uxterm", {QStringLiteral("-e")}},
        {"urxvt", {QStringLiteral("-e")}},
        {"st", {QStringLiteral("-e")}},
    };
    return terminals;
}

// Matches by file name only, so "/usr/local/bin/kitty" still gives {}. An empty list
// (xdg-terminal-exec, kitty, foot) means the script follows the program directly; none means the
// program is not a known terminal, which is different from empty.
std::optional<QStringList> knownRunArguments(const QString& program) {
    const QString name = QFileInfo(program).fileName();
    if (name == QLatin1String("x-terminal-emulator"))
        return QStringList{QStringLiteral("-e")};
    if (name == QLatin1String("xdg-terminal-exec"))
        return QStringList{};
    for (const KnownTerminal& terminal : knownTerminals()) {
        if (name == QLatin1String(terminal.program))
            return terminal.runArguments;
    }
    return std::nullopt;
}

// canonicalFilePath is empty for a path that does not exist, so the cleaned path stands in and
// comparisons between missing paths still work.
QString canonical(const QString& path) {
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QDir::cleanPath(path) : resolved;
}

// Shell quoting lets splitCommandLine read each item back as a single word even with spaces or
// quotes in it; the GLib string is freed with g_free.
QString quoted(const QString& text) {
    gchar* quoted = g_shell_quote(text.toUtf8().constData());
    QString result = QString::fromUtf8(quoted);
    g_free(quoted);
    return result;
}

// A remote URL has no local path, so for %f and %F it is passed as its encoded address.
QString asPath(const QUrl& item) {
    return item.isLocalFile() ? item.toLocalFile() : item.toString(QUrl::FullyEncoded);
}

QString asUri(const QUrl& item) {
    return item.toString(QUrl::FullyEncoded);
}

// The command lines that open the items with an entry, expanded the way GIO expands Exec:
// %f and %u take one item per started process, %F and %U all of them, and an Exec line without
// a file code gets the items one by one at its end.
QList<QStringList> commandLines(const ParsedDesktopEntry& entry, const QList<QUrl>& items) {
    // The do-while runs at least once, so opening with no items still gives one command line. Each
    // pass takes at least one item while any remain, so the loop ends. With items a and b, Exec
    // "app %f" gives "app 'a'" and "app 'b'", Exec "app %F" gives one line "app 'a' 'b'", and Exec
    // "app" also gives two lines, one item each.
    QList<QStringList> lines;
    QList<QUrl> remaining = items;
    do {
        QString expanded;
        bool tookItems = false;
        const QString& exec = entry.exec;
        for (qsizetype i = 0; i < exec.size(); ++i) {
            const QChar c = exec.at(i);
            // A lone "%" at the end of the line is copied as it is.
            if (c != QLatin1Char('%') || i + 1 >= exec.size()) {
                expanded.append(c);
                continue;
            }
            // A character outside Latin-1 converts to 0 and falls to the default case, so it
            // expands to nothing.
            const char code = exec.at(++i).toLatin1();
            switch (code) {
            case 'f':
            case 'u':
                tookItems = true;
                // With no items left, the code expands to nothing instead of to an empty quoted
                // argument, so an entry opened alone gets no stray "''".
                if (!remaining.isEmpty()) {
                    const QUrl item = remaining.takeFirst();
                    expanded.append(quoted(code == 'f' ? asPath(item) : asUri(item)));
                }
                break;
            case 'F':
            case 'U': {
                tookItems = true;
                QStringList all;
                for (const QUrl& item : std::as_const(remaining))
                    all.append(quoted(code == 'F' ? asPath(item) : asUri(item)));
                remaining.clear();
                expanded.append(all.join(QLatin1Char(' ')));
                break;
            }
            case 'i':
                if (!entry.icon.isEmpty())
                    expanded.append(QStringLiteral("--icon ") + quoted(entry.icon));
                break;
            case 'c':
                expanded.append(quoted(entry.entry.name));
                break;
            case 'k':
                expanded.append(quoted(entry.entry.filePath));
                break;
            case '%':
                expanded.append(QLatin1Char('%'));
                break;
            default:
                // Deprecated and unknown codes expand to nothing.
                break;
            }
        }
        // An Exec line with no file code gets one item per pass, appended at the end.
        if (!tookItems && !remaining.isEmpty())
            expanded.append(QLatin1Char(' ') + quoted(asPath(remaining.takeFirst())));
        auto argv = splitCommandLine(expanded);
        // An expansion that does not split into at least one word throws, naming the entry.
        if (!argv || argv->isEmpty())
            throw OpenError(
                QStringLiteral("The command line of \"%1\" cannot be read.").arg(entry.entry.name));
        lines.append(*argv);
    } while (!remaining.isEmpty());
    return lines;
}

// Whether a systemd unit of the person's session (the last cgroup component) was started for
// the desktop id: "app-<id>-<random>.scope", "app-<launcher>-<id>-<random>.scope",
// "app-<id>@<random>.service", with "-" in the id written as "\x2d".
bool unitStartsEntry(const QString& unit, const QString& id) {
    if (id.isEmpty() || !unit.startsWith(QLatin1String("app-")))
        return false;
    QString name = unit.mid(4);
    if (name.endsWith(QLatin1String(".scope"))) {
        name.chop(6);
        const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
        if (dash < 0)
            return false;
        name.truncate(dash);
    } else if (name.endsWith(QLatin1String(".service"))) {
        name.chop(8);
        const qsizetype at = name.lastIndexOf(QLatin1Char('@'));
        if (at >= 0)
            name.truncate(at);
    } else {
        return false;
    }
    // The id's own dashes are escaped so they are not confused with the separators: id "my-app"
    // must appear as "my\x2dapp", and "app-gnome-my\x2dapp-99.scope" matches it through the "-"
    // plus id ending.
    const QString escaped = QString(id).replace(QLatin1Char('-'), QLatin1String("\\x2d"));
    return name == escaped || name.endsWith(QLatin1Char('-') + escaped);
}

// How the processes of one application are recognised.
struct ApplicationMatcher {
    QString id;
    QString desktopFile; // cleaned path
    QString program;     // canonical executable

    // Tried in order: the launch record of the very process started from this desktop file, then
    // the systemd unit named for the id, then the canonical executable. A test whose field is
    // empty is skipped.
    bool matches(const ProcessRecord& process) const {
        // The launch environment is inherited by everything the application starts, so it
        // counts only for the very process the launch started (which may have exec'd since).
        if (!desktopFile.isEmpty() && process.launchedPid == process.pid &&
            QDir::cleanPath(process.launchedEntry) == desktopFile)
            return true;
        if (unitStartsEntry(process.cgroup, id))
            return true;
        return !program.isEmpty() && process.executable == program;
    }
};

// Thread safety depends on the index and the process table: members keep no other mutable state
// besides those two and the window layer.
class LinuxApplications final : public Applications {
public:
    explicit LinuxApplications(std::shared_ptr<InstanceWindows> windows) : m_windows(std::move(windows)) {}

    std::optional<DesktopEntry> entryForId(const QString& id) const override {
        auto snapshot = m_index.snapshot();
        if (const ParsedDesktopEntry* entry = snapshot->find(id))
            return entry->entry;
        return aliasEntry(id, *snapshot);
    }

    // Three passes in order: an entry whose StartupWMClass equals the class ignoring case, then an
    // exact id, then an id equal ignoring case. Class "firefox" finds the entry that declares
    // StartupWMClass "firefox" even when another entry's id is "firefox".
    std::optional<QString> entryIdForWindowClass(const QString& windowClass) const override {
        if (windowClass.isEmpty())
            return std::nullopt;
        auto snapshot = m_index.snapshot();
        // A class an entry declares wins over an id that happens to be equal.
        for (const ParsedDesktopEntry& entry : snapshot->entries) {
            if (entry.startupWMClass.compare(windowClass, Qt::CaseInsensitive) == 0)
                return entry.entry.id;
        }
        if (const ParsedDesktopEntry* entry = snapshot->find(windowClass))
            return entry->entry.id;
        for (const ParsedDesktopEntry& entry : snapshot->entries) {
            if (entry.entry.id.compare(windowClass, Qt::CaseInsensitive) == 0)
                return entry.entry.id;
        }
        return std::nullopt;
    }

    // The desktop id first, then the first entry in the index's order whose unlocalised Name or
    // localised Name is exactly the name; an empty name finds nothing.
    std::optional<DesktopEntry> entryNamed(const QString& name) const override {
        if (name.isEmpty())
            return std::nullopt;
        auto snapshot = m_index.snapshot();
        if (const ParsedDesktopEntry* entry = snapshot->find(name))
            return entry->entry;
        for (const ParsedDesktopEntry& entry : snapshot->entries) {
            if (entry.plainName == name || entry.entry.name == name)
                return entry.entry;
        }
        return std::nullopt;
    }

    // A path ending in ".desktop" that cannot be read as an entry is none even if it is an
    // executable file; other executables become entries with an empty id and their file name as
    // name.
    std::optional<DesktopEntry> entryAtPath(const QString& path) const override {
        auto parsed = parsedAtPath(path);
        if (parsed)
            return parsed->entry;
        const QFileInfo info(path);
        if (!path.endsWith(QLatin1String(".desktop")) && info.isFile() && info.isExecutable())
            return DesktopEntry{QString(), info.fileName(), QDir::cleanPath(info.absoluteFilePath())};
        return std::nullopt;
    }

    // Local items are looked up by content type and other URLs by scheme; a URL with no scheme
    // finds nothing. The GAppInfo returned by GIO is released after entryOf has turned it into an
    // entry.
    std::optional<DesktopEntry> defaultEntryFor(const QUrl& item) const override {
        GAppInfo* info = nullptr;
        if (item.isLocalFile()) {
            const QString path = item.toLocalFile();
            info = g_app_info_get_default_for_type(contentType(path).toUtf8().constData(), FALSE);
        } else if (!item.scheme().isEmpty()) {
            info = g_app_info_get_default_for_uri_scheme(item.scheme().toUtf8().constData());
        }
        if (!info)
            return std::nullopt;
        auto entry = entryOf(info, *m_index.snapshot());
        g_object_unref(info);
        return entry;
    }

    // Tried in order: $TERMINAL, x-terminal-emulator, xdg-terminal-exec, then knownTerminals, each
    // searched on PATH. The lambda pairs the program with the desktop entry whose program has the
    // same canonical path, else makes an executable entry for it.
    std::optional<Terminal> defaultTerminal() const override {
        const QString searchPath = qEnvironmentVariable("PATH");
        auto terminal = [&](const QString& program, const QStringList& runArguments) {
            auto snapshot = m_index.snapshot();
            const QString wanted = canonical(program);
            for (const ParsedDesktopEntry& entry : snapshot->entries) {
                if (entry.program == wanted)
                    return Terminal{program, runArguments, entry.entry};
            }
            return Terminal{program, runArguments,
                            DesktopEntry{QString(), QFileInfo(program).fileName(), program}};
        };
        // $TERMINAL may carry arguments of its own ("kitty --single-instance").
        if (auto words = splitCommandLine(qEnvironmentVariable("TERMINAL")); words && !words->isEmpty()) {
            // "kitty --single-instance" finds kitty on PATH and keeps "--single-instance" before
            // kitty's own run arguments, which are none; a terminal not in the table gets "-e".
            const QString program = findExecutable(words->first(), searchPath);
            if (!program.isEmpty())
                return terminal(program, words->mid(1) + knownRunArguments(program).value_or(
                                                             QStringList{QStringLiteral("-e")}));
        }
        for (const char* name : {"x-terminal-emulator", "xdg-terminal-exec"}) {
            const QString program = findExecutable(QLatin1String(name), searchPath);
            if (!program.isEmpty())
                return terminal(program, *knownRunArguments(program));
        }
        for (const KnownTerminal& known : knownTerminals()) {
            const QString program = findExecutable(QLatin1String(known.program), searchPath);
            if (!program.isEmpty())
                return terminal(program, known.runArguments);
        }
        return std::nullopt;
    }

    // Three ways to start. A plain executable that is a terminal, given items, gets one process
    // per item: program, configuration arguments, run arguments, item. Any other plain executable
    // gets one process with the items and then the configuration arguments. A desktop entry is
    // expanded through commandLines and, when marked Terminal, run inside the default terminal.
    // Returns every pid started.
    QList<qint64> open(const QString& applicationPath, const QList<QUrl>& items,
                       const OpenConfiguration& configuration) override {
        const QProcessEnvironment environment =
            configuration.environment.value_or(QProcessEnvironment::systemEnvironment());
        // What is started now must show in the next listing of running applications.
        m_processes.invalidate();
        QList<qint64> started;
        auto parsed = parsedAtPath(applicationPath);
        if (!parsed) {
            const QFileInfo info(applicationPath);
            // Throws for a ".desktop" path that did not parse, for a path that is not a regular
            // file and for a file without execute permission.
            if (applicationPath.endsWith(QLatin1String(".desktop")) || !info.isFile() || !info.isExecutable())
                throw OpenError(
                    QStringLiteral("\"%1\" is not an application that can be opened.").arg(applicationPath));
            const QString program = QDir::cleanPath(info.absoluteFilePath());
            // A terminal opened without items falls through and starts plainly, opening an
            // ordinary window.
            if (auto run = runArgumentsIfTerminal(program, nullptr); run && !items.isEmpty()) {
                for (const QUrl& item : items)
                    started.append(startDetached(QStringList{program} + configuration.arguments + *run +
                                                     QStringList{asPath(item)},
                                                 environment, QString(), QString()));
                return started;
            }
            QStringList argv{program};
            for (const QUrl& item : items)
                argv.append(asPath(item));
            started.append(startDetached(argv + configuration.arguments, environment, QString(), QString()));
            return started;
        }

        const QString workingDirectory = parsed->workingDirectory;
        const QString desktopFile = parsed->entry.filePath;
        if (auto run = runArgumentsIfTerminal(parsed->program, &*parsed); run && !items.isEmpty()) {
            // A terminal opens a script by running it in a new window, one window per script.
            const QStringList base = commandLines(*parsed, {}).constFirst();
            for (const QUrl& item : items)
                started.append(
                    startDetached(base + configuration.arguments + *run + QStringList{asPath(item)},
                                  environment, workingDirectory, desktopFile));
            return started;
        }
        std::optional<Terminal> terminal;
        if (parsed->terminal) {
            terminal = defaultTerminal();
            if (!terminal)
                throw OpenError(QStringLiteral("\"%1\" runs in a terminal, and no terminal is installed.")
                                    .arg(parsed->entry.name));
        }
        // Configuration arguments are added before wrapping, so they reach the program and not the
        // terminal: konsole with {"-e"} and argv {"htop", "-d"} gives {"/usr/bin/konsole", "-e",
        // "htop", "-d"}.
        for (QStringList argv : commandLines(*parsed, items)) {
            argv += configuration.arguments;
            if (terminal)
                argv = QStringList{terminal->program} + terminal->runArguments + argv;
            started.append(startDetached(argv, environment, workingDirectory, desktopFile));
        }
        return started;
    }

    // An OpenError becomes a failed Outcome carrying its sentence. The empty configuration means
    // the handler starts with this process's environment.
    Outcome openWithDefault(const QUrl& item) override {
        auto handler = defaultEntryFor(item);
        if (!handler)
            return nothingOpens(item);
        try {
            open(handler->filePath, {item}, {});
            return Outcome::success();
        } catch (const OpenError& error) {
            return Outcome::failure(QString::fromStdString(error.what()));
        }
    }

    // Asks the file manager over the session bus to show the item. No bus, an error reply or a
    // timeout after 10 seconds falls back to opening the parent folder with its default handler.
    Outcome reveal(const QString& path) override {
        const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected()) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.FileManager1"),
                QStringLiteral("/org/freedesktop/FileManager1"),
                QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
            call << QStringList{QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded)} << QString();
            // A file manager that is started for the call may take a moment to answer.
            const QDBusMessage reply = bus.call(call, QDBus::Block, 10'000);
            if (reply.type() == QDBusMessage::ReplyMessage)
                return Outcome::success();
        }
        QString parent = QFileInfo(absolute).path();
        // The trailing slash makes contentType treat the path as a folder even if it does not
        // exist: "/home/a/b.txt" opens "/home/a/", and "/x" opens "/", which already ends in a
        // slash.
        if (!parent.endsWith(QLatin1Char('/')))
            parent.append(QLatin1Char('/'));
        return openWithDefault(QUrl::fromLocalFile(parent));
    }

    // An unknown id has no instances. A matching process whose parent also matches belongs to the
    // same instance, so only the top of each tree is kept; the tops are sorted by start ticks,
    // then pid, to give the oldest first. The pointers in byPid point into the local processes
    // list, which lives for the whole call.
    QList<RunningApplication> runningApplications(const QString& id) const override {
        auto entry = entryForId(id);
        if (!entry)
            return {};
        const ApplicationMatcher matcher = matcherFor(*entry);
        const QList<ProcessRecord> processes = m_processes.list();
        QHash<qint64, const ProcessRecord*> byPid;
        for (const ProcessRecord& process : processes)
            byPid.insert(process.pid, &process);
        QList<const ProcessRecord*> tops;
        for (const ProcessRecord& process : processes) {
            if (!matcher.matches(process))
                continue;
            const ProcessRecord* parent = byPid.value(process.parentPid);
            if (parent && matcher.matches(*parent))
                continue;
            tops.append(&process);
        }
        std::sort(tops.begin(), tops.end(), [](const ProcessRecord* a, const ProcessRecord* b) {
            return a->startTicks != b->startTicks ? a->startTicks < b->startTicks : a->pid < b->pid;
        });
        QList<RunningApplication> instances;
        for (const ProcessRecord* process : tops)
            instances.append({process->pid, entry->id, entry->name, process->startTicks});
        return instances;
    }

    // Windows come bottom to top for each process, concatenated across the instance's processes,
    // and the last one in that combined list is raised.
    bool activate(const RunningApplication& application) override {
        if (!m_windows || !isSameProcess(application))
            return false;
        const QList<quint64> windows = windowsOf(application);
        return !windows.isEmpty() && m_windows->raise(windows.constLast());
    }

    bool terminate(const RunningApplication& application) override {
        if (!isSameProcess(application))
            return false;
        m_processes.invalidate();
        // Without a window layer the instance counts as windowless and gets SIGTERM.
        const QList<quint64> windows = m_windows ? windowsOf(application) : QList<quint64>{};
        if (windows.isEmpty())
            return ::kill(static_cast<pid_t>(application.pid), SIGTERM) == 0;
        // Closing the windows the way a person would lets the application ask to save.
        bool any = false;
        for (quint64 window : windows)
            any = m_windows->close(window) || any;
        return any;
    }

    // Only the checked pid is killed; child processes of the instance are not signalled here.
    bool forceTerminate(const RunningApplication& application) override {
        if (!isSameProcess(application))
            return false;
        m_processes.invalidate();
        return ::kill(static_cast<pid_t>(application.pid), SIGKILL) == 0;
    }

private:
    // Only a regular file ending in ".desktop" qualifies. The index's parsed entry is used when it
    // knows the file; otherwise the file is read directly, with the index's id for it or, failing
    // that, its base name: "/tmp/foo.bar.desktop" gets the id "foo.bar".
    std::optional<ParsedDesktopEntry> parsedAtPath(const QString& path) const {
        if (!path.endsWith(QLatin1String(".desktop")) || !QFileInfo(path).isFile())
            return std::nullopt;
        auto snapshot = m_index.snapshot();
        if (const ParsedDesktopEntry* entry = snapshot->atFile(path))
            return *entry;
        const QString id = snapshot->idForFile(path).value_or(QFileInfo(path).completeBaseName());
        return readDesktopFile(QDir::cleanPath(QFileInfo(path).absoluteFilePath()), id);
    }

    // Identifiers of other systems that steps carry, and what stands for them here.
    std::optional<DesktopEntry> aliasEntry(const QString& id,
                                           const DesktopEntryIndex::Snapshot& snapshot) const {
        // The first id in the list that the index knows wins, so "google-chrome" is preferred to
        // "chromium".
        auto firstOf = [&](std::initializer_list<const char*> ids) -> std::optional<DesktopEntry> {
            for (const char* candidate : ids) {
                if (const ParsedDesktopEntry* entry = snapshot.find(QLatin1String(candidate)))
                    return entry->entry;
            }
            return std::nullopt;
        };
        if (id == QLatin1String("com.apple.Terminal")) {
            auto terminal = defaultTerminal();
            return terminal ? std::optional<DesktopEntry>(terminal->application) : std::nullopt;
        }
        if (id == QLatin1String("com.apple.finder"))
            return defaultForType("inode/directory", snapshot);
        if (id == QLatin1String("com.apple.Safari")) {
            // The first scheme that has any handler decides the result, even when entryOf cannot
            // turn that handler into an entry.
            for (const char* scheme : {"https", "http"}) {
                GAppInfo* info = g_app_info_get_default_for_uri_scheme(scheme);
                if (info) {
                    auto entry = entryOf(info, snapshot);
                    g_object_unref(info);
                    return entry;
                }
            }
            return std::nullopt;
        }
        if (id == QLatin1String("com.microsoft.VSCode"))
            return firstOf({"code"});
        if (id == QLatin1String("com.microsoft.VSCodeInsiders"))
            return firstOf({"code-insiders"});
        if (id == QLatin1String("com.google.Chrome"))
            return firstOf({"google-chrome", "chromium"});
        if (id == QLatin1String("org.mozilla.firefox"))
            return firstOf({"firefox", "firefox-esr"});
        if (id == QLatin1String("com.unity3d.unityhub"))
            return firstOf({"unityhub"});
        return std::nullopt;
    }

    // The handler of a content type, released after it has been turned into an entry.
    std::optional<DesktopEntry> defaultForType(const char* type,
                                               const DesktopEntryIndex::Snapshot& snapshot) const {
        GAppInfo* info = g_app_info_get_default_for_type(type, FALSE);
        if (!info)
            return std::nullopt;
        auto entry = entryOf(info, snapshot);
        g_object_unref(info);
        return entry;
    }

    // GIO ids carry ".desktop", index ids do not, so it is removed before the index lookup. An
    // application GIO knows but the index does not is built from GIO's name and file, for desktop
    // app infos only; other GAppInfo kinds give none.
    static std::optional<DesktopEntry> entryOf(GAppInfo* info, const DesktopEntryIndex::Snapshot& snapshot) {
        QString id = QString::fromUtf8(g_app_info_get_id(info));
        if (id.endsWith(QLatin1String(".desktop")))
            id.chop(8);
        if (const ParsedDesktopEntry* entry = snapshot.find(id))
            return entry->entry;
        if (!G_IS_DESKTOP_APP_INFO(info))
            return std::nullopt;
        const char* file = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info));
        if (!file)
            return std::nullopt;
        return DesktopEntry{id, QString::fromUtf8(g_app_info_get_name(info)), QFile::decodeName(file)};
    }

    static QString contentType(const QString& path) {
        const QFileInfo info(path);
        // Folders are decided before GIO is asked, and a missing path ending in "/" also counts as
        // a folder, which reveal's fallback relies on.
        if (info.isDir() || (!info.exists() && path.endsWith(QLatin1Char('/'))))
            return QStringLiteral("inode/directory");
        const QByteArray encoded = QFile::encodeName(path);
        GFile* file = g_file_new_for_path(encoded.constData());
        QString type;
        if (GFileInfo* fileInfo = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                    G_FILE_QUERY_INFO_NONE, nullptr, nullptr)) {
            if (const char* found = g_file_info_get_content_type(fileInfo))
                type = QString::fromUtf8(found);
            g_object_unref(fileInfo);
        }
        g_object_unref(file);
        if (type.isEmpty()) {
            // A file that does not exist (yet) is judged by its name alone.
            gchar* guessed =
                g_content_type_guess(QFile::encodeName(info.fileName()).constData(), nullptr, 0, nullptr);
            type = QString::fromUtf8(guessed);
            g_free(guessed);
        }
        return type;
    }

    // The arguments that make the program run a script, when it is a terminal.
    std::optional<QStringList> runArgumentsIfTerminal(const QString& program,
                                                      const ParsedDesktopEntry* entry) const {
        if (program.isEmpty())
            return std::nullopt;
        if (auto known = knownRunArguments(program))
            return known;
        if (auto terminal = defaultTerminal(); terminal && canonical(terminal->program) == canonical(program))
            return terminal->runArguments;
        if (entry && entry->categories.contains(QLatin1String("TerminalEmulator")))
            return QStringList{QStringLiteral("-e")};
        return std::nullopt;
    }

    // An executable entry has no id, so its instances are recognised only by the canonical path of
    // the file; a desktop entry adds its id, its cleaned file path and the program the index
    // parsed from it.
    ApplicationMatcher matcherFor(const DesktopEntry& entry) const {
        if (entry.id.isEmpty())
            return {QString(), QString(), canonical(entry.filePath)};
        auto snapshot = m_index.snapshot();
        const ParsedDesktopEntry* parsed = snapshot->find(entry.id);
        return {entry.id, QDir::cleanPath(entry.filePath), parsed ? parsed->program : QString()};
    }

    // Signals go only to the very process that was listed: still there (not a reused pid) and
    // still this user's.
    static bool isSameProcess(const RunningApplication& application) {
        if (application.pid <= 0 || ProcessTable::startTicks(application.pid) != application.startTicks)
            return false;
        // The owner of /proc/<pid> is this user; a failing stat means the process is gone.
        struct stat owner {};
        const QByteArray path = "/proc/" + QByteArray::number(application.pid);
        return ::stat(path.constData(), &owner) == 0 && owner.st_uid == ::getuid();
    }

    // The windows of the instance: of its process and of the processes under it that belong to
    // the same application (a launcher script's program, helper processes).
    QList<quint64> windowsOf(const RunningApplication& application) const {
        QList<qint64> pids{application.pid};
        if (auto entry = entryForId(application.id)) {
            const ApplicationMatcher matcher = matcherFor(*entry);
            const QList<ProcessRecord> processes = m_processes.list();
            for (qsizetype i = 0; i < pids.size(); ++i) {
                for (const ProcessRecord& process : processes) {
                    if (process.parentPid == pids.at(i) && !pids.contains(process.pid) &&
                        (matcher.matches(process) || process.launchedPid == application.pid))
                        pids.append(process.pid);
                }
            }
        }
        QList<quint64> windows;
        for (qint64 pid : std::as_const(pids))
            windows += m_windows->windowsOf(pid);
        return windows;
    }

    std::shared_ptr<InstanceWindows> m_windows;
    // Mutable because the const lookups take snapshots and listings from them.
    mutable DesktopEntryIndex m_index;
    mutable ProcessTable m_processes;
};

} // namespace

// The window layer may be null; activate then returns false and terminate sends SIGTERM.
std::shared_ptr<Applications> createLinuxApplications(std::shared_ptr<InstanceWindows> windows) {
    return std::make_shared<LinuxApplications>(std::move(windows));
}

} // namespace tovik::platform
