/*
 * Tests the launcher's pane text and layout rules one function at a time, against a fixed noon in
 * UTC and a US English locale so that every relative time and every date format is repeatable.
 * Most rules get a _data function that adds rows, and a matching slot that fetches one row, calls
 * the rule and compares the result. The run helper builds RunProgress values whose steps are named
 * in order. SessionLog is driven directly in one slot, to check how totals split across midnight.
 */
#include "app/launcher/PaneRules.h"

#include <QTest>

using namespace tovik;
using namespace tovik::panes;

// QTest columns and QFETCH need each column type known to Qt's meta-type system; these
// declarations cover the optional and struct columns used below.
Q_DECLARE_METATYPE(std::optional<QDateTime>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(tovik::panes::GitLine)
Q_DECLARE_METATYPE(tovik::GitStatus)

namespace {

// noon is the "now" for most rows, so texts such as "today", "yesterday" or an elapsed time depend
// on nothing but the row.
const QTimeZone utc = QTimeZone::utc();
const QLocale us(QLocale::English, QLocale::UnitedStates);
const QDateTime noon(QDate(2026, 12, 12), QTime(12, 0), utc);

// Returns a run for the named workspace with one step per given state, each with a fresh id and no
// detail.
RunProgress run(const QString& name, const QList<RunProgress::State>& states, bool finished) {
    RunProgress progress;
    progress.workspaceName = name;
    progress.isFinished = finished;
    int n = 0;
    for (const RunProgress::State& state : states)
        progress.steps.append({QUuid::createUuid(), QStringLiteral("Step %1").arg(++n), state, std::nullopt});
    return progress;
}

} // namespace

class PaneRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void openStatus_data();
    void openStatus();
    void closedStatus_data();
    void closedStatus();
    void lastLaunchSummary_data();
    void lastLaunchSummary();
    void progress_data();
    void progress();
    void progressTooltipMarksEveryState();
    void stepSecondLines();
    void windowAccessMentions();
    void portQuestion();
    void requestQuestions_data();
    void requestQuestions();
    void failureExpiry_data();
    void failureExpiry();
    void uptime_data();
    void uptime();
    void dayLabels_data();
    void dayLabels();
    void sessionAcrossMidnightShowsUnderTodayAndYesterday();
    void bars_data();
    void bars();
    void git_data();
    void git();
    void webPortIsTheFirstThatAnswered();
    void tabs_data();
    void tabs();
    void importLine_data();
    void importLine();
    void loginChoice_data();
    void loginChoice();
};

void PaneRulesTest::openStatus_data() {
    QTest::addColumn<std::optional<QDateTime>>("start");
    QTest::addColumn<std::optional<double>>("today");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("todayLine");
    // Subtracts the seconds from noon as whole milliseconds; a negative value puts the start after
    // noon.
    const auto ago = [](double seconds) { return std::optional(noon.addMSecs(-qint64(seconds * 1000))); };
    QTest::newRow("no session") << std::optional<QDateTime>() << std::optional<double>() << "Open"
                                << "";
    // 25 minutes reads "25m", and 3900 seconds today reads "1h 5m".
    QTest::newRow("25 minutes") << ago(25 * 60) << std::optional(3900.0) << "Open · 25m"
                                << "· today 1h 5m";
    // 59.4 s shows as 59s while 59.6 s becomes 1m, and 3599.6 s becomes "1h 0m". These rows expect
    // rounding to the nearest second, unlike uptimeText below, which cuts 59.9 to 59s.
    QTest::newRow("59.4 s rounds down") << ago(59.4) << std::optional<double>() << "Open · 59s"
                                        << "";
    QTest::newRow("59.6 s rounds up") << ago(59.6) << std::optional<double>() << "Open · 1m"
                                      << "";
    QTest::newRow("3599.6 s") << ago(3599.6) << std::optional<double>() << "Open · 1h 0m"
                              << "";
    // A start 90 s after noon still reads "0s", and a today total of zero still prints "· today
    // 0s"; only a missing total gives an empty line.
    QTest::newRow("start in the future") << ago(-90) << std::optional(0.0) << "Open · 0s"
                                         << "· today 0s";
}

