/*
 * Tests WindowOwnership, which decides which workspace each window of an application belongs to.
 * titleContainsWord is the whole-word title test; assign gives windows to candidates, first by a
 * document path under a candidate folder, then by a folder name in the title, with rules for ties;
 * candidates lists per workspace the folders an application's steps point at; windows joins
 * running instances with their windows through a Context that keeps its answer. The tables write
 * workspaces as letters, windows as "title|path" and candidates as "letter:folder", and describe
 * turns results back into sorted text.
 */
#include "core/engine/WindowOwnership.h"
#include "platform/applications/ApplicationsFake.h"
#include "platform/tst_applications_fixture.h"
#include "platform/tst_windows_testwindow.h"
#include "platform/windows/ApplicationWindows.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;
using platform::Applications;
using platform::FakeApplications;
using platform::RunningApplication;
using test::ScopedEnv;
using test::TestWindow;
using test::waitManaged;
using Window = WindowCloser::Window;

namespace {

// Workspaces named by one letter in the tables.
QUuid workspaceId(QChar letter) {
    // Puts the letter's code unit as two hex digits at the end of the UUID, so 'A' (0x41) gives
    // 00000000-0000-0000-0000-000000000041, a fixed id the tables can name.
    return QUuid(QStringLiteral("00000000-0000-0000-0000-0000000000%1")
                     .arg(letter.unicode(), 2, 16, QLatin1Char('0')));
}

QChar letterOf(const QUuid& id) {
    // Only A to D map back; any other id prints as '?'.
    for (QChar letter : QStringLiteral("ABCD")) {
        if (workspaceId(letter) == id)
            return letter;
    }
    return QLatin1Char('?');
}

QSet<QUuid> workspaceSet(const QString& letters) {
    QSet<QUuid> ids;
    for (QChar letter : letters)
        ids.insert(workspaceId(letter));
    return ids;
}

// "title" or "title|/document/path".
QList<Window> windowsFrom(const QStringList& specs) {
    QList<Window> windows;
    // Elements count up from 1 in spec order and every window has pid 100, so window order in a
    // result can be read off the specs.
    quint32 element = 1;
    for (const QString& spec : specs) {
        // A title containing '|' would be cut there; the text after it becomes the document path.
        const QStringList parts = spec.split(QLatin1Char('|'));
        Window window{100, element++, parts.first(), std::nullopt};
        if (parts.size() > 1)
            window.documentPath = parts.at(1);
        windows.append(window);
    }
    return windows;
}

// "A:/folder/".
QList<WindowOwnership::Candidate> candidatesFrom(const QStringList& specs) {
    QList<WindowOwnership::Candidate> candidates;
    for (const QString& spec : specs)
        candidates.append({workspaceId(spec.at(0)), *FileUrl::fromText(spec.mid(2))});
    return candidates;
}

// "A=title|title", sorted by workspace.
QStringList describe(const QHash<QUuid, QList<Window>>& owned) {
    QStringList result;
    // QHash order is unspecified, so lines are sorted once built; titles inside a line keep the
    // order assign gave them, which the window-order row checks.
    for (auto it = owned.constBegin(); it != owned.constEnd(); ++it) {
        QStringList titles;
        for (const Window& window : it.value())
            titles.append(window.title);
        result.append(QString(letterOf(it.key())) + QLatin1Char('=') + titles.join(QLatin1Char('|')));
    }
    result.sort();
    return result;
}

class ScopedApplications final {
public:
    explicit ScopedApplications(std::shared_ptr<Applications> backend) {
        Applications::setShared(std::move(backend));
    }
    ~ScopedApplications() { Applications::setShared(nullptr); }
    ScopedApplications(const ScopedApplications&) = delete;
    ScopedApplications& operator=(const ScopedApplications&) = delete;
};

Step step(StepKind kind, bool enabled = true) {
    Step result;
    result.id = QUuid::createUuid();
    result.enabled = enabled;
    result.kind = std::move(kind);
    return result;
}

Step openApp(const QString& id, std::optional<FileUrl> target, bool enabled = true) {
    return step(kind::OpenApp{ApplicationRef::bundleIdentifier(id), std::move(target), {}}, enabled);
}

Workspace workspace(QChar letter, QList<Step> steps) {
    Workspace result;
    result.id = workspaceId(letter);
    result.name = QString(letter);
    result.steps = std::move(steps);
    return result;
}

} // namespace

