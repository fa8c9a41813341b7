/*
 * Tests for the add-step menu and its helpers. Most tests build a MenuUnderTest, which joins a
 * workspace, a fake set of choosers and an AddStepMenu that reads and writes that workspace. Each
 * test calls choose with one item, then checks which choosers were asked, how many writes
 * happened, and what step was added and where. Data rows pair an item with a FolderState: either
 * the workspace already has a folder from a command's working directory, or the folder chooser is
 * asked and either answers with a queued path or cancels. The rest call the static helpers
 * directly: the clone script's quoting, the removable-media lookup with an injected existence
 * check, and the application chooser reading desktop entries from a temporary XDG data folder.
 */
#include "app/settings/editor/AddStepMenu.h"
#include "app/settings/editor/ApplicationChooser.h"
#include "core/model/WorkspaceJson.h"
#include "core/model/WorkspaceQueries.h"
#include "platform/applications/Applications.h"
#include "support/TestSupport.h"
#include "tests/app/settings/EditorTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;
using test::FakeEditorDialogs;

namespace {

using Item = AddStepMenu::Item;

// Folder places pass true here; file paths later in this file pass false to the same factory.
FileUrl folderUrl(const QString& path) {
    return FileUrl::fromLocalPath(path, true);
}

// Each step gets a fresh random id so that the steps in one workspace never share one; the other
// fields keep their defaults.
Step stepOf(const StepKind& kind) {
    Step step;
    step.id = QUuid::createUuid();
    step.kind = kind;
    return step;
}

// How the workspace's own places are set up before an item is chosen.
enum class FolderState { Known, NoneCancelled, NoneChosen };

// Both end in a slash; where a chooser answer or start folder is compared, QDir::cleanPath strips
// it, so "/home/me/Chosen/" is queued as "/home/me/Chosen".
const QString knownFolder = QStringLiteral("/home/me/Code/Site/");
const QString chosenFolder = QStringLiteral("/home/me/Chosen/");

// A workspace that starts with a pause and, when the folder is known, a command run in it.
Workspace workspaceFor(FolderState state) {
    Workspace w;
    w.id = QUuid::createUuid();
    w.name = QStringLiteral("Site");
    w.steps.append(stepOf(kind::Delay{1}));
    // Only Known gets a step with a working folder; the pause alone gives the workspace no place,
    // so the menu has to ask.
    if (state == FolderState::Known)
        w.steps.append(stepOf(kind::RunCommand{QStringLiteral("make"), folderUrl(knownFolder)}));
    return w;
}

// The menu over a workspace held by the test; counts the writes.
struct MenuUnderTest {
    // Held by value and handed to the menu through the two lambdas below; a cancelled choice must
    // leave it equal to its value before the call.
    Workspace workspace;
    // Counts calls to the writer; a cancelled choice must leave it at 0 and a completed one at 1.
    int writes = 0;
    FakeEditorDialogs dialogs;
    // The lambdas capture this, so a MenuUnderTest must stay where it was built and not be copied
    // or moved; workspace and dialogs are declared first so they exist before the menu is
    // constructed.
    AddStepMenu menu{dialogs, [this] { return workspace; },
                     [this](const Workspace& w) {
                         workspace = w;
                         ++writes;
                     }};
};

struct Expected {
    StepKind kind;
    // Empty means the step runs unconditionally.
    std::optional<Condition> onlyIf;
};

// The step each folder-based item makes with the folder F it ends up using.
Expected folderStep(Item item, const FileUrl& f) {
    const QString pull = QStringLiteral("git pull --ff-only");
    // The default branch is reached only by OpenLatestFile, the one other item the callers pass.
    switch (item) {
    case Item::OpenInEditor:
        return {
            kind::OpenApp{ApplicationRef::bundleIdentifier(QStringLiteral("com.microsoft.VSCode")), f, {}},
            {}};
    case Item::RevealFolder:
        return {kind::RevealInFinder{f}, {}};
    case Item::GitPull:
        return {kind::RunCommand{pull, f}, {}};
    // For f = /home/me/Code/Site/ this gives "git clone REPO_URL 'Site'" run in /home/me/Code/,
    // guarded so it runs only when the Site folder is missing.
    case Item::CloneRepo:
        // The names used here hold no quote; the quoting has a table of its own.
        return {kind::RunCommand{"git clone REPO_URL '" + f.lastPathComponent() + "'",
                                 f.deletingLastPathComponent()},
                Condition{Condition::PathMissing{f}}};
    // Same command as GitPull, but guarded by a clean-repository condition on the same folder.
    case Item::GitPullIfClean:
        return {kind::RunCommand{pull, f}, Condition{Condition::RepoClean{f}}};
    default:
        return {kind::OpenLatest{f, QStringLiteral("*.als"), std::nullopt}, {}};
    }
}

// Checks what every step made by the menu must have: a real id, enabled, and none of the optional
// keys written when the step is encoded to JSON.
void checkFreshStep(const Step& step) {
    QVERIFY(!step.id.isNull());
    QVERIFY(step.enabled);
    const QJsonObject encoded = coding::encode(step);
    QVERIFY2(!encoded.contains("onClose"), "a new step takes its kind's close action");
    QVERIFY2(!encoded.contains("windowFrame"), "a new step has no saved window");
}

} // namespace

