/*
 * Indexes the desktop entry files under the applications folders of the XDG data directories,
 * reading each with GLib's key-file parser into ParsedDesktopEntry records.
 * DesktopEntryIndex::snapshot() hands out an immutable shared Snapshot. It rebuilds that snapshot
 * under a mutex when something has changed: the environment variables that shape the search, any
 * scanned folder's modification time, or, checked at most every two seconds, any scanned file's
 * time. A rebuild walks the folders in precedence order, the user's folder first. The first folder
 * holding a usable or Hidden file for an id decides that id, and later copies are skipped. Free
 * helpers parse command lines and search PATH, which is how an entry's launched program is found.
 */
#include "platform/applications/DesktopEntryIndex.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>

#include <glib.h>

#include <algorithm>

#include <sys/stat.h>

namespace tovik::platform {

namespace {

// Every key lookup below reads this group, and a file without it is treated as unusable.
const char* const desktopGroup = "Desktop Entry";

// Launchers that start many different programs: a process running one of them says nothing
// about which application it belongs to.
bool isGenericLauncher(const QString& program) {
    // Matched against the file name only, so "/usr/bin/env" and "env" both count.
    static const QStringList generic = {
        QStringLiteral("sh"),      QStringLiteral("bash"),    QStringLiteral("dash"),
        QStringLiteral("zsh"),     QStringLiteral("fish"),    QStringLiteral("ksh"),
        QStringLiteral("env"),     QStringLiteral("flatpak"), QStringLiteral("snap"),
        QStringLiteral("nohup"),   QStringLiteral("exec"),    QStringLiteral("gtk-launch"),
        QStringLiteral("xdg-open")};
    return generic.contains(QFileInfo(program).fileName());
}

// A missing key gives an empty QString, and the GLib string is freed after copying.
QString keyString(GKeyFile* file, const char* key) {
    gchar* value = g_key_file_get_string(file, desktopGroup, key, nullptr);
    QString text = value ? QString::fromUtf8(value) : QString();
    g_free(value);
    return text;
}

// GLib picks the translation for the current locale and falls back to the untranslated key.
QString localeString(GKeyFile* file, const char* key) {
    gchar* value = g_key_file_get_locale_string(file, desktopGroup, key, nullptr, nullptr);
    QString text = value ? QString::fromUtf8(value) : QString();
    g_free(value);
    return text;
}

// A missing key and an unparsable value both read as false, because GLib returns FALSE for both.
bool keyBool(GKeyFile* file, const char* key) {
    return g_key_file_get_boolean(file, desktopGroup, key, nullptr) == TRUE;
}

// The Exec line with its field codes taken out, for finding the program it starts.
QString withoutFieldCodes(const QString& exec) {
    QString out;
    out.reserve(exec.size());
    for (qsizetype i = 0; i < exec.size(); ++i) {
        // "%%" becomes "%", any other "%x" pair is dropped whole, and a lone trailing '%' is kept;
        // for example "app %U --v=5%%" gives "app  --v=5%".
        if (exec.at(i) == QLatin1Char('%') && i + 1 < exec.size()) {
            if (exec.at(i + 1) == QLatin1Char('%'))
                out.append(QLatin1Char('%'));
            ++i;
            continue;
        }
        out.append(exec.at(i));
    }
    return out;
}

// Returns the resolved path of the executable an Exec line starts. It returns empty when the line
// fails to parse, the program is not found, or the program is a generic launcher.
QString programOf(const QString& exec) {
    auto argv = splitCommandLine(withoutFieldCodes(exec));
    if (!argv || argv->isEmpty())
        return {};
    qsizetype first = 0;
    // "env NAME=value program": the program is what env starts.
    if (QFileInfo(argv->at(0)).fileName() == QLatin1String("env")) {
        // Skips env's dash options and NAME=value words; for example "env A=1 B=2 gimp %f" stops
        // at index 3, "gimp".
        first = 1;
        while (first < argv->size() &&
               (argv->at(first).startsWith(QLatin1Char('-')) || argv->at(first).contains(QLatin1Char('='))))
            ++first;
        // env followed only by assignments names no program.
        if (first >= argv->size())
            return {};
    }
    const QString program = findExecutable(argv->at(first), qEnvironmentVariable("PATH"));
    if (program.isEmpty() || isGenericLauncher(program))
        return {};
    // Symlinks are resolved so that launchers reaching the same binary compare equal; the cleaned
    // path is kept if resolution yields nothing.
    const QString canonical = QFileInfo(program).canonicalFilePath();
    return canonical.isEmpty() ? program : canonical;
}

// Hidden means Hidden=true. Unusable covers all of these: a load failure, a missing group, a
// non-Application type, a TryExec that is not found, and a blank Exec.
enum class ReadResult { Entry, Hidden, Unusable };

ReadResult readEntry(const QString& filePath, const QString& id, ParsedDesktopEntry& parsed) {
    GKeyFile* file = g_key_file_new();
    const QByteArray path = QFile::encodeName(filePath);
    ReadResult result = ReadResult::Unusable;
    if (g_key_file_load_from_file(file, path.constData(), G_KEY_FILE_NONE, nullptr) &&
        g_key_file_has_group(file, desktopGroup)) {
        const QString tryExec = keyString(file, "TryExec");
        // Hidden is decided before Type or TryExec are looked at.
        if (keyBool(file, "Hidden")) {
            result = ReadResult::Hidden;
        } else if (keyString(file, "Type") == QLatin1String("Application") &&
                   (tryExec.isEmpty() || !findExecutable(tryExec, qEnvironmentVariable("PATH")).isEmpty())) {
            // Fields are filled before Exec is checked, so a non-Entry result can leave parsed
            // partly set; every caller discards it then.
            parsed.entry.id = id;
            parsed.entry.filePath = filePath;
            parsed.plainName = keyString(file, "Name");
            parsed.entry.name = localeString(file, "Name");
            if (parsed.entry.name.isEmpty())
                parsed.entry.name = parsed.plainName;
            parsed.exec = keyString(file, "Exec");
            parsed.workingDirectory = keyString(file, "Path");
            parsed.icon = keyString(file, "Icon");
            parsed.terminal = keyBool(file, "Terminal");
            parsed.noDisplay = keyBool(file, "NoDisplay");
            parsed.startupWMClass = keyString(file, "StartupWMClass");
            gchar** categories =
                g_key_file_get_string_list(file, desktopGroup, "Categories", nullptr, nullptr);
            for (gchar** c = categories; c && *c; ++c)
                parsed.categories.append(QString::fromUtf8(*c));
            g_strfreev(categories);
            // Program may be empty even for a usable entry, for example when Exec starts a shell.
            parsed.program = programOf(parsed.exec);
            // An Exec made only of whitespace counts as missing.
            if (!parsed.exec.trimmed().isEmpty())
                result = ReadResult::Entry;
        }
    }
    g_key_file_free(file);
    return result;
}

// Equality compares the path and both parts of the modification time, so a change of nanoseconds
// alone counts; a failed stat gives seconds of -1.
struct Stamp {
    QByteArray path;
    qint64 seconds = -1; // -1: missing
    qint64 nanoseconds = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const QByteArray& path) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return {path};
    return {path, static_cast<qint64>(info.st_mtim.tv_sec), static_cast<qint64>(info.st_mtim.tv_nsec)};
}

// Each value ends in a NUL, so ("AB", "") and ("A", "B") give different keys; an unset variable
// equals an empty one.
QByteArray environmentKey() {
    QByteArray key;
    for (const char* name :
         {"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "PATH", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        key += qgetenv(name);
        key += '\0';
    }
    return key;
}

} // namespace

// Reads only Icon, without the group, Hidden or Type checks that readEntry applies; a failed load
// gives an empty string.
QString readDesktopIcon(const QString& filePath) {
    GKeyFile* file = g_key_file_new();
    QString icon;
    if (g_key_file_load_from_file(file, QFile::encodeName(filePath).constData(), G_KEY_FILE_NONE, nullptr))
        icon = keyString(file, "Icon").trimmed();
    g_key_file_free(file);
    return icon;
}

// Hidden and Unusable files both give nullopt.
std::optional<ParsedDesktopEntry> readDesktopFile(const QString& filePath, const QString& id) {
    ParsedDesktopEntry parsed;
    if (readEntry(filePath, id, parsed) != ReadResult::Entry)
        return std::nullopt;
    return parsed;
}

// A name containing '/' is checked as given, resolving a relative path against the working
// directory. Otherwise the first PATH folder holding an executable regular file wins. Empty PATH
// segments are skipped, not treated as the current folder.
QString findExecutable(const QString& program, const QString& searchPath) {
    if (program.isEmpty())
        return {};
    auto isExecutableFile = [](const QString& path) {
        const QFileInfo info(path);
        return info.isFile() && info.isExecutable();
    };
    if (program.contains(QLatin1Char('/')))
        return isExecutableFile(program) ? QDir::cleanPath(QFileInfo(program).absoluteFilePath()) : QString();
    for (const QString& folder : searchPath.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString candidate = folder + QLatin1Char('/') + program;
        if (isExecutableFile(candidate))
            return QDir::cleanPath(candidate);
    }
    return {};
}

// Uses GLib's shell-style quoting rules; any parse error gives nullopt.
std::optional<QStringList> splitCommandLine(const QString& commandLine) {
    gint argc = 0;
    gchar** argv = nullptr;
    if (!g_shell_parse_argv(commandLine.toUtf8().constData(), &argc, &argv, nullptr))
        return std::nullopt;
    QStringList arguments;
    for (gint i = 0; i < argc; ++i)
        arguments.append(QString::fromUtf8(argv[i]));
    g_strfreev(argv);
    return arguments;
}

// The pointer points into entries and stays valid while the caller holds this snapshot.
const ParsedDesktopEntry* DesktopEntryIndex::Snapshot::find(const QString& id) const {
    auto it = byId.constFind(id);
    return it == byId.constEnd() ? nullptr : &entries.at(*it);
}

const ParsedDesktopEntry* DesktopEntryIndex::Snapshot::atFile(const QString& filePath) const {
    // Cleaned the same way as the keys inserted in rebuild, so "a//b/../c.desktop" matches
    // "a/c.desktop".
    auto it = byFile.constFind(QDir::cleanPath(filePath));
    return it == byFile.constEnd() ? nullptr : &entries.at(*it);
}

// Derives the id from the path alone, whether or not the file exists or is indexed; for example
// ".../applications/kde/foo.desktop" gives "kde-foo". The first folder in precedence order that
// contains the path decides.
std::optional<QString> DesktopEntryIndex::Snapshot::idForFile(const QString& filePath) const {
    const QString clean = QDir::cleanPath(filePath);
    if (!clean.endsWith(QLatin1String(".desktop")))
        return std::nullopt;
    for (const QString& folder : applicationFolders) {
        const QString prefix = folder + QLatin1Char('/');
        if (clean.startsWith(prefix)) {
            QString relative = clean.mid(prefix.size());
            // Removes ".desktop", which is 8 characters.
            relative.chop(8);
            relative.replace(QLatin1Char('/'), QLatin1Char('-'));
            return relative;
        }
    }
    return std::nullopt;
}

// Only touched through snapshot(), under m_lock. folders and files hold every stamp taken by the
// last rebuild.
struct DesktopEntryIndex::State {
    QByteArray environment;
    QList<Stamp> folders;
    QList<Stamp> files;
    QElapsedTimer sinceFileCheck;
    std::shared_ptr<const Snapshot> snapshot;

