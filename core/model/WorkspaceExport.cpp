/*
 * Writes a workspace to a portable file and reads one back for another user. encoded wraps the
 * workspace JSON with a format tag, a version and the exporter's home folder. importWorkspace
 * checks the tag and version before decoding, moves file paths from the recorded home to the
 * importer's with ReRooter, and passes the result to duplicate with a name made unique among
 * existing workspaces. suggestedFileName builds a file name that fits the usual file-system
 * limits.
 */
#include "core/model/WorkspaceExport.h"
#include "core/common/Overloaded.h"

#include "core/common/Json.h"
#include "core/common/Text.h"
#include "core/model/WorkspaceJson.h"
#include "core/model/WorkspaceQueries.h"

#include <QSet>

#include <variant>

namespace tovik {

using namespace Qt::Literals::StringLiterals;

namespace {

QString withTrailingSlash(const QString& path) {
    // Both prefixes end in a slash, and that is what limits matches to whole path components.
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// Moves file locations from one home folder to another. Only whole path components move:
// with the home /home/a, /home/ab/x belongs to someone else and stays.
class ReRooter {
public:
    ReRooter(const QString& oldHome, const QString& newHome)
        : m_oldPrefix(withTrailingSlash(oldHome)), m_newPrefix(withTrailingSlash(newHome)) {}

    FileUrl url(const FileUrl& url) const {
        if (!url.isFileUrl())
            return url;
        const QString path = url.path();
        QString rest;
        // Example with home /home/a moving to /Users/b: /home/a/src/x becomes /Users/b/src/x, and
        // /home/ab/x stays. /home/a itself lacks the trailing slash, so it passes the second test
        // with an empty rest and becomes /Users/b.
        if (path.startsWith(m_oldPrefix))
            rest = path.mid(m_oldPrefix.size());
        else if (path + QLatin1Char('/') != m_oldPrefix)
            return url;
        const bool isFolder = url.hasDirectoryPath();
        QString moved = m_newPrefix + rest;
        // A file location loses the slash that an empty rest leaves after the new prefix, and the
        // size check keeps a lone "/".
        while (!isFolder && moved.size() > 1 && moved.endsWith(QLatin1Char('/')))
            moved.chop(1);
        return FileUrl::fromLocalPath(moved, isFolder);
    }

    std::optional<FileUrl> url(const std::optional<FileUrl>& url) const {
        return url ? std::optional<FileUrl>(this->url(*url)) : std::nullopt;
    }

    ApplicationRef application(const ApplicationRef& ref) const {
        // Only applications named by a path move; other kinds of reference go through unchanged.
        return ref.type == ApplicationRef::Type::Path ? ApplicationRef::path(url(ref.url)) : ref;
    }

    std::optional<ApplicationRef> application(const std::optional<ApplicationRef>& ref) const {
        return ref ? std::optional<ApplicationRef>(application(*ref)) : std::nullopt;
    }

    // Only the three conditions that hold a path are rewritten; every other condition is returned
    // as it was.
    Condition condition(const Condition& condition) const {
        return std::visit(
            Overloaded{
                [&](const Condition::PathExists& c) { return Condition{Condition::PathExists{url(c.path)}}; },
                [&](const Condition::PathMissing& c) {
                    return Condition{Condition::PathMissing{url(c.path)}};
                },
                [&](const Condition::RepoClean& c) { return Condition{Condition::RepoClean{url(c.path)}}; },
                [&](const auto&) { return condition; },
            },
            condition.value);
    }

    // Arguments are moved only when they start with the home folder and a slash; "-I/home/a"
    // or the bare home folder could mean anything and stay as written.
    QString argument(const QString& argument) const {
        // "/home/a/notes.txt" becomes "/Users/b/notes.txt", but "--file=/home/a/x" stays because
        // the prefix must begin the argument.
        return argument.startsWith(m_oldPrefix) ? m_newPrefix + argument.mid(m_oldPrefix.size()) : argument;
    }

    StepKind kind(const StepKind& kind) const {
        return std::visit(Overloaded{
                              [&](kind::OpenApp k) -> StepKind {
                                  k.application = application(k.application);
                                  k.target = url(k.target);
                                  for (QString& arg : k.args)
                                      arg = argument(arg);
                                  return k;
                              },
                              [&](kind::OpenPath k) -> StepKind {
                                  k.path = url(k.path);
                                  return k;
                              },
                              [&](kind::RevealInFinder k) -> StepKind {
                                  k.path = url(k.path);
                                  return k;
                              },
                              [&](kind::RunCommand k) -> StepKind {
                                  k.cwd = url(k.cwd);
                                  return k;
                              },
                              [&](kind::RunInTerminal k) -> StepKind {
                                  k.cwd = url(k.cwd);
                                  k.terminal = application(k.terminal);
                                  return k;
                              },
                              [&](kind::WaitFor k) -> StepKind {
                                  k.condition = condition(k.condition);
                                  return k;
                              },
                              [&](kind::OpenLatest k) -> StepKind {
                                  k.folder = url(k.folder);
                                  k.application = application(k.application);
                                  return k;
                              },
                              // Browsers and applications to quit are left alone even when
                              // named by path, as are web addresses and texts.
                              [&](const auto& k) -> StepKind { return k; },
                          },
                          kind);
    }

    // onClose and windowFrame carry no file locations and pass through unchanged; only the kind
    // and the optional condition are rewritten.
    Step step(Step step) const {
        step.kind = kind(step.kind);
        if (step.onlyIf)
            step.onlyIf = condition(*step.onlyIf);
        return step;
    }

private:
    QString m_oldPrefix;
    QString m_newPrefix;
};

} // namespace

// message() reads m_kind and m_version, so m_what must be declared after them in the class for
// this initialiser to see their values.
WorkspaceExport::ImportError::ImportError(Kind kind, qint64 version)
    : m_kind(kind), m_version(version), m_what(message().toUtf8()) {}

QString WorkspaceExport::ImportError::message() const {
    switch (m_kind) {
    case Kind::NewerVersion:
        return QStringLiteral("That file needs a newer Tovik Launcher (format %1).").arg(m_version);
    case Kind::NotATovikFile:
        break;
    }
    return QStringLiteral("That isn't a Tovik Launcher workspace file.");
}

WorkspaceExport::WorkspaceExport(Workspace workspace, QString exportedFromHome)
    : exportedFromHome(std::move(exportedFromHome)), workspace(std::move(workspace)) {}

QByteArray WorkspaceExport::encoded() const {
    const QJsonObject object{
        {QStringLiteral("exportedFromHome"), exportedFromHome},
        {QStringLiteral("format"), format},
        {QStringLiteral("version"), version},
        {QStringLiteral("workspace"), coding::encode(workspace)},
    };
    return json::write(object);
}

Workspace WorkspaceExport::importWorkspace(const QByteArray& bytes, const QStringList& existingNames,
                                           const QString& home) {
    Workspace workspace;
    QString exportedFromHome;
    // Any json::DecodingError, whether from a bad parse or from a missing or mistyped member, is
    // reported as not a Tovik file.
    try {
        const json::Object file = json::parse(bytes).toObject();
        // The tag and the version are read before anything else, so that a file from a newer
        // version is told apart from a file of another kind even when its workspace has
        // fields this version cannot read.
        if (file.required("format"_L1).toString() != QLatin1String(formatTag))
            throw ImportError::notATovikFile();
        const qint64 version = file.required("version"_L1).toInt64();
        // Versions equal to or older than currentVersion are read; only a larger number is
        // refused.
        if (version > currentVersion)
            throw ImportError::newerVersion(version);
        exportedFromHome = file.required("exportedFromHome"_L1).toString();
        workspace = coding::decodeWorkspace(file.required("workspace"_L1));
    } catch (const json::DecodingError&) {
        throw ImportError::notATovikFile();
    }
    // The unique name comes from the name as decoded, and the re-rooted copy goes to duplicate
    // together with it.
    return duplicate(reRooted(workspace, exportedFromHome, home), uniqueName(workspace.name, existingNames));
}

// Returns the workspace unchanged when the old home is empty, is the root, or equals the new home
// once trailing slashes are added, so /home/a and /home/a/ count as one home.
Workspace WorkspaceExport::reRooted(const Workspace& workspace, const QString& oldHome,
                                    const QString& newHome) {
    // The root as the old home would claim every absolute path, so it moves nothing.
    if (oldHome.isEmpty() || oldHome == QLatin1String("/") ||
        withTrailingSlash(oldHome) == withTrailingSlash(newHome))
        return workspace;
    const ReRooter rooter(oldHome, newHome);
    Workspace result = workspace;
    // Only steps are rewritten; workspace fields such as closeCommand are copied unchanged.
    for (Step& step : result.steps)
        step = rooter.step(step);
    return result;
}

QString WorkspaceExport::uniqueName(const QString& name, const QStringList& existingNames) {
    const QString base = text::trimmed(name);
    QSet<QString> taken;
    taken.reserve(existingNames.size());
    // Names are compared trimmed and lower-cased, so an existing " Web " blocks the name "web".
    for (const QString& existing : existingNames)
        taken.insert(text::lowercased(text::trimmed(existing)));
    QString candidate = base;
    // Numbers start at 2 and climb until one is free: "Web" with "web" and "Web 2" taken yields
    // "Web 3".
    for (qint64 number = 2; taken.contains(text::lowercased(candidate)); ++number)
        candidate = base + QLatin1Char(' ') + QString::number(number);
    return candidate;
}

QString WorkspaceExport::suggestedFileName(const QString& workspaceName) {
    QString base;
    // Slashes, control characters and characters that reorder text each become a hyphen, one per
    // code point.
    for (const char32_t c : text::trimmed(workspaceName).toUcs4())
        base += c == U'/' || text::isControl(c) || text::reordersText(c) ? QStringLiteral("-")
                                                                         : QString::fromUcs4(&c, 1);
    base = text::trimmed(base);
    // Leading dots and blanks are stripped so the file is not hidden. If nothing is left, the name
    // falls back to "Workspace".
    while (base.startsWith(QLatin1Char('.')) || base.startsWith(QLatin1Char(' ')))
        base.remove(0, 1);
    if (base.isEmpty())
        base = QStringLiteral("Workspace");
    const QString extension = QString::fromLatin1(fileExtension);
    // 255 bytes is the usual limit of one file name; whole characters are dropped from the end.
    const qsizetype room = 255 - 1 - extension.toUtf8().size();
    QStringList characters = text::characters(base);
    // Removing whole characters from the end never cuts a multi-byte sequence or splits a
    // character in two.
    while (!characters.isEmpty() && characters.join(QString()).toUtf8().size() > room)
        characters.removeLast();
    return characters.join(QString()) + QLatin1Char('.') + extension;
}

} // namespace tovik
