/*
 * Builds a starter workspace for a folder from one of seven template cases. detect() probes the
 * folder in a fixed order: ProjectSettings/ProjectVersion.txt, then package.json, then project
 * files matching the music, 3D and video patterns down to projectFileDepth levels, then .git, and
 * falls back to Folder. makeWorkspace() turns a case into steps through the helpers above, and the
 * WebApp case reads package.json through webAppInfo to choose a script and a port. Project files
 * are read through projectFile, which limits their size and turns a read failure into none, so
 * detection and building carry on with what else the folder shows.
 */
#include "core/model/WorkspaceTemplate.h"

#include "core/common/Logging.h"
#include "core/common/Text.h"
#include "core/model/LatestFile.h"
#include "core/model/WorkspaceQueries.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/DataFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace tovik {

namespace {

// The depth passed to LatestFile::find when detect() searches for music, 3D and video project
// files.
constexpr int projectFileDepth = 2;

// A plain string join. relative may contain slashes, as in "ProjectSettings/ProjectVersion.txt".
QString pathIn(const FileUrl& folder, const QString& relative) {
    return folder.localPath() + QLatin1Char('/') + relative;
}

bool existsIn(const FileUrl& folder, const QString& relative) {
    return QFileInfo::exists(pathIn(folder, relative));
}

// Later decisions (close actions, which listeners belong to the workspace) tell a folder by the
// trailing "/", so a folder handed over without one gets it when it is one on disk.
FileUrl asFolderUrl(const FileUrl& folder) {
    // Non-file URLs, URLs that already end in a slash, and paths that are not a folder right now
    // all come back unchanged.
    if (!folder.isFileUrl() || folder.hasDirectoryPath() || !QFileInfo(folder.localPath()).isDir())
        return folder;
    return FileUrl::fromLocalPath(folder.localPath(), true);
}

// External drives are mounted here; the folder may not be there yet when the workspace starts.
bool isOnRemovableDrive(const FileUrl& folder) {
    const QString path = folder.localPath();
    // A test on the text prefix only, so "/mnt" without the trailing slash does not match.
    for (const char* mountRoot : {"/media/", "/run/media/", "/mnt/"})
        if (path.startsWith(QLatin1String(mountRoot)))
            return true;
    return false;
}

// The version goes into a path below the Hub's editor folder, so only plain version texts are
// taken; anything else ("../../x") gets the Hub instead.
bool isSafeUnityVersion(const QString& version) {
    // "." and ".." pass the character test below, so they are refused here. Only ASCII letters,
    // digits, '.', '_' and '-' are accepted, which rules out any slash: "2022.3.1f1" passes, and
    // "../x" fails on its slash.
    if (version == QLatin1String(".") || version == QLatin1String(".."))
        return false;
    for (QChar c : version) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
                           c == QLatin1Char('_') || c == QLatin1Char('-');
        if (!plain)
            return false;
    }
    // An empty version has no characters to fail the loop, so it is refused here.
    return !version.isEmpty();
}

// Every generated step gets a fresh id. All other Step fields keep their defaults.
Step makeStep(StepKind kind, std::optional<Condition> onlyIf = std::nullopt) {
    Step step;
    step.id = QUuid::createUuid();
    step.kind = std::move(kind);
    step.onlyIf = std::move(onlyIf);
    return step;
}

// The pull runs only while the repository has no uncommitted changes, and --ff-only refuses to
// create a merge.
Step pullStep(const FileUrl& folder) {
    return makeStep(kind::RunCommand{QStringLiteral("git pull --ff-only"), folder},
                    Condition{Condition::RepoClean{folder}});
}

Step editorStep(const FileUrl& folder) {
    return makeStep(kind::OpenApp{defaultEditor(), folder, {}});
}

