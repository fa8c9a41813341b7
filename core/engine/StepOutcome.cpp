/*
 * Gives step statuses and outcomes Qt hash functions, and builds LaunchError's four kinds through
 * factories that each fill only the fields their sentence uses. The constructor builds message()
 * once and keeps its UTF-8 bytes, so what() returns them without building anything. Time-outs are
 * printed through wholeSeconds.
 */
#include "core/engine/StepOutcome.h"

#include <cmath>

namespace tovik {

namespace {

// Seconds cut toward zero. A hand-edited time-out may be a value no integer can take (NaN,
// 1e300); it is written as it is rather than converted, since the conversion would be undefined.
QString wholeSeconds(double seconds) {
    const double whole = std::trunc(seconds);
    // 2^63 is exactly a double, so -2^63 is let in and 2^63 kept out; e.g. -2.9 truncates to -2
    // and prints "-2".
    if (std::isfinite(whole) && whole >= -9223372036854775808.0 && whole < 9223372036854775808.0)
        return QString::number(static_cast<qint64>(whole));
    if (std::isnan(seconds))
        return QStringLiteral("nan");
    if (std::isinf(seconds))
        return seconds < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // Finite but beyond qint64, e.g. 1e300, is printed as fixed-point digits with no decimals.
    return QString::number(whole, 'f', 0);
}

} // namespace

size_t qHash(const StepStatus& status, size_t seed) {
    return qHashMulti(seed, static_cast<int>(status.kind()), status.text());
}

size_t qHash(const StepOutcome& outcome, size_t seed) {
    // Presence is hashed apart from the text, since no detail and an empty detail compare unequal.
    return qHashMulti(seed, outcome.id, outcome.summary, outcome.status, outcome.detail.has_value(),
                      outcome.detail.value_or(QString()));
}

// m_what must stay declared after the fields message() reads, as members are initialised in
// declared order.
LaunchError::LaunchError(Kind kind, FileUrl url, QString text, qint32 exitCode, double seconds)
    : m_kind(kind), m_url(std::move(url)), m_text(std::move(text)), m_exitCode(exitCode), m_seconds(seconds),
      m_what(message().toUtf8()) {}

LaunchError LaunchError::couldNotOpen(const FileUrl& url) {
    return LaunchError(Kind::couldNotOpen, url, {}, 0, 0);
}

LaunchError LaunchError::noMatchingFile(const QString& pattern, const FileUrl& folder) {
    return LaunchError(Kind::noMatchingFile, folder, pattern, 0, 0);
}

LaunchError LaunchError::commandFailed(qint32 exitCode, const QString& message) {
    return LaunchError(Kind::commandFailed, {}, message, exitCode, 0);
}

LaunchError LaunchError::conditionTimedOut(const QString& condition, double seconds) {
    return LaunchError(Kind::conditionTimedOut, {}, condition, 0, seconds);
}

QString LaunchError::message() const {
    switch (m_kind) {
    case Kind::couldNotOpen: {
        // "/" of "http://host/" names nothing: an address is named whole.
        const QString last = m_url.isFileUrl() ? m_url.lastPathComponent() : QString();
        return QStringLiteral("Nothing could open ") + (last.isEmpty() ? m_url.text() : last);
    }
    case Kind::noMatchingFile:
        // This kind keeps the folder in m_url and the pattern in m_text.
        return QStringLiteral("No %1 file in %2").arg(m_text, m_url.lastPathComponent());
    case Kind::commandFailed:
        if (m_text.isEmpty())
            return QStringLiteral("Command exited with code ") + QString::number(m_exitCode);
        return QStringLiteral("Command failed (%1): %2").arg(QString::number(m_exitCode), m_text);
    case Kind::conditionTimedOut:
        return QStringLiteral("Gave up after %1s waiting until %2").arg(wholeSeconds(m_seconds), m_text);
    }
    // Reached only by a Kind value outside the enumerators.
    return {};
}

} // namespace tovik
