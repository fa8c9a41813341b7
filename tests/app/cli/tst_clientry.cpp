/*
 * Checks how the built executable chooses between its terminal tool and its application from the
 * name it is invoked as. Some tests call TovikCLI's invokedName, isToolName and usageText
 * directly. The others start the executable through a symbolic link in a temporary folder with
 * runAs, then compare its exit code, standard output and standard error with fixture files or
 * expected strings. Tests that need workspaces set TOVIK_DATA_DIR to the temporary folder, which
 * the child inherits because no environment is set on the QProcess. They write workspaces.json
 * there and unset the variable at the end.
 */
#include "app/cli/TovikCLI.h"
#include "app/main/ApplicationMain.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QTest>

using namespace tovik;

namespace {

// What one run left behind. The exit code stays -1 only until runAs fills it in, and both streams
// are decoded as UTF-8.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built executable through a link of the given name in a temporary folder.
Run runAs(const QString& linkName, const QStringList& arguments, const QTemporaryDir& dir) {
    const QString link = dir.filePath(linkName);
    // QFile::link does not replace an existing file, and a test may reuse the same link name in
    // one folder, as the version test does three times, so any earlier link is removed first.
    QFile::remove(link);
    QFile::link(test::appExecutable(), link);
    QProcess process;
    process.start(link, arguments);
    // This waits at most 20 seconds; whatever the process has written by then is what gets
    // compared.
    process.waitForFinished(20000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Reads an expected output from the source tree; a file that cannot be opened reads as an empty
// string, which then fails the comparison.
QString fixture(const QString& name) {
    QFile file(test::sourcePath(QStringLiteral("tests/app/cli/fixtures/") + name));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestCliEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The invoked name is the part of the first argument after its last slash, ignoring a trailing
    // slash, so "/x/tl/" gives "tl". An empty argument list gives "tovik". A name is a tool name
    // only when it matches exactly, so a change of letter case or an added extension starts the
    // application.
    void invokedName_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("tool");
        QTest::newRow("no arguments at all") << QStringList{} << "tovik" << true;
        QTest::newRow("installed link") << QStringList{"/usr/local/bin/tl", "x"} << "tl" << true;
        QTest::newRow("bare name") << QStringList{"tovik"} << "tovik" << true;
        QTest::newRow("application executable")
            << QStringList{"/opt/tovik/dozadazazevav"} << "dozadazazevav" << false;
        QTest::newRow("other letter case") << QStringList{"/usr/local/bin/TOVIK"} << "TOVIK" << false;
        QTest::newRow("added extension") << QStringList{"./tovik.sh"} << "tovik.sh" << false;
        QTest::newRow("trailing slash") << QStringList{"/x/tl/"} << "tl" << true;
    }
    void invokedName() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, name);
        QFETCH(bool, tool);
        // The same row feeds the computed name into isToolName, so both steps of the choice are
        // checked together.
        QCOMPARE(TovikCLI::invokedName(arguments), name);
        QCOMPARE(TovikCLI::isToolName(name), tool);
    }

    void usageTextHasItsShape() {
        const QStringList lines = TovikCLI::usageText("tovik").split('\n');
        QCOMPARE(lines.size(), 24);
        QCOMPARE(lines.first(), QStringLiteral("Usage: tovik <command>"));
        for (int i = 2; i < 20; ++i) {
            QVERIFY2(lines[i].startsWith("  tovik"), qPrintable(lines[i]));
            QVERIFY2(lines[i].at(28) == ' ' && lines[i].at(29) != ' ', qPrintable(lines[i]));
        }
        QCOMPARE(lines[20], QString(29, ' ') + "add `eval \"$(tovik completions zsh)\"` to ~/.zshrc");
        QCOMPARE(lines[23], QStringLiteral("result. The exit code is 1 if any step failed."));
    }