class TestWindowOwnership : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_root;

    // Creates the folder on disk under the temporary root and returns its path.
    QString folder(const QString& relative) {
        QDir().mkpath(m_root.filePath(relative));
        return m_root.filePath(relative);
    }
    FileUrl folderUrl(const QString& relative) { return FileUrl::fromLocalPath(folder(relative), true); }
    // A desktop entry the fake application layer hands out; the resolver needs only its path.
    platform::DesktopEntry entry(const QString& id, const QString& name) {
        return {id, name, m_root.filePath(id + QStringLiteral(".desktop"))};
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_root.isValid());
        qunsetenv(WindowCloser::simulateNoAccessVariable);
    }

    void titleContainsWord_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("contains");
        QTest::newRow("after a hyphen, before a space") << "my-api (editor)"
                                                        << "api" << true;
        // The underscore counts as a separator, so "api_test" contains "api".
        QTest::newRow("before an underscore") << "api_test"
                                              << "api" << true;
        QTest::newRow("inside a word") << "rapid"
                                       << "api" << false;
        // A digit on either side blocks the match, as a letter does.
        QTest::newRow("followed by a digit") << "api2"
                                             << "api" << false;
        QTest::newRow("after a digit") << "2api"
                                       << "api" << false;
        QTest::newRow("title in upper case") << "API Docs — Editor"
                                             << "api" << true;
        QTest::newRow("whole title") << "api"
                                     << "api" << true;
        QTest::newRow("a later occurrence stands alone") << "rapid api"
                                                         << "api" << true;
        // Both occurrences touch a letter, so none stands alone.
        QTest::newRow("every occurrence inside a word") << "apix yapi"
                                                        << "api" << false;
        // An empty word never matches.
        QTest::newRow("empty word") << "anything"
                                    << "" << false;
        QTest::newRow("after an accented letter") << "éapi"
                                                  << "api" << false;
        // The bold letter lies outside the basic plane yet still blocks the match, so the
        // neighbour is judged as a whole code point; the emoji in the next row is not a letter and
        // does not block.
        QTest::newRow("after a letter outside the basic plane") << "𝐀api"
                                                                << "api" << false;
        QTest::newRow("after an emoji") << "😀api"
                                        << "api" << true;
        // A combining accent after the word joins it, so the match is blocked.
        QTest::newRow("followed by a combining accent") << "api\u0301 notes"
                                                        << "api" << false;
        QTest::newRow("accented folder name") << "Café — Editor"
                                              << "café" << true;
        // A word may hold accents and spaces and still match with case ignored.
        QTest::newRow("name with spaces") << "My Site — Editor"
                                          << "my site" << true;
    }
    void titleContainsWord() {
        QFETCH(QString, title);
        QFETCH(QString, word);
        QFETCH(bool, contains);
        QCOMPARE(WindowOwnership::titleContainsWord(title, word), contains);
    }

    void assign_data() {
        QTest::addColumn<QStringList>("windows");
        QTest::addColumn<QStringList>("candidates");
        QTest::addColumn<QString>("launched");
        QTest::addColumn<QStringList>("owned");
        QTest::newRow("nested folders: a document goes to the deepest")
            << QStringList{"main|/w/app/main.c", "notes|/w/notes.txt"} << QStringList{"A:/w/", "B:/w/app/"}
            << "" << QStringList{"A=notes", "B=main"};
        QTest::newRow("document equal to the folder")
            << QStringList{"folder|/p"} << QStringList{"A:/p/"} << "" << QStringList{"A=folder"};
        // Folders compare by whole path components, so /px/file is not under /p/.
        QTest::newRow("a sibling that starts with the folder's name is outside")
            << QStringList{"px|/px/file"} << QStringList{"A:/p/"} << "" << QStringList{};
        QTest::newRow("equal depth: the earlier candidate")
            << QStringList{"doc|/s/x.c"} << QStringList{"A:/s/", "B:/s/"} << "" << QStringList{"A=doc"};
        // The candidate /w/other/../app/ is standardized to /w/app/ before comparing.
        QTest::newRow("candidate folder standardized")
            << QStringList{"doc|/w/app/x"} << QStringList{"A:/w/other/../app/"} << "" << QStringList{"A=doc"};
        QTest::newRow("document elsewhere: the title decides")
            << QStringList{"api notes|/elsewhere/file"} << QStringList{"A:/x/api/"} << ""
            << QStringList{"A=api notes"};
        QTest::newRow("title names one folder as a whole word")
            << QStringList{"api — Editor"} << QStringList{"A:/src/api/", "B:/src/rapid/"} << ""
            << QStringList{"A=api — Editor"};
        QTest::newRow("title names no folder")
            << QStringList{"untitled"} << QStringList{"A:/src/api/"} << "" << QStringList{};
        QTest::newRow("two folders of one workspace named: still one workspace")
            << QStringList{"one and uno"} << QStringList{"A:/one/", "A:/uno/"} << ""
            << QStringList{"A=one and uno"};
        // "one and two" names A and B; A already owns a document window, so B, which owns none,
        // gets it.
        QTest::newRow("tie: the workspace without document windows")
            << QStringList{"doc|/a/one/file", "one and two"} << QStringList{"A:/a/one/", "B:/b/two/"} << ""
            << QStringList{"A=doc", "B=one and two"};
        QTest::newRow("tie, both own documents: the launched one")
            << QStringList{"d1|/a/one/f", "d2|/b/two/f", "one and two"}
            << QStringList{"A:/a/one/", "B:/b/two/"} << "B" << QStringList{"A=d1", "B=d2|one and two"};
        QTest::newRow("tie, one launched: the launched one")
            << QStringList{"one and two"} << QStringList{"A:/one/", "B:/two/"} << "A"
            << QStringList{"A=one and two"};
        // With no tied workspace launched, or more than one launched as in the next two rows, the
        // window goes to nobody.
        QTest::newRow("tie, none launched: nobody")
            << QStringList{"one and two"} << QStringList{"A:/one/", "B:/two/"} << "" << QStringList{};
        QTest::newRow("tie, both launched: nobody")
            << QStringList{"one and two"} << QStringList{"A:/one/", "B:/two/"} << "AB" << QStringList{};
        QTest::newRow("tie of three, two launched: nobody")
            << QStringList{"one two three"} << QStringList{"A:/one/", "B:/two/", "C:/three/"} << "AB"
            << QStringList{};
        QTest::newRow("the root folder has no name and never matches")
            << QStringList{"anything"} << QStringList{"A:/"} << "" << QStringList{};
        QTest::newRow("document windows before title windows, each in window order")
            << QStringList{"api title 1", "doc 1|/x/api/f", "api title 2", "doc 2|/x/api/g"}
            << QStringList{"A:/x/api/"} << "" << QStringList{"A=doc 1|doc 2|api title 1|api title 2"};
    }
    void assign() {
        QFETCH(QStringList, windows);
        QFETCH(QStringList, candidates);
        QFETCH(QString, launched);
        QFETCH(QStringList, owned);
        QCOMPARE(describe(WindowOwnership::assign(windowsFrom(windows), candidatesFrom(candidates),
                                                  workspaceSet(launched))),
                 owned);
    }

    void candidates_data() {
        QTest::addColumn<QString>("bundleIdentifier");
        QTest::addColumn<QString>("launched");
        QTest::addColumn<QStringList>("expected");
        // For the editor: folder a/, the folder holding a/file.txt (so a/ twice), and B's b/; the
        // step without target and the disabled b/ step give nothing.
        QTest::newRow("editor: folders and files' folders of enabled steps, in order")
            << "test.editor"
            << "" << QStringList{"A:a/", "A:a/", "B:b/"};
        QTest::newRow("file manager: revealed items only for launched workspaces")
            << StepTargets::fileManagerIdentifier << "" << QStringList{"A:c/"};
        QTest::newRow("file manager, workspace launched")
            << StepTargets::fileManagerIdentifier << "A" << QStringList{"A:c/", "A:d/"};
        // The viewer step gives e/; test.missing has no entry in the fake layer.
        QTest::newRow("another application") << "test.viewer"
                                             << "" << QStringList{"A:e/"};
        // An application no step opens has no candidates whatever is launched.
        QTest::newRow("an application no step opened") << "test.other"
                                                       << "AB" << QStringList{};
    }
    void candidates() {
        QFETCH(QString, bundleIdentifier);
        QFETCH(QString, launched);
        QFETCH(QStringList, expected);
        auto applications = std::make_shared<FakeApplications>();
        applications->addEntry(entry("test.editor", "Editor"));
        applications->addEntry(entry("test.viewer", "Viewer"));
        applications->addEntry(entry("test.other", "Other"));
        ScopedApplications installed(applications);

        QFile file(folder("a") + QStringLiteral("/file.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QList<Workspace> workspaces{
            workspace(
                'A',
                {
                    openApp("test.editor", folderUrl("a")),
                    openApp("test.editor", FileUrl::fromLocalPath(file.fileName(), false)),
                    openApp("test.editor", std::nullopt),
                    openApp("test.editor", folderUrl("b"), false),
                    step(kind::OpenPath{folderUrl("c")}),
                    step(kind::OpenPath{FileUrl::fromLocalPath(file.fileName(), false)}),
                    step(kind::RevealInFinder{FileUrl::fromLocalPath(folder("d") + "/item.txt", false)}),
                    step(kind::OpenURL{*FileUrl::fromText("https://example.com/"), std::nullopt}),
                    step(kind::RunCommand{"true", folderUrl("a")}),
                    openApp("test.viewer", folderUrl("e")),
                    openApp("test.missing", folderUrl("f")),
                }),
            workspace('B', {openApp("test.editor", folderUrl("b"))}),
        };

        QStringList found;
        // Candidate paths are printed relative to the temporary root so expectations stay fixed;
        // each must start with this prefix.
        const QString rootPrefix = QDir(m_root.path()).absolutePath() + QLatin1Char('/');
        for (const WindowOwnership::Candidate& candidate :
             WindowOwnership::candidates(bundleIdentifier, workspaces, workspaceSet(launched))) {
            QVERIFY(candidate.url.path().startsWith(rootPrefix));
            found.append(QString(letterOf(candidate.workspaceID)) + QLatin1Char(':') +
                         candidate.url.path().mid(rootPrefix.size()));
        }
        QCOMPARE(found, expected);

        // The context's lookups give the same answer.
        WindowOwnership::Context context(workspaces, workspaceSet(launched));
        // A Context takes the workspaces and launched set once; its lookup must agree with the
        // direct call.
        QCOMPARE(WindowOwnership::candidates(bundleIdentifier, context),
                 WindowOwnership::candidates(bundleIdentifier, workspaces, workspaceSet(launched)));
    }

    void windowsOfARunningApplication() {
        if (!test::hasDisplay())
            QSKIP("needs an X display with a window manager (run the tests through scripts/with-desktop.sh)");
        if (!WindowCloser::isTrusted())
            QSKIP("the X display has no EWMH window manager");

        TestWindow alpha({"--title", "alpha — Editor"});
        TestWindow beta({"--title", "beta — Editor"});
        QVERIFY(alpha.waitReady());
        QVERIFY(beta.waitReady());
        QVERIFY(waitManaged(alpha.ids().first()));
        QVERIFY(waitManaged(beta.ids().first()));

        auto applications = std::make_shared<FakeApplications>();
        applications->addEntry(entry("test.editor", "Editor"));
        applications->addEntry(entry("test.viewer", "Viewer"));
        // Two instances of one application, one per helper process, reported with the helpers'
        // real pids.
        const QList<RunningApplication> instances{{alpha.pid(), "test.editor", "Editor", 1},
                                                  {beta.pid(), "test.editor", "Editor", 2}};
        for (const RunningApplication& instance : instances)
            applications->addRunning(instance);
        ScopedApplications installed(applications);

        const QList<Workspace> workspaces{workspace('A', {openApp("test.editor", folderUrl("alpha"))}),
                                          workspace('B', {openApp("test.editor", folderUrl("beta"))}),
                                          workspace('C', {openApp("test.editor", folderUrl("gamma"))})};
        // No window title names gamma, so C owns nothing and is absent from the result.
        WindowOwnership::Context context(workspaces, {});
        QTest::ignoreMessage(QtInfoMsg, "test.editor: 2 window(s): alpha — Editor | beta — Editor");
        const WindowOwnership::AppWindows found = WindowOwnership::windows("test.editor", context);
        QCOMPARE(found.apps, instances);
        QCOMPARE(describe(found.owned), (QStringList{"A=alpha — Editor", "B=beta — Editor"}));

        // The context keeps its answer for the length of the operation.
        const auto alphaWindow = found.owned.value(workspaceId('A')).first();
        // Closing alpha's only window makes its helper exit.
        QVERIFY(WindowCloser::close(alphaWindow));
        QVERIFY(alpha.waitForExit());
        // The same context still gives its earlier answer after the window is gone; only a fresh
        // context sees beta alone.
        QCOMPARE(describe(WindowOwnership::windows("test.editor", context).owned),
                 (QStringList{"A=alpha — Editor", "B=beta — Editor"}));
        WindowOwnership::Context fresh(workspaces, {});
        QTest::ignoreMessage(QtInfoMsg, "test.editor: 1 window(s): beta — Editor");
        QCOMPARE(describe(WindowOwnership::windows("test.editor", fresh).owned),
                 QStringList{"B=beta — Editor"});

        // Not running: no instances, nothing owned.
        const WindowOwnership::AppWindows viewer = WindowOwnership::windows("test.viewer", fresh);
        QVERIFY(viewer.apps.isEmpty());
        QVERIFY(viewer.owned.isEmpty());

        // Without window access the instances are still reported.
        ScopedEnv simulate(WindowCloser::simulateNoAccessVariable, QByteArray());
        WindowOwnership::Context blind(workspaces, {});
        const WindowOwnership::AppWindows unseen = WindowOwnership::windows("test.editor", blind);
        QCOMPARE(unseen.apps, instances);
        QVERIFY(unseen.owned.isEmpty());
    }

    // The whole road: a desktop entry opened through the application layer, its instances found
    // in /proc, their windows through the window manager, and each window given to its workspace.
    void ownershipWithTheRealApplicationLayer() {
        if (!test::hasDisplay())
            QSKIP("needs an X display with a window manager (run the tests through scripts/with-desktop.sh)");
        if (!WindowCloser::isTrusted())
            QSKIP("the X display has no EWMH window manager");
        test::DesktopFixture fixture;
        QVERIFY(fixture.isValid());
        // A test editor: one window titled after the folder it was opened with.
        const QString editor = fixture.writeFile(
            QStringLiteral("bin/editor.sh"),
            "#!/bin/sh\nexec '" + test::helperPath(QStringLiteral("windows_testwindow")).toUtf8() +
                "' --title \"$(basename \"$1\") \xe2\x80\x94 Test Editor\"\n",
            true);
        const QString entryPath =
            fixture.addEntry(test::DesktopFixture::Folder::User, QStringLiteral("tovik-test-editor.desktop"),
                             {QStringLiteral("Name=Test Editor"), "Exec=" + editor + " %f"});
        // The real Linux application layer, finding its instances' windows through the window
        // manager.
        ScopedApplications installed(platform::createLinuxApplications(platform::createInstanceWindows()));

        const QString alpha = fixture.path(QStringLiteral("work/alpha"));
        const QString beta = fixture.path(QStringLiteral("work/beta"));
        QDir().mkpath(alpha);
        QDir().mkpath(beta);
        for (const QString& folder : {alpha, beta}) {
            const QList<qint64> pids =
                Applications::shared()->open(entryPath, {QUrl::fromLocalFile(folder)}, {});
            // Each open starts exactly one process.
            QCOMPARE(pids.size(), 1);
            fixture.adopt(pids.first());
        }

        const QList<Workspace> workspaces{
            workspace('A', {openApp("tovik-test-editor", FileUrl::fromLocalPath(alpha, true))}),
            workspace('B', {openApp("tovik-test-editor", FileUrl::fromLocalPath(beta, true))})};
        // A new Context per call, because one Context keeps its first answer and polling with it
        // would never see windows that appear later.
        const auto owned = [&] {
            WindowOwnership::Context context(workspaces, {});
            return describe(WindowOwnership::windows("tovik-test-editor", context).owned);
        };
        QTRY_COMPARE_WITH_TIMEOUT(owned(), (QStringList{"A=alpha — Test Editor", "B=beta — Test Editor"}),
                                  10000);

        // Quitting through the application layer closes the windows through the window manager.
        for (const RunningApplication& instance :
             Applications::shared()->runningApplications("tovik-test-editor"))
            QVERIFY(Applications::shared()->terminate(instance));
        // Termination is asynchronous, so the test polls until no instance remains.
        QTRY_VERIFY_WITH_TIMEOUT(Applications::shared()->runningApplications("tovik-test-editor").isEmpty(),
                                 10000);
    }
};

QTEST_GUILESS_MAIN(TestWindowOwnership)
#include "tst_windowownership.moc"