// Needed so QTest data columns and QFETCH can carry these two custom types; items are passed as
// int, so Item needs no declaration.
Q_DECLARE_METATYPE(FolderState)
Q_DECLARE_METATYPE(Expected)

class AddStepMenuTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void menuOrderTitlesAndTooltips();
    void folderItems_data();
    void folderItems();
    void applicationItems_data();
    void applicationItems();
    void itemsWithoutAPanel_data();
    void itemsWithoutAPanel();
    void driveItemStartsAtRemovableMedia();
    void fileOrFolderItem_data();
    void fileOrFolderItem();
    void aFileAsTheWorkspacePlaceGivesItsFolder_data();
    void aFileAsTheWorkspacePlaceGivesItsFolder();
    void cloneQuotesTheFolderName_data();
    void cloneQuotesTheFolderName();
    void stepsGetTheirOwnIds();
    void removableMediaFolder_data();
    void removableMediaFolder();
    void applicationChooserListsMenuEntriesByName();
    void applicationChooserReferences_data();
    void applicationChooserReferences();
};

// Splits the entries into the "Quick" section and everything else, keeping the order items()
// returns, and collects the titles that carry help text.
void AddStepMenuTest::menuOrderTitlesAndTooltips() {
    QStringList quick, other, helped;
    for (const AddStepMenu::Entry& entry : AddStepMenu::items()) {
        (entry.section == "Quick" ? quick : other).append(entry.title);
        if (!entry.help.isEmpty())
            helped.append(entry.title);
    }
    QCOMPARE(quick, (QStringList{"Open in VS Code", "Reveal in File Manager", "Git Pull",
                                 "Clone Repo (if missing)", "Git Pull (only if clean)"}));
    QCOMPARE(other,
             (QStringList{"Open App…", "Open Latest File…", "Quit Apps…", "Set Sound Devices",
                          "Wait for Drive or Folder…", "Open File or Folder…", "Open URL", "Run Shortcut",
                          "Run Command", "Run in Terminal", "Wait For Port", "Delay"}));
    QCOMPARE(helped,
             (QStringList{"Clone Repo (if missing)", "Open Latest File…", "Wait for Drive or Folder…"}));
    // Only titles outside the Quick section are checked for three dots.
    for (const QString& title : other)
        QVERIFY2(!title.contains("..."), "titles use the ellipsis character");
}

// Six items times three folder states gives 18 rows.
void AddStepMenuTest::folderItems_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<FolderState>("state");
    const QList<std::pair<Item, const char*>> items = {{Item::OpenInEditor, "Open in VS Code"},
                                                       {Item::RevealFolder, "Reveal"},
                                                       {Item::GitPull, "Git Pull"},
                                                       {Item::CloneRepo, "Clone"},
                                                       {Item::GitPullIfClean, "Pull if clean"},
                                                       {Item::OpenLatestFile, "Open Latest File"}};
    for (const auto& [item, name] : items) {
        QTest::addRow("%s, folder known", name) << int(item) << FolderState::Known;
        QTest::addRow("%s, no folder, cancelled", name) << int(item) << FolderState::NoneCancelled;
        QTest::addRow("%s, no folder, chosen", name) << int(item) << FolderState::NoneChosen;
    }
}

