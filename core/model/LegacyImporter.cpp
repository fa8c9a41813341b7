/*
 * Turns old property-list settings, read with libplist, into workspaces. A projects file maps
 * names to project dictionaries, and an optional settings file adds a default editor command and a
 * terminal name. Projects are taken in name order, and each one with a filePath becomes a
 * workspace with fresh ids. Its steps come from the project's flags and texts, in a fixed order:
 * reveal, git pull, terminal commands, then open. Any read or parse failure yields nothing rather
 * than an error.
 */
#include "core/model/LegacyImporter.h"

#include "platform/paths/UserFolders.h"

#include "core/common/Logging.h"
#include "core/common/Text.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/DataFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>

namespace tovik::LegacyImporter {

namespace {

// Frees the whole tree from its root; nodes reached through member and members belong to that tree
// and are valid only while its PlistPtr lives.
struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// The file's top-level dictionary; none when the file cannot be read, is no property list or
// holds something else at the top.
PlistPtr readDictionary(const FileUrl& url) {
    std::optional<QByteArray> read;
    try {
        read = dataFile::read(url.localPath());
    } catch (const FileError& error) {
        qCInfo(storeLog, "Old settings are left out: %s", qUtf8Printable(error.message()));
        return nullptr;
    }
    if (!read || read->isEmpty())
        return nullptr;
    const QByteArray& bytes = *read;
    plist_t root = nullptr;
    // The parse result is not checked; a failed parse leaves root null, and taking ownership
    // before the type test frees a non-dictionary root on the early return.
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    PlistPtr owned(root);
    if (!root || plist_get_node_type(root) != PLIST_DICT)
        return nullptr;
    return owned;
}

// The string of a string node without the "(null)" rule; none for other nodes.
std::optional<QString> stringValue(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    uint64_t length = 0;
    const char* bytes = plist_get_string_ptr(node, &length);
    // A string node without bytes reads as an empty string, not as none.
    if (!bytes)
        return QString();
    return QString::fromUtf8(bytes, qsizetype(length));
}

// Null when the key is absent; every caller below accepts a null node.
plist_t member(plist_t dictionary, const char* key) {
    return plist_dict_get_item(dictionary, key);
}

// A missing settings file, missing key or non-string value all read as empty text.
QString settingText(plist_t settings, const char* key) {
    if (!settings)
        return {};
    return stringValue(member(settings, key)).value_or(QString());
}

// Keys are copied into QString and their C strings freed each round; the loop ends at the first
// null value, and the iterator itself is freed with free.
QList<std::pair<QString, plist_t>> members(plist_t dictionary) {
    QList<std::pair<QString, plist_t>> result;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(dictionary, &iter);
    if (!iter)
        return result;
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dictionary, iter, &key, &value);
        if (!value) {
            std::free(key);
            break;
        }
        result.append({QString::fromUtf8(key), value});
        std::free(key);
    }
    std::free(iter);
    return result;
}

// Project bundles are folders on disk but stand for one project file, so their folder is the one
// that holds them.
bool isProjectBundle(const FileUrl& path) {
    // Compared case-sensitively: "App.XCODEPROJ" is not treated as a bundle.
    const QString extension = path.pathExtension();
    return extension == QLatin1String("xcodeproj") || extension == QLatin1String("xcworkspace");
}

// Every step gets a new id; all other Step fields keep their defaults.
Step makeStep(StepKind kind) {
    Step step;
    step.id = QUuid::createUuid();
    step.kind = std::move(kind);
    return step;
}

} // namespace

// A single place under the user's data folder, with the settings file always named even when it
// does not exist.
QList<Sources> Sources::locate() {
    // Tovik 1 also looked in its sandbox container and inside its installed bundle; neither
    // exists on this platform.
    const QString folder = platform::UserFolders::dataHome() + QStringLiteral("/Tovik Launcher/");
    return {Sources{FileUrl::fromLocalPath(folder + QStringLiteral("projects.plist"), false),
                    FileUrl::fromLocalPath(folder + QStringLiteral("settings.plist"), false)}};
}

