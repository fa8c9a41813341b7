/*
 * Tests the two condition pickers of a settings step: ConditionField, for what a step waits on,
 * and OnlyIfField, for the guard that decides whether the step runs. Each picker turns a Condition
 * into its list of items and a current index, says through kindOf whether the condition's kind is
 * offered, and turns an index back into a new Condition through choose. A kind the picker does not
 * offer shows as one extra last item that keeps the held condition. The free functions withPort,
 * withPath and withText change a condition's payload but keep its kind; withPort reads its text in
 * the given locale.
 */
#include "app/settings/steps/ConditionFields.h"

#include <QTest>

using namespace tovik;

namespace {

const FileUrl site = FileUrl::fromLocalPath(QStringLiteral("/home/me/Site"), true);

} // namespace

// Lets QTest data columns and QFETCH hold these types.
Q_DECLARE_METATYPE(tovik::Condition)
Q_DECLARE_METATYPE(std::optional<tovik::Condition>)
Q_DECLARE_METATYPE(std::optional<tovik::FileUrl>)

class ConditionFieldsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reading_data();
    void reading();
    void waitPicker();
    void guardWriting_data();
    void guardWriting();
    void guardNotOfferedCanBeCleared();
    void ports_data();
    void ports();
    void payloadEditsKeepTheCase();
};

void ConditionFieldsTest::reading_data() {
    QTest::addColumn<Condition>("condition");
    QTest::addColumn<QString>("waitItem");  // what the wait's picker shows
    QTest::addColumn<QString>("guardItem"); // what the guard's picker shows
    // Whether each picker offers this kind; when it does not, the picker shows the condition as an
    // extra item.
    QTest::addColumn<bool>("waitOffers");
    QTest::addColumn<bool>("guardOffers");

    QTest::newRow("port") << Condition{Condition::Port{3000}} << "Port responds"
                          << "Port responds" << true << false;
    QTest::newRow("command") << Condition{Condition::CommandSucceeds{"true"}} << "Command succeeds"
                             << "Command succeeds" << true << false;
    QTest::newRow("app running") << Condition{Condition::AppRunning{"a"}} << "App is running"
                                 << "App is running" << true << false;
    // The same condition has different labels in the two pickers: "Drive or folder exists" in the
    // wait picker, "Path exists" in the guard picker.
    QTest::newRow("path exists") << Condition{Condition::PathExists{site}} << "Drive or folder exists"
                                 << "Path exists" << true << true;
    QTest::newRow("port free") << Condition{Condition::PortFree{3000}} << "Port is free"
                               << "Port is free" << false << true;
    QTest::newRow("app not running") << Condition{Condition::AppNotRunning{"a"}} << "App isn't running"
                                     << "App isn't running" << false << true;
    QTest::newRow("path missing") << Condition{Condition::PathMissing{site}} << "Path is missing"
                                  << "Path is missing" << false << true;
    QTest::newRow("repo clean") << Condition{Condition::RepoClean{site}} << "Repo has no uncommitted changes"
                                << "Repo has no uncommitted changes" << false << true;
}

void ConditionFieldsTest::reading() {
    QFETCH(Condition, condition);
    QFETCH(QString, waitItem);
    QFETCH(QString, guardItem);
    QFETCH(bool, waitOffers);
    QFETCH(bool, guardOffers);

    const QStringList waitItems = ConditionField::items(condition);
    QCOMPARE(waitItems.at(ConditionField::currentIndex(condition)), waitItem);
    // A condition the picker does not offer is one extra, last item; the offered ones never add it.
    QCOMPARE(waitItems.size(), waitOffers ? 4 : 5);
    QCOMPARE(ConditionField::kindOf(condition).has_value(), waitOffers);

    const QStringList guardItems = OnlyIfField::items(condition);
    QCOMPARE(guardItems.at(OnlyIfField::currentIndex(condition)), guardItem);
    // The guard picker's six offered items run from "Always run" at index 0 to Path is missing at
    // 5, so an unoffered kind makes seven.
    QCOMPARE(guardItems.size(), guardOffers ? 6 : 7);
    QCOMPARE(OnlyIfField::kindOf(condition).has_value(), guardOffers);

    // Choosing the read-only item changes nothing.
    QVERIFY(!ConditionField::choose(condition, 4));
    QCOMPARE(OnlyIfField::choose(condition, 6, site), std::optional(condition));
}

void ConditionFieldsTest::waitPicker() {
    // PortFree is not a wait kind, so each choice below shows only the start value of the chosen
    // kind.
    const Condition held{Condition::PortFree{8080}};
    QCOMPARE(ConditionField::choose(held, 0), std::optional(Condition{Condition::Port{3000}}));
    QCOMPARE(ConditionField::choose(held, 1), std::optional(Condition{Condition::CommandSucceeds{}}));
    QCOMPARE(ConditionField::choose(held, 2), std::optional(Condition{Condition::AppRunning{}}));
    const std::optional<Condition> drive = ConditionField::choose(held, 3);
    QVERIFY(drive);
    // Path exists starts at the folder /media/.
    QCOMPARE(std::get<Condition::PathExists>(drive->value).path.path(), QStringLiteral("/media/"));
    // Choosing a kind again starts from its start value, not the edited payload.
    QCOMPARE(ConditionField::choose(Condition{Condition::Port{8080}}, 0),
             std::optional(Condition{Condition::Port{3000}}));
    // fromRawValue matches an item's exact label, letter case included.
    QCOMPARE(ConditionField::fromRawValue("Port responds"), std::optional(ConditionField::Kind::Port));
    QVERIFY(!ConditionField::fromRawValue("port responds"));
}

