// Whether a session bus may be reached at all, decided before the bus's module and its libraries
// are loaded: only an address of socket files that are all missing, or no address and no per-user
// socket, counts as no bus.

#include "platform/bus/ApplicationBus.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;

class TestApplicationBus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sessionBusMayBeReached_data() {
        QTest::addColumn<QString>("address"); // "%1" is a folder holding "socket" and "with space"
        QTest::addColumn<bool>("runtimeSocket");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("socket missing") << "unix:path=%1/none" << false << false;
        QTest::newRow("socket there") << "unix:path=%1/socket" << false << true;
        QTest::newRow("guid after a missing socket") << "unix:path=%1/none,guid=0123abcd" << false << false;
        QTest::newRow("both of two missing") << "unix:path=%1/none;unix:path=%1/gone" << false << false;
        QTest::newRow("one of two there") << "unix:path=%1/none;unix:path=%1/socket" << false << true;
        QTest::newRow("escaped path there") << "unix:path=%1/with%20space" << false << true;
        QTest::newRow("abstract socket") << "unix:abstract=/tmp/dbus-x" << false << true;
        QTest::newRow("network address") << "tcp:host=localhost,port=1" << false << true;
        QTest::newRow("no address, per-user socket") << "" << true << true;
        QTest::newRow("no address, no per-user socket") << "" << false << false;
    }
    void sessionBusMayBeReached() {
        QFETCH(QString, address);
        QFETCH(bool, runtimeSocket);
        QFETCH(bool, reachable);
        QTemporaryDir folder;
        QTemporaryDir runtime;
        for (const QString& name : {QStringLiteral("socket"), QStringLiteral("with space")}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        if (runtimeSocket) {
            QFile socket(runtime.filePath(QStringLiteral("bus")));
            QVERIFY(socket.open(QIODevice::WriteOnly));
        }
        const test::ScopedEnv busAddress("DBUS_SESSION_BUS_ADDRESS",
                                         address.isEmpty() ? std::optional<QByteArray>()
                                                           : address.arg(folder.path()).toUtf8());
        const test::ScopedEnv runtimeFolder("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        QCOMPARE(platform::sessionBusMayBeReached(), reachable);
    }
};

QTEST_GUILESS_MAIN(TestApplicationBus)
#include "tst_applicationbus.moc"
