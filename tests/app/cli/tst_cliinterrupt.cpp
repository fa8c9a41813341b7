#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <csignal>

namespace {

bool isAlive(qint64 pid) {
    return pid > 1 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

// A shell script that writes its pids to pidFile once it runs, and then runs long. The stubborn
// one, and the child it starts, ignore SIGTERM (an ignored signal is inherited).
QString longScript(const QString& pidFile, bool ignoresTerm) {
    return ignoresTerm ? "trap '' TERM; sleep 60 & echo $$ $! > '" + pidFile + "'; wait"
                       : "echo $$ > '" + pidFile + "'; exec sleep 30";
}

QList<qint64> readPids(const QString& pidFile) {
    QFile file(pidFile);
    QList<qint64> pids;
    if (!file.open(QIODevice::ReadOnly))
        return pids;
    for (const QByteArray& word : file.readAll().simplified().split(' '))
        pids.append(word.toLongLong());
    return pids;
}

// Starts the tool, with the folder as its home and data folder, on a workspace of the first step
// and then a command that marks that a later step ran.
bool startTool(QProcess& tool, const QTemporaryDir& dir, const QJsonObject& firstStep,
               const QString& laterStep) {
    QDir().mkpath(dir.filePath("data"));
    QFile workspaces(dir.filePath("data/workspaces.json"));
    if (!workspaces.open(QIODevice::WriteOnly))
        return false;
    const QJsonObject later{{"type", "runCommand"}, {"script", "touch '" + laterStep + "'"}};
    workspaces.write(
        QJsonDocument(QJsonArray{QJsonObject{{"name", "Work"},
                                             {"steps", QJsonArray{QJsonObject{{"kind", firstStep}},
                                                                  QJsonObject{{"kind", later}}}}}})
            .toJson());
    workspaces.close();

    const QString link = dir.filePath("tovik");
    if (!QFile::link(tovik::test::appExecutable(), link))
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TOVIK_DATA_DIR", dir.filePath("data"));
    environment.insert("HOME", dir.path());
    tool.setProcessEnvironment(environment);
    tool.start(link, {"Work"});
    return tool.waitForStarted();
}

} // namespace

// Interrupting the tool while a command step runs ends the command too: it runs in a process group
// of its own, which Ctrl-C in the terminal does not reach. So does the login shell the tool asks
// for its PATH beside the first step.
class TestCliInterrupt : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void interruptEndsTheRunningCommand_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("ignoresTerm");
        // The PATH query's login shell is held up by the profile, ignoring SIGTERM or not.
        QTest::addColumn<bool>("queryRuns");
        QTest::addColumn<bool>("queryIgnoresTerm");
        QTest::newRow("Ctrl-C") << int(SIGINT) << false << false << false;
        QTest::newRow("terminate") << int(SIGTERM) << false << false << false;
        QTest::newRow("terminal closed") << int(SIGHUP) << false << false << false;
        QTest::newRow("Ctrl-C, step ignores SIGTERM") << int(SIGINT) << true << false << false;
        QTest::newRow("terminate, step ignores SIGTERM") << int(SIGTERM) << true << false << false;
        QTest::newRow("terminal closed, step ignores SIGTERM") << int(SIGHUP) << true << false << false;
        QTest::newRow("Ctrl-C, PATH query runs") << int(SIGINT) << false << true << false;
        QTest::newRow("terminate, PATH query ignores SIGTERM") << int(SIGTERM) << false << true << true;
    }
    void interruptEndsTheRunningCommand() {
        QFETCH(int, signal);
        QFETCH(bool, ignoresTerm);
        QFETCH(bool, queryRuns);
        QFETCH(bool, queryIgnoresTerm);
        QTemporaryDir dir;
        const QString pidFile = dir.filePath("command.pid");
        const QString queryPidFile = dir.filePath("query.pid");
        const QString laterStep = dir.filePath("later-step-ran");
        const QString script = longScript(pidFile, ignoresTerm);
        // The tool's login shells read this home's profile. The one that runs neither step (their
        // scripts name this folder) is the tool's PATH query; it runs beside the first step when
        // that step's shell cannot answer it, here because the profile closes the descriptor the
        // answer would go to.
        if (queryRuns) {
            QFile profile(dir.filePath(".profile"));
            QVERIFY(profile.open(QIODevice::WriteOnly));
            profile.write(("case \"$(tr '\\0' ' ' < /proc/$$/cmdline)\" in *'" + dir.path() +
                           "'*) exec 3>&- ;; *) " + longScript(queryPidFile, queryIgnoresTerm) + " ;; esac\n")
                              .toUtf8());
        }
        QProcess tool;
        QVERIFY(startTool(tool, dir, QJsonObject{{"type", "runCommand"}, {"script", script}}, laterStep));

        // The pids are written once everything of a script runs, which is when the tool is
        // interrupted.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pidFile).size() > 0, 20000);
        if (queryRuns)
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(queryPidFile).size() > 0, 20000);
        QList<qint64> pids = readPids(pidFile);
        pids += readPids(queryPidFile);
        // The processes are ours (our tool started them and they wrote their own pids): never
        // leave them behind.
        const auto cleanup = qScopeGuard([pids] {
            for (qint64 pid : pids) {
                if (tovik::test::isRunning(pid))
                    ::kill(static_cast<pid_t>(pid), SIGKILL);
            }
        });
        QCOMPARE(pids.size(), (ignoresTerm ? 2 : 1) + (queryRuns ? (queryIgnoresTerm ? 2 : 1) : 0));
        for (qint64 pid : pids)
            QVERIFY(isAlive(pid));

        ::kill(static_cast<pid_t>(tool.processId()), signal);
        QVERIFY(tool.waitForFinished(10000));
        // Ended by the signal itself, as an interrupted program does, once the whole groups of the
        // step and of the PATH query were gone; so nothing of them survives it and no later step
        // ran.
        QCOMPARE(tool.exitStatus(), QProcess::CrashExit);
        for (qint64 pid : pids)
            QVERIFY2(!tovik::test::isRunning(pid), qPrintable(QString::number(pid)));
        QVERIFY(!QFileInfo::exists(laterStep));
    }

    // Before its first command the tool has nothing to pass an interruption on to: it ends as any
    // interrupted program does, and the commands after the interruption never run.
    void interruptBeforeAnyCommandEndsTheTool_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("Ctrl-C") << int(SIGINT);
        QTest::newRow("terminate") << int(SIGTERM);
        QTest::newRow("terminal closed") << int(SIGHUP);
    }
    void interruptBeforeAnyCommandEndsTheTool() {
        QFETCH(int, signal);
        QTemporaryDir dir;
        const QString laterStep = dir.filePath("later-step-ran");
        QProcess tool;
        QVERIFY(startTool(tool, dir, QJsonObject{{"type", "delay"}, {"seconds", 30}}, laterStep));
        QTest::qWait(300);
        ::kill(static_cast<pid_t>(tool.processId()), signal);
        QVERIFY(tool.waitForFinished(10000));
        QCOMPARE(tool.exitStatus(), QProcess::CrashExit);
        QVERIFY(!QFileInfo::exists(laterStep));
    }
};

QTEST_GUILESS_MAIN(TestCliInterrupt)
#include "tst_cliinterrupt.moc"