void AddStepMenuTest::folderItems() {
    QFETCH(int, item);
    QFETCH(FolderState, state);
    MenuUnderTest m;
    m.workspace = workspaceFor(state);
    const Workspace before = m.workspace;
    // Only NoneChosen queues an answer; with NoneCancelled the queue is empty, so the fake chooser
    // returns nullopt, which counts as a cancel.
    if (state == FolderState::NoneChosen)
        m.dialogs.folders.append(QDir::cleanPath(chosenFolder));

    const bool added = m.menu.choose(item);

    // With a known folder the chooser is never asked; without one it is asked exactly once, with
    // an empty start folder.
    QCOMPARE(m.dialogs.folderStarts.size(), state == FolderState::Known ? 0 : 1);
    if (state != FolderState::Known)
        QCOMPARE(m.dialogs.folderStarts.first(), QString());
    if (state == FolderState::NoneCancelled) {
        QVERIFY(!added);
        QCOMPARE(m.writes, 0);
        // A cancel must leave the whole workspace as it was, not just the step count.
        QCOMPARE(m.workspace, before);
        return;
    }
    QVERIFY(added);
    QCOMPARE(m.writes, 1);
    QCOMPARE(m.workspace.steps.size(), before.steps.size() + 1);
    // The clone step is put at the front of the list; every other item is appended at the end.
    const bool first = item == Item::CloneRepo;
    const Step& step = first ? m.workspace.steps.first() : m.workspace.steps.last();
    const Expected expected =
        folderStep(Item(item), folderUrl(state == FolderState::Known ? knownFolder : chosenFolder));
    QCOMPARE(step.kind, expected.kind);
    QCOMPARE(step.onlyIf, expected.onlyIf);
    checkFreshStep(step);
    // The steps that were there keep their order around the new one.
    QCOMPARE(m.workspace.steps.mid(first ? 1 : 0, before.steps.size()), before.steps);
}

// The cancelled rows queue no application, so the picker returns nullopt.
void AddStepMenuTest::applicationItems_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<FolderState>("state");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("Open App…, folder known") << int(Item::OpenApp) << FolderState::Known << true;
    QTest::newRow("Open App…, no folder") << int(Item::OpenApp) << FolderState::NoneChosen << true;
    QTest::newRow("Open App…, cancelled") << int(Item::OpenApp) << FolderState::Known << false;
    QTest::newRow("Quit Apps…") << int(Item::QuitApps) << FolderState::Known << true;
    QTest::newRow("Quit Apps…, cancelled") << int(Item::QuitApps) << FolderState::NoneChosen << false;
}

void AddStepMenuTest::applicationItems() {
    QFETCH(int, item);
    QFETCH(FolderState, state);
    QFETCH(bool, chosen);
    MenuUnderTest m;
    m.workspace = workspaceFor(state);
    const ApplicationRef app = ApplicationRef::bundleIdentifier(QStringLiteral("org.gnome.TextEditor"));
    if (chosen)
        m.dialogs.applications.append(app);

    QCOMPARE(m.menu.choose(item), chosen);

    // The picker is asked exactly once whether or not it is cancelled, and the folder chooser is
    // never asked, even when the workspace has no folder.
    QCOMPARE(m.dialogs.applicationRequests, 1);
    QCOMPARE(m.dialogs.folderStarts.size(), 0);
    if (!chosen) {
        QCOMPARE(m.writes, 0);
        return;
    }
    const Step& step = m.workspace.steps.last();
    if (item == Item::OpenApp) {
        const std::optional<FileUrl> target =
            state == FolderState::Known ? std::optional(folderUrl(knownFolder)) : std::nullopt;
        QCOMPARE(step.kind, StepKind(kind::OpenApp{app, target, {}}));
    } else {
        QCOMPARE(step.kind, StepKind(kind::QuitApps{{app}}));
    }
    QCOMPARE(step.onlyIf, std::nullopt);
    checkFreshStep(step);
}

// Each panel-less item is tried in both states; only Run Command and Run in Terminal depend on it,
// taking the workspace folder as their working directory when known.
void AddStepMenuTest::itemsWithoutAPanel_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<FolderState>("state");
    QTest::addColumn<StepKind>("expected");
    const FileUrl known = folderUrl(knownFolder);
    // The parsed URL is dereferenced directly, so this literal has to parse.
    const FileUrl localhost = *FileUrl::fromText("http://localhost:3000");
    for (const FolderState state : {FolderState::Known, FolderState::NoneChosen}) {
        const bool k = state == FolderState::Known;
        const char* where = k ? "folder known" : "no folder";
        const std::optional<FileUrl> cwd = k ? std::optional(known) : std::nullopt;
        QTest::addRow("Set Sound Devices, %s", where)
            << int(Item::SetSoundDevices) << state << StepKind(kind::SetAudio{});
        QTest::addRow("Open URL, %s", where)
            << int(Item::OpenUrl) << state << StepKind(kind::OpenURL{localhost, std::nullopt});
        QTest::addRow("Run Shortcut, %s", where)
            << int(Item::RunShortcut) << state << StepKind(kind::RunShortcut{QString()});
        QTest::addRow("Run Command, %s", where)
            << int(Item::RunCommand) << state << StepKind(kind::RunCommand{QString(), cwd});
        QTest::addRow("Run in Terminal, %s", where)
            << int(Item::RunInTerminal) << state
            << StepKind(kind::RunInTerminal{QString(), cwd, std::nullopt});
        QTest::addRow("Wait For Port, %s", where)
            << int(Item::WaitForPort) << state
            << StepKind(kind::WaitFor{Condition{Condition::Port{3000}}, 60});
        QTest::addRow("Delay, %s", where) << int(Item::Delay) << state << StepKind(kind::Delay{2});
    }
}

