/*
 * Keeps a per-user XDG autostart entry that launches this executable. registerItem writes the
 * whole entry, with an Exec line built by execValue. isEnabled and unregisterItem read the entry
 * back through desktopEntryKeys and programOfExec, then compare its program with the executable
 * path, following symlinks, so an entry naming another program is neither reported nor removed.
 * escapeValue and unescapeValue undo each other for backslash, newline, tab and carriage return,
 * which is what lets a written entry be recognised again.
 */
#include "platform/desktop/autostart/LoginItemLinux.h"

#include "platform/system/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace tovik::platform {

namespace {

const QString entryName = QStringLiteral("com.dorvane.dozadazazevav.desktop");

// Characters that make an Exec argument need quotes.
const QString reservedInExec = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");

// The general escapes of a desktop entry's string values.
QString unescapeValue(const QString& value) {
    // A backslash as the last character is kept as is. Any escape other than s, n, t or r yields
    // the escaped character itself, so a doubled backslash gives one backslash. Example: "a\sb"
    // gives "a b".
    QString plain;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            plain += value[i];
            continue;
        }
        const QChar next = value[++i];
        if (next == QLatin1Char('s'))
            plain += QLatin1Char(' ');
        else if (next == QLatin1Char('n'))
            plain += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            plain += QLatin1Char('\t');
        else if (next == QLatin1Char('r'))
            plain += QLatin1Char('\r');
        else
            plain += next;
    }
    return plain;
}

QString escapeValue(const QString& plain) {
    // Backslashes are doubled first so that the backslashes added for newline, tab and carriage
    // return are not doubled again; spaces stay literal, which unescapeValue accepts.
    QString value = plain;
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    value.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    value.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return value;
}

// The keys of the [Desktop Entry] group, unescaped.
QHash<QString, QString> desktopEntryKeys(const QString& path) {
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    // Any line starting with '[' switches the group, so only keys between [Desktop Entry] and the
    // next group header are read; a file that cannot be opened gives no keys, which isOurs treats
    // as not ours.
    bool inMainGroup = false;
    for (const QByteArray& rawLine : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // equals <= 0 skips lines with no '=' (indexOf gives -1) and lines with nothing before it.
        if (!inMainGroup || line.startsWith(QLatin1Char('#')) || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // The first occurrence of a key wins; later duplicates in the group are ignored.
        if (!keys.contains(key))
            keys.insert(key, unescapeValue(line.mid(equals + 1).trimmed()));
    }
    return keys;
}

// Equal strings match without touching the disk; otherwise both are resolved through symlinks, and
// a path that does not exist resolves to empty and never matches.
bool sameFile(const QString& a, const QString& b) {
    if (a == b)
        return true;
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

} // namespace

LinuxLoginItem::LinuxLoginItem(QString executablePath, QString autostartFolder)
    : m_executablePath(std::move(executablePath)), m_folder(std::move(autostartFolder)) {}

QString LinuxLoginItem::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

QString LinuxLoginItem::entryPath() const {
    return m_folder + QLatin1Char('/') + entryName;
}

QString LinuxLoginItem::execValue(const QString& executablePath) {
    QString argument = executablePath;
    if (std::any_of(argument.begin(), argument.end(), [](QChar c) { return reservedInExec.contains(c); })) {
        QString quoted = QStringLiteral("\"");
        for (const QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        argument = quoted + QLatin1Char('"');
    }
    argument.replace(QLatin1Char('%'), QLatin1String("%%"));
    return escapeValue(argument);
}

// The general escapes are undone first. Then either the quoted first argument is read up to its
// closing quote, taking the character after each backslash literally, or the text up to the first
// whitespace is taken. Trace: "/a\\$b" unescapes to "/a\$b" and yields /a$b. A quote never closed
// gives empty.
QString LinuxLoginItem::programOfExec(const QString& value) {
    const QString exec = unescapeValue(value).trimmed();
    QString program;
    if (exec.startsWith(QLatin1Char('"'))) {
        qsizetype i = 1;
        for (; i < exec.size() && exec[i] != QLatin1Char('"'); ++i) {
            if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size())
                ++i;
            program += exec[i];
        }
        if (i == exec.size())
            return {};
    } else {
        program = exec.section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
    }
    return program.replace(QLatin1String("%%"), QLatin1String("%"));
}

bool LinuxLoginItem::isOurs(bool hiddenCounts) const {
    const QHash<QString, QString> keys = desktopEntryKeys(entryPath());
    // With hiddenCounts, Hidden=true turns the item off even when the entry names this executable.
    if (hiddenCounts && keys.value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return false;
    const QString program = programOfExec(keys.value(QStringLiteral("Exec")));
    // A missing file or missing Exec gives an empty program, so it never counts as ours.
    return !program.isEmpty() && sameFile(program, m_executablePath);
}

bool LinuxLoginItem::isEnabled() const {
    return isOurs(true);
}

// The whole file is written, replacing any file of that name, so a Hidden=true left in it is
// dropped and the item turns on again.
LoginItemResult LinuxLoginItem::registerItem() {
    if (!QDir().mkpath(m_folder))
        return LoginItemResult::failure(QStringLiteral("The folder %1 can't be made.").arg(m_folder));
    const QString entry =
        QStringLiteral("[Desktop Entry]\nType=Application\nName=Tovik Launcher 2\nExec=%1\n")
            .arg(execValue(m_executablePath));
    try {
        writeFileAtomically(entryPath(), entry.toUtf8());
    } catch (const FileError& error) {
        return LoginItemResult::failure(error.reason());
    }
    return LoginItemResult::success();
}

LoginItemResult LinuxLoginItem::unregisterItem() {
    // isOurs(false) lets a hidden entry that names this executable still be removed, while an
    // absent or foreign entry counts as already unregistered.
    if (!isOurs(false))
        return LoginItemResult::success();
    QFile file(entryPath());
    if (!file.remove())
        return LoginItemResult::failure(file.errorString());
    return LoginItemResult::success();
}

} // namespace tovik::platform
