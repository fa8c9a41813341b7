#include "platform/desktop/power/QuitOnSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tovik::platform {

namespace {

constexpr std::array<int, 3> quitSignals = {SIGTERM, SIGINT, SIGHUP};

std::atomic<int> writeEnd{-1};
std::array<struct sigaction, quitSignals.size()> previousActions{};

extern "C" void onQuitSignal(int signal) {
    const int savedErrno = errno;
    const char number = static_cast<char>(signal);
    const int fd = writeEnd.load();
    // A full pipe already holds a request to quit; losing this byte loses nothing.
    if (fd >= 0) [[maybe_unused]]
        const ssize_t written = ::write(fd, &number, 1);
    errno = savedErrno;
}

} // namespace

QuitOnSignals::QuitOnSignals(std::function<void()> quit, QObject* parent)
    : QObject(parent), m_quit(quit ? std::move(quit) : [] { QCoreApplication::quit(); }) {
    if (writeEnd.load() >= 0)
        return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_readEnd = fds[0];
    writeEnd.store(fds[1]);
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitOnSignals::onSignalled);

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
    ::close(writeEnd.exchange(-1));
    ::close(m_readEnd);
}

void QuitOnSignals::onSignalled() {
    char numbers[16];
    while (::read(m_readEnd, numbers, sizeof numbers) > 0) {
    }
    m_quit();
}

} // namespace tovik::platform