void ConditionFieldsTest::guardWriting_data() {
    QTest::addColumn<std::optional<FileUrl>>("defaultFolder");
    QTest::addColumn<int>("index");
    QTest::addColumn<std::optional<Condition>>("written");

    const std::optional<FileUrl> none;
    const std::optional<FileUrl> folder = site;
    const std::optional<Condition> noGuard;
    // Index 0, "Always run", clears the guard.
    QTest::newRow("always") << folder << 0 << noGuard;
    QTest::newRow("repo clean, folder")
        << folder << 1 << std::optional(Condition{Condition::RepoClean{site}});
    // Kinds that take a folder need the default folder; without one, choose returns no guard.
    QTest::newRow("repo clean, no folder") << none << 1 << noGuard;
    QTest::newRow("port free") << none << 2 << std::optional(Condition{Condition::PortFree{3000}});
    QTest::newRow("app not running") << none << 3 << std::optional(Condition{Condition::AppNotRunning{}});
    QTest::newRow("path exists, folder")
        << folder << 4 << std::optional(Condition{Condition::PathExists{site}});
    QTest::newRow("path exists, no folder") << none << 4 << noGuard;
    QTest::newRow("path missing, folder")
        << folder << 5 << std::optional(Condition{Condition::PathMissing{site}});
    QTest::newRow("path missing, no folder") << none << 5 << noGuard;
}

void ConditionFieldsTest::guardWriting() {
    QFETCH(std::optional<FileUrl>, defaultFolder);
    QFETCH(int, index);
    QFETCH(std::optional<Condition>, written);

    // Held as AppNotRunning with "x", yet index 3 gives AppNotRunning with an empty name, so the
    // held payload is not carried over.
    const std::optional<Condition> held = Condition{Condition::AppNotRunning{"x"}};
    const std::optional<Condition> guard = OnlyIfField::choose(held, index, defaultFolder);
    QCOMPARE(guard, written);
    // Without a folder a path kind falls back to no guard, and the picker says so.
    if (!guard)
        QCOMPARE(OnlyIfField::items(guard).at(OnlyIfField::currentIndex(guard)),
                 QStringLiteral("Always run"));
}

void ConditionFieldsTest::guardNotOfferedCanBeCleared() {
    const std::optional<Condition> held = Condition{Condition::CommandSucceeds{"test -f x"}};
    QCOMPARE(OnlyIfField::items(held).last(), QStringLiteral("Command succeeds"));
    // Choosing index 0 clears even a guard whose kind the picker does not offer.
    QCOMPARE(OnlyIfField::choose(held, 0, site), std::nullopt);
}

void ConditionFieldsTest::ports_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("port"); // 0: refused

    // The expected port 3000 is compared below with QString::number, so in de_DE format must give
    // "3000" with no group separator.
    QTest::newRow("3000 in de_DE") << "de_DE"
                                   << "3000" << qint64(3000);
    QTest::newRow("65535") << "en_US"
                           << "65535" << qint64(65535);
    QTest::newRow("1") << "en_US"
                       << "1" << qint64(1);
    QTest::newRow("0") << "en_US"
                       << "0" << qint64(0);
    // Valid ports run from 1 to 65535, so 0, 65536 and -80 are all refused.
    QTest::newRow("65536") << "en_US"
                           << "65536" << qint64(0);
    QTest::newRow("negative") << "en_US"
                              << "-80" << qint64(0);
    QTest::newRow("not a number") << "en_US"
                                  << "http" << qint64(0);
}

void ConditionFieldsTest::ports() {
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(qint64, port);

    const QLocale l(locale);
    // The kind of the edited condition (PortFree) is kept; only its number changes.
    const std::optional<Condition> edited = withPort(Condition{Condition::PortFree{8080}}, text, l);
    if (port == 0) {
        QVERIFY(!edited);
        return;
    }
    QCOMPARE(edited, std::optional(Condition{Condition::PortFree{port}}));
    QCOMPARE(conditionport::format(port, l), QString::number(port));
}

void ConditionFieldsTest::payloadEditsKeepTheCase() {
    const FileUrl other = FileUrl::fromLocalPath(QStringLiteral("/srv/data"), true);
    QCOMPARE(withPath(Condition{Condition::PathMissing{site}}, other),
             std::optional(Condition{Condition::PathMissing{other}}));
    // A path kind given no path yields no condition.
    QCOMPARE(withPath(Condition{Condition::RepoClean{site}}, std::nullopt), std::nullopt);
    QCOMPARE(withText(Condition{Condition::AppNotRunning{}}, "org.example.App"),
             std::optional(Condition{Condition::AppNotRunning{"org.example.App"}}));
    QCOMPARE(withPort(Condition{Condition::Port{3000}}, "5432", QLocale::c()),
             std::optional(Condition{Condition::Port{5432}}));
}

QTEST_GUILESS_MAIN(ConditionFieldsTest)
#include "tst_conditionfields.moc"
