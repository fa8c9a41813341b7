/*
 * Tests WorkspaceTemplate: each template's fixed facts, the menu order of allCases, how detect
 * picks a template from a folder's contents, the steps makeWorkspace builds, and the two parsers
 * unityEditorVersion and webAppInfo. Every data-driven test first builds a small tree of folders
 * and files with folder() and make(), below one temporary folder and named after the row's data
 * tag, then runs the code under test on it. Expected steps are built with the small helpers below
 * and checked by compareSteps, which ignores step ids but still requires each id to be set and
 * distinct.
 */
#include "core/model/WorkspaceQueries.h"
#include "core/model/WorkspaceTemplate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace tovik;

// QTest data columns and QFETCH need these types registered; without the declarations the
// addColumn calls for templates and step lists would not compile.
Q_DECLARE_METATYPE(tovik::WorkspaceTemplate)
Q_DECLARE_METATYPE(QList<tovik::Step>)

namespace {

// Files to create below a folder: a name ending in "/" is a folder, otherwise a file with the
// given content.
using Tree = QList<std::pair<QString, QByteArray>>;

// Creates the root, then each entry. For a file it first creates the parent folders, so an entry
// such as "Sets/2024/song.als" needs no separate folder entries. A failed check returns from make
// only, not from the calling test, but QTest still records the failure.
void make(const QString& root, const Tree& tree) {
    QVERIFY(QDir().mkpath(root));
    for (const auto& [relative, content] : tree) {
        const QString path = root + QLatin1Char('/') + relative;
        if (relative.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(path));
            continue;
        }
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Comparing the count written with the content size catches a short write. An empty
        // content gives an empty file, which is all that the detection rows need.
        QCOMPARE(file.write(content), content.size());
    }
}

// Builds an expected step from a kind and an optional guard. The id keeps Step's default value,
// because compareSteps clears the actual id before it compares.
Step step(StepKind kind, std::optional<Condition> onlyIf = std::nullopt) {
    Step s;
    s.kind = std::move(kind);
    s.onlyIf = std::move(onlyIf);
    return s;
}

// The expected pull step: a fast-forward-only git pull run in the folder, guarded by a RepoClean
// condition on the same folder.
Step pull(const FileUrl& folder) {
    return step(kind::RunCommand{QStringLiteral("git pull --ff-only"), folder},
                Condition{Condition::RepoClean{folder}});
}
// The expected step that opens defaultEditor() on the folder with no extra arguments.
Step editor(const FileUrl& folder) {
    return step(kind::OpenApp{defaultEditor(), folder, {}});
}
// The expected step that opens the hub app by bundle identifier, with no file and no arguments. It
// is what a Unity workspace falls back to when no usable editor version is found.
Step unityHub() {
    return step(
        kind::OpenApp{ApplicationRef::bundleIdentifier(QStringLiteral("com.unity3d.unityhub")), {}, {}});
}
// The expected first step for a folder on a removable drive: wait up to 60 for the folder's path
// to exist.
Step waitForFolder(const FileUrl& folder) {
    return step(kind::WaitFor{Condition{Condition::PathExists{folder}}, 60});
}
// The expected OpenLatest step for a template's patterns. It dereferences patterns(), so only
// templates that have patterns may be passed; per templateFacts those are Music, Scene3D and
// Video.
Step latest(const FileUrl& folder, WorkspaceTemplate kind) {
    return step(kind::OpenLatest{folder, *kind.patterns(), std::nullopt});
}

// Compares steps ignoring their ids, which must be fresh, distinct and set.
void compareSteps(const QList<Step>& actual, const QList<Step>& expected) {
    // Every id must be non-null. A set that is as large as the list proves that no two ids are
    // equal.
    QSet<QUuid> ids;
    for (const Step& s : actual) {
        QVERIFY(!s.id.isNull());
        ids.insert(s.id);
    }
    QCOMPARE(ids.size(), actual.size());
    // Comparing the summaries first gives a readable message when steps are missing, extra or out
    // of order. Because that QCOMPARE returns on failure, the loop below only runs when both lists
    // have the same length, so expected.at(i) stays in range.
    QStringList actualText, expectedText;
    for (const Step& s : actual)
        actualText.append(summary(s.kind));
    for (const Step& s : expected)
        expectedText.append(summary(s.kind));
    QCOMPARE(actualText, expectedText);
    for (qsizetype i = 0; i < actual.size(); ++i) {
        Step withoutId = actual.at(i);
        // The fresh id is cleared so that only the rest of the step counts in the equality with
        // the expected step.
        withoutId.id = QUuid();
        QVERIFY2(withoutId == expected.at(i),
                 qPrintable(QStringLiteral("step %1: %2").arg(i).arg(actualText.at(i))));
    }
}

