#include "platform/desktop/power/QuitOnSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace tovik::platform {

namespace {

constexpr std::array<int, 3> quitSignals = {SIGTERM, SIGINT, SIGHUP};

// What else goes through the watcher's pipe besides signal numbers.
constexpr char loopAnswered = 0;
constexpr char stopWatching = char(0x7f);

std::atomic<int> writeEnd{-1};
std::atomic<int> watchWriteEnd{-1};
std::array<struct sigaction, quitSignals.size()> previousActions{};

extern "C" void onQuitSignal(int signal) {
    const int savedErrno = errno;
    const char number = static_cast<char>(signal);
    // A full pipe already holds a request to quit; losing a byte to the loop loses nothing.
    if (const int fd = writeEnd.load(); fd >= 0) [[maybe_unused]]
        const ssize_t written = ::write(fd, &number, 1);
    if (const int fd = watchWriteEnd.load(); fd >= 0) [[maybe_unused]]
        const ssize_t written = ::write(fd, &number, 1);
    errno = savedErrno;
}

void writeByte(int fd, char byte) {
    while (::write(fd, &byte, 1) < 0 && errno == EINTR) {
    }
}

} // namespace

QuitOnSignals::QuitOnSignals(std::function<void()> quit, QObject* parent)
    : QObject(parent), m_quit(quit ? std::move(quit) : [] { QCoreApplication::quit(); }) {
    if (writeEnd.load() >= 0)
        return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    int watchFds[2];
    if (::pipe2(watchFds, O_CLOEXEC) != 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    // The handler must never block on a full pipe; the watcher reads it blocking.
    ::fcntl(watchFds[1], F_SETFL, O_NONBLOCK);
    m_readEnd = fds[0];
    writeEnd.store(fds[1]);
    m_watchReadEnd = watchFds[0];
    watchWriteEnd.store(watchFds[1]);
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitOnSignals::onSignalled);
    // Asleep in read() until a signal comes: it costs the idle application no wake-up.
    m_watcher = std::thread([this] { watch(); });

    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < quitSignals.size(); ++i)
        ::sigaction(quitSignals[i], &action, &previousActions[i]);
}

QuitOnSignals::~QuitOnSignals() {
    if (m_notifier == nullptr)
        return;
    for (std::size_t i = 0; i < quitSignals.size(); ++i)
        ::sigaction(quitSignals[i], &previousActions[i], nullptr);
    const int watchWrite = watchWriteEnd.exchange(-1);
    writeByte(watchWrite, stopWatching);
    m_watcher.join();
    ::close(watchWrite);
    ::close(m_watchReadEnd);
    ::close(writeEnd.exchange(-1));
    ::close(m_readEnd);
}

void QuitOnSignals::onSignalled() {
    char numbers[16];
    while (::read(m_readEnd, numbers, sizeof numbers) > 0) {
    }
    // The loop is alive: the watcher stands down for this request.
    if (const int fd = watchWriteEnd.load(); fd >= 0)
        writeByte(fd, loopAnswered);
    m_quit();
}

void QuitOnSignals::watch() {
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> deadline;
    int pending = 0;
    int interruptions = 0;
    for (;;) {
        int timeout = -1;
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
            timeout = int(std::max<qint64>(0, left.count()));
        }
        pollfd watched{m_watchReadEnd, POLLIN, 0};
        const int ready = ::poll(&watched, 1, timeout);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) // the loop did not answer in time
            endNow(pending);
        char byte = 0;
        const ssize_t got = ::read(m_watchReadEnd, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || byte == stopWatching)
            return;
        if (byte == loopAnswered) {
            deadline.reset();
            continue;
        }
        const int signal = static_cast<unsigned char>(byte);
        // Each request the loop has not answered yet is given the same time.
        if (!deadline) {
            pending = signal;
            deadline = Clock::now() + std::chrono::milliseconds(m_answerBound.load());
        }
        // A hang-up often comes together with a SIGTERM when a session ends; only a person or a
        // program that asks twice means "now".
        if ((signal == SIGTERM || signal == SIGINT) && ++interruptions >= 2)
            endNow(signal);
    }
}

void QuitOnSignals::endNow(int signal) {
    const char* name = signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "SIGHUP";
    std::fprintf(stderr, "Tovik Launcher did not answer %s in time; ending it now.\n", name);
    if (m_beforeForcedEnd)
        m_beforeForcedEnd();
    // Ends with the signal's own status, as a program without a handler would.
    std::signal(signal, SIG_DFL);
    ::raise(signal);
    std::_Exit(128 + signal);
}

} // namespace tovik::platform
