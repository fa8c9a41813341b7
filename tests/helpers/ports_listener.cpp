// A process that listens on loopback TCP ports for the port-scanner and web-probe tests.
//
//   ports_listener [--v4] [--v6] [--port N] [--port6 N] [--child] [--ignore-term]
//                  [--child-ignore-term] [--http CODE | --redirect | --garbage] [--name NAME]
//                  [--life SECONDS]
//
// --v4 / --v6 listen on 127.0.0.1 / ::1 on a free port; --port / --port6 on a given one (each
// option may repeat). --child forks a child that listens on a free 127.0.0.1 port of its own.
// Without an answer option connections are never accepted, so a client waits in silence.
// Once everything listens it prints one line and flushes:
//   ready <pid> <port>... [child <pid> <port>]
// Nothing ever listens on any address but the loopback ones, and every process of it ends by
// itself after --life seconds (default 120) so that a failed test leaves nothing behind.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// None never accepts a connection; the other three accept each one, read the request and write one
// fixed answer.
enum class Answer { None, Http, Redirect, Garbage };

// Binds only to a loopback address, and port 0 lets the kernel choose a free one, which portOf
// reads back; any failure ends the whole process with status 2.
int listenOn(int family, int port) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::perror("socket");
        std::exit(2);
    }
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    int result;
    if (family == AF_INET6) {
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(static_cast<uint16_t>(port));
        address.sin6_addr = in6addr_loopback;
        result = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } else {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        result = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    // With a backlog of 16, connections that are never accepted still wait in the queue, which is
    // how a client waits in silence under Answer::None.
    if (result != 0 || ::listen(fd, 16) != 0) {
        std::perror("bind/listen");
        std::exit(2);
    }
    return fd;
}

// Needed after binding to port 0, since the chosen port is known only through getsockname.
int portOf(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

void answer(int connection, Answer kind, int code) {
    // Each recv waits at most two seconds, so a client that sends nothing still gets the reply
    // once the limit runs out.
    timeval limit{2, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string request;
    char buffer[1024];
    // Reads until the blank line ending HTTP headers, the peer closing, or the time limit; what
    // the request says is never looked at.
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        request.append(buffer, static_cast<size_t>(n));
    }
    std::string reply;
    if (kind == Answer::Http)
        reply =
            "HTTP/1.1 " + std::to_string(code) + " Status\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    else if (kind == Answer::Redirect)
        reply = "HTTP/1.1 301 Moved Permanently\r\nLocation: http://example.invalid/\r\nContent-Length: 0\r\n"
                "Connection: close\r\n\r\n";
    else
        reply = "SSH-2.0-NotHttp\r\n";
    ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
    ::close(connection);
}

// Connections are answered one after another in this one thread, so a slow client delays the rest.
[[noreturn]] void serve(const std::vector<int>& listeners, Answer kind, int code) {
    std::vector<pollfd> entries;
    for (int fd : listeners)
        entries.push_back({fd, POLLIN, 0});
    for (;;) {
        // pause returns only after a handled signal; SIGALRM or an unignored SIGTERM ends the
        // process instead.
        if (kind == Answer::None || entries.empty()) {
            ::pause();
            continue;
        }
        // No time-out; an interrupted or failed poll simply starts over.
        if (::poll(entries.data(), entries.size(), -1) <= 0)
            continue;
        for (const pollfd& entry : entries) {
            if (entry.revents & POLLIN) {
                const int connection = ::accept4(entry.fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection >= 0)
                    answer(connection, kind, code);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> listeners;
    bool child = false;
    bool ignoreTerm = false;
    bool childIgnoresTerm = false;
    Answer kind = Answer::None;
    int code = 200;
    // Seconds for alarm, whose SIGALRM ends the process by default; "--life 0" sets no alarm at
    // all.
    unsigned life = 120;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Takes the next argument as this option's value and moves i past it; a missing value ends
        // the run with status 2.
        const auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", option.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        // Sockets open as their options are read, so the ready line lists ports in option order:
        // "--v6 --v4" prints the IPv6 port first.
        if (option == "--v4")
            listeners.push_back(listenOn(AF_INET, 0));
        else if (option == "--v6")
            listeners.push_back(listenOn(AF_INET6, 0));
        else if (option == "--port")
            listeners.push_back(listenOn(AF_INET, std::atoi(value())));
        else if (option == "--port6")
            listeners.push_back(listenOn(AF_INET6, std::atoi(value())));
        else if (option == "--child")
            child = true;
        else if (option == "--ignore-term")
            ignoreTerm = true;
        else if (option == "--child-ignore-term")
            childIgnoresTerm = true;
        else if (option == "--http") {
            kind = Answer::Http;
            // atoi gives 0 for non-numeric text, and in the same way "--port x" listens on a free
            // port.
            code = std::atoi(value());
        } else if (option == "--redirect")
            kind = Answer::Redirect;
        else if (option == "--garbage")
            kind = Answer::Garbage;
        else if (option == "--name")
            ::prctl(PR_SET_NAME, value(), 0, 0, 0);
        else if (option == "--life")
            life = static_cast<unsigned>(std::atoi(value()));
        else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }
    ::alarm(life);
    if (ignoreTerm)
        std::signal(SIGTERM, SIG_IGN);

    std::string childPart;
    if (child) {
        int channel[2];
        if (::pipe(channel) != 0)
            return 2;
        const pid_t pid = ::fork();
        if (pid < 0)
            return 2;
        // An alarm is not carried across fork, so the child sets its own; SIGTERM is set either
        // way because the parent's ignored disposition would otherwise be inherited.
        if (pid == 0) {
            ::close(channel[0]);
            ::alarm(life);
            std::signal(SIGTERM, childIgnoresTerm ? SIG_IGN : SIG_DFL);
            // The child closes its copies of the parent's listeners so that only the parent holds
            // them.
            for (int fd : listeners)
                ::close(fd);
            const int own = listenOn(AF_INET, 0);
            const int port = portOf(own);
            // The port goes over the pipe as a raw int, and the parent blocks reading it, so
            // "ready" is printed only after the child listens.
            if (::write(channel[1], &port, sizeof port) != sizeof port)
                return 2;
            ::close(channel[1]);
            // serve never returns, so the child never reaches the parent's code below.
            serve({own}, kind, code);
        }
        ::close(channel[1]);
        int port = 0;
        if (::read(channel[0], &port, sizeof port) != sizeof port)
            return 2;
        ::close(channel[0]);
        childPart = " child " + std::to_string(pid) + " " + std::to_string(port);
    }

    // For example "ready 1200 40001 40002 child 1201 40003", with the parent's ports in option
    // order.
    std::string line = "ready " + std::to_string(::getpid());
    for (int fd : listeners)
        line += " " + std::to_string(portOf(fd));
    line += childPart + "\n";
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
    serve(listeners, kind, code);
}