// The first place yielding at least one workspace wins and later places are not read; all empty
// gives an empty list.
QList<Workspace> importWorkspaces(const QList<Sources>& places) {
    for (const Sources& place : places) {
        QList<Workspace> found = workspaces(place);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QList<Workspace> importWorkspaces() {
    return importWorkspaces(Sources::locate());
}

QList<Workspace> workspaces(const Sources& place) {
    const PlistPtr projects = readDictionary(place.projects);
    if (!projects)
        return {};
    // Settings are optional: without them the editor command and terminal are empty.
    const PlistPtr settings = place.settings ? readDictionary(*place.settings) : nullptr;
    const QString editorCommand = settingText(settings.get(), "Editor Command");
    const QString terminal = settingText(settings.get(), "Terminal");

    QList<std::pair<QString, plist_t>> entries = members(projects.get());
    // Stable, so entries that text::lessThan finds equal keep their dictionary order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return text::lessThan(a.first, b.first); });

    QList<Workspace> result;
    for (const auto& [name, project] : std::as_const(entries)) {
        // Entries that are not dictionaries are dropped silently.
        if (plist_get_node_type(project) != PLIST_DICT)
            continue;
        if (std::optional<Workspace> made = workspace(name, project, editorCommand, terminal))
            result.append(std::move(*made));
    }
    return result;
}

std::optional<Workspace> workspace(const QString& name, plist_t project, const QString& editorCommand,
                                   const QString& terminal) {
    if (!project || plist_get_node_type(project) != PLIST_DICT)
        return std::nullopt;
    const std::optional<QString> filePath = stringValue(member(project, "filePath"));
    // A project without a non-empty filePath yields no workspace at all.
    if (!filePath || filePath->isEmpty())
        return std::nullopt;

    // A relative path is resolved against the process's current folder.
    const QFileInfo info(QDir::current().absoluteFilePath(*filePath));
    const FileUrl path = FileUrl::fromLocalPath(info.filePath(), info.isDir());
    // "/w/site" as an existing folder stays itself; "/w/App.xcodeproj", "/w/notes.txt" or a path
    // that no longer exists gives "/w".
    const FileUrl folder =
        info.exists() && info.isDir() && !isProjectBundle(path) ? path : path.deletingLastPathComponent();

    QList<Step> steps;
    if (flag(member(project, "openFinder")))
        steps.append(makeStep(kind::RevealInFinder{path}));
    // The pull runs in the folder computed above, not necessarily the stored path.
    if (flag(member(project, "doPull")))
        steps.append(makeStep(kind::RunCommand{QStringLiteral("git pull"), folder}));
    // Texts of "(null)" or empty count as absent, so no terminal step is made.
    if (const std::optional<QString> commands = text(member(project, "commands"));
        commands && !commands->isEmpty()) {
        std::optional<ApplicationRef> terminalApp;
        if (!terminal.isEmpty())
            terminalApp = ApplicationRef::name(terminal);
        steps.append(makeStep(kind::RunInTerminal{*commands, folder, terminalApp}));
    }
    const std::optional<QString> customOpen = text(member(project, "customOpen"));
    // A project's own open command overrides the settings' editor command; with both empty the
    // workspace gets no open step.
    const QString openCommand = customOpen && !customOpen->isEmpty() ? *customOpen : editorCommand;
    if (!openCommand.isEmpty())
        steps.append(openStep(openCommand, path, folder));

    Workspace result;
    result.id = QUuid::createUuid();
    result.name = name;
    result.steps = std::move(steps);
    // A project whose flags and texts are all off still becomes a workspace, with no steps.
    return result;
}

Step openStep(const QString& command, const FileUrl& target, const FileUrl& folder) {
    // "open -a <name>" becomes an OpenApp by name on the target; any other command runs in the
    // folder with a space and the shell-quoted target path appended.
    if (const std::optional<QString> application = openApplicationName(command))
        return makeStep(kind::OpenApp{ApplicationRef::name(*application), target, {}});
    return makeStep(
        kind::RunCommand{command + QLatin1Char(' ') + text::shellQuoted(target.localPath()), folder});
}

std::optional<QString> openApplicationName(const QString& command) {
    QString rest = text::trimmed(command);
    // Requires "open" followed by a space after trimming; the flag may be glued to its value, so
    // "open -aEditor" gives "Editor".
    if (!rest.startsWith(QLatin1String("open ")))
        return std::nullopt;
    rest = text::trimmed(rest.mid(5));
    if (!rest.startsWith(QLatin1String("-a")))
        return std::nullopt;
    const QString argument = text::trimmed(rest.mid(2));
    if (argument.isEmpty())
        return std::nullopt;

    const QChar quote = argument.front();
    if (quote != QLatin1Char('\'') && quote != QLatin1Char('"')) {
        // An unquoted name must be one word: "open -a My Editor" gives none.
        if (argument.contains(QLatin1Char(' ')))
            return std::nullopt;
        return argument;
    }
    const qsizetype closing = argument.indexOf(quote, 1);
    if (closing < 0)
        return std::nullopt;
    // Anything after the closing quote, such as a file argument, rejects the command: "open -a 'My
    // Editor' x" gives none, "open -a 'My Editor'" gives "My Editor".
    if (!text::trimmed(argument.mid(closing + 1)).isEmpty())
        return std::nullopt;
    return argument.mid(1, closing - 1);
}

// A missing node or any other node type is false, so only an explicit yes turns a step on.
bool flag(plist_t value) {
    if (!value)
        return false;
    switch (plist_get_node_type(value)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(value, &b);
        return b != 0;
    }
    case PLIST_UINT: {
        // Negative numbers arrive here in two's complement, so only a stored 1 equals 1.
        uint64_t n = 0;
        plist_get_uint_val(value, &n);
        return n == 1;
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(value, &d);
        // Fractions are truncated: 1.7 is true, 2.0 and 0.9 are false; infinities and NaN are
        // false.
        return std::isfinite(d) && std::trunc(d) == 1.0;
    }
    case PLIST_STRING: {
        const QString s = stringValue(value).value_or(QString());
        // "1" and "true" in any case; "yes" and "on" are false.
        return s == QLatin1String("1") || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    default:
        return false;
    }
}

std::optional<QString> text(plist_t value) {
    // Non-string nodes give none; the literal "(null)" is treated as absent, while an empty string
    // is returned as is.
    std::optional<QString> s = stringValue(value);
    if (s && *s == QLatin1String("(null)"))
        return std::nullopt;
    return s;
}

} // namespace tovik::LegacyImporter
