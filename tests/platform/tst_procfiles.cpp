// Reading a process's stat line: the fields are counted from the last ')' of the command name,
// which may itself hold spaces and parentheses.

#include "platform/processes/ProcFiles.h"

#include <QTest>

#include <unistd.h>

using namespace tovik::platform;

class TestProcFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a stat line with the state, parent, process group and start ticks it must
    // yield; -1 marks a field the line does not reach.
    void parseStat_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<char>("state");
        QTest::addColumn<qint64>("parent"); // -1: none
        QTest::addColumn<qint64>("group");  // -1: none
        QTest::addColumn<qint64>("startTicks");
        QTest::newRow("plain") << QByteArray(
                                      "42 (sleep) S 7 40 40 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 5000 0 0\n")
                               << 'S' << qint64(7) << qint64(40) << qint64(5000);
        // The name here is "a) (b", so the parser must skip to the last ')' before it reads state
        // Z.
        QTest::newRow("name with ') ('")
            << QByteArray("42 (a) (b) Z 1 42 9 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 77 0\n") << 'Z' << qint64(1)
            << qint64(42) << qint64(77);
        // A line that ends after the parent field still parses: state and parent are read, while
        // the group and start ticks come back empty.
        QTest::newRow("cut after the parent")
            << QByteArray("42 (x) R 3") << 'R' << qint64(3) << qint64(-1) << qint64(-1);
    }

    void parseStat() {
        QFETCH(QByteArray, line);
        QFETCH(char, state);
        QFETCH(qint64, parent);
        QFETCH(qint64, group);
        QFETCH(qint64, startTicks);
        const auto stat = procfiles::parseStat(line);
        QVERIFY(stat);
        QCOMPARE(stat->state, state);
        QCOMPARE(stat->parentPid.value_or(-1), parent);
        QCOMPARE(stat->processGroup.value_or(-1), group);
        // An absent start time is mapped to -1 before the comparison, since the value itself is
        // not compared when it is missing.
        QCOMPARE(stat->startTicks ? qint64(*stat->startTicks) : qint64(-1), startTicks);
    }

    // This very process, read from the kernel.
    void ownStat() {
        // Compared with getppid and getpgrp, so the parse must match what the kernel reports for
        // this test process.
        const auto stat = procfiles::readStat("/proc", ::getpid());
        QVERIFY(stat);
        QCOMPARE(stat->parentPid.value_or(-1), qint64(::getppid()));
        QCOMPARE(stat->processGroup.value_or(-1), qint64(::getpgrp()));
    }
};

QTEST_GUILESS_MAIN(TestProcFiles)
#include "tst_procfiles.moc"
