#include "support/TestSupport.h"

#include <QtTest>

#include <csignal>

namespace {

bool isAlive(qint64 pid) {
    return pid > 1 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

} // namespace

// Interrupting the tool while a command step runs ends the command too: it runs in a process group
// of its own, which Ctrl-C in the terminal does not reach.
class TestCliInterrupt : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void interruptEndsTheRunningCommand_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("Ctrl-C") << int(SIGINT);
        QTest::newRow("terminate") << int(SIGTERM);
        QTest::newRow("terminal closed") << int(SIGHUP);
    }
    void interruptEndsTheRunningCommand() {
        QFETCH(int, signal);
        QTemporaryDir dir;
        const QString pidFile = dir.filePath("command.pid");
        QDir().mkpath(dir.filePath("data"));
        QFile workspaces(dir.filePath("data/workspaces.json"));
        QVERIFY(workspaces.open(QIODevice::WriteOnly));
        workspaces.write(
            QJsonDocument(
                QJsonArray{QJsonObject{
                    {"name", "Long"},
                    {"steps",
                     QJsonArray{QJsonObject{
                         {"kind", QJsonObject{{"type", "runCommand"},
                                              {"script", "echo $$ > '" + pidFile + "'; exec sleep 30"}}}}}}}})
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
        const qint64 commandPid = file.readAll().trimmed().toLongLong();
        QVERIFY(isAlive(commandPid));
        // The command is ours (our tool started it and it wrote its own pid): never leave it behind.
        const auto cleanup = qScopeGuard([commandPid] {
            if (isAlive(commandPid))
                ::kill(static_cast<pid_t>(commandPid), SIGKILL);
        });

        ::kill(static_cast<pid_t>(tool.processId()), signal);
        QVERIFY(tool.waitForFinished(10000));
        QCOMPARE(tool.exitStatus(), QProcess::CrashExit);
        QTRY_VERIFY_WITH_TIMEOUT(!isAlive(commandPid), 5000);
    }
};

QTEST_GUILESS_MAIN(TestCliInterrupt)
#include "tst_cliinterrupt.moc"
