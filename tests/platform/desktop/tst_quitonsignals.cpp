#include "platform/desktop/power/QuitOnSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <unistd.h>

using namespace tovik::platform;

namespace {

// The test program re-run as an application: it quits only through its event loop and writes
// its clean-up mark when the loop has ended, as the application closes its time log.
int runAsApplication(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString mark = QString::fromLocal8Bit(argv[2]);
    QuitOnSignals quitOnSignals;
    if (!quitOnSignals.isInstalled())
        return 3;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] {
        QFile file(mark);
        if (file.open(QIODevice::WriteOnly))
            file.write("cleaned up\n");
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

// The stuck application's loop gets less time than the real one's: the wait is the same code.
constexpr std::chrono::milliseconds stuckAnswerBound{800};

// The test program re-run as an application whose main thread is stuck (a call that never
// returns): its event loop never runs again after it said it is ready.
int runAsStuckApplication(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QByteArray mark = QFile::encodeName(QString::fromLocal8Bit(argv[2]));
    QuitOnSignals quitOnSignals;
    if (!quitOnSignals.isInstalled())
        return 3;
    quitOnSignals.setAnswerBound(stuckAnswerBound);
    // Only what is safe beside the stuck thread: a plain write of a file of its own.
    quitOnSignals.setBeforeForcedEnd([mark] {
        QFile file(QString::fromLocal8Bit(mark));
        if (file.open(QIODevice::WriteOnly))
            file.write("forced\n");
    });
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

using Handler = void (*)(int);

Handler handlerOf(int signal) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

} // namespace

class TestQuitOnSignals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signalEndsTheApplicationThroughItsQuitPath_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM (logout)") << int(SIGTERM);
        QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
        QTest::newRow("SIGHUP (terminal closed)") << int(SIGHUP);
    }
    void signalEndsTheApplicationThroughItsQuitPath() {
        QFETCH(int, signal);
        QTemporaryDir folder;
        const QString mark = folder.filePath(QStringLiteral("mark"));
        QProcess application;
        application.start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--as-application"), mark});
        QVERIFY(application.waitForReadyRead(10000));
        QCOMPARE(application.readLine().trimmed(), QByteArray("ready"));

        QCOMPARE(::kill(pid_t(application.processId()), signal), 0);
        QVERIFY(application.waitForFinished(10000));
        QCOMPARE(application.exitStatus(), QProcess::NormalExit);
        QCOMPARE(application.exitCode(), 0);
        QFile file(mark);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("cleaned up\n"));
    }

    // A stuck event loop never reads the signal's pipe. The process still ends, by the signal
    // the loop did not answer: at once on a second SIGTERM or SIGINT, else once the loop had its
    // time. A hang-up with a SIGTERM (a session ending) is not asked twice.
    void aStuckLoopStillEnds_data() {
        QTest::addColumn<QList<int>>("sent");
        QTest::addColumn<bool>("waitsForTheLoop");
        QTest::newRow("SIGTERM") << QList<int>{SIGTERM} << true;
        QTest::newRow("SIGINT") << QList<int>{SIGINT} << true;
        QTest::newRow("SIGTERM twice") << QList<int>{SIGTERM, SIGTERM} << false;
        QTest::newRow("SIGTERM and SIGINT") << QList<int>{SIGTERM, SIGINT} << false;
        QTest::newRow("SIGHUP with SIGTERM") << QList<int>{SIGHUP, SIGTERM} << true;
    }
    void aStuckLoopStillEnds() {
        QFETCH(QList<int>, sent);
        QFETCH(bool, waitsForTheLoop);
        QTemporaryDir folder;
        const QString mark = folder.filePath(QStringLiteral("mark"));
        QProcess application;
        application.start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--as-stuck-application"), mark});
        QVERIFY(application.waitForReadyRead(10000));
        QCOMPARE(application.readLine().trimmed(), QByteArray("ready"));

        QElapsedTimer sinceFirst;
        sinceFirst.start();
        for (int signal : sent)
            QCOMPARE(::kill(pid_t(application.processId()), signal), 0);
        QVERIFY(application.waitForFinished(20000));
        if (waitsForTheLoop)
            QVERIFY(sinceFirst.elapsed() >= stuckAnswerBound.count() - 100);
        // By one of the signals sent: two sent at once may reach two threads in either order.
        QCOMPARE(application.exitStatus(), QProcess::CrashExit);
        QVERIFY2(sent.contains(application.exitCode()), qPrintable(QString::number(application.exitCode())));
        const QByteArray said = application.readAllStandardError();
        QVERIFY2(said.contains("Tovik Launcher did not answer"), said.constData());
        QFile file(mark);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("forced\n"));
    }

    void oneInstanceAtATimeAndTheOldHandlersComeBack() {
        // The test framework has handlers of its own for some of these.
        const Handler hangUp = handlerOf(SIGHUP);
        const Handler terminate = handlerOf(SIGTERM);
        int quits = 0;
        {
            QuitOnSignals first([&] { ++quits; });
            QVERIFY(first.isInstalled());
            QVERIFY(handlerOf(SIGHUP) != hangUp);
            QuitOnSignals second;
            QVERIFY(!second.isInstalled());

            ::raise(SIGHUP);
            ::raise(SIGTERM); // two signals before the loop runs: one quit is enough
            QTRY_VERIFY(quits >= 1);
        }
        QVERIFY(handlerOf(SIGHUP) == hangUp);
        QVERIFY(handlerOf(SIGTERM) == terminate);
        QuitOnSignals again;
        QVERIFY(again.isInstalled());
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--as-application") == 0)
        return runAsApplication(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--as-stuck-application") == 0)
        return runAsStuckApplication(argc, argv);
    QCoreApplication app(argc, argv);
    TestQuitOnSignals test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quitonsignals.moc"
