/*
 * Checks TerminalScript, which builds shell scripts for a terminal to run and writes them into a
 * per-user folder. scriptText is checked for exact output: shebang, optional self-removal line, a
 * quoted cd, the command as given and an exec of the login shell. init gives every test a fresh
 * owner-only temporary folder as XDG_RUNTIME_DIR, and cleanup drops that variable before deleting
 * the folder. The other tests cover the folder that scriptFolder chooses, the naming and modes of
 * scripts from makeScript, a real run, removal of leftovers on the next makeScript, and the
 * TerminalScriptError thrown for folders that are links, foreign, writable by others or not
 * folders.
 */
#include "core/engine/TerminalScript.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace tovik;

namespace {

// The permission bits of a file or folder, without following a link.
int modeOf(const QString& path) {
    // lstat reports on a link itself, so a planted link is not mistaken for its target.
    struct stat info {};
    // -1 can never equal an expected mode, so a missing path fails the comparison.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // Masking with 07777 drops the file-type bits and keeps permissions plus the setuid, setgid
    // and sticky bits.
    return int(info.st_mode & 07777);
}

// The folder name the code is expected to use, both under the runtime folder and in the /tmp
// fallback.
QString folderName() {
    return QStringLiteral("DozadAzazevav");
}

} // namespace

class TestTerminalScript : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void scriptText_data();
    void scriptText();
    void scriptsArePrivateFiles();
    void scriptRunsInItsFolder();
    void leftoversAreRemovedAfterADay();
    void folderChoice_data();
    void folderChoice();
    void unsafeFolderIsRefused_data();
    void unsafeFolderIsRefused();

private:
    // Both are optional so that init can emplace fresh ones for each test and cleanup can end them
    // in a chosen order.
    std::optional<QTemporaryDir> m_runtime;
    std::optional<test::ScopedEnv> m_runtimeEnv;
};

