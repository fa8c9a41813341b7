/*
 * Qt Test cases for the app model's workspace transfer: export through a fake file dialog, import
 * that finishes off the GUI thread, duplication, and saving, clearing and restoring window
 * layouts. Each test gets a fresh ModelRuns and fake dialogs in init, and makeModel attaches those
 * dialogs to every model it builds. The test desktop is made once in initTestCase and lives until
 * cleanupTestCase. Layout saves answer through a callback, so the saveLayout helper spins the
 * event loop until it fires, and ThreadNotingWindows stands in as the shared window layer to
 * record which thread queries it.
 */
#include "core/model/WorkspaceExport.h"
#include "platform/desktop/seams/FileDialogs.h"
#include "platform/paths/UserFolders.h"
#include "platform/windows/Windows.h"
#include "tests/app/model/model_runs.h"

#include <QTest>

#include <sys/stat.h>

using namespace tovik;
using platform::FakeFileDialogs;
using test::AppInstance;
using test::makeWorkspace;
using test::ModelRuns;
using test::runStep;
using test::ScopedEnv;

namespace {

// Creates the parent folder first, then truncates. A failed check inside this void helper returns
// from the helper only, and the calling test goes on with the failure recorded.
void writeFile(const QString& path, const QByteArray& bytes) {
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Keeps the model's order, so comparisons check position as well as name.
QStringList namesOf(const QList<Workspace>& workspaces) {
    QStringList names;
    for (const Workspace& workspace : workspaces)
        names.append(workspace.name);
    return names;
}

// Turns a stored frame into a QRectF so it can be compared with the rectangle set on a live
// window.
QRectF rectOf(const WindowFrame& frame) {
    return {frame.x, frame.y, frame.width, frame.height};
}

// Takes the step by value, so the caller's step keeps its own frame.
Step withFrame(Step step, const WindowFrame& frame) {
    step.windowFrame = frame;
    return step;
}

// Saving a layout asks the window layer beside the GUI thread: waits until it is over.
bool saveLayout(AppModel& model, const QUuid& id) {
    // qWaitFor processes events while it polls, which lets the model's callback run; it returns
    // false if done is still unset after 20 seconds.
    bool done = false;
    model.saveLayout(id, [&done] { done = true; });
    return QTest::qWaitFor([&done] { return done; }, 20000);
}

// A window layer without a window manager that notes which thread asks it.
class ThreadNotingWindows final : public platform::Windows {
public:
    // Each query records its caller's thread, and the answer is always "no window manager", so a
    // save ends with the window access message.
    bool hasWindowManager() const override {
        note();
        return false;
    }
    platform::WindowList windows(qint32) const override {
        note();
        return {{}, platform::windowerror::noDisplay};
    }
    platform::CloseRequest close(platform::WindowId) override {
        return {false, platform::windowerror::noDisplay};
    }
    bool raise(platform::WindowId) override { return false; }
    std::optional<platform::WindowId> focusedWindow(qint32) const override { return std::nullopt; }
    std::optional<platform::WindowInfo> activeWindow() const override { return std::nullopt; }
    std::optional<QRectF> frame(platform::WindowId) const override { return std::nullopt; }
    bool setFrame(platform::WindowId, const QRectF&) override { return false; }
    QList<platform::Screen> screens() const override { return {}; }

    // Atomic because note() runs on a worker thread while the test reads on the GUI thread;
    // mutable because note() is const.
    mutable std::atomic<int> asked{0};
    mutable std::atomic<bool> onMainThread{false};

private:
    void note() const {
        ++asked;
        // Once set, onMainThread stays true, so a single GUI-thread query is enough to fail the
        // check.
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            onMainThread = true;
    }
};

} // namespace

class TestAppModelTransfer : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDesktop> m_desktop;
    // The program returned by addWindowApplication, which captureMoveRestore launches through
    // AppInstance.
    QString m_windowApp;
    std::unique_ptr<ModelRuns> m_runs;
    // Shared so the model and the test see the same queued answers and recorded requests.
    std::shared_ptr<FakeFileDialogs> m_dialogs;

    std::unique_ptr<AppModel> makeModel(const QList<Workspace>& workspaces) {
        auto model = m_runs->makeModel(workspaces);
        model->setFileDialogs(m_dialogs);
        return model;
    }

private Q_SLOTS:
    void initTestCase() {
        // The application layer reads its folders once per process: the test application must
        // be there before anything asks.
        m_desktop = std::make_unique<test::TestDesktop>();
        QVERIFY(m_desktop->isValid());
        // Registers the id "test.layout", which captureMoveRestore uses for its OpenApp step and
        // for waitReady.
        m_windowApp = m_desktop->addWindowApplication("test.layout", "Layout Test");
    }
    void cleanupTestCase() { m_desktop.reset(); }
    // Every test starts with fresh runs and dialogs and with window access, since the variable is
    // unset.
    void init() {
        m_runs = std::make_unique<ModelRuns>();
        m_dialogs = std::make_shared<FakeFileDialogs>();
        qunsetenv(WindowCloser::simulateNoAccessVariable);
    }
    void cleanup() {
        m_runs.reset();
        qunsetenv(WindowCloser::simulateNoAccessVariable);
    }

