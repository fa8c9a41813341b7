/*
 * Checks which application and folder StepTargets::targets reports for each kind of step, as an
 * optional target holding an identifier and a URL. initTestCase builds a desktop fixture with
 * three application entries, a text/plain default, real files and an empty folder. It then
 * installs the Linux application layer as the shared one, so identifier and name lookups go
 * through it and the fixture. targets_data tabulates one row per case, with an empty identifier
 * and URL where no target is expected. targets compares the result, then checks that the same step
 * with another enabled flag and close action gives an equal answer.
 */
#include "core/engine/StepTargets.h"
#include "platform/applications/Applications.h"
#include "platform/tst_applications_fixture.h"

#include <QTest>

using namespace tovik;
using tovik::test::DesktopFixture;
using Folder = DesktopFixture::Folder;

Q_DECLARE_METATYPE(tovik::Step)

// Which application and folder each kind of step stands for, against the real application
// layer, real files and data folders of the test's own.
class TestStepTargets : public QObject {
    Q_OBJECT

    std::unique_ptr<DesktopFixture> fixture;

    // Each row gets a step with a fresh id; only the kind differs between rows.
    static Step step(StepKind kind) {
        Step s;
        s.id = QUuid::createUuid();
        s.kind = std::move(kind);
        return s;
    }
    // The boolean passed to fromLocalPath is what separates these two helpers. The rows rely on
    // it: the same path "site" gets different answers through file() and folder().
    FileUrl file(const QString& relative) const {
        return FileUrl::fromLocalPath(fixture->path(relative), false);
    }
    FileUrl folder(const QString& relative) const {
        return FileUrl::fromLocalPath(fixture->path(relative), true);
    }

private Q_SLOTS:
    void initTestCase() {
        fixture = std::make_unique<DesktopFixture>();
        // A failed QVERIFY in initTestCase stops the whole test case, so no row runs against a
        // half-built desktop.
        QVERIFY(fixture->isValid());
        // %F and %f are the desktop-entry field codes for a list of files and a single file. The
        // entries sit in the system and the user folder, so lookups must search both.
        fixture->addRecorder(Folder::System, QStringLiteral("code"), QStringLiteral("Visual Studio Code"),
                             "%F");
        fixture->addRecorder(Folder::User, QStringLiteral("blender"), QStringLiteral("Blender"), "%f");
        fixture->addRecorder(Folder::User, QStringLiteral("editor"), QStringLiteral("Text Editor"), "%F");
        // The openLatest rows without an application, or with a missing one, expect "editor"
        // because of this default for text/plain.
        fixture->setDefault(QStringLiteral("text/plain"), QStringLiteral("editor"));
        fixture->writeFile(QStringLiteral("site/index.txt"), "index\n");
        fixture->writeFile(QStringLiteral("renders/scene_v2.txt"), "two\n");
        fixture->writeFile(QStringLiteral("renders/scene_v10.txt"), "ten\n");
        // Written with the extra flag set to true. It backs the row that names an application by
        // path rather than by identifier.
        fixture->writeFile(QStringLiteral("bin/tool.sh"), "#!/bin/sh\n", true);
        // No default application is set for this file's type, so the openLatest row on "pictures"
        // expects no target.
        fixture->writeFile(QStringLiteral("pictures/photo.png"), "\x89PNG\r\n");
        // Holds no file at all, so openLatest finds nothing to match.
        QDir().mkpath(fixture->path(QStringLiteral("empty")));
        // Installed after the fixture's entries exist, so the layer is built against them.
        platform::Applications::setShared(platform::createLinuxApplications());
    }

    void cleanupTestCase() {
        // The shared layer is cleared before the fixture is destroyed.
        platform::Applications::setShared(nullptr);
        fixture.reset();
    }

