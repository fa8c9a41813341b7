/*
 * Tests the reporting side of SessionLog: the duration text from format(), the recent() list of
 * the latest-ended session per workspace, per-day totals split at local midnights, and the CSV
 * export. Sessions come from two notations, seconds after a fixed UTC base in timed() and local
 * wall-clock text in dated(), and logOf() collects them into a log. Day totals and CSV times
 * depend on the process's time zone, so those slots set it with ScopedTimeZone before building
 * sessions or reading the system zone. One CSV slot also switches to a German locale to show that
 * numbers keep a decimal point.
 */
#include "core/common/Uuid.h"
#include "core/tracking/SessionLog.h"
#include "support/GermanLocale.h"
#include "support/TestSupport.h"

#include <QTest>

#include <clocale>
#include <cstdio>
#include <ctime>

using namespace tovik;
using test::ScopedEnv;
using test::ScopedGermanLocale;

namespace {

// Sets the process's time zone the way a person's system does, for the life of the object.
class ScopedTimeZone final {
public:
    // Calls tzset() so the C library rereads TZ at once.
    explicit ScopedTimeZone(const char* zone) : m_env(std::in_place, "TZ", QByteArray(zone)) { tzset(); }
    // The ScopedEnv is reset before tzset(), so the restored TZ is the one reread. A plain member
    // would be destroyed only after this body, leaving the C library on the test zone, which is
    // why m_env sits in an optional.
    ~ScopedTimeZone() {
        m_env.reset();
        tzset();
    }
    // Copying is deleted because every copy would restore TZ again when destroyed.
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<ScopedEnv> m_env;
};

const QDateTime base(QDate(2026, 12, 5), QTime(10, 0), Qt::UTC);

QDateTime at(double seconds) {
    return base.addMSecs(qRound64(seconds * 1000));
}

QUuid workspace(QChar letter) {
    return *parseUuid(QStringLiteral("00000000-0000-0000-0000-0000000000%1")
                          .arg(letter.unicode(), 2, 16, QLatin1Char('0')));
}

// "A 0 100 Name": workspace A from 0 to 100 s under that name; "-" as the end for an open
// session; the name defaults to the letter.
WorkspaceSession timed(const QString& notation) {
    const QStringList parts = notation.split(QLatin1Char(' '));
    std::optional<QDateTime> end;
    // A "-" end leaves the optional empty for an open session, and parts.value supplies the letter
    // as the name when there is no fourth word.
    if (parts.at(2) != QLatin1String("-"))
        end = at(parts.at(2).toDouble());
    return WorkspaceSession(QUuid::createUuid(), workspace(parts.at(0).at(0)), parts.value(3, parts.at(0)),
                            at(parts.at(1).toDouble()), end);
}

// "A|2026-06-09 23:30|2026-06-10 00:45|Name" in the process's time zone; an empty end for an
// open session; the name defaults to the letter.
QDateTime local(const QString& text) {
    // The text is read as a plain wall time and then pinned to the system zone, so local() must
    // run only after ScopedTimeZone is in place.
    const QDateTime wall = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
    return QDateTime(wall.date(), wall.time(), QTimeZone::systemTimeZone());
}

WorkspaceSession dated(const QString& notation) {
    const QStringList parts = notation.split(QLatin1Char('|'));
    std::optional<QDateTime> end;
    if (!parts.at(2).isEmpty())
        end = local(parts.at(2));
    return WorkspaceSession(QUuid::createUuid(), workspace(parts.at(0).at(0)), parts.value(3, parts.at(0)),
                            local(parts.at(1)), end);
}

// make is timed or dated, so one helper builds logs from either notation.
SessionLog logOf(const QStringList& notations, WorkspaceSession (*make)(const QString&)) {
    SessionLog log;
    for (const QString& n : notations)
        log.sessions.append(make(n));
    return log;
}

} // namespace