void PaneRulesTest::openStatus() {
    QFETCH(std::optional<QDateTime>, start);
    QFETCH(std::optional<double>, today);
    QFETCH(QString, open);
    QFETCH(QString, todayLine);
    QCOMPARE(openText(start, noon), open);
    QCOMPARE(todayText(today), todayLine);
}

void PaneRulesTest::closedStatus_data() {
    QTest::addColumn<QDateTime>("ended");
    QTest::addColumn<double>("duration");
    QTest::addColumn<QString>("expected");
    // An end earlier today shows its time in the US format, one on the day before says
    // "yesterday", and older ones show the weekday and date. Durations drop the seconds: 61 s
    // reads "1m".
    QTest::newRow("today") << QDateTime(QDate(2026, 12, 12), QTime(9, 41), utc) << 1500.0
                           << "Last open at 9:41 AM for 25m";
    QTest::newRow("yesterday") << QDateTime(QDate(2026, 12, 11), QTime(23, 59), utc) << 3900.0
                               << "Last open yesterday for 1h 5m";
    QTest::newRow("earlier") << QDateTime(QDate(2026, 12, 8), QTime(10, 0), utc) << 61.0
                             << "Last open Tue, Dec 8 for 1m";
    QTest::newRow("none") << QDateTime() << 0.0 << "Not open";
}

void PaneRulesTest::closedStatus() {
    QFETCH(QDateTime, ended);
    QFETCH(double, duration);
    QFETCH(QString, expected);
    std::optional<SessionLog::Recent> recent;
    // An invalid date leaves recent empty, which the "none" row expects to read "Not open".
    if (ended.isValid())
        recent = SessionLog::Recent{QUuid::createUuid(), QStringLiteral("Web"), duration, ended};
    QCOMPARE(closedText(recent, noon, utc, us), expected);
}

void PaneRulesTest::lastLaunchSummary_data() {
    QTest::addColumn<int>("failed");
    QTest::addColumn<int>("didNotRun");
    QTest::addColumn<QString>("expected");
    // Counts of one take the singular, failures come before steps that didn't run, and two zeros
    // give an empty string.
    QTest::newRow("one failed") << 1 << 0 << "1 step failed";
    QTest::newRow("two did not run") << 0 << 2 << "2 steps didn't run";
    QTest::newRow("both") << 2 << 1 << "2 steps failed, 1 step didn't run";
    QTest::newRow("nothing") << 0 << 0 << "";
}

void PaneRulesTest::lastLaunchSummary() {
    QFETCH(int, failed);
    QFETCH(int, didNotRun);
    QFETCH(QString, expected);
    QCOMPARE(panes::lastLaunchSummary(failed, didNotRun), expected);
}

void PaneRulesTest::progress_data() {
    using S = RunProgress::State;
    QTest::addColumn<RunProgress>("run");
    QTest::addColumn<int>("mark");
    QTest::addColumn<QString>("text");
    // An unfinished run shows the spinner and counts done steps against all steps: 1 of 4.
    QTest::newRow("1 of 4 done") << run(QStringLiteral("Web"),
                                        {S::done(), S::pending(), S::pending(), S::pending()}, false)
                                 << int(ProgressMark::spinner) << "Launching Web · 1/4";
    // With 2 failed and 1 not run, the mark is failed and the text mentions only the two failures.
    QTest::newRow("failures outrank did not run")
        << run(QStringLiteral("Web"),
               {S::failed(QStringLiteral("x")), S::failed(QStringLiteral("y")),
                S::didNotRun(QStringLiteral("z"))},
               true)
        << int(ProgressMark::failed) << "Web: 2 steps failed";
    QTest::newRow("one failed") << run(QStringLiteral("Web"), {S::done(), S::failed(QStringLiteral("x"))},
                                       true)
                                << int(ProgressMark::failed) << "Web: 1 step failed";
    // A step that didn't run, with none failed, gives the warning mark and keeps the "Launched"
    // wording.
    QTest::newRow("one did not run (the layout row)")
        << run(QStringLiteral("Web"), {S::done(), S::didNotRun(QStringLiteral("Needs window access."))}, true)
        << int(ProgressMark::warning) << "Launched Web · 1 step didn't run";
    // A skipped step counts as well, so done plus skipped gives the done mark.
    QTest::newRow("all well") << run(QStringLiteral("Web"), {S::done(), S::skipped()}, true)
                              << int(ProgressMark::done) << "Launched Web";
}