    void targets_data() {
        QTest::addColumn<Step>("step");
        QTest::addColumn<bool>("hasTarget");
        QTest::addColumn<QString>("bundleIdentifier");
        QTest::addColumn<QString>("url"); // "" for none

        const ApplicationRef code = ApplicationRef::bundleIdentifier(QStringLiteral("code"));
        const ApplicationRef missing = ApplicationRef::name(QStringLiteral("No Such App"));
        // The expected identifier for the openPath and revealInFinder rows, taken from StepTargets
        // itself rather than written out.
        const QString finder = StepTargets::fileManagerIdentifier;

        QTest::newRow("openApp without a target: the application alone")
            << step(kind::OpenApp{code, std::nullopt, {}}) << true << "code"
            << "";
        // A reverse-DNS identifier not in the fixture still resolves to the "code" entry, and that
        // entry's identifier is reported.
        QTest::newRow("openApp through an alias names the real entry")
            << step(kind::OpenApp{ApplicationRef::bundleIdentifier(QStringLiteral("com.microsoft.VSCode")),
                                  std::nullopt,
                                  {}})
            << true << "code"
            << "";
        // A file gives its enclosing folder in folder-URL form, here site/ for site/index.txt.
        QTest::newRow("openApp on an existing file: the folder holding it")
            << step(kind::OpenApp{code, file(QStringLiteral("site/index.txt")), {}}) << true << "code"
            << folder(QStringLiteral("site")).text();
        QTest::newRow("openApp on an existing folder without a slash: the folder itself")
            << step(kind::OpenApp{code, file(QStringLiteral("site")), {}}) << true << "code"
            << file(QStringLiteral("site")).text();
        QTest::newRow("openApp on a missing folder URL: taken as a folder")
            << step(kind::OpenApp{code, folder(QStringLiteral("later")), {}}) << true << "code"
            << folder(QStringLiteral("later")).text();
        // "later" is never created, yet a missing file still yields its parent folder.
        QTest::newRow("openApp on a missing file: its folder")
            << step(kind::OpenApp{code, file(QStringLiteral("later/plan.txt")), {}}) << true << "code"
            << folder(QStringLiteral("later")).text();
        // An application that cannot be resolved gives no target even when the document exists.
        QTest::newRow("openApp whose application cannot be found: none, whatever the document")
            << step(kind::OpenApp{missing, folder(QStringLiteral("site")), {}}) << false << ""
            << "";
        QTest::newRow("openApp of an executable by path: no identifier, none")
            << step(
                   kind::OpenApp{ApplicationRef::path(file(QStringLiteral("bin/tool.sh"))), std::nullopt, {}})
            << false << ""
            << "";

        QTest::newRow("openPath of a file: none")
            << step(kind::OpenPath{file(QStringLiteral("site/index.txt"))}) << false << ""
            << "";
        QTest::newRow("openPath of a folder URL: the file manager and the folder")
            << step(kind::OpenPath{folder(QStringLiteral("site"))}) << true << finder
            << folder(QStringLiteral("site")).text();
        // Unlike openApp, openPath needs the folder form of the URL; the same existing folder
        // without it gives none.
        QTest::newRow("openPath of a folder without a slash: none")
            << step(kind::OpenPath{file(QStringLiteral("site"))}) << false << ""
            << "";
        QTest::newRow("revealInFinder: the file manager and the enclosing folder")
            << step(kind::RevealInFinder{file(QStringLiteral("site/index.txt"))}) << true << finder
            << folder(QStringLiteral("site")).text();

        // Only .txt files exist in "renders", yet the "*.blend" pattern still gives a target. With
        // an application given, the display name "Blender" resolves to the "blender" identifier
        // and the URL is the step's folder.
        QTest::newRow("openLatest with an application: it and the step's folder")
            << step(kind::OpenLatest{folder(QStringLiteral("renders")), QStringLiteral("*.blend"),
                                     ApplicationRef::name(QStringLiteral("Blender"))})
            << true << "blender" << folder(QStringLiteral("renders")).text();
        // The folder, not the newest file, is the URL; the identifier is the text/plain default.
        QTest::newRow("openLatest without one: the default application of the newest file")
            << step(
                   kind::OpenLatest{folder(QStringLiteral("renders")), QStringLiteral("*.txt"), std::nullopt})
            << true << "editor" << folder(QStringLiteral("renders")).text();
        QTest::newRow("openLatest whose application is missing falls back to the default")
            << step(kind::OpenLatest{folder(QStringLiteral("renders")), QStringLiteral("*.txt"), missing})
            << true << "editor" << folder(QStringLiteral("renders")).text();
        QTest::newRow("openLatest without a matching file: none")
            << step(kind::OpenLatest{folder(QStringLiteral("empty")), QStringLiteral("*.txt"), std::nullopt})
            << false << ""
            << "";
        QTest::newRow("openLatest whose newest file has no default application: none")
            << step(kind::OpenLatest{folder(QStringLiteral("pictures")), QStringLiteral("*.png"),
                                     std::nullopt})
            << false << ""
            << "";

        // These kinds give no target even when they carry a folder or an application.
        QTest::newRow("runCommand") << step(kind::RunCommand{QStringLiteral("make"),
                                                             folder(QStringLiteral("site"))})
                                    << false << ""
                                    << "";
        QTest::newRow("runInTerminal")
            << step(kind::RunInTerminal{QStringLiteral("npm run dev"), folder(QStringLiteral("site")), code})
            << false << ""
            << "";
        QTest::newRow("openURL with a browser")
            << step(kind::OpenURL{*FileUrl::fromText(QStringLiteral("http://localhost:3000/")), code})
            << false << ""
            << "";
        QTest::newRow("waitFor") << step(kind::WaitFor{Condition{Condition::Port{3000}}, 5}) << false << ""
                                 << "";
        QTest::newRow("delay") << step(kind::Delay{1}) << false << ""
                               << "";
        QTest::newRow("runShortcut") << step(kind::RunShortcut{QStringLiteral("Focus")}) << false << ""
                                     << "";
        QTest::newRow("quitApps") << step(kind::QuitApps{{code}}) << false << ""
                                  << "";
        QTest::newRow("setAudio") << step(kind::SetAudio{QStringLiteral("Speakers"), std::nullopt,
                                                         std::nullopt})
                                  << false << ""
                                  << "";
    }
    void targets() {
        QFETCH(Step, step);
        QFETCH(bool, hasTarget);
        QFETCH(QString, bundleIdentifier);
        QFETCH(QString, url);
        const std::optional<StepTarget> target = StepTargets::targets(step);
        QCOMPARE(target.has_value(), hasTarget);
        if (!target)
            return;
        QCOMPARE(target->bundleIdentifier, bundleIdentifier);
        // An absent URL becomes an empty QString, matching the "" column.
        QCOMPARE(target->url ? target->url->text() : QString(), url);

        // Neither the enabled flag nor the close action changes the answer.
        Step disabled = step;
        disabled.enabled = false;
        disabled.onClose = Step::CloseAction::Leave;
        // Compares whole optionals, so this relies on StepTarget's equality operator.
        QCOMPARE(StepTargets::targets(disabled), target);
    }
};

// Runs the test under a core application only, with no GUI.
QTEST_GUILESS_MAIN(TestStepTargets)
#include "tst_steptargets.moc"
