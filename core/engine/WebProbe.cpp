#include "core/engine/WebProbe.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tovik::WebProbe {

namespace {

// One connection attempt on one loopback address.
class Attempt final {
public:
    Attempt(int family, quint16 port, const QByteArray& request) : m_request(request) {
        m_fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return; // no such address family here (a system without IPv6)
        int result;
        if (family == AF_INET6) {
            sockaddr_in6 address{};
            address.sin6_family = AF_INET6;
            address.sin6_port = htons(port);
            address.sin6_addr = in6addr_loopback;
            result = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        } else {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            result = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        }
        if (result == 0)
            m_connected = sendRequest();
        else if (errno != EINPROGRESS)
            fail();
    }
    ~Attempt() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Attempt(const Attempt&) = delete;
    Attempt& operator=(const Attempt&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    bool answered() const { return m_answered; }
    pollfd pollEntry() const { return {m_fd, static_cast<short>(m_connected ? POLLIN : POLLOUT), 0}; }

    void handle(short events) {
        if (!isOpen())
            return;
        if (!m_connected) {
            int error = 0;
            socklen_t length = sizeof error;
            if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
                fail();
                return;
            }
            if (events & (POLLOUT | POLLIN)) {
                m_connected = sendRequest();
            } else if (events & (POLLERR | POLLHUP)) {
                fail();
            }
            return;
        }
        char buffer[1024];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                fail();
            return;
        }
        if (n == 0) {
            // The server hung up; whatever it said before must stand on its own.
            m_answered = isStatusLine(m_received);
            fail();
            return;
        }
        m_received.append(buffer, n);
        const qsizetype lineEnd = m_received.indexOf('\n');
        if (lineEnd >= 0) {
            m_answered = isStatusLine(m_received.left(lineEnd));
            fail();
        } else if (m_received.size() > 4096 || !looksLikeHttpSoFar(m_received)) {
            fail();
        }
    }

private:
    bool sendRequest() {
        // The request is far smaller than any socket buffer, so one send takes it whole.
        const ssize_t sent =
            ::send(m_fd, m_request.constData(), static_cast<size_t>(m_request.size()), MSG_NOSIGNAL);
        if (sent != m_request.size()) {
            fail();
            return false;
        }
        return true;
    }

    void fail() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // "HTTP/1.1 405 Method Not Allowed": a version and a three-digit status.
    static bool isStatusLine(QByteArray line) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.startsWith("HTTP/"))
            return false;
        const qsizetype space = line.indexOf(' ');
        if (space < 0 || line.size() < space + 4)
            return false;
        for (qsizetype i = space + 1; i < space + 4; ++i) {
            if (line.at(i) < '0' || line.at(i) > '9')
                return false;
        }
        return line.size() == space + 4 || line.at(space + 4) == ' ';
    }

    static bool looksLikeHttpSoFar(const QByteArray& received) {
        static constexpr char prefix[] = "HTTP/";
        const qsizetype compared = std::min<qsizetype>(received.size(), sizeof prefix - 1);
        return std::memcmp(received.constData(), prefix, static_cast<size_t>(compared)) == 0;
    }

    int m_fd = -1;
    bool m_connected = false;
    bool m_answered = false;
    QByteArray m_request;
    QByteArray m_received;
};

} // namespace

bool probe(qint64 port, double timeoutSeconds) {
    if (port < 1 || port > 65535 || !(timeoutSeconds > 0))
        return false;
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(std::min(timeoutSeconds, 86400.0)));

    const QByteArray request = "HEAD / HTTP/1.1\r\nHost: localhost:" + QByteArray::number(port) +
                               "\r\nAccept: */*\r\nConnection: close\r\n\r\n";
    std::array<Attempt, 2> attempts{Attempt(AF_INET6, static_cast<quint16>(port), request),
                                    Attempt(AF_INET, static_cast<quint16>(port), request)};
    for (;;) {
        std::array<pollfd, 2> entries{};
        std::array<Attempt*, 2> owners{};
        nfds_t count = 0;
        for (Attempt& attempt : attempts) {
            if (attempt.answered())
                return true;
            if (!attempt.isOpen())
                continue;
            entries[count] = attempt.pollEntry();
            owners[count] = &attempt;
            ++count;
        }
        if (count == 0)
            return false;
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (remaining <= 0)
            return false;
        const int ready =
            ::poll(entries.data(), count, static_cast<int>(std::min<long long>(remaining, INT_MAX)));
        if (ready < 0 && errno != EINTR)
            return false;
        for (nfds_t i = 0; ready > 0 && i < count; ++i) {
            if (entries[i].revents != 0)
                owners[i]->handle(entries[i].revents);
        }
    }
}

} // namespace tovik::WebProbe
