/*
 * Drives SessionLog through tables written in a compact text notation: session() and notation()
 * turn strings such as "A:0~30-" into WorkspaceSession values and back. Each table row lists a
 * starting log, a sequence of ticks, recoveries, closeAll and prune calls, and the log expected
 * afterwards. Workspaces use fixed ids derived from a capital letter, so letterOf() can print them
 * again. After every tick the test also checks that no workspace has two open sessions. The
 * remaining slots check recovery, resumed identity, names, id ordering and a crash round trip
 * through SessionStore.
 */
#include "core/common/Uuid.h"
#include "core/tracking/SessionLog.h"
#include "core/tracking/SessionStore.h"

#include <QTest>

#include <algorithm>

using namespace tovik;

namespace {

// Every time in these tables is seconds after this moment.
const QDateTime base(QDate(2026, 12, 5), QTime(10, 0), Qt::UTC);

// Rounds to whole milliseconds, so a table time such as 59.9 becomes exactly 59900 ms and not
// whatever the double product happens to be.
QDateTime at(double seconds) {
    return base.addMSecs(qRound64(seconds * 1000));
}

// Inverse of at(): 120400 ms after base prints as "120.4" and 60000 ms as "60", matching how the
// tables write times.
QString secondsText(const QDateTime& date) {
    return QString::number(double(base.msecsTo(date)) / 1000.0);
}

// Workspaces are named by one capital letter and have fixed ids, so tables can name them.
QUuid workspace(QChar letter) {
    // The letter's code point, as two hex digits, fills the last two digits, so 'A' (0x41) gives
    // an id ending in 41.
    return *parseUuid(QStringLiteral("00000000-0000-0000-0000-0000000000%1")
                          .arg(letter.unicode(), 2, 16, QLatin1Char('0')));
}

// Searches only 'A' to 'Z', so an id not made by workspace(), such as a random one, prints as '?'.
QChar letterOf(const QUuid& id) {
    for (char c = 'A'; c <= 'Z'; ++c)
        if (workspace(QLatin1Char(c)) == id)
            return QLatin1Char(c);
    return QLatin1Char('?');
}

// A session in the tables' notation: "A:0-45" ran from 0 to 45 s; "A:0~30-" is open and was
// last seen at 30 s; a trailing "*" marks it resumable. lastSeen is written only when it
// differs from the start.
WorkspaceSession session(const QString& notation) {
    // For "A:0~30-": letter A, times "0~30-", the first dash splits it into from "0~30" and an
    // empty to, so the session is open, last seen at 30 s and started at 0. Because the first dash
    // is the separator, table times cannot be negative.
    const QChar letter = notation.at(0);
    const QString times = notation.mid(2);
    const qsizetype dash = times.indexOf(QLatin1Char('-'));
    QString from = times.left(dash);
    QString to = times.mid(dash + 1);
    std::optional<bool> resumable;
    // Only true is ever set; without the star the optional stays empty rather than false.
    if (to.endsWith(QLatin1Char('*'))) {
        resumable = true;
        to.chop(1);
    }
    std::optional<QDateTime> lastSeen;
    if (const qsizetype tilde = from.indexOf(QLatin1Char('~')); tilde >= 0) {
        lastSeen = at(from.mid(tilde + 1).toDouble());
        from = from.left(tilde);
    }
    std::optional<QDateTime> end;
    if (!to.isEmpty())
        end = at(to.toDouble());
    // Each call gets a fresh random session id, and the workspace name is the letter, as in
    // openMap().
    return WorkspaceSession(QUuid::createUuid(), workspace(letter), QString(letter), at(from.toDouble()), end,
                            lastSeen, resumable);
}

// Lets expected logs be compared as string lists. The tilde part appears only when lastSeen
// differs from start, so a session never seen after its start prints as "A:0-".
QString notation(const WorkspaceSession& s) {
    QString text = QString(letterOf(s.workspaceID)) + QLatin1Char(':') + secondsText(s.start);
    if (s.lastSeen != s.start)
        text += QLatin1Char('~') + secondsText(s.lastSeen);
    text += QLatin1Char('-');
    if (s.end)
        text += secondsText(*s.end);
    if (s.isResumable())
        text += QLatin1Char('*');
    return text;
}

QStringList notation(const SessionLog& log) {
    QStringList result;
    for (const WorkspaceSession& s : log.sessions)
        result.append(notation(s));
    return result;
}

// Builds the map that update() receives: each workspace id maps to its letter as the displayed
// name, so "tick 0 A B" reports A and B open.
QHash<QUuid, QString> openMap(const QStringList& letters) {
    QHash<QUuid, QString> map;
    for (const QString& letter : letters)
        map.insert(workspace(letter.at(0)), letter);
    return map;
}

// The invariant every tick must leave behind. Initial logs may break it, as in the row with two
// open A sessions, but the first tick must restore it.
bool atMostOneOpenPerWorkspace(const SessionLog& log) {
    QSet<QUuid> open;
    for (const WorkspaceSession& s : log.sessions) {
        if (!s.isOpen())
            continue;
        if (open.contains(s.workspaceID))
            return false;
        open.insert(s.workspaceID);
    }
    return true;
}

} // namespace

