#include "core/engine/WebProbe.h"

#include "platform/system/LoopbackPort.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace tovik::WebProbe {

namespace {

using platform::LoopbackPort::Verdict;

// "HTTP/1.1 405 Method Not Allowed": a version and a three-digit status.
bool isStatusLine(QByteArray line) {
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

bool looksLikeHttpSoFar(const QByteArray& received) {
    static constexpr char prefix[] = "HTTP/";
    const qsizetype compared = std::min<qsizetype>(received.size(), sizeof prefix - 1);
    return std::memcmp(received.constData(), prefix, static_cast<size_t>(compared)) == 0;
}

// Only the status line counts; anything that cannot become one is dropped as soon as it shows.
Verdict judgeAnswer(const QByteArray& received, bool closed) {
    const qsizetype lineEnd = received.indexOf('\n');
    if (lineEnd >= 0)
        return isStatusLine(received.left(lineEnd)) ? Verdict::Accept : Verdict::Reject;
    if (closed) // the server hung up: whatever it said before must stand on its own
        return isStatusLine(received) ? Verdict::Accept : Verdict::Reject;
    if (received.size() > 4096 || !looksLikeHttpSoFar(received))
        return Verdict::Reject;
    return Verdict::NeedMore;
}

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
    return platform::LoopbackPort::exchange(static_cast<quint16>(port), request, deadline, judgeAnswer);
}

} // namespace tovik::WebProbe
