/*
 * Checks that LinuxSessionEvents turns logind's changes, sent over a private system bus, into its
 * sleep, lock and seat signals, in order and with no extra ones. Each row starts its own
 * dbus-daemon with a FakeDesktopBus acting as logind, and sets or removes XDG_SESSION_ID before
 * the listener exists. The listener then asks the fake for its session, by id or by pid when the
 * variable is missing, and the test takes that call to check it. The commands sent to the fake
 * must then produce exactly the expected event names. A second test expects silence when logind or
 * the bus itself is missing.
 */
#include "FakeDesktopBus.h"

#include "platform/desktop/power/SessionEventsLinux.h"
#include "support/PrivateBus.h"

#include <QTest>

using namespace tovik::platform;
using namespace tovik::test;

namespace {

// The events in the order they came.
class EventLog final {
public:
    // Every one of the six signals gets a lambda that appends the signal's name, with the listener
    // as the connection's context.
    explicit EventLog(SessionEvents& events) {
        // Takes a pointer to a SessionEvents signal without arguments, so one helper serves all
        // six.
        const auto log = [&](void (SessionEvents::*signal)(), const char* name) {
            QObject::connect(&events, signal, &events,
                             [this, name] { entries.append(QString::fromLatin1(name)); });
        };
        log(&SessionEvents::willSleep, "willSleep");
        log(&SessionEvents::didWake, "didWake");
        log(&SessionEvents::screenLocked, "screenLocked");
        log(&SessionEvents::screenUnlocked, "screenUnlocked");
        log(&SessionEvents::sessionResignedActive, "sessionResignedActive");
        log(&SessionEvents::sessionBecameActive, "sessionBecameActive");
    }
    QStringList entries;
};

} // namespace

class TestSessionEventsLinux : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void logindChangesReachTheListener_data() {
        QTest::addColumn<QByteArray>("sessionId"); // empty: found by pid
        QTest::addColumn<QList<QByteArray>>("commands");
        QTest::addColumn<QStringList>("events");

        QTest::newRow("sleep and wake") << QByteArray("31") << QList<QByteArray>{"sleep true", "sleep false"}
                                        << QStringList{"willSleep", "didWake"};
        // Four commands give only two events: the first "locked false" changes nothing, and the
        // second "locked true" repeats a state that is already there.
        QTest::newRow("lock and unlock")
            << QByteArray("31")
            << QList<QByteArray>{"locked false", "locked true", "locked true", "locked false"}
            << QStringList{"screenLocked", "screenUnlocked"};
        // A lock on another session is not ours, so only the sleep between the two foreign locks
        // reaches the log.
        QTest::newRow("another session locks: not ours")
            << QByteArray("31")
            << QList<QByteArray>{"foreign-locked true", "sleep true", "foreign-locked false"}
            << QStringList{"willSleep"};
        // No session id, so the session is looked up by pid. The seat changes and the locks are
        // logged in the order they came.
        QTest::newRow("another user takes the seat and leaves it")
            << QByteArray() << QList<QByteArray>{"active false", "locked true", "active true", "locked false"}
            << QStringList{"sessionResignedActive", "screenLocked", "sessionBecameActive", "screenUnlocked"};
    }
    void logindChangesReachTheListener() {
        QFETCH(QByteArray, sessionId);
        QFETCH(QList<QByteArray>, commands);
        QFETCH(QStringList, events);

        PrivateBus system;
        if (!system.isRunning())
            QSKIP("dbus-daemon is needed for a bus of the test's own");
        FakeDesktopBus logind(system.address(), {QStringLiteral("logind")});
        QVERIFY(logind.isReady());
        ScopedEnv session("XDG_SESSION_ID", sessionId.isEmpty() ? std::nullopt : std::optional(sessionId));
        // The data tag names the connection, so each row gets a connection of its own.
        // connectToBus hands back an existing connection when the name is already in use.
        LinuxSessionEvents sessionEvents(
            QDBusConnection::connectToBus(system.address(), QString::fromLatin1(QTest::currentDataTag())));
        EventLog log(sessionEvents);

        // The lookup call the fake recorded, as JSON; it is empty when the call never came.
        const QJsonObject lookup = logind.takeCall(sessionId.isEmpty() ? QStringLiteral("GetSessionByPID")
                                                                       : QStringLiteral("GetSession"));
        QVERIFY(!lookup.isEmpty());
        if (sessionId.isEmpty())
            QCOMPARE(lookup[QLatin1String("pid")].toInteger(), QCoreApplication::applicationPid());
        else
            QCOMPARE(lookup[QLatin1String("id")].toString(), QString::fromLatin1(sessionId));

        for (const QByteArray& command : commands)
            QVERIFY(logind.command(command));
        // Waits until the log matches, then waits 100 ms more and compares again, so that a late
        // or repeated event still fails the row.
        QTRY_COMPARE(log.entries, events);
        QTest::qWait(100);
        QCOMPARE(log.entries, events);
    }

    void withoutLogindOrSystemBusNothingComes() {
        PrivateBus system;
        if (!system.isRunning())
            QSKIP("dbus-daemon is needed for a bus of the test's own");
        // A bus with no logind on it, and an address whose socket does not exist. Neither listener
        // may produce an event within 200 ms.
        LinuxSessionEvents withoutLogind(
            QDBusConnection::connectToBus(system.address(), QStringLiteral("bare")));
        LinuxSessionEvents withoutBus(QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nobus")));
        EventLog first(withoutLogind);
        EventLog second(withoutBus);
        QTest::qWait(200);
        QVERIFY(first.entries.isEmpty());
        QVERIFY(second.entries.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSessionEventsLinux)
#include "tst_sessioneventslinux.moc"
