// The process primitive on its own: which process group a captured child runs in, that the time
// limit ends it either way, and what a detached start reports when the program cannot execute.

#include "platform/system/Process.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

using namespace tovik::platform;

class TestProcess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void capturedChildGroup_data() {
        QTest::addColumn<bool>("ownGroup");
        QTest::newRow("a group of its own") << true;
        QTest::newRow("this process's group") << false;
    }

    void capturedChildGroup() {
        QFETCH(bool, ownGroup);
        process::Spawn spawn;
        spawn.program = "/bin/sh";
        spawn.arguments = {"-c", "ps -o pgid= -p $$"};
        spawn.environment = process::currentEnvironment();
        spawn.ownProcessGroup = ownGroup;
        const process::Result result = process::run(spawn, std::chrono::seconds(30));
        QVERIFY(!result.timedOut);
        QCOMPARE(process::exitCode(result.waitStatus), 0);
        const qint64 group = result.standardOutput.trimmed().toLongLong();
        QVERIFY(group > 1);
        QCOMPARE(group == ::getpgrp(), !ownGroup);
    }

    // Outside a group of its own the child alone is signalled: the limit must still end it, not
    // wait for it.
    void timeLimitEndsTheChild_data() { capturedChildGroup_data(); }

    void timeLimitEndsTheChild() {
        QFETCH(bool, ownGroup);
        process::Spawn spawn;
        spawn.program = "/bin/sleep";
        spawn.arguments = {"30"};
        spawn.environment = process::currentEnvironment();
        spawn.ownProcessGroup = ownGroup;
        QElapsedTimer clock;
        clock.start();
        const process::Result result = process::run(spawn, std::chrono::milliseconds(200));
        QVERIFY(result.timedOut);
        QVERIFY(clock.elapsed() < 10'000);
    }

    // What the child writes to descriptor 3 is handed over as soon as it closes it, while the
    // child still runs; a child that keeps it open hands it over when it ends; the descriptor
    // reaches no one when no channel is asked for.
    void sideChannel_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("closedEarly");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("closed, then the child runs on")
            << QByteArray("printf 'early' >&3; exec 3>&-; sleep 1; echo out") << true << QByteArray("early");
        QTest::newRow("kept open until the end")
            << QByteArray("printf 'late' >&3; sleep 0.3; echo out") << false << QByteArray("late");
        QTest::newRow("nothing written") << QByteArray("exec 3>&-; echo out") << true << QByteArray();
    }
    void sideChannel() {
        QFETCH(QByteArray, script);
        QFETCH(bool, closedEarly);
        QFETCH(QByteArray, expected);
        process::Spawn spawn;
        spawn.program = "/bin/sh";
        spawn.arguments = {"-c", script};
        spawn.environment = process::currentEnvironment();
        std::optional<QByteArray> received;
        QElapsedTimer clock;
        clock.start();
        qint64 receivedAfter = -1;
        spawn.sideChannel = [&](const QByteArray& bytes) {
            QVERIFY(!received);
            received = bytes;
            receivedAfter = clock.elapsed();
        };
        const process::Result result = process::run(spawn, std::chrono::seconds(30));
        const qint64 endedAfter = clock.elapsed();
        QCOMPARE(result.standardOutput, QByteArray("out\n"));
        QCOMPARE(received, expected);
        if (closedEarly && script.contains("sleep"))
            QVERIFY2(endedAfter - receivedAfter >= 500,
                     qPrintable(QString::number(endedAfter - receivedAfter)));

        // Without a channel the command has no descriptor 3.
        spawn.sideChannel = nullptr;
        spawn.arguments = {"-c", "{ true >&3; } 2>/dev/null && echo open || echo closed"};
        QCOMPARE(process::run(spawn, std::chrono::seconds(30)).standardOutput, QByteArray("closed\n"));
    }

    void detachedFailures_data() {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("error");
        QTest::newRow("missing working folder")
            << QByteArray("/bin/true") << QByteArray("/nonexistent/folder")
            << int(process::DetachedFailure::Stage::WorkingFolder) << ENOENT;
        QTest::newRow("no such program") << QByteArray("/nonexistent/program") << QByteArray()
                                         << int(process::DetachedFailure::Stage::Execute) << ENOENT;
        QTest::newRow("a folder is no program")
            << QByteArray("/tmp") << QByteArray() << int(process::DetachedFailure::Stage::Execute) << EACCES;
    }

    void detachedFailures() {
        QFETCH(QByteArray, program);
        QFETCH(QByteArray, folder);
        QFETCH(int, stage);
        QFETCH(int, error);
        process::DetachedSpawn spawn;
        spawn.program = program;
        spawn.arguments = {program};
        spawn.environment = process::currentEnvironment();
        spawn.workingFolder = folder;
        try {
            process::startDetached(spawn);
            QFAIL("started");
        } catch (const process::DetachedFailure& failure) {
            QCOMPARE(int(failure.stage), stage);
            QCOMPARE(failure.error, error);
        }
    }

    // The started program finds its own pid in the variable named for it, and a stale value of
    // that variable is replaced.
    void detachedOwnPid() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        process::DetachedSpawn spawn;
        spawn.program = "/bin/sh";
        spawn.arguments = {"sh", "-c",
                           "printf '%s %s' \"$$\" \"$OWN_PID\" > report.tmp; mv report.tmp report"};
        spawn.environment = process::currentEnvironment();
        spawn.environment.append("OWN_PID=stale");
        spawn.workingFolder = QFile::encodeName(folder.path());
        spawn.ownPidVariable = "OWN_PID";
        const qint64 pid = process::startDetached(spawn);
        QTRY_VERIFY(QFile::exists(folder.filePath(QStringLiteral("report"))));
        QFile report(folder.filePath(QStringLiteral("report")));
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QByteArray expected = QByteArray::number(pid);
        QCOMPARE(report.readAll(), expected + ' ' + expected);
    }
};

QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
