/*
 * Tests LinuxNotifications against a fake notification server on a private bus. The fake records
 * each GetCapabilities and Notify call, so a test can read the summary, body, hints and actions
 * that were sent. On command it can also invoke an action on a given notification id. The cases
 * cover escaping the body for a server that reads markup, each post becoming a new notification,
 * action signals limited to this object's own ids, and a missing server or bus that makes post do
 * nothing without failing.
 */
#include "FakeDesktopBus.h"

#include "platform/desktop/notifications/NotificationsLinux.h"
#include "support/PrivateBus.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace tovik::platform;
using namespace tovik::test;

class TestNotificationsLinux : public QObject {
    Q_OBJECT

private:
    QDBusConnection connect(const PrivateBus& bus) {
        // Each call connects under a fresh name, client1, client2 and so on, because a name
        // already in use would hand back an older connection that may belong to an earlier test's
        // bus.
        return QDBusConnection::connectToBus(bus.address(), QStringLiteral("client%1").arg(++m_connections));
    }
    // Counts across every test of the case, so connection names never repeat within the process.
    int m_connections = 0;

private Q_SLOTS:
    // A fake started as notifications-markup stands for a server that reads markup. For such a
    // server only &, < and > are replaced by entities, while quotes, apostrophes and newlines pass
    // unchanged. For example, make <target> && becomes make &lt;target&gt; &amp;&amp;.
    void sendsTitleBodyAndSound_data() {
        QTest::addColumn<bool>("serverReadsMarkup");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("withSound");
        QTest::addColumn<QString>("sentBody");

        const QString special = QStringLiteral("make <target> && echo \"done\" > 'log'\nnext line");
        QTest::newRow("plain text server gets the body as it stands") << false << special << true << special;
        QTest::newRow("markup server gets ampersand and angle brackets escaped")
            << true << special << false
            << QStringLiteral("make &lt;target&gt; &amp;&amp; echo \"done\" &gt; 'log'\nnext line");
        QTest::newRow("markup server, nothing to escape")
            << true << QStringLiteral("3 steps done") << true << QStringLiteral("3 steps done");
    }
    void sendsTitleBodyAndSound() {
        QFETCH(bool, serverReadsMarkup);
        QFETCH(QString, body);
        QFETCH(bool, withSound);
        QFETCH(QString, sentBody);

        PrivateBus bus;
        if (!bus.isRunning())
            QSKIP("dbus-daemon is needed for a bus of the test's own");
        FakeDesktopBus server(bus.address(), {serverReadsMarkup ? QStringLiteral("notifications-markup")
                                                                : QStringLiteral("notifications")});
        QVERIFY(server.isReady());
        LinuxNotifications notifications(connect(bus));
        // With a server on the bus isAuthorised is true; the tests without a server show it false.
        QVERIFY(notifications.isAuthorised());

        notifications.post({QStringLiteral("Site had a problem"), body, withSound, QString()});

        // post must ask the server for its capabilities as well as send Notify.
        QVERIFY(!server.takeCall(QStringLiteral("GetCapabilities")).isEmpty());
        const QJsonObject notify = server.takeCall(QStringLiteral("Notify"));
        QVERIFY(!notify.isEmpty());
        QCOMPARE(notify[QLatin1String("summary")].toString(), QStringLiteral("Site had a problem"));
        QCOMPARE(notify[QLatin1String("body")].toString(), sentBody);
        QCOMPARE(notify[QLatin1String("app")].toString(), QStringLiteral("Tovik Launcher 2"));
        // A replaces id of 0 asks the server for a new notification instead of updating an
        // existing one.
        QCOMPARE(notify[QLatin1String("replaces")].toInt(), 0);
        QCOMPARE(notify[QLatin1String("actions")].toArray().size(),
                 0); // nothing can grant window access here
        const QJsonObject hints = notify[QLatin1String("hints")].toObject();
        QCOMPARE(hints[QLatin1String("desktop-entry")].toString(),
                 QStringLiteral("com.dorvane.dozadazazevav"));
        QCOMPARE(hints.contains(QLatin1String("sound-name")), withSound);
        // A post with sound carries a sound-name hint; a post without it sets suppress-sound to
        // true instead.
        QCOMPARE(hints[QLatin1String("suppress-sound")].toBool(), !withSound);
    }

