#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace tovik::platform {

// Turns SIGTERM, SIGINT and SIGHUP into a call on the event loop, so that logging out (which
// sends SIGTERM), Ctrl+C and a closed terminal end the application through its normal quit path
// and its clean-up runs (the time log is closed then). A signal handler may do almost nothing,
// so it only writes the signal's number into a pipe the event loop watches.
//
// One instance at a time per process; the handlers that were there before come back when it is
// destroyed.
class QuitOnSignals final : public QObject {
    Q_OBJECT
public:
    // quit: the application's quit path; by default QCoreApplication::quit().
    explicit QuitOnSignals(std::function<void()> quit = {}, QObject* parent = nullptr);
    ~QuitOnSignals() override;
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

    // False when the pipe could not be made or another instance holds the signals.
    bool isInstalled() const { return m_notifier != nullptr; }

private:
    void onSignalled();

    std::function<void()> m_quit;
    int m_readEnd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace tovik::platform
