/*
 * Checks that ApplicationResolver turns an ApplicationRef (a bundle identifier, a name or a path)
 * into the file URL of a desktop entry or executable, and that a failed lookup throws
 * ApplicationResolutionError carrying the message and the reference. initTestCase builds a
 * DesktopFixture with a user and a system application folder, writes the entries and two plain
 * files, and only then installs the Linux applications layer as the shared one. cleanupTestCase
 * clears that shared layer before destroying the fixture. Each check is a `_data` table of rows
 * plus a function that fetches one row and compares.
 */
#include "core/engine/ApplicationResolver.h"
#include "platform/applications/Applications.h"
#include "platform/tst_applications_fixture.h"

#include <QTest>

using namespace tovik;
using tovik::test::DesktopFixture;
using Folder = DesktopFixture::Folder;

// Without this declaration ApplicationRef could not be a QTest column type or be read back with
// QFETCH.
Q_DECLARE_METATYPE(tovik::ApplicationRef)

// Application references resolved against the real application layer and data folders of the
// test's own.
class TestApplicationResolver : public QObject {
    Q_OBJECT

    std::unique_ptr<DesktopFixture> fixture;
    // user and system end in a slash, so a file name appends directly, as in system +
    // "code.desktop".
    QString user;
    QString system;
    QString executable;
    QString plainFile;

    // Passes false as the second argument, unlike the "path: a folder" row in notFound_data, which
    // passes true for a directory.
    static FileUrl url(const QString& path) { return FileUrl::fromLocalPath(path, false); }
    static ApplicationRef pathRef(const QString& text) {
        return ApplicationRef::path(*FileUrl::fromText(text));
    }

private Q_SLOTS:
    void initTestCase() {
        fixture = std::make_unique<DesktopFixture>();
        QVERIFY(fixture->isValid());
        fixture->addRecorder(Folder::System, QStringLiteral("code"), QStringLiteral("Visual Studio Code"));
        // "shadowed" exists in both folders with different Names, so a lookup shows which folder
        // wins.
        fixture->addRecorder(Folder::User, QStringLiteral("shadowed"), QStringLiteral("User Copy"));
        fixture->addRecorder(Folder::System, QStringLiteral("shadowed"), QStringLiteral("System Copy"));
        // Two entries with one Name: the folder decides, not the id.
        fixture->addRecorder(Folder::User, QStringLiteral("zeta"), QStringLiteral("Shared Name"));
        fixture->addRecorder(Folder::System, QStringLiteral("alpha"), QStringLiteral("Shared Name"));
        // A Name that itself ends in ".app", for the suffix rows in resolves_data.
        fixture->addRecorder(Folder::System, QStringLiteral("dotted"), QStringLiteral("Report.app"));
        user = fixture->applications(Folder::User) + QLatin1Char('/');
        system = fixture->applications(Folder::System) + QLatin1Char('/');
        executable = fixture->writeFile(QStringLiteral("bin/build-tool.sh"), "#!/bin/sh\n", true);
        plainFile = fixture->writeFile(QStringLiteral("work/notes.txt"), "notes\n");
        // Installed after every entry and file exists; cleanupTestCase sets it back to nullptr.
        platform::Applications::setShared(platform::createLinuxApplications());
    }

    void cleanupTestCase() {
        platform::Applications::setShared(nullptr);
        fixture.reset();
    }