void AddStepMenuTest::itemsWithoutAPanel() {
    QFETCH(int, item);
    QFETCH(FolderState, state);
    QFETCH(StepKind, expected);
    MenuUnderTest m;
    m.workspace = workspaceFor(state);

    QVERIFY(m.menu.choose(item));

    // requests() adds up all four choosers, so zero means none of them was shown.
    QCOMPARE(m.dialogs.requests(), 0);
    QCOMPARE(m.workspace.steps.last().kind, expected);
    QCOMPARE(m.workspace.steps.last().onlyIf, std::nullopt);
    checkFreshStep(m.workspace.steps.last());
}

void AddStepMenuTest::driveItemStartsAtRemovableMedia() {
    // The expected start is computed from the real user name and real directory checks, so the
    // test matches whatever media folders the machine has.
    const QString expectedStart = AddStepMenu::removableMediaFolder(
        qEnvironmentVariable("USER"), [](const QString& path) { return QFileInfo(path).isDir(); });
    // First a cancelled run with nothing queued, then a run that picks a drive folder.
    for (const bool chosen : {false, true}) {
        MenuUnderTest m;
        m.workspace = workspaceFor(FolderState::Known);
        if (chosen)
            m.dialogs.folders.append(QStringLiteral("/media/me/Samples"));

        QCOMPARE(m.menu.choose(Item::WaitForDrive), chosen);

        // Asked even though the workspace has a folder of its own.
        QCOMPARE(m.dialogs.folderStarts, QStringList{expectedStart});
        QCOMPARE(m.writes, chosen ? 1 : 0);
        if (chosen) {
            QCOMPARE(m.workspace.steps.last().kind,
                     StepKind(kind::WaitFor{Condition{Condition::PathExists{folderUrl("/media/me/Samples")}},
                                            60}));
            checkFreshStep(m.workspace.steps.last());
        }
    }
}

void AddStepMenuTest::fileOrFolderItem_data() {
    QTest::addColumn<bool>("workspaceHasFolder");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expectedStart");
    // A null answer means nothing is queued and the chooser cancels; the start is the workspace
    // folder without its trailing slash.
    QTest::newRow("folder known, cancelled") << true << QString() << QDir::cleanPath(knownFolder);
    QTest::newRow("folder known, file chosen")
        << true << "/home/me/Code/Site/README.md" << QDir::cleanPath(knownFolder);
    // With no workspace folder the chooser gets an empty start folder.
    QTest::newRow("no folder: the desktop's place") << false << "/home/me/Code/Site/README.md" << QString();
}

void AddStepMenuTest::fileOrFolderItem() {
    QFETCH(bool, workspaceHasFolder);
    QFETCH(QString, answer);
    QFETCH(QString, expectedStart);
    MenuUnderTest m;
    m.workspace = workspaceFor(workspaceHasFolder ? FolderState::Known : FolderState::NoneChosen);
    if (!answer.isEmpty())
        m.dialogs.files.append(answer);

    QCOMPARE(m.menu.choose(Item::OpenFileOrFolder), !answer.isEmpty());

    QCOMPARE(m.dialogs.fileStarts, QStringList{expectedStart});
    if (!answer.isEmpty()) {
        QCOMPARE(m.workspace.steps.last().kind,
                 StepKind(kind::OpenPath{FileUrl::fromLocalPath(answer, false)}));
        checkFreshStep(m.workspace.steps.last());
    } else {
        QCOMPARE(m.writes, 0);
    }
}

