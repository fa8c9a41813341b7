// The real application, started on a workspaces.json whose names are image tags: one of a web
// server, one of a terminal device. It fetches nothing and opens nothing, at start or with the
// panel shown, and goes on answering.

#include "support/AppWindows.h"
#include "support/PrivateBus.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;

class ShellHostileTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the test desktop (scripts/with-desktop.sh)");
    }

    void namedImagesAreNeverFetched() {
        // A bus of the test's own, so the application's name and the peer below do not meet any
        // session bus outside the test.
        test::PrivateBus bus;
        if (!bus.isRunning())
            QSKIP("dbus-daemon is needed for a bus of the test's own");
        // Port 0 is chosen by the system; the port actually used goes into the first workspace's
        // image address.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // Requests for the image.
        int connections = 0;
        // The application probes every listening port, this one too, for a web server: only a
        // request for the image counts.
        connect(&server, &QTcpServer::newConnection, this, [&] {
            // One newConnection signal can stand for several connections, so every pending one is
            // taken.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                // The socket is the receiver, so this handler goes away with the socket; each read
                // whose bytes contain ".png" adds one.
                connect(socket, &QTcpSocket::readyRead, socket, [&connections, socket] {
                    if (socket->readAll().contains(".png"))
                        ++connections;
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });

        QTemporaryDir home;
        QVERIFY(home.isValid());
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("data"))));
        QFile list(home.filePath(QStringLiteral("data/workspaces.json")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        const QString tracker =
            QStringLiteral("<img src=\"http://127.0.0.1:%1/started.png\">Site").arg(server.serverPort());
        QJsonArray workspaces;
        // Each text is used both as the workspace's name and as its runCommand script.
        for (const QString& name : {tracker, QStringLiteral("<img src=\"file:///dev/ptmx\">Terminal")}) {
            const QJsonObject step{
                {QStringLiteral("kind"), QJsonObject{{QStringLiteral("type"), QStringLiteral("runCommand")},
                                                     {QStringLiteral("script"), name}}}};
            workspaces.append(
                QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("steps"), QJsonArray{step}}});
        }
        list.write(QJsonDocument(workspaces).toJson());
        list.close();

        QProcessEnvironment environment = test::privateHomeEnvironment(home.path());
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        QProcess app;
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(test::appExecutable(), {});
        QVERIFY(app.waitForStarted());
        // If a check returns early, this guard still kills the application, so the test leaves no
        // process behind.
        const auto stop = qScopeGuard([&app] {
            if (app.state() != QProcess::NotRunning) {
                app.kill();
                app.waitForFinished();
            }
        });
        QDBusConnection peer = QDBusConnection::connectToBus(bus.address(), QStringLiteral("hostile peer"));
        // The application's bus name appearing within 20 s shows that it has started.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return peer.interface()->isServiceRegistered(QStringLiteral("com.dorvane.dozadazazevav"));
            },
            20'000));

        // The panel, shown through a link as another program shows it.
        const test::ProgramResult shown =
            test::runProgram(test::appExecutable(), {QStringLiteral("dozadazazevav://show")}, environment);
        QVERIFY2(shown.exitCode == 0, qPrintable(shown.output));
        // This gives the panel a second to show the names and gives any request time to reach the
        // server.
        QTest::qWait(1000);

        // A reply to List, within 5 s, shows the application still answers after showing the
        // names.
        const QDBusMessage listed =
            peer.call(QDBusMessage::createMethodCall(QStringLiteral("com.dorvane.dozadazazevav"),
                                                     QStringLiteral("/com/dorvane/dozadazazevav"),
                                                     QStringLiteral("com.dorvane.dozadazazevav.Workspaces"),
                                                     QStringLiteral("List")),
                      QDBus::Block, 5000);
        QCOMPARE(listed.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(connections, 0);

        // The count is checked again after the application terminates, since shutting down could
        // also make a request.
        app.terminate();
        QVERIFY(app.waitForFinished(10'000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(connections, 0);
        QDBusConnection::disconnectFromBus(QStringLiteral("hostile peer"));
    }
};

QTEST_GUILESS_MAIN(ShellHostileTextTest)
#include "tst_shellhostiletext.moc"