    void resolves_data() {
        QTest::addColumn<ApplicationRef>("reference");
        QTest::addColumn<QString>("expected");

        QTest::newRow("bundle identifier") << ApplicationRef::bundleIdentifier(QStringLiteral("code"))
                                           << url(system + "code.desktop").text();
        // No entry has this id; the row expects it to still reach code.desktop.
        QTest::newRow("bundle identifier through an alias")
            << ApplicationRef::bundleIdentifier(QStringLiteral("com.microsoft.VSCode"))
            << url(system + "code.desktop").text();
        QTest::newRow("bundle identifier in both folders: the user's")
            << ApplicationRef::bundleIdentifier(QStringLiteral("shadowed"))
            << url(user + "shadowed.desktop").text();
        QTest::newRow("name: exact Name") << ApplicationRef::name(QStringLiteral("Visual Studio Code"))
                                          << url(system + "code.desktop").text();
        // "Visual Studio Code.app" must match the Name "Visual Studio Code", so the ".app" ending
        // is dropped for the lookup.
        QTest::newRow("name: with the .app suffix of another system")
            << ApplicationRef::name(QStringLiteral("Visual Studio Code.app"))
            << url(system + "code.desktop").text();
        // "Report.app" must still find dotted.desktop, so the form with the ending kept is tried
        // as well as the stripped one.
        QTest::newRow("name: a Name that ends in .app itself")
            << ApplicationRef::name(QStringLiteral("Report.app")) << url(system + "dotted.desktop").text();
        QTest::newRow("name: the desktop id")
            << ApplicationRef::name(QStringLiteral("code")) << url(system + "code.desktop").text();
        // Both zeta (user) and alpha (system) have this Name; the user entry wins even though
        // "alpha" sorts before "zeta".
        QTest::newRow("name: same Name in both folders, the user's wins")
            << ApplicationRef::name(QStringLiteral("Shared Name")) << url(user + "zeta.desktop").text();
        // A name that matches no Name and no desktop id still resolves as a bundle identifier
        // through the alias, as the last step tried.
        QTest::newRow("name: really a bundle identifier (last fallback, alias)")
            << ApplicationRef::name(QStringLiteral("com.microsoft.VSCode"))
            << url(system + "code.desktop").text();
        // The expected value is the text exactly as written, not a URL rebuilt from a local path.
        QTest::newRow("path: a desktop file, the URL as given")
            << pathRef(QStringLiteral("file://") + system + "code.desktop")
            << QStringLiteral("file://") + system + "code.desktop";
        // A path names a file, so the system copy resolves to itself even though the user folder
        // shadows it.
        QTest::newRow("path: a shadowed desktop file is itself")
            << ApplicationRef::path(url(system + "shadowed.desktop"))
            << url(system + "shadowed.desktop").text();
        QTest::newRow("path: an executable")
            << ApplicationRef::path(url(executable)) << url(executable).text();
    }
    void resolves() {
        QFETCH(ApplicationRef, reference);
        QFETCH(QString, expected);
        // resolve returns a URL; comparing its text makes the test sensitive to exact spelling.
        QCOMPARE(ApplicationResolver().resolve(reference).text(), expected);
    }

    void notFound_data() {
        QTest::addColumn<ApplicationRef>("reference");
        QTest::addColumn<QString>("message");

        QTest::newRow("bundle identifier not installed")
            << ApplicationRef::bundleIdentifier(QStringLiteral("com.example.Missing"))
            << "Could not find the app \"com.example.Missing\"";
        // ".APP" in capitals is not taken as the suffix, so no Name matches.
        QTest::newRow("name: the suffix test is case-sensitive")
            << ApplicationRef::name(QStringLiteral("Visual Studio Code.APP"))
            << "Could not find the app \"Visual Studio Code.APP\"";
        QTest::newRow("name: Names match exactly")
            << ApplicationRef::name(QStringLiteral("visual studio code"))
            << "Could not find the app \"visual studio code\"";
        // The message names the last path segment with its trailing slash and ".app" removed:
        // ".../Blender.app/" becomes "Blender".
        QTest::newRow("path: nothing there") << pathRef(QStringLiteral("file:///Applications/Blender.app/"))
                                             << "Could not find the app \"Blender\"";
        // "%20" is decoded and ".desktop" dropped: "My%20Tool.desktop" becomes "My Tool".
        QTest::newRow("path: missing desktop file, decoded name")
            << pathRef(QStringLiteral("file://") + fixture->path(QStringLiteral("My%20Tool.desktop")))
            << "Could not find the app \"My Tool\"";
        // An existing file that is neither a desktop entry nor executable fails too, named without
        // its extension.
        QTest::newRow("path: a file that is no application")
            << ApplicationRef::path(url(plainFile)) << "Could not find the app \"notes\"";
        QTest::newRow("path: a folder")
            << ApplicationRef::path(FileUrl::fromLocalPath(fixture->path(QStringLiteral("work")), true))
            << "Could not find the app \"work\"";
    }
    void notFound() {
        QFETCH(ApplicationRef, reference);
        QFETCH(QString, message);
        try {
            ApplicationResolver().resolve(reference);
            // Reached only if resolve returned normally, which makes a missing throw a failure.
            QFAIL("resolve did not fail");
        } catch (const ApplicationResolutionError& error) {
            QCOMPARE(error.message(), message);
            // what() must carry the same text as message(), encoded as UTF-8.
            QCOMPARE(QString::fromUtf8(error.what()), message);
            QCOMPARE(error.reference(), reference);
        }
    }

