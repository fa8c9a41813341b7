/*
 * Checks the notifications RunNotifier builds for a launch, a close, an added workspace and a
 * saved layout. Each data row is a Case naming the notifier call and its input, and run() makes
 * that call on a workspace named "Site". posts() captures the result with a fake and compares
 * title, body, sound and category. reachNotificationServer() replays the same rows through the
 * Linux notifier over a private D-Bus to a fake server. There it checks the summary, the
 * markup-escaped body and the sound hints.
 */
#include "app/model/RunNotifier.h"
#include "platform/desktop/FakeDesktopBus.h"
#include "platform/desktop/notifications/NotificationsFake.h"
#include "platform/desktop/notifications/NotificationsLinux.h"
#include "support/PrivateBus.h"

#include <QTest>

using namespace tovik;
using namespace tovik::platform;
using namespace tovik::test;

namespace {

enum class Operation { Launch, Close, Added, AddedNothing, LayoutSaved };

// Which fields matter depends on the operation. Launch uses outcomes and note, Close uses
// outcomes, Added uses steps, and LayoutSaved uses windowCount.
struct Case {
    Operation operation = Operation::Launch;
    QList<StepOutcome> outcomes;
    std::optional<QString> note;
    QList<StepKind> steps;
    qint64 windowCount = 0;
};

// Each outcome gets a fresh id. Only its summary, status and optional detail shape the text.
StepOutcome outcome(const QString& summary, StepStatus status, std::optional<QString> detail = std::nullopt) {
    return {QUuid::createUuid(), summary, std::move(status), std::move(detail)};
}

StepOutcome done(const QString& summary, std::optional<QString> detail = std::nullopt) {
    return outcome(summary, StepStatus::succeeded(), std::move(detail));
}

Workspace workspaceNamed(const QString& name, const QList<StepKind>& kinds = {}) {
    Workspace workspace;
    workspace.id = QUuid::createUuid();
    workspace.name = name;
    for (const StepKind& kind : kinds) {
        Step step;
        step.id = QUuid::createUuid();
        step.kind = kind;
        // Steps alternate between enabled and disabled, starting enabled. The "added" row expects
        // every summary, so disabled steps must be listed too.
        step.enabled = workspace.steps.size() % 2 == 0; // disabled steps are listed as well
        workspace.steps.append(step);
    }
    return workspace;
}

void run(RunNotifier& notifier, const Case& c) {
    // The workspace name "Site" is why every expected title begins with it.
    const Workspace site = workspaceNamed(QStringLiteral("Site"), c.steps);
    switch (c.operation) {
    case Operation::Launch:
        notifier.notifyLaunch(site, c.outcomes, c.note);
        break;
    case Operation::Close:
        notifier.notifyClose(site, c.outcomes);
        break;
    case Operation::Added:
        notifier.notifyAdded(site);
        break;
    case Operation::AddedNothing:
        notifier.notifyAdded(std::nullopt);
        break;
    case Operation::LayoutSaved:
        notifier.notifyLayoutSaved(site, c.windowCount);
        break;
    }
}

} // namespace

// The metatype declarations let Case and an optional Notification sit in QTest data columns.
Q_DECLARE_METATYPE(Case)
Q_DECLARE_METATYPE(std::optional<Notification>)

class TestRunNotifier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void posts_data() {
        QTest::addColumn<Case>("input");
        QTest::addColumn<std::optional<Notification>>("expected");

        // The advice text is taken from the notifier itself, so the close rows append exactly what
        // it produces.
        const QString advice = RunNotifier::windowAccessAdvice();
        const QString accessibility = QStringLiteral("accessibility");
        const auto launch = [](QList<StepOutcome> outcomes, std::optional<QString> note = std::nullopt) {
            return Case{Operation::Launch, std::move(outcomes), std::move(note), {}, 0};
        };
        const auto close = [](QList<StepOutcome> outcomes) {
            return Case{Operation::Close, std::move(outcomes), std::nullopt, {}, 0};
        };
        const auto notification = [](const QString& title, const QString& body, bool sound = false,
                                     const QString& category = {}) {
            return std::optional<Notification>(Notification{title, body, sound, category});
        };