void PaneRulesTest::progress() {
    QFETCH(RunProgress, run);
    QFETCH(int, mark);
    QFETCH(QString, text);
    const ProgressLine line = progressLine(run);
    QCOMPARE(int(line.mark), mark);
    QCOMPARE(line.text, text);
}

void PaneRulesTest::progressTooltipMarksEveryState() {
    using S = RunProgress::State;
    const RunProgress p = run(QStringLiteral("Web"),
                              {S::failed(QStringLiteral("exit 1")), S::didNotRun(QStringLiteral("no port")),
                               S::pending(), S::done(), S::skipped()},
                              false);
    // One line per step in step order, each with its state's mark. A failed step's detail follows
    // a colon, a not-run step's follows "didn't run:", a skipped step gets "(skipped)", and the
    // lines are joined with no trailing newline.
    QCOMPARE(progressTooltip(p), QStringLiteral("✗ Step 1: exit 1\n! Step 2 didn't run: no port\n○ Step 3\n"
                                                "✓ Step 4\n– Step 5 (skipped)"));
}

void PaneRulesTest::stepSecondLines() {
    using S = RunProgress::State;
    // Walks one row through the states: skipped with and without a detail, done showing the detail
    // alone, pending showing nothing even though a detail is set, and failed showing its own
    // reason instead of the row's detail.
    RunProgress::Row row{QUuid::createUuid(), QStringLiteral("npm"), S::skipped(), std::nullopt};
    QCOMPARE(stepSecondLine(row), QStringLiteral("Skipped"));
    row.detail = QStringLiteral("disabled");
    QCOMPARE(stepSecondLine(row), QStringLiteral("Skipped: disabled"));
    row.state = S::done();
    QCOMPARE(stepSecondLine(row), QStringLiteral("disabled"));
    row.state = S::pending();
    QCOMPARE(stepSecondLine(row), QString());
    row.state = S::failed(QStringLiteral("exit 2"));
    QCOMPARE(stepSecondLine(row), QStringLiteral("exit 2"));
}

void PaneRulesTest::windowAccessMentions() {
    using S = RunProgress::State;
    // Both phrasings match, and so does capitalisation, so the check ignores case.
    QVERIFY(mentionsWindowAccess(QStringLiteral("needs accessibility")));
    QVERIFY(mentionsWindowAccess(QStringLiteral("Needs WINDOW ACCESS.")));
    QVERIFY(!mentionsWindowAccess(QStringLiteral("exit 1")));
    // A done row's detail never asks for access; only failed and not-run rows do.
    QVERIFY(runNeedsWindowAccess(
        run(QStringLiteral("W"), {S::didNotRun(QStringLiteral("needs window access"))}, true)));
    RunProgress quiet = run(QStringLiteral("W"), {S::done()}, true);
    quiet.steps[0].detail = QStringLiteral("window access");
    QVERIFY(!runNeedsWindowAccess(quiet));
}

void PaneRulesTest::portQuestion() {
    QCOMPARE(portQuestionTitle(QStringLiteral("Web")), QStringLiteral("Web needs a port that's in use"));
    // Lists pid, name, ports, folder and a last field left empty, in that order.
    ListeningProcess inHome{41,
                            QStringLiteral("node"),
                            {3000, 3001},
                            FileUrl::fromLocalPath(QStringLiteral("/home/me/web"), true),
                            std::nullopt};
    // The home prefix, given here with a trailing slash, becomes "~/". Ports are joined with
    // spaces, each after a colon, then an em dash and the process name.
    QCOMPARE(portQuestionLine(inHome, QStringLiteral("/home/me/")),
             QStringLiteral(":3000 :3001 — node in ~/web"));
    ListeningProcess noFolder{42, QStringLiteral("redis"), {6379}, std::nullopt, std::nullopt};
    // With no folder only the name follows, and a home path without a trailing slash must also
    // work.
    QCOMPARE(portQuestionLine(noFolder, QStringLiteral("/home/me")), QStringLiteral(":6379 — redis"));
}