    // Cheap checks come first; folder times catch files that were added, removed or renamed.
    bool isCurrent() {
        if (!snapshot || environment != environmentKey())
            return false;
        for (const Stamp& folder : std::as_const(folders)) {
            if (stampOf(folder.path) != folder)
                return false;
        }
        // A file changed in place leaves its folder's time alone; look at the files themselves
        // now and then rather than on every lookup.
        if (sinceFileCheck.hasExpired(2000)) {
            for (const Stamp& file : std::as_const(files)) {
                if (stampOf(file.path) != file)
                    return false;
            }
            // The timer restarts only after every file matched, so the next full check waits
            // another two seconds.
            sinceFileCheck.restart();
        }
        return true;
    }

    void scanFolder(const QString& root, const QString& folder, int depth, Snapshot& next,
                    QSet<QString>& decided) {
        const QByteArray encoded = QFile::encodeName(folder);
        // The stamp is recorded before the existence test, so a folder created later no longer
        // matches its -1 stamp and forces a rebuild.
        folders.append(stampOf(encoded));
        // Deeper trees are not followed.
        if (depth > 8 || folders.constLast().seconds < 0)
            return;
        const QFileInfoList children =
            QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& child : children) {
            const QString path = child.filePath();
            if (child.isDir()) {
                scanFolder(root, path, depth + 1, next, decided);
                continue;
            }
            if (!path.endsWith(QLatin1String(".desktop")))
                continue;
            // Stamped even when the id is already decided, so edits to a shadowed copy also
            // trigger a rebuild.
            files.append(stampOf(QFile::encodeName(path)));
            // Relative path with '/' replaced by '-'; for example root/kde/foo.desktop becomes
            // "kde-foo".
            QString id = path.mid(root.size() + 1);
            id.chop(8);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (decided.contains(id))
                continue;
            ParsedDesktopEntry parsed;
            switch (readEntry(path, id, parsed)) {
            case ReadResult::Entry:
                decided.insert(id);
                // These indices are provisional: rebuild sorts the entries and rebuilds both maps.
                next.byId.insert(id, next.entries.size());
                next.byFile.insert(QDir::cleanPath(path), next.entries.size());
                next.entries.append(std::move(parsed));
                break;
            case ReadResult::Hidden:
                // A hidden entry deletes the id for every folder of lower precedence.
                decided.insert(id);
                break;
            case ReadResult::Unusable:
                // A copy that cannot run here leaves the id to the next folder.
                break;
            }
        }
    }

