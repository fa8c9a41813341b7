#include "support/TestSupport.h"

#include <QtTest>

#include <csignal>

namespace {

bool isAlive(qint64 pid) {
    return pid > 1 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

// Running and not merely waiting to be reaped: a killed process whose parent is gone stays a
// zombie where nothing reaps orphans (a container's first process may not).
bool isRunning(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && close + 2 < text.size() && text.at(close + 2) != 'Z' && text.at(close + 2) != 'X';
}

} // namespace

// Interrupting the tool while a command step runs ends the command too: it runs in a process group
// of its own, which Ctrl-C in the terminal does not reach.
class TestCliInterrupt : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void interruptEndsTheRunningCommand_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("ignoresTerm");
        QTest::newRow("Ctrl-C") << int(SIGINT) << false;
        QTest::newRow("terminate") << int(SIGTERM) << false;
        QTest::newRow("terminal closed") << int(SIGHUP) << false;
        QTest::newRow("Ctrl-C, step ignores SIGTERM") << int(SIGINT) << true;
        QTest::newRow("terminate, step ignores SIGTERM") << int(SIGTERM) << true;
        QTest::newRow("terminal closed, step ignores SIGTERM") << int(SIGHUP) << true;
    }
    void interruptEndsTheRunningCommand() {
        QFETCH(int, signal);
        QFETCH(bool, ignoresTerm);
        QTemporaryDir dir;
        const QString pidFile = dir.filePath("command.pid");
        const QString laterStep = dir.filePath("later-step-ran");
        // The stubborn step and the child it starts both ignore SIGTERM (an ignored signal is
        // inherited); its pids are written once both run, which is when the tool is interrupted.
        const QString script = ignoresTerm ? "trap '' TERM; sleep 60 & echo $$ $! > '" + pidFile + "'; wait"
                                           : "echo $$ > '" + pidFile + "'; exec sleep 30";
        QDir().mkpath(dir.filePath("data"));
        QFile workspaces(dir.filePath("data/workspaces.json"));
        QVERIFY(workspaces.open(QIODevice::WriteOnly));
        workspaces.write(
            QJsonDocument(
                QJsonArray{QJsonObject{
                    {"name", "Long"},
                    {"steps",
                     QJsonArray{
                         QJsonObject{{"kind", QJsonObject{{"type", "runCommand"}, {"script", script}}}},
                         QJsonObject{{"kind", QJsonObject{{"type", "runCommand"},
                                                          {"script", "touch '" + laterStep + "'"}}}}}}}})
                .toJson());
        workspaces.close();

        const QString link = dir.filePath("tovik");
        QVERIFY(QFile::link(tovik::test::appExecutable(), link));
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TOVIK_DATA_DIR", dir.filePath("data"));
        tool.setProcessEnvironment(environment);
        tool.start(link, {"Long"});
        QVERIFY(tool.waitForStarted());

        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pidFile).size() > 0, 20000);
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QList<qint64> pids;
        for (const QByteArray& word : file.readAll().simplified().split(' '))
            pids.append(word.toLongLong());
        for (qint64 pid : pids)
            QVERIFY(isAlive(pid));
        // The processes are ours (our tool started them and they wrote their own pids): never
        // leave them behind.
        const auto cleanup = qScopeGuard([pids] {
            for (qint64 pid : pids) {
                if (isRunning(pid))
                    ::kill(static_cast<pid_t>(pid), SIGKILL);
            }
        });

        ::kill(static_cast<pid_t>(tool.processId()), signal);
        QVERIFY(tool.waitForFinished(10000));
        // Ended by the signal itself, as an interrupted program does, once the step's whole
        // group was gone; so nothing of the step survives it and no later step ran.
        QCOMPARE(tool.exitStatus(), QProcess::CrashExit);
        for (qint64 pid : pids)
            QVERIFY2(!isRunning(pid), qPrintable(QString::number(pid)));
        QVERIFY(!QFileInfo::exists(laterStep));
    }
};

QTEST_GUILESS_MAIN(TestCliInterrupt)
#include "tst_cliinterrupt.moc"