void PaneRulesTest::requestQuestions_data() {
    QTest::addColumn<int>("asked");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("explanationStart");
    QTest::addColumn<QString>("explanationEnd");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("confirm");
    using K = OutsideRequest::Kind;
    // The expected titles wrap the name in Unicode's first-strong and pop directional isolate
    // marks, so a right-to-left name cannot reorder the rest of the title.
    const QString isolatedSite = QStringLiteral("\u2068Site\u2069");
    // The add title shows lowercase site while the other kinds show the name Site as given. Its
    // explanation names the folder relative to home, and its steps are introduced as what they
    // would be.
    QTest::newRow("add a folder") << int(K::add) << "Site" << QStringList{"npm run dev"}
                                  << "Add \u2068site\u2069 as a workspace?"
                                  << "Another program asked to add ~/code/site."
                                  << "Its steps would be:" << QStringList{"Run npm run dev"} << "Add";
    QTest::newRow("launch") << int(K::launch) << "Site" << QStringList{"make", "make test"}
                            << "Launch " + isolatedSite + "?"
                            << "Another program asked to launch it."
                            << "Its steps:" << QStringList{"Run make", "Run make test"} << "Launch";
    QTest::newRow("switch") << int(K::switchTo) << "Site" << QStringList{"make"}
                            << "Switch to " + isolatedSite + "?"
                            << "Another program asked to switch to it"
                            << "Its steps:" << QStringList{"Run make"} << "Switch";
    // Closing lists no steps and ends its explanation with a note that the workspace hasn't been
    // used here yet.
    QTest::newRow("close") << int(K::close) << "Site" << QStringList{"make"} << "Close " + isolatedSite + "?"
                           << "Another program asked to close it"
                           << "hasn't been used here yet." << QStringList{} << "Close";
    QTest::newRow("no steps") << int(K::launch) << "Site" << QStringList{} << "Launch " + isolatedSite + "?"
                              << "Another program"
                              << "It has no steps." << QStringList{} << "Launch";
    // Six commands show as three "Run" lines plus one line for the remaining 3.
    QTest::newRow("more steps than lines")
        << int(K::launch) << "Site" << QStringList{"a", "b", "c", "d", "e", "f"}
        << "Launch " + isolatedSite + "?"
        << "Another program"
        << "Its steps:" << QStringList{"Run a", "Run b", "Run c", "and 3 more steps"} << "Launch";
    // The name and the commands can come from anyone: shown as text on one line each, in their
    // own order.
    QTest::newRow("a name and a command that act on the text")
        << int(K::launch) << "\u202EtxT\n<b>x</b>" << QStringList{"rm -rf ~\n\x1B[2J"}
        << "Launch \u2068\\u202EtxT\\x0A<b>x</b>\u2069?"
        << "Another program"
        << "Its steps:" << QStringList{"Run rm -rf ~\\x0A\\x1B[2J"} << "Launch";
}

void PaneRulesTest::requestQuestions() {
    QFETCH(int, asked);
    QFETCH(QString, name);
    QFETCH(QStringList, commands);
    OutsideRequest request;
    // The kind travels as an int column and is cast back here.
    request.kind = OutsideRequest::Kind(asked);
    request.workspace.id = QUuid::createUuid();
    request.workspace.name = name;
    for (const QString& command : commands) {
        Step step;
        step.id = QUuid::createUuid();
        step.kind = kind::RunCommand{command, std::nullopt};
        request.workspace.steps.append(step);
    }
    // The folder has a trailing slash and the home does not; the add row still expects
    // ~/code/site.
    request.folder = QStringLiteral("/home/me/code/site/");
    const RequestQuestion question = requestQuestion(request, QStringLiteral("/home/me"));
    // QTEST fetches the named column of the current row itself, so title, lines and confirm need
    // no QFETCH.
    QTEST(question.title, "title");
    QFETCH(QString, explanationStart);
    QFETCH(QString, explanationEnd);
    // Only the start and the end of the explanation are pinned, leaving the middle free to change.
    QVERIFY2(question.explanation.startsWith(explanationStart), qPrintable(question.explanation));
    QVERIFY2(question.explanation.endsWith(explanationEnd), qPrintable(question.explanation));
    QTEST(question.lines, "lines");
    QTEST(question.confirm, "confirm");
}

