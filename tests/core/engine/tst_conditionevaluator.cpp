/*
 * Checks ConditionEvaluator against real conditions: TCP ports probed on loopback, shell commands,
 * a git repository built in a temporary folder, files and symbolic links, and running applications
 * taken from a fake shared application layer. Each test wraps one Condition variant, calls
 * evaluate and compares the boolean with the expected one. The paired variants (Port and PortFree,
 * PathExists and PathMissing, AppRunning and AppNotRunning) must give opposite answers. The
 * temporary folder and the evaluator are members of the one test object, so files made by one test
 * remain for later ones.
 */
#include "core/engine/ConditionEvaluator.h"
#include "core/engine/ShellEnvironment.h"
#include "platform/applications/ApplicationsFake.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;

// Registers Condition with Qt's meta-type system so it can be held in a QVariant.
Q_DECLARE_METATYPE(tovik::Condition)

// Conditions against real listeners on the loopback addresses, real commands, a real git
// repository and real files; running applications come from a fake application layer.
class TestConditionEvaluator : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Command conditions run through this CommandRunner, whose environment records /bin/sh as its
    // shell; the commands in commands_data use POSIX shell syntax such as exit and >&2.
    ConditionEvaluator evaluator{CommandRunner(
        std::make_shared<ShellEnvironment>(ShellEnvironment::Options{.recordedShell = "/bin/sh"}))};

    // Resolves a relative name inside the temporary folder; folderUrl and fileUrl differ only in
    // the boolean passed to FileUrl::fromLocalPath, true for folders.
    QString path(const QString& relative) const { return QDir(dir.path()).filePath(relative); }
    FileUrl folderUrl(const QString& relative) const { return FileUrl::fromLocalPath(path(relative), true); }
    FileUrl fileUrl(const QString& relative) const { return FileUrl::fromLocalPath(path(relative), false); }

    // A port that nothing listens on now: one a listener just gave back.
    static quint16 closedPort() {
        // Port 0 asks the system for any free port; closing right after leaves that port unused,
        // and a failed listen returns 0, which the evaluator treats as never probed.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return 0;
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }

    // Runs git synchronously; true only if it ends within 10 seconds, exits normally and returns
    // exit code 0, so a timeout or a missing git fails the calling QVERIFY.
    bool git(const QString& folder, const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(folder);
        process.start(QStringLiteral("git"), arguments);
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

private Q_SLOTS:
    // An empty listenOn means no listener is opened; the last row checks the range: with a
    // listener on 40000 the probed number is 65536 + 40000 = 105536, which would land back on
    // 40000 if it were cut to 16 bits.
    void ports_data() {
        QTest::addColumn<QString>("listenOn"); // "127.0.0.1", "::1", or "" for nothing
        QTest::addColumn<qint64>("port");      // 0 with a listener: its own port
        QTest::addColumn<bool>("listening");

        QTest::newRow("listener on 127.0.0.1 only") << "127.0.0.1" << qint64(0) << true;
        // A listener bound only to the IPv6 loopback must still be found, so the probe has to try
        // ::1 as well as 127.0.0.1.
        QTest::newRow("listener on ::1 only") << "::1" << qint64(0) << true;
        QTest::newRow("nothing listening") << "" << qint64(closedPort()) << false;
        QTest::newRow("port 0 is never probed") << "" << qint64(0) << false;
        QTest::newRow("negative port") << "" << qint64(-1) << false;
        QTest::newRow("port 65536 is out of range") << "" << qint64(65536) << false;
        QTest::newRow("port 65536 + a listening port does not wrap") << "127.0.0.1" << qint64(65536) << false;
    }
    void ports() {
        QFETCH(QString, listenOn);
        QFETCH(qint64, port);
        QFETCH(bool, listening);
        QTcpServer server;
        if (!listenOn.isEmpty()) {
            // A number above 65535 cannot be a quint16, so the listener then takes a free port;
            // the row is skipped where that loopback address is not available.
            if (!server.listen(QHostAddress(listenOn), port > 65535 ? 0 : quint16(port)))
                QSKIP(qPrintable(QStringLiteral("Cannot listen on %1 here").arg(listenOn)));
            if (port == 0)
                port = server.serverPort();
            else
                port += server.serverPort(); // would reach the listener if the number wrapped
        }
        // Out-of-range and zero ports give Port false and PortFree true.
        QCOMPARE(evaluator.evaluate(Condition{Condition::Port{port}}), listening);
        QCOMPARE(evaluator.evaluate(Condition{Condition::PortFree{port}}), !listening);
    }

    void commands_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("succeeds");

        // Only the exit status counts; a missing command makes the shell exit non-zero, so it
        // counts as failing.
        QTest::newRow("exit 0") << "true" << true;
        QTest::newRow("exit 1") << "exit 1" << false;
        QTest::newRow("output does not matter") << "echo no; echo err >&2; exit 0" << true;
        QTest::newRow("command not found") << "no-such-command-here" << false;
    }
    void commands() {
        QFETCH(QString, command);
        QFETCH(bool, succeeds);
        QCOMPARE(evaluator.evaluate(Condition{Condition::CommandSucceeds{command}}), succeeds);
    }

    // Builds a repository with one committed README, then checks that an untracked file and a
    // modified tracked file each make it unclean, and that restoring the file makes it clean
    // again.
    void repositoryClean() {
        QDir().mkpath(path(QStringLiteral("repo")));
        QDir().mkpath(path(QStringLiteral("plain")));
        const QString repo = path(QStringLiteral("repo"));
        QVERIFY(git(repo, {QStringLiteral("init"), QStringLiteral("-q")}));
        QFile readme(QDir(repo).filePath(QStringLiteral("README")));
        QVERIFY(readme.open(QIODevice::WriteOnly));
        readme.write("hello\n");
        readme.close();
        QVERIFY(git(repo, {QStringLiteral("add"), QStringLiteral("README")}));
        // Passing the identity with -c lets the commit succeed without any user git configuration.
        QVERIFY(git(repo, {QStringLiteral("-c"), QStringLiteral("user.name=Test"), QStringLiteral("-c"),
                           QStringLiteral("user.email=test@example.com"), QStringLiteral("commit"),
                           QStringLiteral("-qm"), QStringLiteral("first")}));
        auto clean = [&](const FileUrl& url) {
            return evaluator.evaluate(Condition{Condition::RepoClean{url}});
        };

        QVERIFY(clean(folderUrl(QStringLiteral("repo"))));
        // An empty new file is enough: untracked files count against cleanliness.
        QFile untracked(QDir(repo).filePath(QStringLiteral("new.txt")));
        QVERIFY(untracked.open(QIODevice::WriteOnly));
        untracked.close();
        QVERIFY(!clean(folderUrl(QStringLiteral("repo"))));
        QVERIFY(untracked.remove());
        QVERIFY(readme.open(QIODevice::Append));
        readme.write("changed\n");
        readme.close();
        QVERIFY(!clean(folderUrl(QStringLiteral("repo"))));
        // Checking out README throws away the appended line, restoring the committed content.
        QVERIFY(git(repo, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("README")}));
        QVERIFY(clean(folderUrl(QStringLiteral("repo"))));

        QVERIFY2(!clean(folderUrl(QStringLiteral("plain"))), "a folder outside any repository is not clean");
        QVERIFY2(!clean(folderUrl(QStringLiteral("missing"))), "a missing folder is not clean");
    }

    void paths_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("exists");

        QTest::newRow("file") << "file.txt" << true;
        QTest::newRow("folder") << "folder" << true;
        QTest::newRow("folder URL with a slash") << "folder/" << true;
        QTest::newRow("missing") << "missing.txt" << false;
        QTest::newRow("symbolic link to a file") << "link" << true;
        QTest::newRow("dangling symbolic link") << "dangling" << false;
    }
    // Every row rebuilds the same fixtures; the return value of QFile::link is not checked, so
    // links left by an earlier row stay in place.
    void paths() {
        QFETCH(QString, relative);
        QFETCH(bool, exists);
        QFile file(path(QStringLiteral("file.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QDir().mkpath(path(QStringLiteral("folder")));
        QFile::link(path(QStringLiteral("file.txt")), path(QStringLiteral("link")));
        QFile::link(path(QStringLiteral("nowhere")), path(QStringLiteral("dangling")));
        // A trailing slash picks a folder URL for the name without the slash.
        const FileUrl url =
            relative.endsWith(QLatin1Char('/')) ? folderUrl(relative.chopped(1)) : fileUrl(relative);
        // The dangling link row expects false, so existence follows the link to its target.
        QCOMPARE(evaluator.evaluate(Condition{Condition::PathExists{url}}), exists);
        QCOMPARE(evaluator.evaluate(Condition{Condition::PathMissing{url}}), !exists);
    }

    // Installs a fake with two entries and an alias from com.microsoft.VSCode to code; only code
    // is marked running, so an alias resolves to the running entry and an unknown id counts as not
    // running.
    void applications() {
        auto apps = std::make_shared<platform::FakeApplications>();
        apps->addEntry({QStringLiteral("code"), QStringLiteral("Visual Studio Code"),
                        QStringLiteral("/x/code.desktop")});
        apps->addEntry(
            {QStringLiteral("files"), QStringLiteral("Files"), QStringLiteral("/x/files.desktop")});
        apps->addAlias(QStringLiteral("com.microsoft.VSCode"), QStringLiteral("code"));
        apps->addRunning({4242, QStringLiteral("code"), QStringLiteral("Visual Studio Code"), 1});
        platform::Applications::setShared(apps);
        auto running = [&](const QString& id) {
            return evaluator.evaluate(Condition{Condition::AppRunning{id}});
        };
        auto notRunning = [&](const QString& id) {
            return evaluator.evaluate(Condition{Condition::AppNotRunning{id}});
        };
        QVERIFY(running(QStringLiteral("code")));
        QVERIFY(running(QStringLiteral("com.microsoft.VSCode")));
        QVERIFY(!notRunning(QStringLiteral("code")));
        QVERIFY(!running(QStringLiteral("files")));
        QVERIFY(notRunning(QStringLiteral("files")));
        QVERIFY(!running(QStringLiteral("com.example.Unknown")));
        QVERIFY(notRunning(QStringLiteral("com.example.Unknown")));
        // Clears the shared instance so later tests do not see the fake.
        platform::Applications::setShared(nullptr);
    }

    void portProbeDoesNotHangOnAFullBacklog() {
        // A listener that never accepts, with its backlog filled: further connects are not
        // answered, and the probe gives up after its limit instead of the system's minutes.
        QTcpServer server;
        // A zero backlog with accepting paused lets a few pending connections fill the queue; the
        // 200 ms wait gives the eight connects time to reach the listener before the probe is
        // timed.
        server.setListenBacklogSize(0);
        if (!server.listen(QHostAddress::LocalHost, 0))
            QSKIP("Cannot listen on 127.0.0.1 here");
        server.pauseAccepting();
        QList<QTcpSocket*> filling;
        for (int i = 0; i < 8; ++i) {
            auto* socket = new QTcpSocket(this);
            socket->connectToHost(QHostAddress::LocalHost, server.serverPort());
            filling.append(socket);
        }
        QTest::qWait(200);
        QElapsedTimer timer;
        timer.start();
        evaluator.evaluate(Condition{Condition::Port{server.serverPort()}});
        // Each address within its limit: far from the minutes of the system's retries.
        QVERIFY2(timer.elapsed() < 10 * ConditionEvaluator::connectTimeLimit.count(),
                 qPrintable(QString::number(timer.elapsed())));
        // The sockets are children of the test object, so they are deleted here to drop the
        // connections before later tests.
        qDeleteAll(filling);
    }
};

// Creates a main with a QCoreApplication and no GUI; the moc include is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestConditionEvaluator)
#include "tst_conditionevaluator.moc"