// A package.json with a "dev" script that runs vite and vite among devDependencies. The web app
// row expects port 5173 from it.
const QByteArray viteApp = R"({"name":"site","scripts":{"dev":"vite","build":"vite build"},
                                "devDependencies":{"vite":"^5.0.0"}})";

} // namespace

// All rows share the one QTemporaryDir m_root for the whole run. Each row gets its own subfolder
// named after its data tag, so rows never see each other's files.
class TestWorkspaceTemplate : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;

    // A fresh folder below the test's temporary folder, holding the tree.
    QString folder(const QString& name, const Tree& tree) {
        // The data tag becomes the folder name. Tags must therefore be valid file names and unique
        // within a test function.
        const QString path = m_root.filePath(name);
        make(path, tree);
        return path;
    }

private Q_SLOTS:
    // The patterns column uses "" for a template without patterns, matching value_or(QString()) in
    // templateFacts.
    void templateFacts_data() {
        QTest::addColumn<WorkspaceTemplate>("kind");
        QTest::addColumn<QString>("rawValue");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("patterns"); // "" for none

        QTest::newRow("unity") << WorkspaceTemplate(WorkspaceTemplate::Unity) << "unity"
                               << "Unity Project"
                               << "gamecontroller"
                               << "";
        QTest::newRow("music") << WorkspaceTemplate(WorkspaceTemplate::Music) << "music"
                               << QString::fromUtf8("Music Project (Ableton, Logic, Pro Tools\u2026)")
                               << "music.note"
                               << "*.als, *.logicx, *.ptx, *.flp, *.cpr, *.song, *.rpp, *.bwproject";
        QTest::newRow("scene3D")
            << WorkspaceTemplate(WorkspaceTemplate::Scene3D) << "scene3D"
            << QString::fromUtf8("3D Scene (Blender, Cinema 4D, Houdini\u2026)") << "cube"
            << "*.blend, *.c4d, *.hip, *.hipnc, *.hiplc, *.ma, *.mb, *.max, *.spp, *.skp, "
               "*.3dm, *.ztl";
        QTest::newRow("video") << WorkspaceTemplate(WorkspaceTemplate::Video) << "video"
                               << QString::fromUtf8(
                                      "Video Project (Premiere, Final Cut, After Effects\u2026)")
                               << "film"
                               << "*.prproj, *.fcpbundle, *.aep, *.drp, *.veg";
        QTest::newRow("webApp") << WorkspaceTemplate(WorkspaceTemplate::WebApp) << "webApp"
                                << "Web App (npm)"
                                << "globe"
                                << "";
        QTest::newRow("gitRepo") << WorkspaceTemplate(WorkspaceTemplate::GitRepo) << "gitRepo"
                                 << "Git Repo"
                                 << "chevron.left.forwardslash.chevron.right"
                                 << "";
        QTest::newRow("folder") << WorkspaceTemplate(WorkspaceTemplate::Folder) << "folder"
                                << "Folder"
                                << "folder"
                                << "";
    }
    // Besides the fixed facts, each row checks the round trip: fromRawValue gives back the same
    // template. It also checks that matching is case-sensitive, since the upper-case raw value
    // gives nullopt.
    void templateFacts() {
        QFETCH(WorkspaceTemplate, kind);
        QFETCH(QString, rawValue);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        QFETCH(QString, patterns);
        QCOMPARE(kind.rawValue(), rawValue);
        QCOMPARE(kind.title(), title);
        QCOMPARE(kind.symbol(), symbol);
        QCOMPARE(kind.patterns().value_or(QString()), patterns);
        QCOMPARE(WorkspaceTemplate::fromRawValue(rawValue), kind);
        QCOMPARE(WorkspaceTemplate::fromRawValue(rawValue.toUpper()), std::nullopt);
    }

    // allCases must list the templates in this order. An empty raw value maps to no template.
    void allCasesInMenuOrder() {
        QStringList raw;
        for (WorkspaceTemplate kind : WorkspaceTemplate::allCases())
            raw.append(kind.rawValue());
        QCOMPARE(raw, (QStringList{"unity", "music", "scene3D", "video", "webApp", "gitRepo", "folder"}));
        QCOMPARE(WorkspaceTemplate::fromRawValue(QString()), std::nullopt);
    }

    // The rows pin detect's order of precedence: a Unity version file first, then package.json,
    // then project files (music before 3D before video), then git, else Folder. Project files
    // count only up to two subfolders below the root and not inside a Backup folder. Their
    // extensions match regardless of case. A .fcpbundle folder counts like a file, and a .git file
    // counts like a .git folder.
    void detect_data() {
        QTest::addColumn<Tree>("tree");
        QTest::addColumn<WorkspaceTemplate>("expected");

        const QByteArray version = "m_EditorVersion: 2022.3.10f1\n";
        QTest::newRow("unity project") << Tree{{"ProjectSettings/ProjectVersion.txt", version}}
                                       << WorkspaceTemplate(WorkspaceTemplate::Unity);
        QTest::newRow("unity before package.json")
            << Tree{{"ProjectSettings/ProjectVersion.txt", version}, {"package.json", "{}"}}
            << WorkspaceTemplate(WorkspaceTemplate::Unity);
        QTest::newRow("package.json before git")
            << Tree{{"package.json", "{}"}, {".git/", {}}} << WorkspaceTemplate(WorkspaceTemplate::WebApp);
        QTest::newRow("package.json before project files")
            << Tree{{"package.json", "{}"}, {"song.als", {}}} << WorkspaceTemplate(WorkspaceTemplate::WebApp);
        QTest::newRow("music file two subfolders down before git")
            << Tree{{"Sets/2024/song.als", {}}, {".git/", {}}} << WorkspaceTemplate(WorkspaceTemplate::Music);
        QTest::newRow("music file three subfolders down is not seen")
            << Tree{{"Sets/2024/May/song.als", {}}, {".git/", {}}}
            << WorkspaceTemplate(WorkspaceTemplate::GitRepo);
        QTest::newRow("music before 3D")
            << Tree{{"scene.blend", {}}, {"song.als", {}}} << WorkspaceTemplate(WorkspaceTemplate::Music);
        QTest::newRow("3D scene") << Tree{{"scene_v3.BLEND", {}}}
                                  << WorkspaceTemplate(WorkspaceTemplate::Scene3D);
        QTest::newRow("3D before video")
            << Tree{{"cut.prproj", {}}, {"scene.c4d", {}}} << WorkspaceTemplate(WorkspaceTemplate::Scene3D);
        QTest::newRow("video") << Tree{{"Edit/cut.prproj", {}}}
                               << WorkspaceTemplate(WorkspaceTemplate::Video);
        QTest::newRow("video library folder")
            << Tree{{"Film.fcpbundle/", {}}} << WorkspaceTemplate(WorkspaceTemplate::Video);
        QTest::newRow("project file only in a backup folder")
            << Tree{{"Backup/song.als", {}}} << WorkspaceTemplate(WorkspaceTemplate::Folder);
        QTest::newRow("git folder") << Tree{{".git/", {}}} << WorkspaceTemplate(WorkspaceTemplate::GitRepo);
        QTest::newRow("git file of a worktree")
            << Tree{{".git", "gitdir: /elsewhere\n"}} << WorkspaceTemplate(WorkspaceTemplate::GitRepo);
        QTest::newRow("plain folder")
            << Tree{{"notes.txt", {}}} << WorkspaceTemplate(WorkspaceTemplate::Folder);
    }
    // Compares raw values rather than templates, so a failure prints readable names.
    void detect() {
        QFETCH(Tree, tree);
        QFETCH(WorkspaceTemplate, expected);
        const QString path = folder(QString::fromUtf8(QTest::currentDataTag()), tree);
        QCOMPARE(WorkspaceTemplate::detect(FileUrl::fromLocalPath(path, true)).rawValue(),
                 expected.rawValue());
    }

    // A project's package.json or ProjectVersion.txt that is no small regular file (a FIFO
    // would block the reader for good, /dev/zero never ends) is not read: the folder is still
    // recognised by the name, and what the file would say falls back to the defaults.
    void projectFilesThatAreNoFilesAreNotRead_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "FIFO";
        QTest::newRow("link to /dev/zero") << "link to /dev/zero";
        QTest::newRow("link to /dev/ptmx") << "link to /dev/ptmx";
        QTest::newRow("larger than a project file") << "sparse 2 MB";
    }
    // For both package.json and ProjectVersion.txt, the row puts a FIFO, a symbolic link to a
    // device, or a sparse 2 MB file in place of the real file. detect must still answer Unity from
    // the file name alone. The two parsers must return their empty defaults, and makeWorkspace
    // must finish and still give steps.
    void projectFilesThatAreNoFilesAreNotRead() {
        QFETCH(QString, kind);
        const QString path =
            folder(QString::fromUtf8(QTest::currentDataTag()), Tree{{"ProjectSettings/", {}}});
        for (const QString& name :
             {QStringLiteral("package.json"), QStringLiteral("ProjectSettings/ProjectVersion.txt")}) {
            const QString file = path + QLatin1Char('/') + name;
            if (kind == QLatin1String("FIFO")) {
                QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
            } else if (kind.startsWith(QLatin1String("link to "))) {
                // mid(8) strips the eight characters of "link to " and leaves the device path as
                // the link target.
                QVERIFY(QFile::link(kind.mid(8), file));
            } else {
                QFile big(file);
                QVERIFY(big.open(QIODevice::WriteOnly));
                // Resizing an empty file makes it 2 MB long without writing its content.
                QVERIFY(big.resize(qint64(2) * 1024 * 1024));
            }
        }
        const FileUrl url = FileUrl::fromLocalPath(path, true);
        QCOMPARE(WorkspaceTemplate::detect(url), WorkspaceTemplate(WorkspaceTemplate::Unity));
        QCOMPARE(WorkspaceTemplate::unityEditorVersion(url), std::nullopt);
        QCOMPARE(WorkspaceTemplate::webAppInfo(url), WorkspaceTemplate::WebAppInfo{});
        QVERIFY(!WorkspaceTemplate(WorkspaceTemplate::WebApp).makeWorkspace(url).steps.isEmpty());
    }

    // A folder that does not exist falls back to the Folder template instead of failing.
    void detectMissingFolder() {
        const FileUrl missing = FileUrl::fromLocalPath(m_root.filePath("missing"), true);
        QCOMPARE(WorkspaceTemplate::detect(missing), WorkspaceTemplate(WorkspaceTemplate::Folder));
    }

    // The add lambda creates each row's folder while the data is set up, then computes the
    // expected steps from that folder's URL. keepAwake defaults to false, and the makeWorkspace
    // test turns false into an expected nullopt.
    void makeWorkspace_data() {
        QTest::addColumn<WorkspaceTemplate>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QList<Step>>("expected");
        QTest::addColumn<bool>("keepAwake");

        const auto add = [&](const char* tag, WorkspaceTemplate kind, const Tree& tree, auto stepsFor,
                             bool keepAwake = false) {
            const QString path = folder(QString::fromUtf8(tag), tree);
            QTest::newRow(tag) << kind << path << QList<Step>(stepsFor(FileUrl::fromLocalPath(path, true)))
                               << keepAwake;
        };
        using W = WorkspaceTemplate;

        // With a version file, the third step runs the editor binary whose path, below the home
        // folder, is built from the version string. It opens no file and passes the project folder
        // as the "-projectPath" argument. The pull comes first because the folder holds .git.
        add("unity in a repository with an editor version", W::Unity,
            Tree{{".git/", {}}, {"ProjectSettings/ProjectVersion.txt", "m_EditorVersion: 2022.3.10f1\n"}},
            [](const FileUrl& f) {
                const FileUrl unity = FileUrl::fromLocalPath(
                    QDir::homePath() + QStringLiteral("/Unity/Hub/Editor/2022.3.10f1/Editor/Unity"), false);
                return QList<Step>{pull(f), editor(f),
                                   step(kind::OpenApp{ApplicationRef::path(unity),
                                                      std::nullopt,
                                                      {QStringLiteral("-projectPath"), f.localPath()}})};
            });
        add("unity without a version file opens the hub", W::Unity, Tree{{"Assets/", {}}},
            [](const FileUrl& f) {
                return QList<Step>{editor(f), unityHub()};
            });
        // A version that would lead the path out of the editor folder is not used, so the
        // workspace falls back to the hub.
        add("unity version that climbs out of the editor folder opens the hub", W::Unity,
            Tree{{"ProjectSettings/ProjectVersion.txt", "m_EditorVersion: ../../../bin/sh\n"}},
            [](const FileUrl& f) {
                return QList<Step>{editor(f), unityHub()};
            });
        // A version of only dots is rejected in the same way.
        add("unity version made of dots opens the hub", W::Unity,
            Tree{{"ProjectSettings/ProjectVersion.txt", "m_EditorVersion: ..\n"}}, [](const FileUrl& f) {
                return QList<Step>{editor(f), unityHub()};
            });
        // Even in a repository, a music workspace only opens its newest session: it gets no pull
        // and no editor step.
        add("music in a repository opens only its newest session", W::Music,
            Tree{{".git/", {}}, {"Sets/Live/song.als", {}}},
            [](const FileUrl& f) { return QList<Step>{latest(f, W::Music)}; });
        // Only Scene3D and Video set keepAwake. Both open their newest project file and then
        // reveal the folder.
        add(
            "3D scene keeps the computer awake", W::Scene3D, Tree{{"scene.blend", {}}},
            [](const FileUrl& f) {
                return QList<Step>{latest(f, W::Scene3D), step(kind::RevealInFinder{f})};
            },
            true);
        add(
            "video keeps the computer awake", W::Video, Tree{{"cut.prproj", {}}},
            [](const FileUrl& f) {
                return QList<Step>{latest(f, W::Video), step(kind::RevealInFinder{f})};
            },
            true);
        // The dev server step runs "npm run dev" in a terminal only while port 5173 is free. The
        // workspace then waits up to 90 for the port before it opens the local URL on that port.
        add("web app in a repository with a vite dev server", W::WebApp,
            Tree{{".git/", {}}, {"package.json", viteApp}}, [](const FileUrl& f) {
                return QList<Step>{
                    pull(f),
                    editor(f),
                    step(kind::RunInTerminal{QStringLiteral("npm run dev"), f, std::nullopt},
                         Condition{Condition::PortFree{5173}}),
                    step(kind::WaitFor{Condition{Condition::Port{5173}}, 90}),
                    step(kind::OpenURL{*FileUrl::fromText(QStringLiteral("http://localhost:5173")),
                                       std::nullopt}),
                };
            });
        // A package.json that fails to parse adds no server steps. The pull still comes because of
        // .git.
        add("web app with an invalid package.json", W::WebApp,
            Tree{{".git/", {}}, {"package.json", "{\"scripts\":"}}, [](const FileUrl& f) {
                return QList<Step>{pull(f), editor(f)};
            });
        // Without scripts and without .git, only the editor remains.
        add("web app without scripts", W::WebApp, Tree{{"package.json", R"({"name":"site"})"}},
            [](const FileUrl& f) { return QList<Step>{editor(f)}; });
        // The GitRepo template adds the pull even when the folder has no .git. It leaves the
        // decision to the pull step's RepoClean guard.
        add("git repo template pulls even without git", W::GitRepo, Tree{{"README", {}}},
            [](const FileUrl& f) {
                return QList<Step>{pull(f), editor(f)};
            });
        // The Folder template adds no pull, even when the folder holds .git.
        add("folder template never pulls", W::Folder, Tree{{".git/", {}}},
            [](const FileUrl& f) { return QList<Step>{editor(f)}; });
    }
    // Besides the steps, every workspace must have a set id. Its name must be the folder's last
    // path part and its symbol the template's. keepAwake must be true or unset, never false, and
    // the close command, hot key and color must all be unset.
    void makeWorkspace() {
        QFETCH(WorkspaceTemplate, kind);
        QFETCH(QString, path);
        QFETCH(QList<Step>, expected);
        QFETCH(bool, keepAwake);

        const Workspace workspace = kind.makeWorkspace(FileUrl::fromLocalPath(path, true));
        compareSteps(workspace.steps, expected);
        QVERIFY(!workspace.id.isNull());
        QCOMPARE(workspace.name, QFileInfo(path).fileName());
        QCOMPARE(workspace.symbol, std::optional<QString>(kind.symbol()));
        QCOMPARE(workspace.keepAwake, keepAwake ? std::optional<bool>(true) : std::nullopt);
        QCOMPARE(workspace.closeCommand, std::nullopt);
        QCOMPARE(workspace.hotKey, std::nullopt);
        QCOMPARE(workspace.color, std::nullopt);
    }

    // A path passed as a non-folder URL still gives an editor step with the folder URL, so
    // makeWorkspace turns it back into a folder.
    void folderGivenWithoutSlashIsStoredAsAFolder() {
        const QString path = folder(QStringLiteral("Site"), Tree{{"index.html", {}}});
        const Workspace workspace =
            WorkspaceTemplate(WorkspaceTemplate::Folder).makeWorkspace(FileUrl::fromLocalPath(path, false));
        compareSteps(workspace.steps, {editor(FileUrl::fromLocalPath(path, true))});
        QCOMPARE(workspace.name, QStringLiteral("Site"));
    }

    // Paths below /media/, /run/media/ or /mnt/ get waitForFolder as their first step. The mount
    // folder itself does not, and neither does a name that only begins with the same letters. The
    // paths need not exist, because the GitRepo steps do not depend on the folder's contents.
    void removableDriveWaitsForTheFolder_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("waits");

        QTest::newRow("media") << "/media/me/Drive/Site" << true;
        QTest::newRow("run media") << "/run/media/me/Drive/Site" << true;
        QTest::newRow("mnt") << "/mnt/Site" << true;
        QTest::newRow("the mount folder itself") << "/mnt" << false;
        QTest::newRow("a name that only begins like one") << "/mediafiles/Site" << false;
        QTest::newRow("home") << "/home/me/Site" << false;
    }
    void removableDriveWaitsForTheFolder() {
        QFETCH(QString, path);
        QFETCH(bool, waits);
        const FileUrl f = FileUrl::fromLocalPath(path, true);
        const Workspace workspace = WorkspaceTemplate(WorkspaceTemplate::GitRepo).makeWorkspace(f);
        QList<Step> expected{pull(f), editor(f)};
        if (waits)
            expected.prepend(waitForFolder(f));
        compareSteps(workspace.steps, expected);
    }

    // A null QByteArray means no file is written. That differs from an empty one, which would
    // write an empty file.
    void unityEditorVersion_data() {
        QTest::addColumn<QByteArray>("content"); // null: no file
        QTest::addColumn<QString>("expected");   // "": none

        // The value is taken from the first line that begins with the exact key. It is trimmed of
        // spaces, tabs and CR, and the line separator U+2028 also ends a line. An empty value or
        // content that is not valid UTF-8 gives no version.
        QTest::newRow("version line")
            << QByteArray(
                   "m_EditorVersion: 2022.3.10f1\nm_EditorVersionWithRevision: 2022.3.10f1 (ff3792e53c62)\n")
            << "2022.3.10f1";
        QTest::newRow("CR LF, blank lines and tabs")
            << QByteArray("\r\n\r\nm_EditorVersion:\t2021.1.0f1 \t\r\n") << "2021.1.0f1";
        QTest::newRow("line separator")
            << QByteArray("x: 1\u2028m_EditorVersion: 6000.0.1f1") << "6000.0.1f1";
        QTest::newRow("first version line wins")
            << QByteArray("m_EditorVersion: 1\nm_EditorVersion: 2\n") << "1";
        QTest::newRow("key must begin the line") << QByteArray(" m_EditorVersion: 1\n") << "";
        QTest::newRow("key is case-sensitive") << QByteArray("m_editorVersion: 1\n") << "";
        QTest::newRow("empty value") << QByteArray("m_EditorVersion:  \t\n") << "";
        QTest::newRow("no version line") << QByteArray("something: else\n") << "";
        QTest::newRow("not UTF-8") << QByteArray("m_EditorVersion: 2022\xff\n") << "";
        QTest::newRow("missing file") << QByteArray() << "";
    }
    void unityEditorVersion() {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        Tree tree{{"Assets/", {}}};
        // The Assets folder is always created, so the project folder exists even in the "missing
        // file" row.
        if (!content.isNull())
            tree.append({QStringLiteral("ProjectSettings/ProjectVersion.txt"), content});
        const QString path = folder(QString::fromUtf8(QTest::currentDataTag()), tree);
        QCOMPARE(
            WorkspaceTemplate::unityEditorVersion(FileUrl::fromLocalPath(path, true)).value_or(QString()),
            expected);
    }

    // The rows pin webAppInfo's rules. "dev" wins over "start". The port is 5173 when the chosen
    // script's command contains "vite" exactly, or when vite is named among dependencies or
    // devDependencies; otherwise it is 3000. A single script value that is not text drops every
    // script, and dependencies given as a list add no names.
    void webAppInfo_data() {
        QTest::addColumn<QByteArray>("packageJson"); // null: no file
        QTest::addColumn<QString>("script");         // "": none
        QTest::addColumn<int>("port");

        QTest::newRow("dev before start")
            << QByteArray(R"({"scripts":{"start":"node server","dev":"next dev"}})") << "dev" << 3000;
        QTest::newRow("start running vite")
            << QByteArray(R"({"scripts":{"start":"vite --open"}})") << "start" << 5173;
        QTest::newRow("vite among devDependencies whatever the script")
            << QByteArray(R"({"scripts":{"dev":"node dev.js"},"devDependencies":{"vite":"5"}})") << "dev"
            << 5173;
        QTest::newRow("vite among dependencies without scripts")
            << QByteArray(R"({"dependencies":{"vite":"5"}})") << "" << 5173;
        QTest::newRow("vite only in a script that is not chosen")
            << QByteArray(R"({"scripts":{"dev":"next dev","preview":"vite preview"}})") << "dev" << 3000;
        QTest::newRow("vite is case-sensitive")
            << QByteArray(R"({"scripts":{"dev":"Vite"}})") << "dev" << 3000;
        QTest::newRow("one non-text script means no scripts")
            << QByteArray(R"({"scripts":{"dev":"vite","lint":["eslint"]}})") << "" << 3000;
        QTest::newRow("scripts not an object") << QByteArray(R"({"scripts":["dev"]})") << "" << 3000;
        QTest::newRow("dependencies as a list add no names")
            << QByteArray(R"({"devDependencies":["vite"]})") << "" << 3000;
        QTest::newRow("no scripts member") << QByteArray(R"({"name":"site"})") << "" << 3000;
        QTest::newRow("top level not an object") << QByteArray(R"(["dev"])") << "" << 3000;
        QTest::newRow("not JSON") << QByteArray("dev: vite") << "" << 3000;
        QTest::newRow("missing package.json") << QByteArray() << "" << 3000;
    }
    void webAppInfo() {
        QFETCH(QByteArray, packageJson);
        QFETCH(QString, script);
        QFETCH(int, port);
        // The src folder is always created, so the project folder exists even without
        // package.json.
        Tree tree{{"src/", {}}};
        if (!packageJson.isNull())
            tree.append({QStringLiteral("package.json"), packageJson});
        const QString path = folder(QString::fromUtf8(QTest::currentDataTag()), tree);
        const WorkspaceTemplate::WebAppInfo info =
            WorkspaceTemplate::webAppInfo(FileUrl::fromLocalPath(path, true));
        QCOMPARE(info.script.value_or(QString()), script);
        QCOMPARE(info.port, port);
    }
};

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT test
// class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestWorkspaceTemplate)
#include "tst_workspacetemplate.moc"