void PaneRulesTest::failureExpiry_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<bool>("expires");
    const QString plain = QStringLiteral("Couldn't save: disk full");
    const QString mistake = QStringLiteral("workspaces.json has a mistake, so Tovik kept your projects");
    // The 8-second limit is inclusive: 7999 ms keeps the message and 8000 ms removes it.
    QTest::newRow("before 8 s") << plain << plain << 7999 << false;
    QTest::newRow("at 8 s") << plain << plain << 8000 << true;
    // A message expires only while it is still the one shown; a replaced message or an empty
    // current one never does.
    QTest::newRow("replaced") << plain << QStringLiteral("other") << 9000 << false;
    QTest::newRow("dismissed") << plain << QString() << 9000 << false;
    // This message must still be shown after twice the usual time.
    QTest::newRow("the mistake stays") << mistake << mistake << 16000 << false;
}

void PaneRulesTest::failureExpiry() {
    QFETCH(QString, shown);
    QFETCH(QString, current);
    QFETCH(int, afterMs);
    QFETCH(bool, expires);
    QCOMPARE(failureExpires(shown, noon, current, noon.addMSecs(afterMs)), expires);
}

void PaneRulesTest::uptime_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << 0.0 << "0s";
    QTest::newRow("59") << 59.0 << "59s";
    // Seconds are cut, not rounded. Only the two largest units are shown: 2 days, 5 h and 59 s
    // reads "2d 5h".
    QTest::newRow("59.9 is cut") << 59.9 << "59s";
    QTest::newRow("60") << 60.0 << "1m";
    QTest::newRow("3599") << 3599.0 << "59m";
    QTest::newRow("3600") << 3600.0 << "1h 0m";
    QTest::newRow("a day less a second") << 86399.0 << "23h 59m";
    QTest::newRow("a day") << 86400.0 << "1d 0h";
    QTest::newRow("two days and 5 h") << 2 * 86400.0 + 5 * 3600 + 59 << "2d 5h";
}

void PaneRulesTest::uptime() {
    QFETCH(double, seconds);
    QFETCH(QString, expected);
    QCOMPARE(uptimeText(seconds), expected);
}

void PaneRulesTest::dayLabels_data() {
    QTest::addColumn<QDateTime>("day");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");
    // A zone with daylight saving time, for the rows around the short day.
    const QTimeZone berlin("Europe/Berlin");
    QTest::newRow("today") << QDateTime(QDate(2026, 12, 12), QTime(0, 0), utc) << noon << "UTC" << us
                           << "TODAY";
    QTest::newRow("yesterday") << QDateTime(QDate(2026, 12, 11), QTime(0, 0), utc) << noon << "UTC" << us
                               << "YESTERDAY";
    // These two rows fix the boundaries: one second after midnight the day before is yesterday,
    // and one second before it that day is still today.
    QTest::newRow("just after midnight, the day before is yesterday")
        << QDateTime(QDate(2026, 12, 11), QTime(0, 0), utc)
        << QDateTime(QDate(2026, 12, 12), QTime(0, 0, 1), utc) << "UTC" << us << "YESTERDAY";
    QTest::newRow("just before midnight, it is today")
        << QDateTime(QDate(2026, 12, 11), QTime(0, 0), utc)
        << QDateTime(QDate(2026, 12, 11), QTime(23, 59, 59), utc) << "UTC" << us << "TODAY";
    // 29 March 2026 has 23 hours in Berlin; the next morning it is still exactly yesterday.
    QTest::newRow("the 23-hour day") << QDateTime(QDate(2026, 3, 29), QTime(0, 0), berlin)
                                     << QDateTime(QDate(2026, 3, 30), QTime(0, 30), berlin) << "Europe/Berlin"
                                     << us << "YESTERDAY";
    // Only 47.5 hours separate this midnight from now (24 + 23 + 0.5), yet the label is a full
    // date, so days are counted by calendar and not by hours.
    QTest::newRow("the day before the 23-hour day")
        << QDateTime(QDate(2026, 3, 28), QTime(0, 0), berlin)
        << QDateTime(QDate(2026, 3, 30), QTime(0, 30), berlin) << "Europe/Berlin" << us << "SATURDAY, MAR 28";
    QTest::newRow("older, US English")
        << QDateTime(QDate(2026, 12, 8), QTime(0, 0), utc) << noon << "UTC" << us << "TUESDAY, DEC 8";
    // The German label uses the locale's own order and abbreviation, uppercased like the others.
    QTest::newRow("older, German") << QDateTime(QDate(2026, 12, 8), QTime(0, 0), utc) << noon << "UTC"
                                   << QLocale(QLocale::German, QLocale::Germany) << "DIENSTAG, 8. DEZ.";
}