class TestSessionReports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void format_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        // Expected rules: the value is rounded to a whole second before the unit is chosen, so
        // 59.5 reads "1m" and 3599.5 reads "1h 0m". Minutes drop leftover seconds (119 reads
        // "1m"), and hours never roll into days (90000 s reads "25h 0m").
        QTest::newRow("zero") << 0.0 << "0s";
        QTest::newRow("under a half second") << 0.4 << "0s";
        QTest::newRow("59.4 rounds down") << 59.4 << "59s";
        QTest::newRow("59.5 rounds up into minutes") << 59.5 << "1m";
        QTest::newRow("minutes are truncated") << 119.0 << "1m";
        QTest::newRow("last minute value") << 3599.0 << "59m";
        QTest::newRow("3599.5 rounds up into hours") << 3599.5 << "1h 0m";
        QTest::newRow("one hour") << 3600.0 << "1h 0m";
        QTest::newRow("hour and a half") << 5400.0 << "1h 30m";
        QTest::newRow("minutes of an hour truncated") << 7199.0 << "1h 59m";
        QTest::newRow("hours are not folded into days") << 90000.0 << "25h 0m";
        // Negative values stay in the seconds form, and -0.5 rounds to -1 rather than to zero.
        QTest::newRow("negative") << -5.0 << "-5s";
        QTest::newRow("negative half rounds away from zero") << -0.5 << "-1s";
    }

    void format() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(SessionLog::format(seconds), text);
    }

    void recent_data() {
        QTest::addColumn<QStringList>("sessions");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("excluded");
        QTest::addColumn<QStringList>("rows"); // "name duration @end"

        // all makes the limit irrelevant for rows that test other rules.
        const int all = std::numeric_limits<int>::max();
        QTest::newRow("an open session gives no row")
            << QStringList{"A 0 -", "B 0 100"} << all << "" << QStringList{"B 100 @100"};
        // Only the later-ended session of a workspace appears, with its own name and its own 100 s
        // length, not a workspace total.
        QTest::newRow("the later-ended session shows, with its own name and length")
            << QStringList{"A 0 5000 Long", "A 6000 6100 Short"} << all << ""
            << QStringList{"Short 100 @6100"};
        QTest::newRow("ended last wins even when it started first")
            << QStringList{"A 0 9000 Early", "A 100 200 Late"} << all << ""
            << QStringList{"Early 9000 @9000"};
        // Rows are ordered by end, latest first, and cut after limit: B ended at 500 and D at 400.
        QTest::newRow("limit 2 of five workspaces")
            << QStringList{"A 0 100", "B 0 500", "C 0 300", "D 0 400", "E 0 200"} << 2 << ""
            << QStringList{"B 500 @500", "D 400 @400"};
        QTest::newRow("excluded workspaces are skipped")
            << QStringList{"A 0 100", "B 0 500", "C 0 300"} << all << "BC" << QStringList{"A 100 @100"};
        // Both end at 100 s; with limit 1 the one earlier in the log wins.
        QTest::newRow("equal ends keep log order")
            << QStringList{"B 0 100", "A 50 100"} << 1 << "" << QStringList{"B 100 @100"};
        QTest::newRow("empty log") << QStringList{} << all << "" << QStringList{};
    }

    void recent() {
        QFETCH(QStringList, sessions);
        QFETCH(int, limit);
        QFETCH(QString, excluded);
        QFETCH(QStringList, rows);
        QSet<QUuid> excluding;
        for (const QChar letter : excluded)
            excluding.insert(workspace(letter));
        QStringList result;
        for (const SessionLog::Recent& row : logOf(sessions, timed).recent(limit, excluding)) {
            result.append(QStringLiteral("%1 %2 @%3")
                              .arg(row.workspaceName)
                              .arg(row.duration)
                              .arg(double(base.msecsTo(row.endedAt)) / 1000.0));
        }
        QCOMPARE(result, rows);
    }

    // Times are wall-clock times in Europe/Berlin; each day is written with its start.
    void dayTotals_data() {
        // expected lists days newest first, each as its local midnight followed by its totals
        // joined by commas.
        QTest::addColumn<QStringList>("sessions");
        QTest::addColumn<QString>("now");
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("expected");

        // 23:30 to 00:45 gives 30 min (1800 s) to the first day and 45 min (2700 s) to the second.
        QTest::newRow("a session over midnight is split between the days")
            << QStringList{"A|2026-06-09 23:30|2026-06-10 00:45"} << "2026-06-10 12:00" << 2
            << QStringList{"2026-06-10 00:00: A 2700", "2026-06-09 00:00: A 1800"};
        // Counted up to now at 10:00 on the third day: 16 h (57600) on the first, a full 86400 on
        // the second and 10 h (36000) on the third.
        QTest::newRow("an open session counts up to now on every day it covers")
            << QStringList{"A|2026-06-08 08:00|"} << "2026-06-10 10:00" << 3
            << QStringList{"2026-06-10 00:00: A 36000", "2026-06-09 00:00: A 86400",
                           "2026-06-08 00:00: A 57600"};
        // Totals are keyed by workspace id, so 3600 + 1800 = 5400 s is reported once, under the
        // earlier session's name.
        QTest::newRow("two names on one day: one total under the earlier name")
            << QStringList{"A|2026-06-10 08:00|2026-06-10 09:00|Alpha (old)",
                           "A|2026-06-10 10:00|2026-06-10 10:30|Alpha"}
            << "2026-06-10 12:00" << 1 << QStringList{"2026-06-10 00:00: Alpha (old) 5400"};
        QTest::newRow("longest first")
            << QStringList{"A|2026-06-10 08:00|2026-06-10 09:00", "B|2026-06-10 09:00|2026-06-10 11:00",
                           "C|2026-06-10 06:00|2026-06-10 06:30"}
            << "2026-06-10 12:00" << 1 << QStringList{"2026-06-10 00:00: B 7200, A 3600, C 1800"};
        QTest::newRow("days without time are left out")
            << QStringList{"A|2026-06-07 08:00|2026-06-07 09:00", "B|2026-06-10 08:00|2026-06-10 08:10"}
            << "2026-06-10 12:00" << 7 << QStringList{"2026-06-10 00:00: B 600", "2026-06-07 00:00: A 3600"};
        // The end instant is the next day's start and counts for nothing there, leaving 7200 s on
        // the first day.
        QTest::newRow("a session ending at midnight gives the next day nothing")
            << QStringList{"A|2026-06-09 22:00|2026-06-10 00:00"} << "2026-06-10 12:00" << 2
            << QStringList{"2026-06-09 00:00: A 7200"};
        QTest::newRow("days before the range are not counted")
            << QStringList{"A|2026-06-05 08:00|2026-06-05 09:00"} << "2026-06-10 12:00" << 5 << QStringList{};
        QTest::newRow("no days asked")
            << QStringList{"A|2026-06-10 08:00|"} << "2026-06-10 12:00" << 0 << QStringList{};
        QTest::newRow("a hand-edited session that ends before it starts counts nothing")
            << QStringList{"A|2026-06-10 09:00|2026-06-10 08:00"} << "2026-06-10 12:00" << 1 << QStringList{};
        // Days run between local midnights, so the spring-forward day holds 82800 s and the
        // fall-back day in the next row 90000 s.
        QTest::newRow("the day the clocks go forward lasts 23 hours")
            << QStringList{"A|2026-03-28 22:00|2026-03-30 02:00"} << "2026-03-30 12:00" << 3
            << QStringList{"2026-03-30 00:00: A 7200", "2026-03-29 00:00: A 82800",
                           "2026-03-28 00:00: A 7200"};
        QTest::newRow("the day the clocks go back lasts 25 hours")
            << QStringList{"A|2026-10-24 22:00|2026-10-26 02:00"} << "2026-10-26 12:00" << 3
            << QStringList{"2026-10-26 00:00: A 7200", "2026-10-25 00:00: A 90000",
                           "2026-10-24 00:00: A 7200"};
    }

    void dayTotals() {
        QFETCH(QStringList, sessions);
        QFETCH(QString, now);
        QFETCH(int, days);
        QFETCH(QStringList, expected);

        // Both logOf(sessions, dated) and local(now) read the system zone, so the zone is set
        // first. The id check makes the row fail rather than compare results made in another zone.
        ScopedTimeZone zone("Europe/Berlin");
        const QTimeZone calendar = QTimeZone::systemTimeZone();
        QCOMPARE(calendar.id(), QByteArray("Europe/Berlin"));
        QStringList result;
        for (const SessionLog::Day& day : logOf(sessions, dated).dayTotals(days, local(now), calendar)) {
            QStringList totals;
            for (const SessionLog::DayTotal& total : day.totals) {
                // Every name in these tables starts with its workspace letter, so the name gives
                // the id each total must carry.
                QCOMPARE(total.workspaceID, workspace(total.workspaceName.at(0)));
                totals.append(total.workspaceName + QLatin1Char(' ') + QString::number(total.duration));
            }
            // Converting back to the calendar zone makes each day print as its local midnight.
            result.append(day.day.toTimeZone(calendar).toString(QStringLiteral("yyyy-MM-dd HH:mm: ")) +
                          totals.join(QStringLiteral(", ")));
        }
        QCOMPARE(result, expected);
    }

    void csvOfAnEmptyLog() {
        // An empty log writes only the header line.
        QCOMPARE(SessionLog().csv(at(0)), QStringLiteral("workspace,start,end,minutes\n"));
    }

    void csvUnderAGermanLocale() {
        ScopedTimeZone zone("Europe/Berlin");
        ScopedGermanLocale german;
        // Fails, rather than passing vacuously, when no comma-writing C locale can be made, since
        // the test must show that the CSV writes a point even where both Qt and the C library
        // would write a comma.
        QVERIFY2(ScopedGermanLocale::cLibraryWritesComma(),
                 "no German C locale could be made (scripts/install-deps.sh installs the locale sources)");
        QCOMPARE(QLocale().toString(1.5, 'f', 1), QStringLiteral("1,5"));
        const QDateTime now(QDate(2026, 12, 5), QTime(12, 0), Qt::UTC);
        const QUuid a = workspace(QLatin1Char('A'));
        const QUuid b = workspace(QLatin1Char('B'));
        SessionLog log;
        // Rows are expected in start order: "Hand edit" starts at 08:00 UTC and comes first, the
        // two sessions sharing a start keep log order, and the open "Docs" session comes last.
        // Milliseconds are dropped from printed times, and minutes carry one decimal: 09:00:00.750
        // to 10:30 is 89.9875 min, written 90.0.
        log.sessions = {
            WorkspaceSession(QUuid::createUuid(), a, QStringLiteral("Client \"A\", Inc.\nNotes"),
                             QDateTime(QDate(2026, 12, 5), QTime(9, 0, 0, 750), Qt::UTC),
                             QDateTime(QDate(2026, 12, 5), QTime(10, 30), Qt::UTC)),
            WorkspaceSession(QUuid::createUuid(), b, QStringLiteral("Docs"), now.addSecs(-90)),
            WorkspaceSession(QUuid::createUuid(), b, QStringLiteral("Same start"),
                             QDateTime(QDate(2026, 12, 5), QTime(9, 0, 0, 750), Qt::UTC),
                             QDateTime(QDate(2026, 12, 5), QTime(9, 0, 15, 750), Qt::UTC)),
            WorkspaceSession(QUuid::createUuid(), b, QStringLiteral("Hand edit"),
                             QDateTime(QDate(2026, 12, 5), QTime(8, 0), Qt::UTC),
                             QDateTime(QDate(2026, 12, 5), QTime(7, 59), Qt::UTC)),
        };
        // In the expected text every name is quoted, inner quotes are doubled and the newline
        // stays inside the quotes. The open session has an empty end and 1.5 minutes counted to
        // now, and the reversed hand edit gives 0.0.
        QCOMPARE(log.csv(now),
                 QStringLiteral("workspace,start,end,minutes\n"
                                "\"Hand edit\",2026-12-05T09:00:00+01:00,2026-12-05T08:59:00+01:00,0.0\n"
                                "\"Client \"\"A\"\", Inc.\nNotes\",2026-12-05T10:00:00+01:00,"
                                "2026-12-05T11:30:00+01:00,90.0\n"
                                "\"Same start\",2026-12-05T10:00:00+01:00,2026-12-05T10:00:15+01:00,0.2\n"
                                "\"Docs\",2026-12-05T12:58:30+01:00,,1.5\n"));
    }

    void csvDatesFollowTheZone_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("start");
        // Each row is noon UTC on its date, and start is that instant with the zone's offset, Z
        // for UTC, and the next calendar day once the offset passes twelve hours.
        QTest::newRow("winter in Berlin")
            << QByteArray("Europe/Berlin") << QDate(2026, 1, 15) << "2026-01-15T13:00:00+01:00";
        QTest::newRow("summer in Berlin")
            << QByteArray("Europe/Berlin") << QDate(2026, 7, 15) << "2026-07-15T14:00:00+02:00";
        QTest::newRow("UTC is written Z")
            << QByteArray("UTC") << QDate(2026, 7, 15) << "2026-07-15T12:00:00Z";
        QTest::newRow("half-hour offset west")
            << QByteArray("America/St_Johns") << QDate(2026, 1, 15) << "2026-01-15T08:30:00-03:30";
        QTest::newRow("half-hour offset east, across midnight")
            << QByteArray("Pacific/Chatham") << QDate(2026, 1, 15) << "2026-01-16T01:45:00+13:45";
    }

    void csvDatesFollowTheZone() {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, date);
        QFETCH(QString, start);
        ScopedTimeZone scoped(zone.constData());
        const QDateTime noon(date, QTime(12, 0), Qt::UTC);
        SessionLog log;
        log.sessions = {WorkspaceSession(QUuid::createUuid(), workspace(QLatin1Char('A')),
                                         QStringLiteral("A"), noon, noon.addSecs(3600))};
        // The header comes first, so index 1 is the session row; splitting on commas works only
        // because the name "A" has none. Field 3 holds the 60 minutes of the one-hour session.
        const QStringList fields = log.csv(noon).split(QLatin1Char('\n')).at(1).split(QLatin1Char(','));
        QCOMPARE(fields.at(1), start);
        QCOMPARE(fields.at(3), QStringLiteral("60.0"));
    }
};

// Runs the slots with a console-only application object.
QTEST_GUILESS_MAIN(TestSessionReports)
#include "tst_sessionreports.moc"