class TestSessionLog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row starts from a log, applies operations in order and compares the log and the
    // results of the ticks ("T" a change, "F" none). Operations: "tick <s> <open letters...>",
    // "recover" (closing open sessions), "recover-keep", "closeAll <s>", "prune".
    void timeTable_data() {
        // changes holds one character per tick, in order; recover, closeAll and prune add nothing,
        // so rows without ticks expect an empty string.
        QTest::addColumn<QStringList>("initial");
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("changes");

        QTest::newRow("first tick starts a session")
            << QStringList{} << QStringList{"tick 0 A"} << QStringList{"A:0-"} << "T";
        QTest::newRow("later ticks continue it without a change")
            << QStringList{} << QStringList{"tick 0 A", "tick 3 A", "tick 63 A"} << QStringList{"A:0~63-"}
            << "TFF";
        // Sixty seconds is the shortest closed session kept: 0-60 survives, while the 59.9 s
        // session in the next row is dropped as soon as it ends.
        QTest::newRow("a session of exactly 60 s is kept when it ends")
            << QStringList{} << QStringList{"tick 0 A", "tick 60"} << QStringList{"A:0-60"} << "TT";
        QTest::newRow("a session of 59.9 s is removed when it ends")
            << QStringList{} << QStringList{"tick 0 A", "tick 59.9"} << QStringList{} << "TT";
        // A ends at 45 s and, being under 60 s, disappears in that same tick, while B continues
        // with lastSeen 45.
        QTest::newRow("ended after 45 s and pruned in the same tick")
            << QStringList{} << QStringList{"tick 0 A B", "tick 45 B"} << QStringList{"B:0~45-"} << "TT";
        QTest::newRow("a pruned session's workspace later starts afresh")
            << QStringList{} << QStringList{"tick 0 A", "tick 45", "tick 50 A"} << QStringList{"A:50-"}
            << "TTT";
        QTest::newRow("an empty map ends every open session")
            << QStringList{"A:0~100-", "B:10~100-"} << QStringList{"tick 120"}
            << QStringList{"A:0~100-120", "B:10~100-120"} << "T";
        // The earlier-started duplicate is continued, and the later one ends at the tick's time.
        QTest::newRow("two open sessions of one workspace: the earlier continues, the later ends")
            << QStringList{"A:0~50-", "A:10~50-"} << QStringList{"tick 100 A"}
            << QStringList{"A:0~100-", "A:10~50-100"} << "T";
        QTest::newRow("a closed session is never reopened without the resumable flag")
            << QStringList{"A:0-100"} << QStringList{"tick 110 A"} << QStringList{"A:0-100", "A:110-"} << "T";

        // Recovery ends each open session at its lastSeen, not at the recovery time, and marks it
        // resumable.
        QTest::newRow("recovery ends open sessions at their last-seen time, resumable")
            << QStringList{"A:0~300-", "B:0-500"} << QStringList{"recover"}
            << QStringList{"A:0~300-300*", "B:0-500"} << "";
        // A:0-5 is closed and under 60 s, so it goes; B becomes a 20 s resumable session that is
        // kept despite its length.
        QTest::newRow("recovery drops short closed sessions but keeps short recovered ones")
            << QStringList{"A:0-5", "A:10-70", "B:0~20-"} << QStringList{"recover"}
            << QStringList{"A:10-70", "B:0~20-20*"} << "";
        QTest::newRow("recovery without closing changes nothing")
            << QStringList{"A:0-5", "B:0~10-"} << QStringList{"recover-keep"}
            << QStringList{"A:0-5", "B:0~10-"} << "";
        // The resume window counts from the recovered end at 300 s: 840 is a 540 s gap and 900
        // exactly 600, both continuing the session with lastSeen moved to the tick.
        QTest::newRow("resumes 540 s after the last sighting, the gap counted as open")
            << QStringList{"A:0~300-"} << QStringList{"recover", "tick 840 A"} << QStringList{"A:0~840-"}
            << "T";
        QTest::newRow("resumes at 599 s") << QStringList{"A:0~300-"} << QStringList{"recover", "tick 899 A"}
                                          << QStringList{"A:0~899-"} << "T";
        QTest::newRow("resumes at exactly 600 s")
            << QStringList{"A:0~300-"} << QStringList{"recover", "tick 900 A"} << QStringList{"A:0~900-"}
            << "T";
        // At 901 s the 601 s gap is too long, so A starts a new session.
        QTest::newRow("not at 601 s: a new session, the old one keeps its flag for one tick")
            << QStringList{"A:0~300-"} << QStringList{"recover", "tick 901 A"}
            << QStringList{"A:0~300-300*", "A:901-"} << "T";
        QTest::newRow("the flag left after a late reopening is cleared by the next tick")
            << QStringList{"A:0~300-"} << QStringList{"recover", "tick 901 A", "tick 904 A"}
            << QStringList{"A:0~300-300", "A:901~904-"} << "TF";
        // The recovered session lasts only 30 s, so once the late reopening leaves it unresumed it
        // is pruned.
        QTest::newRow("a late reopening prunes a short recovered session")
            << QStringList{"A:0~30-"} << QStringList{"recover", "tick 700 A"} << QStringList{"A:700-"} << "T";
        // Of two resumable A sessions, the later-ended one (400 s) resumes at 500, a 100 s gap.
        QTest::newRow("the latest resumable session resumes, an older one keeps its flag for one tick")
            << QStringList{"A:0~200-", "A:300~400-"} << QStringList{"recover", "tick 500 A"}
            << QStringList{"A:0~200-200*", "A:300~500-"} << "T";
        // Losing only the flag reports F; the short session then goes at the next tick that
        // reports a change.
        QTest::newRow("a workspace not open at the first tick loses its flag, without a change")
            << QStringList{"A:0~30-"} << QStringList{"recover", "tick 100"} << QStringList{"A:0~30-30"}
            << "F";
        QTest::newRow("the short session without its flag goes at the next change")
            << QStringList{"A:0~30-"} << QStringList{"recover", "tick 100", "tick 200 B"}
            << QStringList{"B:200-"} << "FT";
        QTest::newRow("an open session of the same workspace clears the flag")
            << QStringList{"A:0-300*", "A:400~500-"} << QStringList{"tick 510 A"}
            << QStringList{"A:0-300", "A:400~510-"} << "F";

        // closeAll ends the session at 30 s, giving 30 s, which is under the minimum.
        QTest::newRow("closeAll removes a session that began 30 s earlier")
            << QStringList{"A:0~20-"} << QStringList{"closeAll 30"} << QStringList{} << "";
        QTest::newRow("closeAll ends open sessions and clears every flag")
            << QStringList{"A:0-300*", "B:0~100-"} << QStringList{"closeAll 400"}
            << QStringList{"A:0-300", "B:0~100-400"} << "";
        // After closeAll the ended session carries no flag, so the next tick starts a new session
        // instead of resuming.
        QTest::newRow("after a pause an open workspace starts a new session")
            << QStringList{"A:0~100-"} << QStringList{"closeAll 200", "tick 210 A"}
            << QStringList{"A:0~100-200", "A:210-"} << "T";
        // prune drops closed sessions under 60 s, flagged or not, yet keeps B although it has run
        // only 5 s.
        QTest::newRow("prune keeps open sessions however short")
            << QStringList{"A:0-10", "B:0~5-", "C:0-10*"} << QStringList{"prune"} << QStringList{"B:0~5-"}
            << "";
    }

    void timeTable() {
        QFETCH(QStringList, initial);
        QFETCH(QStringList, operations);
        QFETCH(QStringList, expected);
        QFETCH(QString, changes);

        // Initial sessions are appended directly, bypassing update(), so rows can start from
        // states that update() would not produce.
        SessionLog log;
        for (const QString& s : initial)
            log.sessions.append(session(s));
        QString reported;
        for (const QString& operation : operations) {
            QStringList words = operation.split(QLatin1Char(' '));
            const QString verb = words.takeFirst();
            if (verb == QLatin1String("tick")) {
                const double when = words.takeFirst().toDouble();
                // Each tick appends T or F, in order, for comparison with the changes column.
                reported += log.update(openMap(words), at(when)) ? QLatin1Char('T') : QLatin1Char('F');
                QVERIFY2(atMostOneOpenPerWorkspace(log), qPrintable(operation));
            } else if (verb == QLatin1String("recover")) {
                // recovered() returns a new log, so its result must be assigned back.
                log = log.recovered(true);
            } else if (verb == QLatin1String("recover-keep")) {
                log = log.recovered(false);
            } else if (verb == QLatin1String("closeAll")) {
                log.closeAll(at(words.first().toDouble()));
            } else if (verb == QLatin1String("prune")) {
                log.prune();
            } else {
                QFAIL(qPrintable(QStringLiteral("unknown operation ") + operation));
            }
        }
        QCOMPARE(notation(log), expected);
        QCOMPARE(reported, changes);
    }

    // The receiver must still equal its earlier copy; only the returned log is recovered, and
    // B:0-5 is dropped there as a short closed session.
    void recoveredLeavesTheReceiverAlone() {
        SessionLog log;
        log.sessions = {session(QStringLiteral("A:0~300-")), session(QStringLiteral("B:0-5"))};
        const SessionLog before = log;
        const SessionLog recovered = log.recovered(true);
        QCOMPARE(log, before);
        QCOMPARE(notation(recovered), QStringList{"A:0~300-300*"});
    }

    // Resuming at 600 s, 300 s after the recovered end, continues the stored session: one entry,
    // the same id, and an empty resumable optional.
    void resumedSessionKeepsItsIdentity() {
        SessionLog log;
        log.sessions = {session(QStringLiteral("A:0~300-"))};
        const QUuid id = log.sessions.first().id;
        log = log.recovered(true);
        QVERIFY(log.update(openMap({"A"}), at(600)));
        QCOMPARE(log.sessions.size(), 1);
        QCOMPARE(log.sessions.first().id, id);
        QVERIFY(!log.sessions.first().resumable.has_value());
    }

    void namesFollowTheMap() {
        SessionLog log;
        const QUuid a = workspace(QLatin1Char('A'));
        log.update({{a, QStringLiteral("Client site")}}, at(0));
        QCOMPARE(log.sessions.first().workspaceName, QStringLiteral("Client site"));
        // A rename alone reports no change at 3 s, yet it still updates the stored name.
        QVERIFY(!log.update({{a, QStringLiteral("Client site (old)")}}, at(3)));
        QCOMPARE(log.sessions.first().workspaceName, QStringLiteral("Client site (old)"));

        // A resumed session keeps its stored name until the next tick refreshes it.
        log.closeAll(at(100));
        // Set by hand after closeAll, the flag makes the 0-100 session resumable; the tick at 200
        // s, 100 s after its end, resumes it.
        log.sessions.first().resumable = true;
        log.update({{a, QStringLiteral("Renamed")}}, at(200));
        QCOMPARE(log.sessions.first().workspaceName, QStringLiteral("Client site (old)"));
        log.update({{a, QStringLiteral("Renamed")}}, at(203));
        QCOMPARE(log.sessions.first().workspaceName, QStringLiteral("Renamed"));
    }

    // The file must come out the same for the same input, whatever order the map iterates in.
    void sessionsStartedTogetherAreAppendedInIdOrder() {
        QList<QUuid> ids;
        // Twelve random ids, rotated by five each round so the hash is filled in a different order
        // every time.
        for (int i = 0; i < 12; ++i)
            ids.append(QUuid::createUuid());
        QList<QUuid> sorted = ids;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QUuid& x, const QUuid& y) { return uuidText(x) < uuidText(y); });
        for (int round = 0; round < 3; ++round) {
            std::rotate(ids.begin(), ids.begin() + 5, ids.end());
            QHash<QUuid, QString> map;
            for (const QUuid& id : ids)
                map.insert(id, uuidText(id));
            SessionLog log;
            // This A session is absent from the map, so the tick ends it at 100 s; at 100 s long
            // it is kept as the first of 13 entries, ahead of the 12 new sessions in sorted order.
            log.sessions.append(session(QStringLiteral("A:0~5-")));
            QVERIFY(log.update(map, at(100)));
            QCOMPARE(log.sessions.size(), 13);
            QCOMPARE(log.sessions.first().end, std::optional<QDateTime>(at(100)));
            for (int i = 0; i < 12; ++i)
                QCOMPARE(log.sessions.at(i + 1).workspaceID, sorted.at(i));
        }
    }

    void openSessionsAreTheUnendedOnesInLogOrder() {
        SessionLog log;
        log.sessions = {session(QStringLiteral("B:0~5-")), session(QStringLiteral("A:0-100")),
                        session(QStringLiteral("A:200~210-"))};
        const QList<WorkspaceSession> open = log.openSessions();
        QCOMPARE(open.size(), 2);
        // Entries 0 and 2 are returned in log order, skipping the closed A between them.
        QCOMPARE(open.at(0), log.sessions.at(0));
        QCOMPARE(open.at(1), log.sessions.at(2));
    }

    // A run that stops without ending its sessions (a crash, a kill) leaves them open in the
    // file; the next start ends them at their last sighting and the first tick continues them.
    void recoveryAfterACrashThroughTheFile() {
        QTemporaryDir dir;
        // The file lives in a temporary directory removed with dir when the slot returns.
        SessionStore store(FileUrl::fromLocalPath(dir.filePath(QStringLiteral("sessions.json")), false));

        SessionLog running;
        // Two ticks leave A and B open with lastSeen 120.4, as if the process had then been
        // killed.
        running.update(openMap({"A", "B"}), at(0));
        running.update(openMap({"A", "B"}), at(120.4));
        store.save(running);

        // The expected 120 rather than 120.4 shows the fractional second does not survive the save
        // and load.
        SessionLog restarted = SessionLog{store.load()}.recovered(true);
        QCOMPARE(notation(restarted), (QStringList{"A:0~120-120*", "B:0~120-120*"}));
        // A resumes after a 280 s gap; B is not open, so it loses its flag and keeps its 120 s
        // length.
        QVERIFY(restarted.update(openMap({"A"}), at(400)));
        QCOMPARE(notation(restarted), (QStringList{"A:0~400-", "B:0~120-120"}));
        QCOMPARE(restarted.sessions.first().id, running.sessions.first().id);
    }
};

// Runs the slots with a console-only application object.
QTEST_GUILESS_MAIN(TestSessionLog)
#include "tst_sessionlog.moc"