Step unityStep(const FileUrl& folder) {
    // With a readable version that passes the check, the editor binary under the home folder's Hub
    // editor tree is launched directly with -projectPath and the folder. Otherwise the Hub
    // application is opened with no target and no arguments.
    const std::optional<QString> version = WorkspaceTemplate::unityEditorVersion(folder);
    if (version && isSafeUnityVersion(*version)) {
        const QString editor = QDir::homePath() + QStringLiteral("/Unity/Hub/Editor/") + *version +
                               QStringLiteral("/Editor/Unity");
        return makeStep(kind::OpenApp{ApplicationRef::path(FileUrl::fromLocalPath(editor, false)),
                                      std::nullopt,
                                      {QStringLiteral("-projectPath"), folder.localPath()}});
    }
    return makeStep(
        kind::OpenApp{ApplicationRef::bundleIdentifier(QStringLiteral("com.unity3d.unityhub")), {}, {}});
}

Step openLatestStep(const FileUrl& folder, WorkspaceTemplate kind) {
    // A case without patterns would give an empty pattern text, but makeWorkspace calls this only
    // for Music, Scene3D and Video, and each of these has patterns.
    return makeStep(kind::OpenLatest{folder, kind.patterns().value_or(QString()), std::nullopt});
}

// A project's own small files (package.json, ProjectVersion.txt) are read only when they are
// regular files of a project file's size: a planted FIFO or device must not stop detection.
constexpr qint64 largestProjectFile = 1024 * 1024;

// Reads with largestProjectFile as the limit. Any FileError, such as a file that is too large, not
// a regular file or unreadable, is logged and becomes none.
std::optional<QByteArray> projectFile(const QString& path) {
    try {
        return dataFile::read(path, largestProjectFile);
    } catch (const FileError& error) {
        // The folder then suggests what its other files show.
        qCInfo(storeLog, "%s", qUtf8Printable(error.message()));
        return std::nullopt;
    }
}

std::optional<QString> readUtf8(const QString& path) {
    const std::optional<QByteArray> bytes = projectFile(path);
    if (!bytes)
        return std::nullopt;
    // The whole buffer goes through a stateless decoder. Any invalid UTF-8 makes the file count as
    // unreadable instead of producing replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QStringList nonEmptyLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    // The loop runs one index past the end so that a last line without a trailing break is still
    // kept. Empty stretches are dropped, so "a\n\nb" gives ["a", "b"].
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !text::isLineBreak(text.at(i)))
            continue;
        if (i > start)
            lines.append(text.mid(start, i - start));
        start = i + 1;
    }
    return lines;
}

} // namespace

const QList<WorkspaceTemplate>& WorkspaceTemplate::allCases() {
    // fromRawValue searches this list in this order.
    static const QList<WorkspaceTemplate> cases = {Unity, Music, Scene3D, Video, WebApp, GitRepo, Folder};
    return cases;
}

// An exact, case-sensitive match: an unknown or differently cased raw value gives none.
std::optional<WorkspaceTemplate> WorkspaceTemplate::fromRawValue(const QString& rawValue) {
    for (WorkspaceTemplate candidate : allCases())
        if (candidate.rawValue() == rawValue)
            return candidate;
    return std::nullopt;
}

QString WorkspaceTemplate::rawValue() const {
    switch (m_case) {
    case Unity:
        return QStringLiteral("unity");
    case Music:
        return QStringLiteral("music");
    case Scene3D:
        return QStringLiteral("scene3D");
    case Video:
        return QStringLiteral("video");
    case WebApp:
        return QStringLiteral("webApp");
    case GitRepo:
        return QStringLiteral("gitRepo");
    case Folder:
        return QStringLiteral("folder");
    }
    // Reached only for a value outside the enum, which gives an empty text.
    return {};
}