void AddStepMenuTest::aFileAsTheWorkspacePlaceGivesItsFolder_data() {
    QTest::addColumn<int>("item");
    QTest::newRow("Open in VS Code") << int(Item::OpenInEditor);
    QTest::newRow("Reveal") << int(Item::RevealFolder);
    QTest::newRow("Git Pull") << int(Item::GitPull);
    QTest::newRow("Clone") << int(Item::CloneRepo);
    QTest::newRow("Git Pull if clean") << int(Item::GitPullIfClean);
    QTest::newRow("Open Latest File") << int(Item::OpenLatestFile);
}

// A workspace whose first place is a document: a pull, a clone or a search in a file cannot work,
// so these items use the folder that holds it.
void AddStepMenuTest::aFileAsTheWorkspacePlaceGivesItsFolder() {
    // Builds a real Site folder holding an empty notes.md, so the document's path exists on disk.
    QFETCH(int, item);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("Site"));
    const QString document = dir.filePath("Site/notes.md");
    QFile file(document);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    MenuUnderTest m;
    m.workspace = workspaceFor(FolderState::NoneChosen);
    // The workspace's only place is now this document, opened by an OpenPath step after the pause.
    m.workspace.steps.append(stepOf(kind::OpenPath{FileUrl::fromLocalPath(document, false)}));

    QVERIFY(m.menu.choose(item));

    // The folder comes from the document itself, without asking any chooser.
    QCOMPARE(m.dialogs.requests(), 0);
    const Step& step = item == Item::CloneRepo ? m.workspace.steps.first() : m.workspace.steps.last();
    // The expected place is the temporary Site folder that holds notes.md.
    const Expected expected = folderStep(Item(item), folderUrl(dir.filePath("Site")));
    QCOMPARE(step.kind, expected.kind);
    QCOMPARE(step.onlyIf, expected.onlyIf);
}

// The single-quote row closes the quote, adds an escaped quote and reopens it: it's becomes
// 'it'\''s'.
void AddStepMenuTest::cloneQuotesTheFolderName_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("parent");
    QTest::newRow("space") << "/home/me/Code/My App/"
                           << "git clone REPO_URL 'My App'"
                           << "/home/me/Code/";
    QTest::newRow("single quote") << "/home/me/Code/it's/"
                                  << R"(git clone REPO_URL 'it'\''s')"
                                  << "/home/me/Code/";
    QTest::newRow("plain") << "/srv/site/"
                           << "git clone REPO_URL 'site'"
                           << "/srv/";
}

void AddStepMenuTest::cloneQuotesTheFolderName() {
    QFETCH(QString, folder);
    QFETCH(QString, script);
    QFETCH(QString, parent);
    // cloneStep is static and is called here without a menu or a workspace.
    const Step step = AddStepMenu::cloneStep(folderUrl(folder));
    QCOMPARE(step.kind, StepKind(kind::RunCommand{script, folderUrl(parent)}));
    QCOMPARE(step.onlyIf, std::optional(Condition{Condition::PathMissing{folderUrl(folder)}}));
}

void AddStepMenuTest::stepsGetTheirOwnIds() {
    MenuUnderTest m;
    m.workspace = workspaceFor(FolderState::Known);
    // With the pause and the make command already there, this makes five steps, and the set below
    // must hold five distinct ids.
    for (int i = 0; i < 3; ++i)
        QVERIFY(m.menu.choose(Item::Delay));
    QSet<QUuid> ids;
    for (const Step& step : m.workspace.steps)
        ids.insert(step.id);
    QCOMPARE(ids.size(), m.workspace.steps.size());
}

// The rows trace the order tried: /media/<user>, then /run/media/<user>, then /media, then /mnt,
// and an empty string when none exists.
void AddStepMenuTest::removableMediaFolder_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("expected");
    QTest::newRow("the user's media folder")
        << "me" << QStringList{"/media/me", "/run/media/me", "/media", "/mnt"} << "/media/me";
    QTest::newRow("the run folder of other desktops")
        << "me" << QStringList{"/run/media/me", "/media", "/mnt"} << "/run/media/me";
    QTest::newRow("no folder of the user") << "me" << QStringList{"/media", "/mnt"} << "/media";
    QTest::newRow("only /mnt") << "me" << QStringList{"/mnt"} << "/mnt";
    // With no user name the user folders are not looked for, and "/media/" with a slash does not
    // match "/media", so only /mnt is left.
    QTest::newRow("no user name") << "" << QStringList{"/media/", "/mnt"} << "/mnt";
    QTest::newRow("none at all: the desktop's place") << "me" << QStringList{} << "";
}

