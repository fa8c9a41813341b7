/*
 * Tests the Linux keep-awake holder against fake desktop services on private D-Bus buses. The
 * session bus may carry the portal and the screen saver, and the system bus may carry logind. Each
 * test builds LinuxKeepAwake from one connection to each bus, calls hold and release, then reads
 * the calls the fakes recorded with takeCall, or uses receivesCall to check that none arrived
 * within a time limit. The cases cover one inhibition shared by several holders, the order in
 * which the services are asked, a service that starts after a refusal, and release when the holder
 * is destroyed.
 */
#include "FakeDesktopBus.h"

#include "platform/desktop/power/KeepAwakeLinux.h"
#include "support/PrivateBus.h"

#include <QTest>

using namespace tovik::platform;
using namespace tovik::test;

namespace {

// A connection of its own for every bus: a name already used would give back the old connection.
QDBusConnection connectTo(const PrivateBus& bus) {
    // The counter is static, so names run connection1, connection2 and so on across every test
    // function in the process and never repeat.
    static int connections = 0;
    return QDBusConnection::connectToBus(bus.address(), QStringLiteral("connection%1").arg(++connections));
}

// The socket path does not exist, so this connection is never connected; tests use it where the
// system bus, and logind with it, must be absent.
QDBusConnection noBus() {
    return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                         QStringLiteral("nobus"));
}

} // namespace

