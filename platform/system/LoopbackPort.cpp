/*
 * Probes and talks to local TCP listeners using only non-blocking sockets. accepts() waits on one
 * connect at a time, first over IPv4 and then over IPv6. exchange() instead runs an Attempt for
 * each family side by side in one poll() loop. After every read, each Attempt hands all the bytes
 * received so far to the caller's judge, and the first accepted answer ends the exchange.
 */
#include "platform/system/LoopbackPort.h"

#include "platform/system/FileDescriptor.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace tovik::platform::LoopbackPort {

namespace {

// Starts a non-blocking connection; the descriptor is closed when the family is missing (a
// system without IPv6) or the connection failed at once. `connected` tells whether it already is.
FileDescriptor startConnection(int family, quint16 port, bool& connected) {
    FileDescriptor fd(::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.isOpen())
        return fd;
    int result;
    if (family == AF_INET6) {
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(port);
        address.sin6_addr = in6addr_loopback;
        result = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } else {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        result = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    // A connect to loopback may finish at once; otherwise EINPROGRESS leaves it pending until
    // poll() reports the socket writable. Any other error, such as ECONNREFUSED when nothing
    // listens, closes the descriptor.
    connected = result == 0;
    if (result != 0 && errno != EINPROGRESS)
        fd.reset();
    return fd;
}

bool connectionSucceeded(int fd) {
    int error = 0;
    socklen_t length = sizeof error;
    // SO_ERROR holds the outcome of the pending connect. A refused connect also wakes poll(), so
    // readiness alone does not mean success.
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

int pollTimeout(std::chrono::steady_clock::time_point deadline) {
    const auto remaining =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    // Rounded up so that 0.3 ms left gives 1 rather than a zero timeout that would end the wait
    // early; clamped because poll() takes an int.
    return static_cast<int>(std::clamp<long long>(remaining, 0, INT_MAX));
}

bool acceptsOn(int family, quint16 port, std::chrono::milliseconds limit) {
    bool connected = false;
    const FileDescriptor fd = startConnection(family, port, connected);
    // A connect that finished at once needs no wait, and a closed descriptor means the connect
    // failed at once.
    if (!fd.isOpen() || connected)
        return connected;
    pollfd pending{fd.get(), POLLOUT, 0};
    int ready;
    do {
        ready = ::poll(&pending, 1, static_cast<int>(std::min<long long>(limit.count(), INT_MAX)));
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && connectionSucceeded(fd.get());
}

// One connection of exchange(): connect, send the request, read until the judge decides.
class Attempt final {
public:
    Attempt(int family, quint16 port, const QByteArray& request, const Judge& judge)
        : m_request(request), m_judge(judge) {
        m_fd = startConnection(family, port, m_connected);
        if (m_connected)
            m_connected = sendRequest();
    }

    bool isOpen() const { return m_fd.isOpen(); }
    bool accepted() const { return m_accepted; }
    pollfd pollEntry() const { return {m_fd.get(), static_cast<short>(m_connected ? POLLIN : POLLOUT), 0}; }

    void handle(short events) {
        if (!isOpen())
            return;
        if (!m_connected) {
            // Checked first, since a refused connect also wakes poll().
            if (!connectionSucceeded(m_fd.get()))
                m_fd.reset();
            else if (events & (POLLOUT | POLLIN))
                m_connected = sendRequest();
            else if (events & (POLLERR | POLLHUP))
                m_fd.reset();
            return;
        }
        char buffer[1024];
        const ssize_t n = ::recv(m_fd.get(), buffer, sizeof buffer, 0);
        if (n < 0) {
            // EAGAIN or EINTR means there was nothing to read this time; the socket stays open for
            // the next poll().
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                m_fd.reset();
            return;
        }
        if (n == 0) {
            // The server hung up: the judge gets a last look at everything with closed set, and
            // only Accept counts.
            m_accepted = m_judge(m_received, true) == Verdict::Accept;
            m_fd.reset();
            return;
        }
        // Bytes pile up across reads, so the judge always sees the answer from its first byte.
        m_received.append(buffer, n);
        switch (m_judge(m_received, false)) {
        case Verdict::NeedMore:
            break;
        case Verdict::Accept:
            m_accepted = true;
            m_fd.reset();
            break;
        case Verdict::Reject:
            m_fd.reset();
            break;
        }
    }

private:
    bool sendRequest() {
        // A request far smaller than any socket buffer goes out whole in one send.
        const ssize_t sent =
            ::send(m_fd.get(), m_request.constData(), static_cast<size_t>(m_request.size()), MSG_NOSIGNAL);
        if (sent != m_request.size()) {
            m_fd.reset();
            return false;
        }
        return true;
    }

    FileDescriptor m_fd;
    bool m_connected = false;
    bool m_accepted = false;
    const QByteArray& m_request;
    const Judge& m_judge;
    QByteArray m_received;
};

} // namespace

bool accepts(quint16 port, std::chrono::milliseconds limit) {
    // IPv6 is tried only when IPv4 finds no listener, so the whole call can take up to twice the
    // limit.
    return acceptsOn(AF_INET, port, limit) || acceptsOn(AF_INET6, port, limit);
}

bool exchange(quint16 port, const QByteArray& request, std::chrono::steady_clock::time_point deadline,
              const Judge& judge) {
    std::array<Attempt, 2> attempts{Attempt(AF_INET6, port, request, judge),
                                    Attempt(AF_INET, port, request, judge)};
    for (;;) {
        std::array<pollfd, 2> entries{};
        std::array<Attempt*, 2> owners{};
        nfds_t count = 0;
        for (Attempt& attempt : attempts) {
            // An accepted attempt has already closed its descriptor, so acceptance must be checked
            // before openness.
            if (attempt.accepted())
                return true;
            if (!attempt.isOpen())
                continue;
            entries[count] = attempt.pollEntry();
            owners[count] = &attempt;
            ++count;
        }
        if (count == 0)
            return false;
        const int timeout = pollTimeout(deadline);
        if (timeout <= 0)
            return false;
        const int ready = ::poll(entries.data(), count, timeout);
        // On EINTR ready is negative, so no entry is handled and the loop recomputes the timeout
        // from the deadline.
        if (ready < 0 && errno != EINTR)
            return false;
        for (nfds_t i = 0; ready > 0 && i < count; ++i) {
            if (entries[i].revents != 0)
                owners[i]->handle(entries[i].revents);
        }
    }
}

} // namespace tovik::platform::LoopbackPort