    void rebuild() {
        // Recorded before scanning so that isCurrent compares against the environment this scan
        // used.
        environment = environmentKey();
        folders.clear();
        files.clear();
        auto next = std::make_shared<Snapshot>();
        next->applicationFolders = applicationFolders();
        QSet<QString> decided;
        for (const QString& root : std::as_const(next->applicationFolders)) {
            // Entries in precedence order: folder by folder, and by id within one folder.
            const qsizetype firstOfFolder = next->entries.size();
            scanFolder(root, root, 0, *next, decided);
            // Only the range this root added is sorted, so earlier roots stay ahead; ids never
            // repeat across roots because decided blocks them.
            std::sort(next->entries.begin() + firstOfFolder, next->entries.end(),
                      [](const ParsedDesktopEntry& a, const ParsedDesktopEntry& b) {
                          return a.entry.id < b.entry.id;
                      });
        }
        // The maps are rebuilt because the sort moved entries.
        next->byId.clear();
        next->byFile.clear();
        for (qsizetype i = 0; i < next->entries.size(); ++i) {
            next->byId.insert(next->entries.at(i).entry.id, i);
            next->byFile.insert(QDir::cleanPath(next->entries.at(i).entry.filePath), i);
        }
        // Holders of the previous snapshot keep it alive and unchanged.
        snapshot = std::move(next);
        // The first file-time check comes two seconds after a rebuild.
        sinceFileCheck.start();
    }
};

