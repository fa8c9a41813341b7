#include "platform/desktop/power/QuitOnSignals.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstring>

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
    QCoreApplication app(argc, argv);
    TestQuitOnSignals test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quitonsignals.moc"
