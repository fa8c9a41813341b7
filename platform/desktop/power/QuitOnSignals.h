#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

class QSocketNotifier;

namespace tovik::platform {

// Turns SIGTERM, SIGINT and SIGHUP into a call on the event loop, so that logging out (which
// sends SIGTERM), Ctrl+C and a closed terminal end the application through its normal quit path
// and its clean-up runs (the time log is closed then). A signal handler may do almost nothing,
// so it only writes the signal's number into a pipe the event loop watches.
//
// An event loop that is stuck (a call that never returns) never reads that pipe, and the
// application would then be left for SIGKILL alone. So a watcher thread, asleep until a signal
// comes, ends the process itself when the loop has not answered within answerBound, or at once
// when a second SIGTERM or SIGINT comes: it runs the forced-end hook (only what is safe beside a
// stuck main thread), writes one line and ends the process by the signal.
//
// One instance at a time per process; the handlers that were there before come back when it is
// destroyed.
class QuitOnSignals final : public QObject {
    Q_OBJECT
public:
    // How long the event loop has to answer the first signal, unless told otherwise.
    static constexpr std::chrono::milliseconds answerBound{3000};

    // quit: the application's quit path; by default QCoreApplication::quit().
    explicit QuitOnSignals(std::function<void()> quit = {}, QObject* parent = nullptr);
    ~QuitOnSignals() override;
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

    // False when the pipe could not be made or another instance holds the signals.
    bool isInstalled() const { return m_notifier != nullptr; }

    // Runs on the watcher thread just before a forced end, while the main thread may still be
    // stuck: it must not touch what the main thread owns. Set before the first signal can come.
    void setBeforeForcedEnd(std::function<void()> prepare) { m_beforeForcedEnd = std::move(prepare); }
    // The time the event loop has to answer, answerBound by default.
    void setAnswerBound(std::chrono::milliseconds bound) { m_answerBound = bound.count(); }

private:
    void onSignalled();
    void watch();
    [[noreturn]] void endNow(int signal);

    std::function<void()> m_quit;
    std::function<void()> m_beforeForcedEnd;
    std::atomic<std::chrono::milliseconds::rep> m_answerBound{answerBound.count()};
    int m_readEnd = -1;
    int m_watchReadEnd = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::thread m_watcher;
};

} // namespace tovik::platform