    // The file written by an export reads back in as a new workspace under a free name.
    void exportThenImport() {
        // The name carries leading spaces and a tab, which the proposed file name drops
        // ("Site.tovik") and the stored name keeps.
        const Workspace site = makeWorkspace("  Site\t", {runStep("npm run dev", m_runs->folder("site"))});
        auto model = makeModel({site});
        const QString file = m_runs->path("exports/Site.tovik");
        // The queued answer is what the next save dialog returns. With nothing queued, the dialog
        // behaves as cancelled.
        m_dialogs->answers.append(file);

        model->exportWorkspace(site.id);
        QCOMPARE(m_dialogs->requests.size(), 1);
        QCOMPARE(m_dialogs->requests.first().kind, FakeFileDialogs::Kind::Save);
        QCOMPARE(QFileInfo(m_dialogs->requests.first().start).fileName(), QString("Site.tovik"));
        QVERIFY(QFile::exists(file));
        QVERIFY(!model->hasLastFailure());

        model->importWorkspace(file);
        // Read beside the GUI thread: the workspace arrives a moment later.
        QTRY_COMPARE(namesOf(model->workspaces()), (QStringList{"  Site\t", "Site 2"}));
        const Workspace imported = model->workspaces().last();
        // Both the workspace id and the step ids are new, so the import never clashes with the
        // original.
        QVERIFY(imported.id != site.id);
        QVERIFY(imported.steps.first().id != site.steps.first().id);
        QCOMPARE(imported.steps.first().kind, site.steps.first().kind);
        // The imported workspace is opened for editing, and exactly one notification announces it.
        QCOMPARE(model->editingWorkspaceID(), imported.id);
        QCOMPARE(m_runs->notificationTitles(), QStringList{"Added Site 2"});
        QVERIFY(!model->hasLastFailure());
    }

    // The save dialog opens in the home folder on a file name, whatever the workspace's name
    // holds.
    void exportProposesAFileName_data() {
        // Examples: "Frontend/Backend" has its slash turned into a dash, and an empty name or ".."
        // falls back to "Workspace.tovik".
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("plain") << "  Site\t"
                               << "Site.tovik";
        QTest::newRow("a slash") << "Frontend/Backend"
                                 << "Frontend-Backend.tovik";
        QTest::newRow("empty") << ""
                               << "Workspace.tovik";
        QTest::newRow("dot dot") << ".."
                                 << "Workspace.tovik";
    }

    void exportProposesAFileName() {
        QFETCH(QString, name);
        QFETCH(QString, proposed);
        const Workspace workspace = makeWorkspace(name, {});
        auto model = makeModel({workspace});
        model->exportWorkspace(workspace.id);
        QCOMPARE(m_dialogs->requests.size(), 1);
        // The full path is compared, so the proposal always sits directly in the home folder.
        QCOMPARE(m_dialogs->requests.first().start, QDir(platform::UserFolders::home()).filePath(proposed));
    }

    void exportThatIsCancelledOrFails() {
        const Workspace site = makeWorkspace("Site", {});
        auto model = makeModel({site});
        // No answer is queued, so the dialog is cancelled: one request is recorded and no failure
        // is set.
        model->exportWorkspace(site.id);
        QCOMPARE(m_dialogs->requests.size(), 1);
        QVERIFY(!model->hasLastFailure());

        // A folder that is a file: nothing can be written below it.
        writeFile(m_runs->path("a-file"), "x");
        // The parent "a-file" is a regular file, so no folder can be made below it and the write
        // fails.
        m_dialogs->answers.append(m_runs->path("a-file/Site.tovik"));
        model->exportWorkspace(site.id);
        QVERIFY2(model->lastFailure().startsWith("Couldn't export: "), qPrintable(model->lastFailure()));
        // The menu is not presented after a failed export, unlike after a failed import.
        QVERIFY(!model->isMenuPresented());

        // An unknown id opens no dialog, so the request count stays at 2.
        model->exportWorkspace(QUuid::createUuid());
        QCOMPARE(m_dialogs->requests.size(), 2);
    }