    void eachPostIsItsOwnNotification() {
        PrivateBus bus;
        if (!bus.isRunning())
            QSKIP("dbus-daemon is needed for a bus of the test's own");
        FakeDesktopBus server(bus.address(), {QStringLiteral("notifications")});
        QVERIFY(server.isReady());
        LinuxNotifications notifications(connect(bus));

        notifications.post({QStringLiteral("First"), QString(), false, QString()});
        notifications.post({QStringLiteral("Second"), QString(), false, QString()});

        QCOMPARE(server.takeCall(QStringLiteral("Notify"))[QLatin1String("summary")].toString(),
                 QStringLiteral("First"));
        const QJsonObject second = server.takeCall(QStringLiteral("Notify"));
        QCOMPARE(second[QLatin1String("summary")].toString(), QStringLiteral("Second"));
        // The second post also carries replaces 0, so it stands beside the first rather than
        // overwriting it.
        QCOMPARE(second[QLatin1String("replaces")].toInt(), 0);
    }

    void reportsActionsOfItsOwnNotificationsOnly() {
        PrivateBus bus;
        if (!bus.isRunning())
            QSKIP("dbus-daemon is needed for a bus of the test's own");
        FakeDesktopBus server(bus.address(), {QStringLiteral("notifications")});
        QVERIFY(server.isReady());
        LinuxNotifications notifications(connect(bus));
        QSignalSpy actions(&notifications, &Notifications::actionInvoked);

        notifications.post({QStringLiteral("Site is ready"), QString(), false, QString()});
        QVERIFY(!server.takeCall(QStringLiteral("Notify")).isEmpty());
        // The id reaches us after the server has recorded the call; until then a click on it is
        // not known to be ours.
        QDeadlineTimer deadline(5000);
        // Invokes id 1 every 20 ms until a signal arrives or five seconds pass. Invocations sent
        // before the id is known are dropped, so several may be sent here, but exactly one signal
        // must come.
        while (actions.isEmpty() && !deadline.hasExpired()) {
            QVERIFY(server.command("invoke 1 default"));
            QTest::qWait(20);
        }
        QCOMPARE(actions.size(), 1);
        QCOMPARE(actions.takeFirst()[0].toString(), QStringLiteral("default"));

        // Id 7 was never returned to this object, so only the action on id 1 may be reported; the
        // 50 ms wait that follows makes sure no late signal for id 7 turns up.
        QVERIFY(server.command("invoke 7 default")); // another program's notification
        QVERIFY(server.command("invoke 1 details"));
        QTRY_COMPARE(actions.size(), 1);
        QCOMPARE(actions[0][0].toString(), QStringLiteral("details"));
        QTest::qWait(50);
        QCOMPARE(actions.size(), 1);
    }

    void withoutServerNothingIsShownAndNothingFails() {
        PrivateBus bus;
        if (!bus.isRunning())
            QSKIP("dbus-daemon is needed for a bus of the test's own");
        LinuxNotifications notifications(connect(bus));
        QVERIFY(!notifications.isAuthorised());
        // Posting without a server must return at once with no error.
        notifications.post({QStringLiteral("Site is ready"), QStringLiteral("1 step done"), true, QString()});

        // A server that starts later gets only what is posted from then on.
        FakeDesktopBus server(bus.address(), {QStringLiteral("notifications")});
        QVERIFY(server.isReady());
        QVERIFY(!server.receivesCall(QStringLiteral("Notify"), 300));
        // isAuthorised is not fixed when the object is built: it turns true once a server is on
        // the bus.
        QVERIFY(notifications.isAuthorised());
    }

    void withoutBusNothingIsShownAndNothingFails() {
        // The socket path does not exist, so the connection is never connected, and both
        // construction and post must cope with that.
        LinuxNotifications notifications(QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nobus")));
        QVERIFY(!notifications.isAuthorised());
        notifications.post({QStringLiteral("Site is ready"), QStringLiteral("1 step done"), true, QString()});
        // Lets the event loop run, so anything that post left queued is handled before the test
        // ends.
        QTest::qWait(50);
    }
};

QTEST_GUILESS_MAIN(TestNotificationsLinux)
#include "tst_notificationslinux.moc"