void PaneRulesTest::dayLabels() {
    QFETCH(QDateTime, day);
    QFETCH(QDateTime, now);
    QFETCH(QString, zone);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    // The zone arrives as a string column and is built from its ID bytes here.
    QCOMPARE(dayLabel(day, now, QTimeZone(zone.toLatin1()), locale), expected);
}

// One session from 23:30 to 00:30 UTC must split into 30 minutes on each day. dayTotals lists
// today first, and weekTotal adds both days to an hour; an empty list totals "0s".
void PaneRulesTest::sessionAcrossMidnightShowsUnderTodayAndYesterday() {
    SessionLog log;
    const QUuid id = QUuid::createUuid();
    const QDateTime start(QDate(2026, 12, 11), QTime(23, 30), utc);
    // The first update lists Web at 23:30 and the empty one an hour later lists nothing, giving a
    // single 60-minute session.
    log.update({{id, QStringLiteral("Web")}}, start);
    log.update({}, start.addSecs(3600));
    const QDateTime now = start.addSecs(2 * 3600);
    const QList<SessionLog::Day> days = log.dayTotals(7, now, utc);
    QCOMPARE(days.size(), 2);
    QCOMPARE(dayLabel(days.at(0).day, now, utc, us), QStringLiteral("TODAY"));
    QCOMPARE(dayLabel(days.at(1).day, now, utc, us), QStringLiteral("YESTERDAY"));
    QCOMPARE(SessionLog::format(dayTotal(days.at(0))), QStringLiteral("30m"));
    QCOMPARE(SessionLog::format(weekTotal(days)), QStringLiteral("1h 0m"));
    QCOMPARE(SessionLog::format(weekTotal({})), QStringLiteral("0s"));
}

void PaneRulesTest::bars_data() {
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("longest");
    QTest::addColumn<double>("width");
    QTest::newRow("the longest fills the column") << 3600.0 << 3600.0 << 200.0;
    QTest::newRow("half") << 1800.0 << 3600.0 << 100.0;
    // 1 s of 3600 would be 0.06 of 200 points, so the 2-point minimum applies.
    QTest::newRow("a tiny share keeps 2 points") << 1.0 << 3600.0 << 2.0;
    QTest::newRow("longest of 1 s or less") << 0.5 << 1.0 << 100.0;
}

void PaneRulesTest::bars() {
    QFETCH(double, duration);
    QFETCH(double, longest);
    QFETCH(double, width);
    // Every row uses a column 200 points wide.
    QCOMPARE(barWidth(duration, longest, 200), width);
}

void PaneRulesTest::git_data() {
    QTest::addColumn<GitStatus>("status");
    QTest::addColumn<GitLine>("line");
    // GitLine's fields are compared by position: branch, changed text, ahead arrow, ahead tip,
    // behind arrow, behind tip, and a flag.
    QTest::newRow("clean") << GitStatus{QStringLiteral("main"), 0, 0, 0, true}
                           << GitLine{QStringLiteral("main"), {}, {}, {}, {}, {}, true};
    // With no branch the line reads "detached HEAD". Its final flag is true although the status's
    // last field is false, and in the busy row the reverse holds.
    QTest::newRow("detached") << GitStatus{std::nullopt, 0, 0, 0, false}
                              << GitLine{QStringLiteral("detached HEAD"), {}, {}, {}, {}, {}, true};
    QTest::newRow("busy") << GitStatus{QStringLiteral("dev"), 3, 2, 1, true}
                          << GitLine{QStringLiteral("dev"),
                                     QStringLiteral("3 changed"),
                                     QStringLiteral("↑2"),
                                     QStringLiteral("2 commit(s) to push"),
                                     QStringLiteral("↓1"),
                                     QStringLiteral("1 commit(s) to pull (as of the last fetch)"),
                                     false};
}