QString WorkspaceTemplate::title() const {
    switch (m_case) {
    case Unity:
        return QStringLiteral("Unity Project");
    case Music:
        return QStringLiteral("Music Project (Ableton, Logic, Pro Tools\u2026)");
    case Scene3D:
        return QStringLiteral("3D Scene (Blender, Cinema 4D, Houdini\u2026)");
    case Video:
        return QStringLiteral("Video Project (Premiere, Final Cut, After Effects\u2026)");
    case WebApp:
        return QStringLiteral("Web App (npm)");
    case GitRepo:
        return QStringLiteral("Git Repo");
    case Folder:
        return QStringLiteral("Folder");
    }
    return {};
}

QString WorkspaceTemplate::symbol() const {
    switch (m_case) {
    case Unity:
        return QStringLiteral("gamecontroller");
    case Music:
        return QStringLiteral("music.note");
    case Scene3D:
        return QStringLiteral("cube");
    case Video:
        return QStringLiteral("film");
    case WebApp:
        return QStringLiteral("globe");
    case GitRepo:
        return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case Folder:
        return QStringLiteral("folder");
    }
    return {};
}

// Only the three document-based cases have patterns. detect() and openLatestStep dereference the
// result for exactly those cases.
std::optional<QString> WorkspaceTemplate::patterns() const {
    switch (m_case) {
    case Music:
        return QStringLiteral("*.als, *.logicx, *.ptx, *.flp, *.cpr, *.song, *.rpp, *.bwproject");
    case Scene3D:
        return QStringLiteral(
            "*.blend, *.c4d, *.hip, *.hipnc, *.hiplc, *.ma, *.mb, *.max, *.spp, *.skp, *.3dm, *.ztl");
    case Video:
        return QStringLiteral("*.prproj, *.fcpbundle, *.aep, *.drp, *.veg");
    case Unity:
    case WebApp:
    case GitRepo:
    case Folder:
        return std::nullopt;
    }
    return std::nullopt;
}

// The order of the tests decides ties. A folder with both ProjectVersion.txt and package.json is
// Unity, and a git folder that holds a matching project file is Music, Scene3D or Video, not
// GitRepo.
WorkspaceTemplate WorkspaceTemplate::detect(const FileUrl& folder) {
    if (existsIn(folder, QStringLiteral("ProjectSettings/ProjectVersion.txt")))
        return Unity;
    if (existsIn(folder, QStringLiteral("package.json")))
        return WebApp;
    // Each case searches the folder on its own, in this order, so Music wins over Scene3D when
    // both kinds of file are present.
    for (WorkspaceTemplate project : {Music, Scene3D, Video})
        if (LatestFile::find(folder, *project.patterns(), projectFileDepth))
            return project;
    if (existsIn(folder, QStringLiteral(".git")))
        return GitRepo;
    return Folder;
}