void AddStepMenuTest::removableMediaFolder() {
    QFETCH(QString, user);
    QFETCH(QStringList, folders);
    QFETCH(QString, expected);
    QCOMPARE(
        AddStepMenu::removableMediaFolder(user, [&](const QString& path) { return folders.contains(path); }),
        expected);
}

namespace {

void writeFile(const QString& path, const QByteArray& text, bool executable = false) {
    // Creates missing parent folders first so nested paths like applications/alpha.desktop can be
    // written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    // Adds only the owner's execute bit to the existing permissions.
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
}

// A minimal application entry; extra lines, such as NoDisplay=true, are appended after the icon.
QByteArray desktopEntry(const QByteArray& name, const QByteArray& extra = {}) {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=/bin/true\nIcon=utilities-terminal\n" +
           extra;
}

} // namespace

void AddStepMenuTest::applicationChooserListsMenuEntriesByName() {
    QTemporaryDir dir;
    // Data home points at the temporary folder and the data dirs at a folder that is never
    // created, so only the entries written here are found.
    test::ScopedEnv dataHome("XDG_DATA_HOME", dir.path().toUtf8());
    test::ScopedEnv dataDirs("XDG_DATA_DIRS", dir.filePath("none").toUtf8());
    writeFile(dir.filePath("applications/org.example.Zeta.desktop"), desktopEntry("Zeta"));
    writeFile(dir.filePath("applications/alpha.desktop"), desktopEntry("alpha"));
    // Marked NoDisplay, so it must not appear among the choices.
    writeFile(dir.filePath("applications/helper.desktop"), desktopEntry("Helper", "NoDisplay=true\n"));

    const QList<applicationchooser::Choice> choices = applicationchooser::installedApplications();

    QStringList ids, names;
    for (const applicationchooser::Choice& choice : choices) {
        ids.append(choice.id);
        names.append(choice.name);
    }
    // Sorted by name without regard to case: "alpha" comes before "Zeta" even though 'Z' sorts
    // before 'a' by code point. Ids are the file names without ".desktop".
    QCOMPARE(names, (QStringList{"alpha", "Zeta"}));
    QCOMPARE(ids, (QStringList{"alpha", "org.example.Zeta"}));
    QCOMPARE(choices.first().icon, QStringLiteral("utilities-terminal"));
    // An entry found this way is referenced by its desktop id as a bundle identifier.
    QCOMPARE(applicationchooser::referenceFor(choices.last()),
             ApplicationRef::bundleIdentifier(QStringLiteral("org.example.Zeta")));
}

void AddStepMenuTest::applicationChooserReferences_data() {
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<bool>("byIdentifier");
    QTest::newRow("desktop entry in the applications folder")
        << "applications/org.example.Tool.desktop" << true;
    QTest::newRow("desktop file elsewhere") << "Downloads/tool.desktop" << false;
    QTest::newRow("executable file") << "bin/tool" << false;
}

void AddStepMenuTest::applicationChooserReferences() {
    QFETCH(QString, relativePath);
    QFETCH(bool, byIdentifier);
    QTemporaryDir dir;
    test::ScopedEnv dataHome("XDG_DATA_HOME", dir.path().toUtf8());
    test::ScopedEnv dataDirs("XDG_DATA_DIRS", dir.filePath("none").toUtf8());
    const QString path = dir.filePath(relativePath);
    // Paths ending in .desktop get an entry; any other path gets a shell script with the owner
    // execute bit.
    if (relativePath.endsWith(".desktop"))
        writeFile(path, desktopEntry("Tool"));
    else
        writeFile(path, "#!/bin/sh\n", true);
    // Uses the real Linux applications backend against the temporary data folder.
    const std::shared_ptr<platform::Applications> applications = platform::createLinuxApplications();

    const std::optional<ApplicationRef> reference = applicationchooser::referenceForFile(path, *applications);

    QVERIFY(reference);
    // Only an entry inside the data home's applications folder is referenced by identifier; a
    // desktop file elsewhere or an executable is referenced by its path.
    if (byIdentifier)
        QCOMPARE(*reference, ApplicationRef::bundleIdentifier(QStringLiteral("org.example.Tool")));
    else
        QCOMPARE(*reference, ApplicationRef::path(FileUrl::fromLocalPath(path, false)));
    // An empty path yields no reference.
    QCOMPARE(applicationchooser::referenceForFile(QString(), *applications), std::nullopt);
}

// Runs the tests without creating a GUI application object.
QTEST_GUILESS_MAIN(AddStepMenuTest)
#include "tst_addstepmenu.moc"