    void bundleIdentifierOfResolvedApplication_data() {
        QTest::addColumn<ApplicationRef>("reference");
        QTest::addColumn<QString>("expected");

        QTest::newRow("entry found by name")
            << ApplicationRef::name(QStringLiteral("Visual Studio Code")) << "code";
        QTest::newRow("alias resolves to the real id")
            << ApplicationRef::bundleIdentifier(QStringLiteral("com.microsoft.VSCode")) << "code";
        QTest::newRow("shadowed copy by path keeps its id")
            << ApplicationRef::path(url(system + "shadowed.desktop")) << "shadowed";
        // An executable has no bundle identifier; the test maps nullopt to an empty string with
        // value_or.
        QTest::newRow("executable has none") << ApplicationRef::path(url(executable)) << "";
    }
    void bundleIdentifierOfResolvedApplication() {
        QFETCH(ApplicationRef, reference);
        QFETCH(QString, expected);
        const ApplicationResolver resolver;
        // The identifier is read from the resolved URL, not from the reference, so an alias yields
        // "code" and a shadowed path keeps "shadowed".
        QCOMPARE(resolver.bundleIdentifier(resolver.resolve(reference)).value_or(QString()), expected);
    }

    void displayNames_data() {
        QTest::addColumn<ApplicationRef>("reference");
        QTest::addColumn<QString>("expected");

        QTest::newRow("bundle identifier: the entry's Name")
            << ApplicationRef::bundleIdentifier(QStringLiteral("code")) << "Visual Studio Code";
        QTest::newRow("bundle identifier through an alias")
            << ApplicationRef::bundleIdentifier(QStringLiteral("com.microsoft.VSCode"))
            << "Visual Studio Code";
        // When nothing is installed under the identifier, the display name falls back to the
        // identifier itself.
        QTest::newRow("bundle identifier not installed: itself")
            << ApplicationRef::bundleIdentifier(QStringLiteral("com.example.Missing"))
            << "com.example.Missing";
        // A path to an installed entry shows the entry's Name, not the file name "code".
        QTest::newRow("path of an installed entry: its Name, not the file's")
            << ApplicationRef::path(url(system + "code.desktop")) << "Visual Studio Code";
        QTest::newRow("path of an executable: file name without extension")
            << ApplicationRef::path(url(executable)) << "build-tool";
        QTest::newRow("path of nothing: file name without extension")
            << pathRef(QStringLiteral("file:///Applications/Blender.app/")) << "Blender";
        QTest::newRow("name: itself")
            << ApplicationRef::name(QStringLiteral("Visual Studio Code.app")) << "Visual Studio Code.app";
    }
    void displayNames() {
        QFETCH(ApplicationRef, reference);
        QFETCH(QString, expected);
        // displayName is asked of the reference itself, with no resolver created.
        QCOMPARE(reference.displayName(), expected);
    }
};

QTEST_GUILESS_MAIN(TestApplicationResolver)
#include "tst_applicationresolver.moc"