DesktopEntryIndex::DesktopEntryIndex() : m_state(std::make_unique<State>()) {}

DesktopEntryIndex::~DesktopEntryIndex() = default;

std::shared_ptr<const DesktopEntryIndex::Snapshot> DesktopEntryIndex::snapshot() {
    QMutexLocker locker(&m_lock);
    // The lock is held through the rebuild, so concurrent callers wait and then get the new
    // snapshot.
    if (!m_state->isCurrent())
        m_state->rebuild();
    return m_state->snapshot;
}

// Order is XDG_DATA_HOME (or ~/.local/share), then XDG_DATA_DIRS (or the two defaults), each with
// "/applications" added and cleaned; a duplicate keeps its first, higher-precedence place.
QStringList DesktopEntryIndex::applicationFolders() {
    // Relative paths in these variables are invalid by the base-directory rules and ignored.
    auto absolute = [](const QString& path) { return !path.isEmpty() && path.startsWith(QLatin1Char('/')); };
    QStringList dataFolders;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (!absolute(home))
        home = QDir::homePath() + QStringLiteral("/.local/share");
    dataFolders.append(home);
    QStringList system = qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    system.removeIf([&](const QString& path) { return !absolute(path); });
    // This also applies when every listed path was relative.
    if (system.isEmpty())
        system = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    dataFolders += system;
    QStringList folders;
    for (const QString& folder : std::as_const(dataFolders)) {
        const QString applications = QDir::cleanPath(folder + QStringLiteral("/applications"));
        if (!folders.contains(applications))
            folders.append(applications);
    }
    return folders;
}

} // namespace tovik::platform