        // With no failure and no line to show, the body is a count of succeeded steps. It reads "1
        // step done" in the singular and "0 steps done" when every step was skipped or there were
        // none.
        QTest::newRow("launch, three steps done without details")
            << launch({done("Open a"), done("Open b"), done("Open c")})
            << notification("Site is ready", "3 steps done");
        QTest::newRow("launch, one step done")
            << launch({done("Open a")}) << notification("Site is ready", "1 step done");
        QTest::newRow("launch, every step skipped")
            << launch({outcome("Open a", StepStatus::skipped()), outcome("Open b", StepStatus::skipped())})
            << notification("Site is ready", "0 steps done");
        QTest::newRow("launch of a workspace without steps")
            << launch({}) << notification("Site is ready", "0 steps done");
        // A did-not-run step gets its own line with the reason, and the count is dropped.
        QTest::newRow("launch, a step did not run: its line, no count")
            << launch({done("Open a"), outcome("Run make", StepStatus::didNotRun("Site has changes"))})
            << notification("Site is ready", "Run make didn't run: Site has changes");
        // Lines follow step order. A succeeded step with a detail shows "summary: detail", a
        // did-not-run step shows its reason and ignores its detail, a skipped step with a detail
        // shows it, and a succeeded step without a detail shows nothing.
        QTest::newRow("launch, details and did-not-run lines in step order")
            << launch(
                   {done("Run make", QStringLiteral("built")), done("Open a"),
                    outcome("Open b", StepStatus::didNotRun("no reason"), QStringLiteral("ignored detail")),
                    outcome("Wait 2s", StepStatus::skipped(), QStringLiteral("skipped with a detail"))})
            << notification("Site is ready",
                            "Run make: built\nOpen b didn't run: no reason\nWait 2s: skipped with a detail");
        // Any failure changes the title, turns sound on, and lists only the failed steps as
        // "summary — reason", followed by the note. Here "Open b: x" is left out even though it
        // has a detail.
        QTest::newRow("launch, failures and a note: failed lines, the note, sound, category")
            << launch({outcome("Open a", StepStatus::failed("Nothing could open a")),
                       done("Open b", QStringLiteral("x")),
                       outcome("Run make", StepStatus::failed("Command failed (2): no rule"))},
                      QStringLiteral("The layout wasn't restored."))
            << notification(
                   "Site had a problem",
                   "Open a \u2014 Nothing could open a\nRun make \u2014 Command failed (2): no rule\n"
                   "The layout wasn't restored.",
                   true, accessibility);
        QTest::newRow("launch, nothing failed, a note after the count")
            << launch({done("Open a")}, QStringLiteral("Advice"))
            << notification("Site is ready", "1 step done\nAdvice", false, accessibility);
        // Two failures call for window access, yet the advice appears once, after all the failure
        // lines.
        QTest::newRow("close, one failure needs window access and one does not: advice once")
            << close({outcome("Close Editor", StepStatus::failed("Needs window access")),
                      outcome("Quit Mail", StepStatus::failed("Mail didn't quit")),
                      outcome("Close Notes", StepStatus::failed("Needs window access"))})
            << notification("Site didn't fully close",
                            "Close Editor \u2014 Needs window access\nQuit Mail \u2014 Mail didn't quit\n"
                            "Close Notes \u2014 Needs window access\n" +
                                advice,
                            true, accessibility);
        QTest::newRow("close, a failure that names Accessibility gets the advice")
            << close({outcome("Close Editor", StepStatus::failed("Accessibility is off"))})
            << notification("Site didn't fully close", "Close Editor \u2014 Accessibility is off\n" + advice,
                            true, accessibility);
        // The advice is matched case-sensitively, so the lowercase word adds neither advice nor
        // category. The succeeded "Quit Mail" is also not listed beside a failure.
        QTest::newRow("close, a failure that names accessibility in lower case gets no advice")
            << close({outcome("Run teardown", StepStatus::failed("accessibility tool failed")),
                      done("Quit Mail")})
            << notification("Site didn't fully close", "Run teardown \u2014 accessibility tool failed", true);
        // With no failure, succeeded steps are listed with any detail in parentheses, and skipped
        // and did-not-run steps are left out.
        QTest::newRow("close, nothing failed: succeeded lines with details")
            << close({done("Quit Mail", QStringLiteral("2 windows")), outcome("Run x", StepStatus::skipped()),
                      outcome("Run y", StepStatus::didNotRun("no")), done("Stop dev servers")})
            << notification("Site closed", "Quit Mail (2 windows)\nStop dev servers");
        QTest::newRow("close, nothing succeeded") << close({outcome("Run x", StepStatus::skipped())})
                                                  << notification("Site closed", "Nothing was open.");
        // Step summaries are joined with arrows in list order.
        QTest::newRow("added, every step's summary, enabled or not")
            << Case{Operation::Added,
                    {},
                    std::nullopt,
                    {kind::Delay{2}, kind::RunCommand{QStringLiteral("make"), std::nullopt},
                     kind::RunShortcut{QStringLiteral("Focus")}},
                    0}
            << notification("Added Site", "Wait 2s \u2192 Run make \u2192 Run Shortcut \u201CFocus\u201D");
        QTest::newRow("added, no steps")
            << Case{Operation::Added, {}, std::nullopt, {}, 0} << notification("Added Site", "");
        // Without a workspace nothing is posted. Both tests check that no notification arrives.
        QTest::newRow("added, no workspace: nothing posted")
            << Case{Operation::AddedNothing, {}, std::nullopt, {}, 0} << std::optional<Notification>();
        // The number of windows takes singular or plural: 1 window, 0 windows.
        QTest::newRow("layout saved, one window")
            << Case{Operation::LayoutSaved, {}, std::nullopt, {}, 1}
            << notification("Saved Site's layout", "1 window will go back to these spots on every launch.");
        QTest::newRow("layout saved, no windows")
            << Case{Operation::LayoutSaved, {}, std::nullopt, {}, 0}
            << notification("Saved Site's layout", "0 windows will go back to these spots on every launch.");
    }
    void posts() {
        QFETCH(Case, input);
        QFETCH(std::optional<Notification>, expected);

        FakeNotifications notifications;
        RunNotifier notifier(notifications);
        run(notifier, input);

        if (!expected) {
            QVERIFY(notifications.posted.isEmpty());
            return;
        }
        // Exactly one notification is posted per call.
        QCOMPARE(notifications.posted.size(), 1);
        const Notification& posted = notifications.posted.first();
        QCOMPARE(posted.title, expected->title);
        QCOMPARE(posted.body, expected->body);
        QCOMPARE(posted.withSound, expected->withSound);
        QCOMPARE(posted.category, expected->category);
    }

    // The same cases as the desktop's notification server receives them.
    void reachNotificationServer_data() { posts_data(); }
    void reachNotificationServer() {
        QFETCH(Case, input);
        QFETCH(std::optional<Notification>, expected);

        PrivateBus bus;
        if (!bus.isRunning())
            QSKIP("dbus-daemon is needed for a bus of the test's own");
        // The fake server advertises the markup capability, and the body below is expected in
        // escaped form.
        FakeDesktopBus server(bus.address(), {QStringLiteral("notifications-markup")});
        QVERIFY(server.isReady());
        LinuxNotifications notifications(
            QDBusConnection::connectToBus(bus.address(), QString::fromLatin1(QTest::currentDataTag())));
        RunNotifier notifier(notifications);
        run(notifier, input);

        if (!expected) {
            // Nothing should arrive: the test waits 300 ms for a Notify call that must not come.
            QVERIFY(!server.receivesCall(QStringLiteral("Notify"), 300));
            return;
        }
        const QJsonObject notify = server.takeCall(QStringLiteral("Notify"));
        QCOMPARE(notify[QLatin1String("summary")].toString(), expected->title);
        QCOMPARE(notify[QLatin1String("body")].toString(),
                 LinuxNotifications::escapedForMarkup(expected->body));
        const QJsonObject hints = notify[QLatin1String("hints")].toObject();
        // Sound is carried by a sound-name hint, and its absence by suppress-sound. Exactly one of
        // the two is expected, and the category is not checked here.
        QCOMPARE(hints.contains(QLatin1String("sound-name")), expected->withSound);
        QCOMPARE(hints.contains(QLatin1String("suppress-sound")), !expected->withSound);
    }
};

QTEST_GUILESS_MAIN(TestRunNotifier)
#include "tst_runnotifier.moc"
