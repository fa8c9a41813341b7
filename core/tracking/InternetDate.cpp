/*
 * Reads and writes the internet date-time form by fixed character positions: parse checks the
 * digits and separators of the first nineteen characters, then an optional fraction and a required
 * zone, and text builds the same shape from the date's wall clock in a zone. Every format check
 * comes before the calendar check, so a well-formed impossible date such as 2026-02-30 fails only
 * at the QDate step.
 */
#include "core/tracking/InternetDate.h"

namespace tovik::internetDate {

namespace {

// Reads exactly `count` decimal digits at `pos`; none when any of them is not a digit.
std::optional<int> digits(const QString& text, qsizetype pos, int count) {
    // Checked first so that a short text such as "2026-12" yields none instead of reading past its
    // end.
    if (pos + count > text.size())
        return std::nullopt;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text.at(pos + i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

bool charAt(const QString& text, qsizetype pos, char expected) {
    return pos < text.size() && text.at(pos) == QLatin1Char(expected);
}

QString padded(int value, int width) {
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

} // namespace

std::optional<QDateTime> parse(const QString& text) {
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    const bool separatorT = charAt(text, 10, 'T') || charAt(text, 10, 't');
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    const auto second = digits(text, 17, 2);
    if (!year || !charAt(text, 4, '-') || !month || !charAt(text, 7, '-') || !day || !separatorT || !hour ||
        !charAt(text, 13, ':') || !minute || !charAt(text, 16, ':') || !second)
        return std::nullopt;

    qsizetype pos = 19;
    int millisecond = 0;
    if (charAt(text, pos, '.')) {
        ++pos;
        const qsizetype firstDigit = pos;
        // Digits are weighted 100, 10, 1, then 0, so ".5" gives 500 ms and ".123456" gives 123 ms:
        // digits past the third are consumed but add nothing.
        int scale = 100;
        while (pos < text.size() && text.at(pos) >= QLatin1Char('0') && text.at(pos) <= QLatin1Char('9')) {
            millisecond += (text.at(pos).unicode() - '0') * scale;
            scale /= 10;
            ++pos;
        }
        // A dot with no digit after it, as in "09.Z", is no date.
        if (pos == firstDigit)
            return std::nullopt;
    }

    int offsetSeconds = 0;
    if (charAt(text, pos, 'Z') || charAt(text, pos, 'z')) {
        ++pos;
    } else if (charAt(text, pos, '+') || charAt(text, pos, '-')) {
        const int sign = charAt(text, pos, '-') ? -1 : 1;
        const auto offsetHours = digits(text, pos + 1, 2);
        const auto offsetMinutes = digits(text, pos + 4, 2);
        if (!offsetHours || !charAt(text, pos + 3, ':') || !offsetMinutes || *offsetHours > 23 ||
            *offsetMinutes > 59)
            return std::nullopt;
        // Example: "-05:30" gives -(5 × 3600 + 30 × 60) = -19800 seconds.
        offsetSeconds = sign * (*offsetHours * 3600 + *offsetMinutes * 60);
        pos += 6;
    } else {
        return std::nullopt;
    }
    if (pos != text.size())
        return std::nullopt;

    const QDate date(*year, *month, *day);
    if (!date.isValid() || !QTime::isValid(*hour, *minute, *second, millisecond))
        return std::nullopt;
    const QDateTime wallClock(date, QTime(*hour, *minute, *second, millisecond), Qt::UTC);
    // The fields are the zone's wall clock; subtracting the offset gives UTC, so 16:31:09+01:00
    // becomes 15:31:09Z.
    return wallClock.addSecs(-offsetSeconds);
}

QString text(const QDateTime& date, const QTimeZone& zone) {
    const QDateTime local = date.toTimeZone(zone);
    const QDate d = local.date();
    const QTime t = local.time();
    QString result = padded(d.year(), 4) + QLatin1Char('-') + padded(d.month(), 2) + QLatin1Char('-') +
                     padded(d.day(), 2) + QLatin1Char('T') + padded(t.hour(), 2) + QLatin1Char(':') +
                     padded(t.minute(), 2) + QLatin1Char(':') + padded(t.second(), 2);
    const int offset = local.offsetFromUtc();
    if (offset == 0)
        return result + QLatin1Char('Z');
    // Example: an offset of -19800 writes "-05:30", as 19800 / 3600 = 5 and 19800 % 3600 / 60 =
    // 30; leftover seconds of an offset are not written.
    const int magnitude = offset < 0 ? -offset : offset;
    return result + QLatin1Char(offset < 0 ? '-' : '+') + padded(magnitude / 3600, 2) + QLatin1Char(':') +
           padded(magnitude % 3600 / 60, 2);
}

} // namespace tovik::internetDate