class TestKeepAwakeLinux : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every test starts its own dbus-daemon through PrivateBus, so without that executable the
    // whole case is skipped rather than failing test by test.
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is needed for buses of the test's own");
    }

    void twoHoldersShareOneInhibition() {
        PrivateBus session;
        // Only the portal runs and the system connection leads nowhere, so every Inhibit call in
        // this test must land on this fake.
        FakeDesktopBus portal(session.address(), {QStringLiteral("portal")});
        QVERIFY(portal.isReady());
        LinuxKeepAwake keepAwake(connectTo(session), noBus());

        const std::optional<quint32> first = keepAwake.hold(QStringLiteral("Tovik Launcher: Site is open"));
        QVERIFY(first);
        const QJsonObject inhibit = portal.takeCall(QStringLiteral("Inhibit"));
        QCOMPARE(inhibit[QLatin1String("flags")].toInt(), 4 | 8); // suspend and idle
        QCOMPARE(inhibit[QLatin1String("reason")].toString(), QStringLiteral("Tovik Launcher: Site is open"));

        // A second hold while the first is active must return a different id without sending
        // another Inhibit; receivesCall waits up to 200 ms and must see nothing.
        const std::optional<quint32> second = keepAwake.hold(QStringLiteral("Tovik Launcher: Blog is open"));
        QVERIFY(second);
        QVERIFY(*second != *first);
        QVERIFY(!portal.receivesCall(QStringLiteral("Inhibit"), 200));

        // The holds are counted per id: releasing the first id twice must not take away the second
        // holder's share, so no Close may reach the portal yet.
        keepAwake.release(*first);
        keepAwake.release(*first); // released twice: still held by the second holder
        QVERIFY(!portal.receivesCall(QStringLiteral("Close"), 200));
        keepAwake.release(*second);
        // Only the release of the last active id closes the portal's inhibition.
        QVERIFY(!portal.takeCall(QStringLiteral("Close")).isEmpty());

        // Once everything is released, a new hold starts a fresh inhibition with its own Inhibit
        // call instead of reusing the closed one.
        QVERIFY(keepAwake.hold(QStringLiteral("again")));
        QVERIFY(!portal.takeCall(QStringLiteral("Inhibit")).isEmpty());
    }

    // Each row names the session fakes to start, whether logind runs on the system bus, the
    // service that should end up granting, and the call that service should see on release. For
    // example, in the second row the portal refuses, so the screen saver grants and UnInhibit is
    // expected. In the last row no service grants, so hold returns no id.
    void asksEachWayInTurn_data() {
        QTest::addColumn<QStringList>("sessionServices");
        QTest::addColumn<bool>("logindRuns");
        QTest::addColumn<QString>("granting"); // the service that holds it; empty: none
        QTest::addColumn<QString>("releaseCall");

        QTest::newRow("portal") << QStringList{"portal", "screensaver"} << true << "portal"
                                << "Close";
        QTest::newRow("portal refuses: screen saver")
            << QStringList{"portal-refusing", "screensaver"} << true << "screensaver"
            << "UnInhibit";
        QTest::newRow("no session services: logind") << QStringList{} << true << "logind"
                                                     << "Released";
        QTest::newRow("portal refuses, no screen saver: logind")
            << QStringList{"portal-refusing"} << true << "logind"
            << "Released";
        QTest::newRow("nothing grants it") << QStringList{"portal-refusing"} << false << ""
                                           << "";
    }
    void asksEachWayInTurn() {
        QFETCH(QStringList, sessionServices);
        QFETCH(bool, logindRuns);
        QFETCH(QString, granting);
        QFETCH(QString, releaseCall);

        PrivateBus session;
        PrivateBus system;
        std::optional<FakeDesktopBus> sessionFakes;
        std::optional<FakeDesktopBus> logind;
        // With no session services the session bus still runs but offers nothing, so hold has to
        // fall through to logind on the system bus.
        if (!sessionServices.isEmpty())
            QVERIFY(sessionFakes.emplace(session.address(), sessionServices).isReady());
        if (logindRuns)
            QVERIFY(logind.emplace(system.address(), QStringList{QStringLiteral("logind")}).isReady());
        LinuxKeepAwake keepAwake(connectTo(session), connectTo(system));

        // Twice: a way that refused the first time is asked again the next time.
        for (int round = 0; round < 2; ++round) {
            const std::optional<quint32> id = keepAwake.hold(QStringLiteral("Tovik Launcher: Site is open"));
            QCOMPARE(id.has_value(), !granting.isEmpty());
            // A refusing portal is still asked first in each round, and its fake records that call
            // under the service name portal.
            if (sessionServices.contains(QLatin1String("portal-refusing"))) {
                QCOMPARE(
                    sessionFakes->takeCall(QStringLiteral("Inhibit"))[QLatin1String("service")].toString(),
                    QStringLiteral("portal"));
            }
            if (!id)
                continue;
            // logind lives on the system bus fake; every other granting service lives on the
            // session fake.
            FakeDesktopBus& holder = granting == QLatin1String("logind") ? *logind : *sessionFakes;
            const QJsonObject inhibit = holder.takeCall(QStringLiteral("Inhibit"));
            QCOMPARE(inhibit[QLatin1String("service")].toString(), granting);
            if (granting == QLatin1String("logind")) {
                QCOMPARE(inhibit[QLatin1String("what")].toString(), QStringLiteral("sleep:idle"));
                QCOMPARE(inhibit[QLatin1String("mode")].toString(), QStringLiteral("block"));
                QVERIFY(!holder.receivesCall(QStringLiteral("Released"), 200)); // the descriptor is held
            }
            keepAwake.release(*id);
            QVERIFY(!holder.takeCall(releaseCall).isEmpty());
        }
    }

    // The first hold finds nothing on either bus and fails. After the screen saver fake starts,
    // the next hold finds it without LinuxKeepAwake being rebuilt.
    void aWayThatAppearsLaterIsUsedAtTheNextRequest() {
        PrivateBus session;
        LinuxKeepAwake keepAwake(connectTo(session), noBus());
        QVERIFY(!keepAwake.hold(QStringLiteral("first")));

        FakeDesktopBus screenSaver(session.address(), {QStringLiteral("screensaver")});
        QVERIFY(screenSaver.isReady());
        QVERIFY(keepAwake.hold(QStringLiteral("second")));
        QCOMPARE(screenSaver.takeCall(QStringLiteral("Inhibit"))[QLatin1String("reason")].toString(),
                 QStringLiteral("second"));
    }

    void destroyingLetsGo() {
        PrivateBus session;
        FakeDesktopBus portal(session.address(), {QStringLiteral("portal")});
        QVERIFY(portal.isReady());
        {
            LinuxKeepAwake keepAwake(connectTo(session), noBus());
            QVERIFY(keepAwake.hold(QStringLiteral("Site")));
        }
        QVERIFY(!portal.takeCall(QStringLiteral("Close")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKeepAwakeLinux)
#include "tst_keepawakelinux.moc"