void TestTerminalScript::init() {
    m_runtime.emplace();
    QVERIFY(m_runtime->isValid());
    // Owner-only permissions on the runtime folder, as the "runtime folder that exists" row uses
    // it.
    QVERIFY(QFile::setPermissions(m_runtime->path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    m_runtimeEnv.emplace("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
}

void TestTerminalScript::cleanup() {
    // The variable is reset before the folder it points to is removed.
    m_runtimeEnv.reset();
    m_runtime.reset();
}

void TestTerminalScript::scriptText_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("cwd");      // URL text; empty: none
    QTest::addColumn<QString>("removing"); // the script's own path; empty: none
    QTest::addColumn<QString>("text");

    // ${SHELL:-/bin/sh} falls back to /bin/sh when SHELL is unset or empty, and -l makes it a
    // login shell.
    const QString last = QStringLiteral("exec \"${SHELL:-/bin/sh}\" -l\n");
    QTest::newRow("without a folder: three lines") << QStringLiteral("npm run dev") << QString() << QString()
                                                   << QStringLiteral("#!/bin/sh\nnpm run dev\n") + last;
    QTest::newRow("folder") << QStringLiteral("npm run dev") << QStringLiteral("file:///home/me/Site/")
                            << QString()
                            << QStringLiteral("#!/bin/sh\ncd '/home/me/Site' || exit 1\nnpm run dev\n") +
                                   last;
    // A single quote inside the path becomes '\'' (close, escaped quote, reopen), so "it's mine"
    // turns into 'it'\''s mine'. The %20 arrives as a plain space.
    QTest::newRow("folder with a single quote and spaces")
        << QStringLiteral("make") << QStringLiteral("file:///home/me/it's%20mine/") << QString()
        << QStringLiteral("#!/bin/sh\ncd '/home/me/it'\\''s mine' || exit 1\nmake\n") + last;
    // Inside single quotes, $( ) and backquotes are not expanded, so the cd line names the folder
    // literally.
    QTest::newRow("folder with shell characters stays inert")
        << QStringLiteral("ls") << QStringLiteral("file:///tmp/$(reboot)%60x%60/") << QString()
        << QStringLiteral("#!/bin/sh\ncd '/tmp/$(reboot)`x`' || exit 1\nls\n") + last;
    // The command is copied unquoted, with its newlines and indentation, so it can hold several
    // shell lines.
    QTest::newRow("command spanning lines, as it stands")
        << QStringLiteral("cd api\n  npm start 'x'") << QString() << QString()
        << QStringLiteral("#!/bin/sh\ncd api\n  npm start 'x'\n") + last;
    // The removal comes first and uses the absolute path, so it works before any cd. The -- keeps
    // a path starting with '-' from being read as an option.
    QTest::newRow("removing itself first, by its quoted path")
        << QStringLiteral("make") << QStringLiteral("file:///srv/site/")
        << QStringLiteral("/run/user/1000/Dozad Azazevav/launch-'x'.command")
        << QStringLiteral("#!/bin/sh\nrm -f -- '/run/user/1000/Dozad Azazevav/launch-'\\''x'\\''.command'\n"
                          "cd '/srv/site' || exit 1\nmake\n") +
               last;
}

void TestTerminalScript::scriptText() {
    QFETCH(QString, command);
    QFETCH(QString, cwd);
    QFETCH(QString, removing);
    QFETCH(QString, text);
    std::optional<FileUrl> folder;
    // An empty column means no folder. A cwd that fails to parse fails the row rather than
    // silently testing the no-folder case.
    if (!cwd.isEmpty()) {
        folder = FileUrl::fromText(cwd);
        QVERIFY(folder);
    }
    QCOMPARE(TerminalScript::scriptText(command, folder,
                                        removing.isEmpty() ? std::nullopt : std::optional<QString>(removing)),
             text);
}

void TestTerminalScript::scriptsArePrivateFiles() {
    const QString folder = QDir(m_runtime->path()).filePath(folderName());
    QCOMPARE(TerminalScript::scriptFolder(), folder);

    const auto cwd = FileUrl::fromText(QStringLiteral("file:///srv/site/"));
    // Same command and folder twice, to show that each call makes its own file.
    const FileUrl first = TerminalScript::makeScript(QStringLiteral("npm run dev"), cwd);
    const FileUrl second = TerminalScript::makeScript(QStringLiteral("npm run dev"), cwd);

    QVERIFY(first != second);
    QCOMPARE(modeOf(folder), 0700);
    const QRegularExpression name(
        QStringLiteral("^launch-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.command$"));
    for (const FileUrl& script : {first, second}) {
        QCOMPARE(script.deletingLastPathComponent().localPath(), folder);
        QVERIFY2(name.match(script.lastPathComponent()).hasMatch(), qPrintable(script.lastPathComponent()));
        QCOMPARE(modeOf(script.localPath()), 0700);
        QFile file(script.localPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Each file holds the text built with its own path as the path to remove, so a script
        // deletes itself when it runs.
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 TerminalScript::scriptText(QStringLiteral("npm run dev"), cwd, script.localPath()));
    }
    // Only the two scripts: no temporary file is left behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestTerminalScript::scriptRunsInItsFolder() {
    // The real thing, as a terminal would run it: into the folder, the command, then the login
    // shell (which meets end of input at once). SHELL unset still ends in a working shell.
    QTemporaryDir site;
    QVERIFY(site.isValid());
    // canonicalPath because pwd prints the resolved path. The single quote in the name exercises
    // the quoting in a real shell.
    const QString folder = QDir(site.path()).canonicalPath() + QStringLiteral("/it's here");
    QVERIFY(QDir().mkpath(folder));
    const FileUrl script =
        TerminalScript::makeScript(QStringLiteral("pwd\necho done"), FileUrl::fromLocalPath(folder, true));

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("SHELL"));
    process.setProcessEnvironment(environment);
    // With stdin at the null device, the login shell reads end of input at once and exits with
    // status 0.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(script.localPath(), {});
    QVERIFY(process.waitForFinished(10'000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    // Exactly the folder from pwd, then "done", with nothing printed by the cd or the shell.
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), folder + QStringLiteral("\ndone\n"));
    // Read and run, then gone: it may hold a token.
    QVERIFY(!QFileInfo::exists(script.localPath()));
}

void TestTerminalScript::leftoversAreRemovedAfterADay() {
    const QString folder = QDir(m_runtime->path()).filePath(folderName());
    // The first makeScript creates the folder so the planted files can be written into it.
    TerminalScript::makeScript(QStringLiteral("true"), std::nullopt);
    const auto plantAged = [&folder](const QString& name, int ageSeconds) {
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho token\n");
        file.close();
        const QDateTime when = QDateTime::currentDateTime().addSecs(-ageSeconds);
        // Reopened because setFileTime works only on an open file; the modification time is set
        // back by ageSeconds.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
    };
    // OLD is 60 s past leftoverSeconds and RECENT is 600 s short of it. notes.txt is old but not
    // named launch-*.command, and only OLD is expected to go.
    plantAged(QStringLiteral("launch-OLD.command"), TerminalScript::leftoverSeconds + 60);
    plantAged(QStringLiteral("launch-RECENT.command"), TerminalScript::leftoverSeconds - 600);
    plantAged(QStringLiteral("notes.txt"), TerminalScript::leftoverSeconds + 60);

    // Removal happens during this later makeScript, and the new script itself must survive it.
    const FileUrl fresh = TerminalScript::makeScript(QStringLiteral("true"), std::nullopt);
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("launch-OLD.command"))));
    QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("launch-RECENT.command"))));
    QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("notes.txt"))));
    QVERIFY(QFileInfo::exists(fresh.localPath()));
}

