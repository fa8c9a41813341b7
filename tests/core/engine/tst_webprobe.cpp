/*
 * Checks WebProbe::probe(port, limit) against a helper server process that test::PortsListener
 * starts with flags for the address family and the kind of reply. Any HTTP status, a redirect
 * included, must count as an answer, and a reply that is not HTTP must not. The timing checks tell
 * an early return, on an answer or a refused connection, from waiting out the limit on a silent
 * listener.
 */
#include "core/engine/WebProbe.h"
#include "helpers/ports_listener_client.h"

#include <QElapsedTimer>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tovik;

namespace {

// A loopback port on which nothing listens: one the system handed out and took back.
qint64 closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Value-initialised, so sin_port is zero and bind lets the system pick a free loopback port,
    // which getsockname then reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The port comes back in network byte order; the socket is already closed, so nothing listens
    // on it.
    return ntohs(address.sin_port);
}

} // namespace

class TestWebProbe : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anHttpAnswerCounts_data() {
        QTest::addColumn<QStringList>("server");
        QTest::addColumn<bool>("answers");
        QTest::newRow("200 over IPv4") << QStringList{"--v4", "--http", "200"} << true;
        QTest::newRow("405 for HEAD still counts") << QStringList{"--v4", "--http", "405"} << true;
        QTest::newRow("500 counts") << QStringList{"--v4", "--http", "500"} << true;
        QTest::newRow("a redirect elsewhere is not followed") << QStringList{"--v4", "--redirect"} << true;
        QTest::newRow("200 over IPv6 only") << QStringList{"--v6", "--http", "200"} << true;
        QTest::newRow("an answer that is not HTTP") << QStringList{"--v4", "--garbage"} << false;
    }
    void anHttpAnswerCounts() {
        QFETCH(QStringList, server);
        QFETCH(bool, answers);
        test::PortsListener listener;
        if (!listener.start(server)) {
            if (server.contains("--v6"))
                QSKIP("this machine has no IPv6 loopback address");
            QFAIL("the test server did not start");
        }
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(WebProbe::probe(listener.ports.first(), 10), answers);
        // The limit is 10, so ending under 5000 ms shows the reply, not the limit, ended the
        // probe.
        QVERIFY2(timer.elapsed() < 5000, "an answer ends the probe at once");
    }

    void silentListenerIsFalseAtTheLimit() {
        test::PortsListener listener; // listens, never accepts, never answers
        QVERIFY(listener.start({"--v4"}));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!WebProbe::probe(listener.ports.first(), 0.5));
        // A 0.5 limit should take about 500 ms; 450 leaves 50 ms of slack, and the 5000 ms ceiling
        // catches a probe that ignores the limit.
        QVERIFY(timer.elapsed() >= 450);
        QVERIFY(timer.elapsed() < 5000);
    }

    void closedPortIsFalseAtOnce() {
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!WebProbe::probe(closedPort(), 10));
        QVERIFY2(timer.elapsed() < 5000, "a refused connection does not wait for the limit");
    }

    void impossiblePortsAreFalse_data() {
        QTest::addColumn<qint64>("port");
        QTest::newRow("zero") << qint64(0);
        QTest::newRow("negative") << qint64(-80);
        // 65616 is 65536 plus 80, so a probe that cut the port to 16 bits would reach port 80; the
        // row expects false.
        QTest::newRow("beyond 65535") << qint64(65536 + 80);
    }
    void impossiblePortsAreFalse() {
        QFETCH(qint64, port);
        QVERIFY(!WebProbe::probe(port, 1));
    }
};

QTEST_GUILESS_MAIN(TestWebProbe)
#include "tst_webprobe.moc"
