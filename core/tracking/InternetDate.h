#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

// Dates as the time log writes them: the internet date-time form ("2026-12-05T15:31:09Z",
// "2026-12-05T16:31:09+01:00"), the one form that readers in every language agree on.
namespace tovik::internetDate {

// Strictly the internet date-time form: a full date, "T", a time with seconds (a fraction is
// allowed and kept to the millisecond) and a zone, "Z" or a numeric offset. A date alone, a
// time without a zone or an impossible date is no date. The result is in UTC.
std::optional<QDateTime> parse(const QString& text);

// The date's wall-clock time in the zone with whole seconds (any fraction is dropped) and the
// zone's offset, "Z" when the offset is zero.
QString text(const QDateTime& date, const QTimeZone& zone);

} // namespace tovik::internetDate