    void badImports_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("failure");
        // Angle-bracket values are markers that badImports turns into special files. Empty bytes
        // mean nothing is created.
        QTest::newRow("missing file") << "nothing-here.tovik" << QByteArray()
                                      << "Couldn't import nothing-here.tovik: No such file or directory";
        // What a link or a file manager may hand over: none of it is read, nothing hangs.
        QTest::newRow("FIFO") << "evil.tovik" << QByteArray("<FIFO>")
                              << "Couldn't import evil.tovik: it is not a regular file";
        QTest::newRow("link to /dev/ptmx") << "pty.tovik" << QByteArray("<link to /dev/ptmx>")
                                           << "Couldn't import pty.tovik: it is not a regular file";
        QTest::newRow("folder") << "folder.tovik" << QByteArray("<folder>")
                                << "Couldn't import folder.tovik: it is a folder, not a file";
        // 65 MB is over the 64 MB limit named in the message; the file is made sparse rather than
        // written.
        QTest::newRow("larger than any export") << "huge.tovik" << QByteArray("<sparse 65 MB>")
                                                << "Couldn't import huge.tovik: it is larger than 64 MB";
        QTest::newRow("not an export")
            << "bad.tovik" << QByteArray("{not json")
            << "Couldn't import bad.tovik: " + WorkspaceExport::ImportError::notATovikFile().message();
        // Version 99 is above the version the importer accepts.
        QTest::newRow("a newer version")
            << "new.tovik"
            << QByteArray(
                   R"({"format":"tovik-workspace","version":99,"exportedFromHome":"/home/me","workspace":{}})")
            << "Couldn't import new.tovik: " + WorkspaceExport::ImportError::newerVersion(99).message();
    }
    void badImports() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, failure);
        const QString path = m_runs->path("imports/" + fileName);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        // Each marker picks how the path is made; any other non-empty bytes are written as file
        // contents.
        if (bytes == "<FIFO>") {
            // Opening a FIFO for reading with no writer would block, so the expected failure shows
            // the import turns it away without reading it.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (bytes.startsWith("<link to ")) {
            // mid(9) strips "<link to " and chopped(1) drops ">", leaving the link target
            // "/dev/ptmx".
            QVERIFY(QFile::link(QString::fromLatin1(bytes.mid(9).chopped(1)), path));
        } else if (bytes == "<folder>") {
            QVERIFY(QDir().mkpath(path));
        } else if (bytes == "<sparse 65 MB>") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // resize sets the size without writing 65 MB of data.
            QVERIFY(file.resize(qint64(65) * 1024 * 1024));
        } else if (!bytes.isEmpty()) {
            writeFile(path, bytes);
        }
        const Workspace site = makeWorkspace("Site", {});
        auto model = makeModel({site});

        model->importWorkspace(path);
        // QTRY because the failure arrives asynchronously. Afterwards the workspaces must be
        // unchanged and no notification may have been sent.
        QTRY_COMPARE(model->lastFailure(), failure);
        QVERIFY(model->isMenuPresented());
        QCOMPARE(model->workspaces(), QList<Workspace>{site});
        QVERIFY(m_runs->notifications().isEmpty());
    }

    void duplicateInsertsACopyAfterTheOriginal() {
        const Workspace site = makeWorkspace(" Site ", {runStep("echo one")});
        const Workspace other = makeWorkspace("Other", {});
        auto model = makeModel({site, other});

        model->duplicate(site.id);
        // The copy goes directly after the original, before "Other". Its name is the trimmed name
        // plus " copy".
        const Workspace copy = model->workspaces().at(1);
        QCOMPARE(namesOf(model->workspaces()), (QStringList{" Site ", "Site copy", "Other"}));
        QVERIFY(copy.id != site.id);
        QVERIFY(copy.steps.first().id != site.steps.first().id);
        QCOMPARE(model->editingWorkspaceID(), copy.id);

        // Copies are not told apart by name here.
        model->duplicate(site.id);
        QCOMPARE(namesOf(model->workspaces()), (QStringList{" Site ", "Site copy", "Site copy", "Other"}));
        // A second copy is again placed right after the original, which pushes the first copy to
        // index 2.
        QCOMPARE(model->workspaces().at(2).id, copy.id);

        // Duplicating an unknown id changes nothing.
        model->duplicate(QUuid::createUuid());
        QCOMPARE(model->workspaces().size(), 4);
    }

    // Without window access nothing is captured or restored, and the person is told why.
    void layoutsWithoutWindowAccess() {
        // Lasts for this test's scope; with the variable set, window access is simulated as
        // missing.
        ScopedEnv noAccess(WindowCloser::simulateNoAccessVariable, QByteArray("1"));
        const Workspace site =
            makeWorkspace("Site", {withFrame(runStep("echo one"), {1, 2, 3, 4}), runStep("echo two")});
        auto model = makeModel({site});

        QVERIFY(saveLayout(*model, site.id));
        QCOMPARE(model->lastFailure(), QString("Saving a layout needs window access for Tovik Launcher 2."));
        QCOMPARE(model->workspaces(), QList<Workspace>{site});
        // Restoring reports needsAccessibility while a frame is stored; once every frame is
        // cleared it reports noLayout, even without access.
        QCOMPARE(model->restoreWindowLayout(site), AppModel::LayoutRestore::needsAccessibility);

        model->clearLayout(site.id);
        const Workspace cleared = model->workspaces().first();
        QVERIFY(std::none_of(cleared.steps.cbegin(), cleared.steps.cend(),
                             [](const Step& step) { return step.windowFrame.has_value(); }));
        QCOMPARE(model->restoreWindowLayout(cleared), AppModel::LayoutRestore::noLayout);
        QVERIFY(m_runs->notifications().isEmpty());
    }

    // Whether windows can be seen, and where they are, is asked of the X server, which may keep
    // whoever asks waiting: never the GUI thread. The answer is applied to the workspace as it
    // is when the answer comes.
    void layoutIsAskedBesideTheGuiThread() {
        auto windows = std::make_shared<ThreadNotingWindows>();
        // Installed before makeModel so the model queries this fake, and removed after the save so
        // later tests see the real layer.
        platform::Windows::setShared(windows);
        const Workspace site = makeWorkspace("Site", {runStep("echo one")});
        auto model = makeModel({site});
        QVERIFY(saveLayout(*model, site.id));
        platform::Windows::setShared(nullptr);
        // A count above zero proves the fake was actually consulted, so the thread check means
        // something.
        QVERIFY(windows->asked > 0);
        QVERIFY(!windows->onMainThread);
        QCOMPARE(model->lastFailure(), QString("Saving a layout needs window access for Tovik Launcher 2."));
    }

    // A real window of a test application: its frame is saved into the step, the window is
    // moved, and the restore puts it back.
    void captureMoveRestore() {
        if (!test::hasDisplay() || !WindowCloser::isTrusted())
            QSKIP("needs the test desktop (an X display with a window manager)");
        Step app;
        app.id = QUuid::createUuid();
        // An app step for the registered test application; the second step is a command that
        // already has a frame but no window.
        app.kind = kind::OpenApp{ApplicationRef::bundleIdentifier("test.layout"), std::nullopt, {}};
        const Workspace site = makeWorkspace("Site", {app, withFrame(runStep("echo one"), {7, 8, 9, 10})});
        auto model = makeModel({site});

        QVERIFY(saveLayout(*model, site.id));
        // The app isn't running yet, so the save fails and leaves the workspace unchanged.
        QCOMPARE(model->lastFailure(), QString("Open Site first, then arrange its windows and save."));
        QCOMPARE(model->workspaces(), QList<Workspace>{site});

        AppInstance instance(m_windowApp, {"--title", "Layout window"});
        QVERIFY(instance.waitReady("test.layout"));
        const platform::WindowId window = instance.windows().first();
        const QRectF placed(120, 90, 420, 310);
        QVERIFY(WindowCloser::setFrame(window, placed));
        // QTRY because the window manager applies the new frame asynchronously.
        QTRY_COMPARE(WindowCloser::frame(window), std::optional(placed));

        // Cleared so the check below reflects only the second save.
        model->clearLastFailure();
        QVERIFY(saveLayout(*model, site.id));
        QVERIFY2(!model->hasLastFailure(), qPrintable(model->lastFailure()));
        const Workspace saved = model->workspaces().first();
        QVERIFY(saved.steps.at(0).windowFrame);
        QCOMPARE(rectOf(*saved.steps.at(0).windowFrame), placed);
        // The step without a window keeps the frame it had.
        QCOMPARE(saved.steps.at(1).windowFrame, std::optional(WindowFrame{7, 8, 9, 10}));
        QCOMPARE(m_runs->notificationTitles(), QStringList{"Saved Site's layout"});
        // The body counts 1 window because only the app step matched a live window.
        QCOMPARE(m_runs->notifications().first().body,
                 QString("1 window will go back to these spots on every launch."));

        const QRectF moved(500, 350, 300, 220);
        QVERIFY(WindowCloser::setFrame(window, moved));
        QTRY_COMPARE(WindowCloser::frame(window), std::optional(moved));

        QCOMPARE(model->restoreWindowLayout(saved), AppModel::LayoutRestore::restoring);
        // restoreWindowLayout returns at once with "restoring", and the window moves back later,
        // hence the 15 second timeout.
        QTRY_COMPARE_WITH_TIMEOUT(WindowCloser::frame(window), std::optional(placed), 15000);
    }
};

// Runs under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TestAppModelTransfer)
#include "tst_appmodeltransfer.moc"
