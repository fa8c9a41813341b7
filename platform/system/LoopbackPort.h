#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <chrono>
#include <functional>

// TCP connections to this machine's own ports, over 127.0.0.1 and ::1. Nothing here blocks past
// the caller's limit: a full backlog or a dropped packet must not hold anyone for the minutes a
// blocking connect can take. Stateless; any number may run at once, on any thread.
namespace tovik::platform::LoopbackPort {

// Whether a listener accepts a connection on the port of 127.0.0.1, else of ::1; each attempt
// waits at most `limit`.
bool accepts(quint16 port, std::chrono::milliseconds limit);

// How the caller of exchange() takes what a connection has received so far.
enum class Verdict { NeedMore, Accept, Reject };
using Judge = std::function<Verdict(const QByteArray& received, bool closed)>;

// Sends the request over ::1 and 127.0.0.1 at once and hands each connection's bytes so far to
// the judge, with closed set once the server has hung up (then NeedMore counts as Reject). True as
// soon as the judge accepts one answer; false when both are refused, rejected or closed, or at
// the deadline.
bool exchange(quint16 port, const QByteArray& request, std::chrono::steady_clock::time_point deadline,
              const Judge& judge);

} // namespace tovik::platform::LoopbackPort