    // Each of --help, help with ignored words, -h and no arguments at all prints the usage with
    // the invoked name to standard output, exits 0 and writes nothing to standard error.
    void usageFollowsTheInvokedName_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("tl --help") << "tl" << QStringList{"--help"};
        QTest::newRow("tl help with ignored words") << "tl" << QStringList{"help", "me", "please"};
        QTest::newRow("tl -h") << "tl" << QStringList{"-h"};
        QTest::newRow("tl alone") << "tl" << QStringList{};
    }
    void usageFollowsTheInvokedName() {
        QFETCH(QString, link);
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        const Run run = runAs(link, arguments, dir);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, fixture("usage-tl.txt"));
        QCOMPARE(run.err, QString());
    }

    void usageAsTovikMatchesTl() {
        QTemporaryDir dir;
        const Run tovik = runAs("tovik", {}, dir);
        QCOMPARE(tovik.exitCode, 0);
        QString expected = fixture("usage-tl.txt");
        // The usage differs between names only in the invoked name: "tl " and ".tl file" become
        // "tovik " and ".tovik file".
        expected.replace("tl ", "tovik ");
        expected.replace(".tl file", ".tovik file");
        QCOMPARE(tovik.out, expected);
    }

    void versionAndItsNearMisses() {
        QTemporaryDir dir;
        for (const QString& word :
             {QStringLiteral("version"), QStringLiteral("--version"), QStringLiteral("-v")}) {
            const Run run = runAs("tovik", {word}, dir);
            QCOMPARE(run.exitCode, 0);
            // The version macros are string literals joined at compile time into one line.
            QCOMPARE(run.out, QStringLiteral("Tovik Launcher " TOVIK_VERSION " (" TOVIK_BUILD_NUMBER ")\n"));
        }
        // A capitalised word is no command: it names a workspace.
        const Run upper = runAs("tovik", {"VERSION"}, dir);
        QVERIFY(!upper.out.startsWith("Tovik Launcher"));
        QVERIFY(upper.err.startsWith("tovik: "));
    }

    // Even when invoked as tl, errors start with "tovik: ". The single workspace has a number for
    // its name, and the message counts workspaces from 1 and separates the field path with ›.
    void errorsKeepTheToolPrefixAsTl() {
        QTemporaryDir dir;
        qputenv("TOVIK_DATA_DIR", dir.filePath("data").toUtf8());
        QDir().mkpath(dir.filePath("data"));
        QFile file(dir.filePath("data/workspaces.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[{\"name\": 3}]");
        file.close();
        const Run names = runAs("tl", {"__names"}, dir);
        QCOMPARE(names.exitCode, 1);
        QCOMPARE(names.out, QString());
        QVERIFY2(names.err.startsWith("tovik: Couldn't read workspaces.json: workspace 1 › name: "),
                 qPrintable(names.err));
        qunsetenv("TOVIK_DATA_DIR");
    }

    // Names print one per line in the file's order, not sorted (Zeta before Alpha), with leading
    // and trailing blanks such as the tab removed.
    void namesAreTrimmedInFileOrder() {
        QTemporaryDir dir;
        qputenv("TOVIK_DATA_DIR", dir.filePath("data").toUtf8());
        QDir().mkpath(dir.filePath("data"));
        QFile file(dir.filePath("data/workspaces.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[{\"name\": \" Zeta\\t\"}, {\"name\": \"Alpha  \"}]");
        file.close();
        const Run names = runAs("tovik", {"__names"}, dir);
        QCOMPARE(names.exitCode, 0);
        QCOMPARE(names.out, QStringLiteral("Zeta\nAlpha\n"));
        qunsetenv("TOVIK_DATA_DIR");
    }

    // "TOVIK" is not a tool name, so "version" is not treated as a command and the application
    // starts instead.
    void otherNamesStartTheApplication() {
        QTemporaryDir dir;
        const QString link = dir.filePath("TOVIK");
        QVERIFY(QFile::link(test::appExecutable(), link));
        QProcess process;
        process.start(link, {"version"});
        QVERIFY(process.waitForStarted(10000));
        // Only the application's way loads its module: once it is mapped, the tool can no longer
        // answer, and the application need not be waited out.
        const auto loadedTheApplication = [&process] {
            // /proc/<pid>/maps lists the files mapped into the process, so the module name
            // appearing there shows the application path was taken.
            QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(applicationModuleName);
        };
        QVERIFY(QTest::qWaitFor(
            [&] { return process.state() == QProcess::NotRunning || loadedTheApplication(); }, 20000));
        // A process still running is asked to end, is killed after 10 seconds, and is then waited
        // for briefly.
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(10000))
                process.kill();
            process.waitForFinished(5000);
        }
        QVERIFY(!QString::fromUtf8(process.readAllStandardOutput()).startsWith("Tovik Launcher"));
    }
};

QTEST_GUILESS_MAIN(TestCliEntry)
#include "tst_clientry.moc"