Workspace WorkspaceTemplate::makeWorkspace(const FileUrl& givenFolder) const {
    const FileUrl folder = asFolderUrl(givenFolder);
    // The .git test runs on the URL after asFolderUrl, the same URL every step is given.
    const bool isRepository = existsIn(folder, QStringLiteral(".git"));

    QList<Step> steps;
    // GitRepo adds the pull step without checking for .git, while Unity and WebApp add it only
    // when .git is present.
    switch (m_case) {
    case Unity:
        if (isRepository)
            steps.append(pullStep(folder));
        steps.append(editorStep(folder));
        steps.append(unityStep(folder));
        break;
    case Music:
        steps.append(openLatestStep(folder, *this));
        break;
    case Scene3D:
    case Video:
        steps.append(openLatestStep(folder, *this));
        steps.append(makeStep(kind::RevealInFinder{folder}));
        break;
    case WebApp: {
        if (isRepository)
            steps.append(pullStep(folder));
        steps.append(editorStep(folder));
        const WebAppInfo info = webAppInfo(folder);
        // Without a dev or start script only the pull and editor steps are added. With one, the
        // script runs in a terminal only if the port is free, then a WaitFor (given 90) waits
        // until the port responds, and then the local page opens.
        if (info.script) {
            steps.append(
                makeStep(kind::RunInTerminal{QStringLiteral("npm run ") + *info.script, folder, std::nullopt},
                         Condition{Condition::PortFree{info.port}}));
            steps.append(makeStep(kind::WaitFor{Condition{Condition::Port{info.port}}, 90}));
            const auto page = FileUrl::fromText(QStringLiteral("http://localhost:%1").arg(info.port));
            // If fromText rejects the text, the page step is left out and the server steps remain.
            if (page)
                steps.append(makeStep(kind::OpenURL{*page, std::nullopt}));
        }
        break;
    }
    case GitRepo:
        steps.append(pullStep(folder));
        steps.append(editorStep(folder));
        break;
    case Folder:
        steps.append(editorStep(folder));
        break;
    }

    // Prepended after the switch, so this wait comes before every other step, the pull included.
    if (isOnRemovableDrive(folder))
        steps.prepend(makeStep(kind::WaitFor{Condition{Condition::PathExists{folder}}, 60}));

    Workspace workspace;
    workspace.id = QUuid::createUuid();
    workspace.name = folder.lastPathComponent();
    workspace.symbol = symbol();
    workspace.steps = std::move(steps);
    // Only Scene3D and Video set keepAwake.
    if (m_case == Scene3D || m_case == Video)
        workspace.keepAwake = true;
    return workspace;
}

std::optional<QString> WorkspaceTemplate::unityEditorVersion(const FileUrl& folder) {
    const std::optional<QString> text =
        readUtf8(pathIn(folder, QStringLiteral("ProjectSettings/ProjectVersion.txt")));
    if (!text)
        return std::nullopt;
    static const QString key = QStringLiteral("m_EditorVersion:");
    // Takes the first line that begins exactly with the key, so "m_EditorVersion: 2022.3.1f1"
    // gives "2022.3.1f1". An empty value after the key gives none instead of looking at later
    // lines.
    for (const QString& line : nonEmptyLines(*text)) {
        if (!line.startsWith(key))
            continue;
        const QString version = text::trimmed(line.mid(key.size()));
        if (version.isEmpty())
            return std::nullopt;
        return version;
    }
    return std::nullopt;
}

WorkspaceTemplate::WebAppInfo WorkspaceTemplate::webAppInfo(const FileUrl& folder) {
    const std::optional<QByteArray> bytes = projectFile(pathIn(folder, QStringLiteral("package.json")));
    if (!bytes)
        return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    // Bad JSON or a top level that is not an object gives the default info, which has no script.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonObject package = document.object();

    QJsonObject scripts;
    // If any script value is not a string, all scripts are dropped, so no script is picked.
    if (const QJsonValue value = package.value(QStringLiteral("scripts")); value.isObject()) {
        scripts = value.toObject();
        for (auto it = scripts.constBegin(); it != scripts.constEnd(); ++it)
            if (!it.value().isString()) {
                scripts = {};
                break;
            }
    }

    WebAppInfo info;
    // "dev" is preferred over "start": with both present the run step becomes "npm run dev".
    for (const char* name : {"dev", "start"})
        if (scripts.contains(QLatin1String(name))) {
            info.script = QString::fromLatin1(name);
            break;
        }

    bool usesVite = false;
    // "vite" as a key in either dependency map, or the word in the chosen script's command,
    // selects port 5173; otherwise the port is 3000. For example, scripts {start: "vite"} with no
    // dependencies give start on 5173.
    for (const char* member : {"dependencies", "devDependencies"})
        if (const QJsonValue value = package.value(QLatin1String(member)); value.isObject())
            usesVite = usesVite || value.toObject().contains(QStringLiteral("vite"));
    const QString command = info.script ? scripts.value(*info.script).toString() : QString();
    info.port = usesVite || command.contains(QStringLiteral("vite")) ? 5173 : 3000;
    return info;
}

} // namespace tovik