void TestTerminalScript::folderChoice_data() {
    QTest::addColumn<QByteArray>("runtime"); // "%1" = an existing folder
    QTest::addColumn<bool>("usesRuntime");

    QTest::newRow("runtime folder that exists") << QByteArray("%1") << true;
    // A missing, relative or empty XDG_RUNTIME_DIR falls back to /tmp/<name>-<uid>, for example
    // /tmp/DozadAzazevav-1000 for uid 1000.
    QTest::newRow("runtime folder that does not exist") << QByteArray("%1/missing") << false;
    QTest::newRow("relative runtime folder") << QByteArray("run/user") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestTerminalScript::folderChoice() {
    QFETCH(QByteArray, runtime);
    QFETCH(bool, usesRuntime);
    // Substitutes the test's runtime folder for %1, so the first two rows point into a real
    // folder.
    runtime.replace("%1", QFile::encodeName(m_runtime->path()));
    const test::ScopedEnv env("XDG_RUNTIME_DIR", runtime);
    const QString expected = usesRuntime ? QFile::decodeName(runtime) + QLatin1Char('/') + folderName()
                                         : QStringLiteral("/tmp/DozadAzazevav-%1").arg(::getuid());
    QCOMPARE(TerminalScript::scriptFolder(), expected);
}

void TestTerminalScript::unsafeFolderIsRefused_data() {
    QTest::addColumn<QString>("plant");
    QTest::addColumn<QString>("reason");

    QTest::newRow("symbolic link to a folder")
        << QStringLiteral("link") << QStringLiteral("it is a symbolic link");
    QTest::newRow("dangling symbolic link")
        << QStringLiteral("dangling link") << QStringLiteral("it is a symbolic link");
    QTest::newRow("folder others can write to")
        << QStringLiteral("open folder") << QStringLiteral("other users can write to it");
    QTest::newRow("folder of another user")
        << QStringLiteral("foreign folder") << QStringLiteral("it belongs to another user");
    QTest::newRow("plain file") << QStringLiteral("file") << QStringLiteral("it is not a folder");
}

void TestTerminalScript::unsafeFolderIsRefused() {
    QFETCH(QString, plant);
    QFETCH(QString, reason);

    const QString folder = QDir(m_runtime->path()).filePath(folderName());
    // Links point here, and the final check shows that no script was written through them.
    const QString elsewhere = QDir(m_runtime->path()).filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    if (plant == QLatin1String("link")) {
        QVERIFY(QFile::link(elsewhere, folder));
    } else if (plant == QLatin1String("dangling link")) {
        QVERIFY(QFile::link(elsewhere + QStringLiteral("/nothing"), folder));
    } else if (plant == QLatin1String("open folder")) {
        QVERIFY(QDir().mkpath(folder));
        // 0777 lets group and others write, the case the "other users can write to it" reason
        // names.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    } else if (plant == QLatin1String("foreign folder")) {
        // Changing a folder's owner needs root, so ordinary runs skip this row.
        if (::geteuid() != 0)
            QSKIP("Only root can give a folder to another user here");
        QVERIFY(QDir().mkpath(folder));
        // Gives the folder to a uid and gid other than the test's, keeping owner-only mode so
        // ownership is the only fault.
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    } else {
        // Opening for writing creates an empty plain file where the folder should be.
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    try {
        TerminalScript::makeScript(QStringLiteral("echo hi"), std::nullopt);
        // Reached only if makeScript returned instead of throwing.
        QFAIL("no error");
    } catch (const TerminalScriptError& error) {
        // The message names the folder path and one reason, matched word for word per row.
        QCOMPARE(error.errorDescription(),
                 QStringLiteral("Refusing to write terminal scripts to %1: %2").arg(folder, reason));
    }
    // Nothing was created at the link target or anywhere else in that folder.
    QCOMPARE(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

// Runs the test under a core application only, with no GUI.
QTEST_GUILESS_MAIN(TestTerminalScript)
#include "tst_terminalscript.moc"
