// The real application, checked from outside the way a person (or an attacker) reaches it: a
// FIFO where workspaces.json goes, an export that is a FIFO opened with it. It must start, keep
// answering links, and end on SIGTERM; nothing it reads may hold up its event loop.

#include "support/AppWindows.h"
#include "support/PrivateBus.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace tovik;

namespace {

constexpr const char* applicationName = "com.dorvane.dozadazazevav";

} // namespace

class TestHostileFiles : public QObject {
    Q_OBJECT

    // What a second start with `argument` came to: 0 when the running application took it.
    int handOver(const QProcessEnvironment& environment, const QString& argument, QString* output) {
        const test::ProgramResult result =
            test::runProgram(test::appExecutable(), {argument}, environment, 30'000);
        *output = result.output;
        return result.exitCode;
    }

private Q_SLOTS:
    void applicationKeepsAnswering_data() {
        QTest::addColumn<bool>("fifoWorkspaces");
        QTest::addColumn<bool>("fifoExport");
        QTest::addColumn<bool>("fifoWhileRunning");
        QTest::newRow("workspaces.json is a FIFO") << true << false << false;
        QTest::newRow("a FIFO export is opened with it") << false << true << false;
        QTest::newRow("workspaces.json becomes a FIFO while it runs") << false << false << true;
    }

    void applicationKeepsAnswering() {
        QFETCH(bool, fifoWorkspaces);
        QFETCH(bool, fifoExport);
        QFETCH(bool, fifoWhileRunning);
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("the application needs the test desktop's display");
        test::PrivateBus bus;
        if (!bus.isRunning())
            QSKIP("dbus-daemon is not available");
        QTemporaryDir home;
        QTemporaryDir runtime;
        QVERIFY(home.isValid() && runtime.isValid());
        QVERIFY(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner));
        QProcessEnvironment environment = test::privateHomeEnvironment(home.path());
        // A bus and a runtime folder of its own: no other test's application is "already running".
        environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        // No window on the test desktop: the checks are of the event loop, not of the views.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        const QString data = home.filePath("data");
        QVERIFY(QDir().mkpath(data));
        const QByteArray workspacesFile = QFile::encodeName(data + "/workspaces.json");
        if (fifoWorkspaces)
            QCOMPARE(::mkfifo(workspacesFile.constData(), 0600), 0);
        if (fifoWhileRunning) {
            QFile file(data + "/workspaces.json");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[]");
        }

        QProcess app;
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(test::appExecutable(), {});
        QVERIFY(app.waitForStarted());
        QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), "hostile-files");
        QTRY_VERIFY_WITH_TIMEOUT(
            connection.interface()->isServiceRegistered(QLatin1String(applicationName)).value() ||
                app.state() != QProcess::Running,
            30'000);
        QCOMPARE(app.state(), QProcess::Running);

        QString output;
        if (fifoWhileRunning) {
            // Taken in at start, then swapped for a FIFO: the watch sees the change and rereads.
            QTest::qWait(500);
            QCOMPARE(::unlink(workspacesFile.constData()), 0);
            QCOMPARE(::mkfifo(workspacesFile.constData(), 0600), 0);
            QTest::qWait(1000);
        }
        if (fifoExport) {
            const QString evil = home.filePath("evil.tovik");
            QCOMPARE(::mkfifo(QFile::encodeName(evil).constData(), 0600), 0);
            QCOMPARE(handOver(environment, evil, &output), 0);
        }
        // The event loop answers: a show link is taken at once, and again after a while.
        QVERIFY2(handOver(environment, "dozadazazevav://show", &output) == 0, qPrintable(output));
        QTest::qWait(1000);
        QVERIFY2(handOver(environment, "dozadazazevav://show", &output) == 0, qPrintable(output));
        QCOMPARE(app.state(), QProcess::Running);
        if (fifoWorkspaces || fifoWhileRunning) {
            // Never written over.
            struct stat info {};
            QCOMPARE(::lstat(workspacesFile.constData(), &info), 0);
            QVERIFY(S_ISFIFO(info.st_mode));
        }

        app.terminate();
        QVERIFY2(app.waitForFinished(10'000), "SIGTERM did not end the application");
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QDBusConnection::disconnectFromBus("hostile-files");
    }
};

QTEST_GUILESS_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