void PaneRulesTest::git() {
    QFETCH(GitStatus, status);
    QFETCH(GitLine, line);
    // Compared with == inside QVERIFY, so a failure reports no field values.
    QVERIFY(gitLine(status) == line);
}

void PaneRulesTest::webPortIsTheFirstThatAnswered() {
    // The probes are keyed "pid:port". Port 5432 comes first in the list but answered false, so
    // 3000 is the result; a key with another pid matches nothing.
    const ListeningProcess p{4123, QStringLiteral("node"), {5432, 3000}, std::nullopt, std::nullopt};
    QCOMPARE(webPort(p, {{QStringLiteral("4123:3000"), true}, {QStringLiteral("4123:5432"), false}}),
             std::optional<qint64>(3000));
    QCOMPARE(webPort(p, {{QStringLiteral("9:3000"), true}}), std::optional<qint64>());
}

void PaneRulesTest::tabs_data() {
    QTest::addColumn<int>("openCount");
    QTest::addColumn<bool>("activeShowsName");
    QTest::addColumn<bool>("otherShowsName");
    // The active tab always shows its name, and other tabs do so only while at most two are open.
    QTest::newRow("two open") << 2 << true << true;
    QTest::newRow("three open") << 3 << true << false;
}

void PaneRulesTest::tabs() {
    QFETCH(int, openCount);
    QFETCH(bool, activeShowsName);
    QFETCH(bool, otherShowsName);
    QCOMPARE(tabShowsName(true, openCount), activeShowsName);
    QCOMPARE(tabShowsName(false, openCount), otherShowsName);
    QCOMPARE(projectsButtonHelp(false, QStringLiteral("Web")),
             QStringLiteral("Open or switch to another project"));
    QCOMPARE(projectsButtonHelp(true, QStringLiteral("Web")), QStringLiteral("Back to Web (Esc)"));
    // Without a project name the help text falls back to a generic "the project".
    QCOMPARE(projectsButtonHelp(true, std::nullopt), QStringLiteral("Back to the project (Esc)"));
}

void PaneRulesTest::importLine_data() {
    QTest::addColumn<ImportReport>("report");
    QTest::addColumn<QString>("expected");
    // With none added the line is empty, whatever is missing.
    QTest::newRow("none added, whatever is missing") << ImportReport{0, 4, {QStringLiteral("a")}} << "";
    QTest::newRow("one") << ImportReport{1, 0, {}} << "Brought over 1 project from Tovik 1.";
    // The count of missing folders, 2, comes from the list's size and not from the middle field,
    // 1.
    QTest::newRow("three, two missing")
        << ImportReport{3, 1, {QStringLiteral("a"), QStringLiteral("b")}}
        << "Brought over 3 projects from Tovik 1. 2 point to folders that aren't on this computer, marked ⚠.";
}

void PaneRulesTest::importLine() {
    QFETCH(ImportReport, report);
    QFETCH(QString, expected);
    QCOMPARE(panes::importLine(report), expected);
}

void PaneRulesTest::loginChoice_data() {
    QTest::addColumn<bool>("firstRun");
    QTest::addColumn<bool>("loginItemOn");
    QTest::addColumn<bool>("checked");
    // A first run starts checked whatever the login item says, and later runs mirror the item.
    QTest::newRow("first run") << true << false << true;
    QTest::newRow("shown again, item off") << false << false << false;
    QTest::newRow("shown again, item on") << false << true << true;
}

void PaneRulesTest::loginChoice() {
    QFETCH(bool, firstRun);
    QFETCH(bool, loginItemOn);
    QFETCH(bool, checked);
    QCOMPARE(initialLoginChoice(firstRun, loginItemOn), checked);
}

QTEST_GUILESS_MAIN(PaneRulesTest)
#include "tst_panerules.moc"
