/*
 * Tests AppModel's own state without a desktop: the starting values, how stored user defaults are
 * decoded at start, what each property write changes alongside itself, when change signals fire,
 * QML-readable nested values, the first-run welcome and login item, the legacy import and the
 * recovery of the session log. Every model comes from makeModel, which keeps its files in one
 * temporary folder and replaces the panel refresh with a counter. init clears the defaults and
 * workspaces.json before each test function, because the folder lives as long as the test object.
 * The data-driven tests carry their setup and write steps as ModelAction columns.
 */
#include "app/model/AppModel.h"
#include "app/model/UserDefaults.h"
#include "core/common/Uuid.h"
#include "support/TestSupport.h"
#include "tests/app/model/ModelTestSupport.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace tovik;
using test::ScopedEnv;

namespace {

using ModelAction = std::function<void(AppModel&)>;

// Creates the parent folders, truncates the file and checks that every byte was written. A failing
// QVERIFY or QCOMPARE here returns from this helper only: the failure is recorded, but the calling
// test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// An unreadable or missing file gives an empty array, so a contains() check on it simply fails.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The panel refresh loop as the shell would start it, counted.
struct RefreshCounter {
    // Counts calls to startPanelRefresh; ended counts destructions of the handles those calls
    // returned, so started minus ended is the number of loops still alive.
    int started = 0;
    int ended = 0;
};

} // namespace

// Registers ModelAction with the meta-type system so it can be used as a QTest data column.
Q_DECLARE_METATYPE(ModelAction)

class TestAppModelState : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    RefreshCounter m_refresh;

    // The counting refresh is filled in only when the caller gave none, so tests that pass their
    // own services for other hooks still get counted. Each start returns a fresh QObject handle,
    // and its destroyed signal raises ended whenever the model drops or replaces that handle.
    std::unique_ptr<AppModel> makeModel(AppModelServices services = {}) {
        if (!services.startPanelRefresh)
            services.startPanelRefresh = [this](AppModel&) {
                ++m_refresh.started;
                auto handle = std::make_unique<QObject>();
                connect(handle.get(), &QObject::destroyed, this, [this] { ++m_refresh.ended; });
                return handle;
            };
        return test::modelIn(m_dir.path(), std::move(services));
    }

private Q_SLOTS:
    void init() {
        // Without clearing these, defaults and the workspaces file from the previous test function
        // would still be in the shared folder.
        UserDefaults::open()->clear();
        QFile::remove(m_dir.filePath("workspaces.json"));
        m_refresh = {};
    }

    void startingValues() {
        auto model = makeModel();
        QCOMPARE(model->workspaces(), QList<Workspace>());
        QCOMPARE(model->query(), QString());
        QCOMPARE(model->selectionIndex(), 0);
        QVERIFY(!model->hasLastFailure());
        QVERIFY(!model->isMenuPresented());
        QVERIFY(model->canSeeWindows());
        QCOMPARE(model->settingsTab(), AppModel::SettingsTab::workspaces);
        QCOMPARE(model->launcherLayout(), AppModel::LauncherLayout::full);
        QCOMPARE(model->panelSize(), QSizeF(0, 0));
        QCOMPARE(model->runProgress(), std::nullopt);
        QVERIFY(!model->runProgressValue().isValid());
        QCOMPARE(model->editingWorkspaceIDText(), QString());
        // The default shortcut, stored as key code 40 with modifiers 0x1900.
        QCOMPARE(model->hotKeyCombo(), (KeyCombo{40, 0x1900}));
        QVERIFY(!model->showsWelcome());
        QVERIFY(model->canSave());
        QVERIFY(!model->isStatusRefreshRunning());
    }

    void launcherLayoutRawValues() {
        QCOMPARE(AppModel::launcherLayoutFromRaw("slim"), AppModel::LauncherLayout::slim);
        QCOMPARE(AppModel::launcherLayoutFromRaw("full"), AppModel::LauncherLayout::full);
        // Matching is case-sensitive: "Slim" is rejected rather than read as slim.
        QCOMPARE(AppModel::launcherLayoutFromRaw("Slim"), std::nullopt);
        QCOMPARE(AppModel::rawValue(AppModel::LauncherLayout::slim), QString("slim"));
        QCOMPARE(AppModel::rawValue(AppModel::LauncherLayout::full), QString("full"));
    }

    // Each row stores one value (an invalid QVariant removes the key) and names what the model
    // starts with: "slim" / "full" for the layout, a list of "id=seconds" for lastLaunched,
    // "code/mask" for the hot key, true/false for centring.
    void userDefaultsAreDecodedAtStart_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("expected");

        // An empty, wrongly cased or padded value all fall back to "full"; only the exact raw
        // strings are taken.
        QTest::newRow("layout missing") << "launcherLayout" << QVariant() << QVariant("full");
        QTest::newRow("layout empty") << "launcherLayout" << QVariant("") << QVariant("full");
        QTest::newRow("layout Slim") << "launcherLayout" << QVariant("Slim") << QVariant("full");
        QTest::newRow("layout full with a space")
            << "launcherLayout" << QVariant("full ") << QVariant("full");
        QTest::newRow("layout slim") << "launcherLayout" << QVariant("slim") << QVariant("slim");
        QTest::newRow("layout full") << "launcherLayout" << QVariant("full") << QVariant("full");

        const QString a = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
        const QString b = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
        QTest::newRow("lastLaunched missing") << "lastLaunched" << QVariant() << QVariant(QStringList());
        // Doubles and integers are both accepted. Expected entries are sorted text, so b (starting
        // "0F") comes before a (starting "E6").
        QTest::newRow("lastLaunched numbers")
            << "lastLaunched" << QVariant(QVariantMap{{a, 1700000000.5}, {b, qlonglong(12)}})
            << QVariant(QStringList{b + "=12", a + "=1700000000.5"});
        // One non-number value throws out the whole map, not just that entry.
        QTest::newRow("lastLaunched with one text value")
            << "lastLaunched" << QVariant(QVariantMap{{a, 1700000000.5}, {b, "yesterday"}})
            << QVariant(QStringList());
        // A number written as text is not read as a number.
        QTest::newRow("lastLaunched with a number as text")
            << "lastLaunched" << QVariant(QVariantMap{{a, "12"}}) << QVariant(QStringList());
        QTest::newRow("lastLaunched not a dictionary")
            << "lastLaunched" << QVariant("12") << QVariant(QStringList());

        // "40/6400" is the default {40, 0x1900} written in decimal.
        QTest::newRow("hotKey missing") << "hotKey" << QVariant() << QVariant("40/6400");
        QTest::newRow("hotKey stored")
            << "hotKey" << QVariant(QByteArray(R"({"keyCode":1,"modifiers":256})")) << QVariant("1/256");
        // Member order in the JSON does not matter.
        QTest::newRow("hotKey members in another order")
            << "hotKey" << QVariant(QByteArray(R"({"modifiers":4608,"keyCode":49})")) << QVariant("49/4608");
        // Any value that is not JSON, lacks modifiers, has a negative key code or is not bytes at
        // all falls back to the default.
        QTest::newRow("hotKey not JSON") << "hotKey" << QVariant(QByteArray("ctrl+k")) << QVariant("40/6400");
        QTest::newRow("hotKey without modifiers")
            << "hotKey" << QVariant(QByteArray(R"({"keyCode":1})")) << QVariant("40/6400");
        QTest::newRow("hotKey negative key code")
            << "hotKey" << QVariant(QByteArray(R"({"keyCode":-1,"modifiers":256})")) << QVariant("40/6400");
        QTest::newRow("hotKey a number") << "hotKey" << QVariant(7) << QVariant("40/6400");

        QTest::newRow("centring missing") << "centersOnShortcut" << QVariant() << QVariant(false);
        QTest::newRow("centring on") << "centersOnShortcut" << QVariant(true) << QVariant(true);
        QTest::newRow("centring off") << "centersOnShortcut" << QVariant(false) << QVariant(false);
    }

    void userDefaultsAreDecodedAtStart() {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, expected);
        {
            // Scoped so the settings handle is released before the model reads the defaults.
            auto settings = UserDefaults::open();
            if (stored.isValid())
                settings->setValue(key, stored);
            else
                settings->remove(key);
        }
        auto model = makeModel();
        if (key == "launcherLayout") {
            QCOMPARE(AppModel::rawValue(model->launcherLayout()), expected.toString());
        } else if (key == "lastLaunched") {
            QStringList entries;
            for (auto [id, seconds] : model->lastLaunched().asKeyValueRange())
                entries.append(id + "=" + QString::number(seconds, 'g', 17));
            entries.sort();
            QCOMPARE(entries, expected.toStringList());
        } else if (key == "hotKey") {
            const KeyCombo combo = model->hotKeyCombo();
            QCOMPARE(QString("%1/%2").arg(combo.keyCode).arg(combo.modifiers), expected.toString());
        } else {
            QCOMPARE(model->centersOnShortcut(), expected.toBool());
        }
    }

    void hotKeyValueRoundTrips() {
        // Writes keyCode before modifiers, with 0x1900 as 6400, and readHotKey gives the same
        // combo back.
        const QByteArray stored = UserDefaults::hotKeyValue(KeyCombo{40, 0x1900});
        QCOMPARE(stored, QByteArray(R"({"keyCode":40,"modifiers":6400})"));
        QCOMPARE(UserDefaults::readHotKey(stored), (KeyCombo{40, 0x1900}));
    }

    // Each row starts from a model with some state set, writes one property, and lists what must
    // hold afterwards: property names, "refresh started"/"refresh ended" counts of the panel
    // loop, and "defaults/<key>" for what was stored.
    void propertyWritesHaveTheirEffects_data() {
        QTest::addColumn<ModelAction>("setUp");
        QTest::addColumn<ModelAction>("write");
        QTest::addColumn<QVariantMap>("expected");

        const auto nothing = [](AppModel&) {};
        const auto selectionAt3 = [](AppModel& m) {
            m.setQuery("abc");
            m.setSelectionIndex(3);
        };
        // The selection goes back to 0 only when the query really changes; the same text keeps
        // index 3.
        QTest::newRow("different query resets the selection")
            << ModelAction(selectionAt3) << ModelAction([](AppModel& m) { m.setQuery("ab"); })
            << QVariantMap{{"selectionIndex", 0}, {"query", "ab"}};
        QTest::newRow("same query keeps the selection")
            << ModelAction(selectionAt3) << ModelAction([](AppModel& m) { m.setQuery("abc"); })
            << QVariantMap{{"selectionIndex", 3}};

        QTest::newRow("showing the panel starts its refresh")
            << ModelAction(nothing) << ModelAction([](AppModel& m) { m.setIsMenuPresented(true); })
            << QVariantMap{{"refresh started", 1}, {"refresh ended", 0}, {"isMenuPresented", true}};
        // Showing an already shown panel ends the running loop and starts a new one: 2 started, 1
        // ended.
        QTest::newRow("showing it again restarts the refresh")
            << ModelAction([](AppModel& m) { m.setIsMenuPresented(true); })
            << ModelAction([](AppModel& m) { m.setIsMenuPresented(true); })
            << QVariantMap{{"refresh started", 2}, {"refresh ended", 1}};
        // Hiding ends the loop and clears every transient view flag and the pending close;
        // showsHistory is checked too, although it was not set.
        QTest::newRow("hiding the panel resets its transient state") << ModelAction([](AppModel& m) {
            m.setIsMenuPresented(true);
            m.setShowsRunning(true);
            m.setShowsActions(true);
            m.setShowsAllWorkspaces(true);
            m.setPendingClose(test::workspaceNamed("Site"));
        }) << ModelAction([](AppModel& m) {
            m.setIsMenuPresented(false);
        }) << QVariantMap{{"refresh started", 1},       {"refresh ended", 1},
                          {"showsRunning", false},      {"showsActions", false},
                          {"showsHistory", false},      {"showsAllWorkspaces", false},
                          {"pendingClose", QVariant()}, {"isMenuPresented", false}};
        // The reset runs even when the panel was never shown, and no refresh is started by hiding.
        QTest::newRow("hiding a hidden panel still resets")
            << ModelAction([](AppModel& m) { m.setShowsHistory(true); })
            << ModelAction([](AppModel& m) { m.setIsMenuPresented(false); })
            << QVariantMap{{"showsHistory", false}, {"refresh started", 0}};

        // Running and history views exclude each other; the action panel leaves both as they are,
        // and turning one view off does not touch the other.
        QTest::newRow("running view turns history off")
            << ModelAction([](AppModel& m) { m.setShowsHistory(true); })
            << ModelAction([](AppModel& m) { m.setShowsRunning(true); })
            << QVariantMap{{"showsRunning", true}, {"showsHistory", false}};
        QTest::newRow("history view turns running off")
            << ModelAction([](AppModel& m) { m.setShowsRunning(true); })
            << ModelAction([](AppModel& m) { m.setShowsHistory(true); })
            << QVariantMap{{"showsRunning", false}, {"showsHistory", true}};
        QTest::newRow("action panel leaves both views")
            << ModelAction([](AppModel& m) { m.setShowsRunning(true); })
            << ModelAction([](AppModel& m) { m.setShowsActions(true); })
            << QVariantMap{{"showsRunning", true}, {"showsActions", true}};
        QTest::newRow("turning running off leaves history")
            << ModelAction([](AppModel& m) { m.setShowsHistory(true); })
            << ModelAction([](AppModel& m) { m.setShowsRunning(false); })
            << QVariantMap{{"showsHistory", true}};

        QTest::newRow("centring is stored")
            << ModelAction(nothing) << ModelAction([](AppModel& m) { m.setCentersOnShortcut(true); })
            << QVariantMap{{"centersOnShortcut", true}, {"defaults/centersOnShortcut", true}};
        // Written even though false is already the default: an unwritten key would read back as an
        // invalid QVariant, whose text "" does not match "false".
        QTest::newRow("unchanged centring is stored too")
            << ModelAction(nothing) << ModelAction([](AppModel& m) { m.setCentersOnShortcut(false); })
            << QVariantMap{{"defaults/centersOnShortcut", false}};

        const auto secondPage = [](AppModel& m) {
            m.setShowsAllWorkspaces(true);
            m.setSelectionIndex(2);
        };
        // A layout write stores the raw value and goes back to the first page and selection, even
        // when the layout does not change.
        QTest::newRow("layout is stored and resets the list")
            << ModelAction(secondPage)
            << ModelAction([](AppModel& m) { m.setLauncherLayout(AppModel::LauncherLayout::slim); })
            << QVariantMap{{"defaults/launcherLayout", "slim"},
                           {"showsAllWorkspaces", false},
                           {"selectionIndex", 0},
                           {"launcherLayout", QVariant::fromValue(AppModel::LauncherLayout::slim)}};
        QTest::newRow("same layout still stored and resets")
            << ModelAction(secondPage)
            << ModelAction([](AppModel& m) { m.setLauncherLayout(AppModel::LauncherLayout::full); })
            << QVariantMap{
                   {"defaults/launcherLayout", "full"}, {"showsAllWorkspaces", false}, {"selectionIndex", 0}};
    }

    void propertyWritesHaveTheirEffects() {
        QFETCH(ModelAction, setUp);
        QFETCH(ModelAction, write);
        QFETCH(QVariantMap, expected);

        auto model = makeModel();
        setUp(*model);
        write(*model);
        // Each expected name is read from the counters, from the stored defaults (mid(9) strips
        // "defaults/") or as a Qt property. Values match when they are equal or have the same
        // text, so an enum property can be checked against its string form.
        for (auto [name, value] : expected.asKeyValueRange()) {
            QVariant actual;
            if (name == "refresh started")
                actual = m_refresh.started;
            else if (name == "refresh ended")
                actual = m_refresh.ended;
            else if (name.startsWith("defaults/"))
                actual = UserDefaults::open()->value(name.mid(9));
            else
                actual = model->property(name.toLatin1());
            QVERIFY2(actual == value || actual.toString() == value.toString(),
                     qPrintable(name + ": " + actual.toString() + " != " + value.toString()));
        }
        // After every row the status refresh must run exactly while the panel is shown.
        QCOMPARE(model->isStatusRefreshRunning(), model->isMenuPresented());
    }

    void changeSignalsComeOnlyWithAChange() {
        auto model = makeModel();
        QSignalSpy query(model.get(), &AppModel::queryChanged);
        QSignalSpy failure(model.get(), &AppModel::lastFailureChanged);
        model->setQuery("a");
        model->setQuery("a");
        QCOMPARE(query.count(), 1);
        model->setLastFailure("Couldn't save: disk full");
        model->setLastFailure("Couldn't save: disk full");
        model->clearLastFailure();
        // Two signals: the first set and the clear; repeating the same failure text emits nothing.
        QCOMPARE(failure.count(), 2);
        QVERIFY(!model->hasLastFailure());
    }

    void panelObserversSeeTheResetState() {
        auto model = makeModel();
        model->setIsMenuPresented(true);
        model->setShowsRunning(true);
        bool runningWhenTold = true;
        connect(model.get(), &AppModel::isMenuPresentedChanged, this,
                [&] { runningWhenTold = model->showsRunning(); });
        model->setIsMenuPresented(false);
        // When the change is announced, the reset has already happened, so an observer sees
        // showsRunning false.
        QVERIFY(!runningWhenTold);
    }

    // QML reads the nested values through their gadget properties.
    void valuesAreReadableByPropertyName() {
        auto model = makeModel();
        RunProgress progress;
        progress.workspaceName = "Site";
        progress.steps = {
            RunProgress::Row{QUuid::createUuid(), "Wait 1s", RunProgress::State::failed("Timed out"), {}},
            RunProgress::Row{QUuid::createUuid(), "Wait 2s", RunProgress::State::skipped(), "why"}};
        model->setRunProgress(progress);
        const QVariant value = model->property("runProgress");
        const QMetaObject* meta = value.metaType().metaObject();
        // A non-null meta-object means runProgress reaches QML as a gadget and not as an opaque
        // value.
        QVERIFY(meta);
        const auto read = [](const QVariant& gadget, const char* name) {
            const QMetaObject* mo = gadget.metaType().metaObject();
            return mo->property(mo->indexOfProperty(name)).readOnGadget(gadget.constData());
        };
        QCOMPARE(read(value, "workspaceName").toString(), QString("Site"));
        // Derived from the rows: one of the two steps failed.
        QCOMPARE(read(value, "failedCount").toInt(), 1);
        const QVariantList steps = read(value, "steps").toList();
        QCOMPARE(steps.size(), 2);
        QCOMPARE(read(steps.at(1), "detail").toString(), QString("why"));
        const QVariant state = read(steps.at(0), "state");
        QCOMPARE(read(state, "text").toString(), QString("Timed out"));
        QCOMPARE(read(state, "kind").value<RunProgress::State::Kind>(), RunProgress::State::Kind::failed);

        QVERIFY(!model->property("pendingClose").isValid());
        model->setPendingClose(test::workspaceNamed("Site"));
        QCOMPARE(model->property("pendingClose").toMap().value("name").toString(), QString("Site"));
        // An empty failure text counts as no failure.
        model->setLastFailure("");
        QVERIFY(!model->hasLastFailure());
    }

    // First run, per row: whether a data-folder override is in force, the stored "hasSeenWelcome"
    // (invalid: missing), whether workspaces.json existed, then the welcome and what is stored.
    void firstRunCheck_data() {
        QTest::addColumn<bool>("override");
        QTest::addColumn<QVariant>("seen");
        QTest::addColumn<bool>("fileExisted");
        QTest::addColumn<bool>("showsWelcome");
        QTest::addColumn<QVariant>("seenAfter");

        // First start with no file shows the welcome and stores nothing yet. An existing file
        // skips it and marks the welcome as seen. With an override and no file the welcome shows
        // even though it was seen; with an override and a file nothing is stored.
        QTest::newRow("first start") << false << QVariant() << false << true << QVariant();
        QTest::newRow("first start with an existing file")
            << false << QVariant() << true << false << QVariant(true);
        QTest::newRow("seen, no file") << false << QVariant(true) << false << false << QVariant(true);
        QTest::newRow("override without file ignores seen")
            << true << QVariant(true) << false << true << QVariant(true);
        QTest::newRow("override with file") << true << QVariant() << true << false << QVariant();
    }

    void firstRunCheck() {
        QFETCH(bool, override);
        QFETCH(QVariant, seen);
        QFETCH(bool, fileExisted);
        QFETCH(bool, showsWelcome);
        QFETCH(QVariant, seenAfter);

        // An empty optional stands for no data-folder override.
        ScopedEnv data("TOVIK_DATA_DIR",
                       override ? std::optional<QByteArray>(m_dir.path().toUtf8()) : std::nullopt);
        if (seen.isValid())
            UserDefaults::setValue(UserDefaults::hasSeenWelcomeKey, seen);
        auto model = makeModel();
        model->checkFirstRun(fileExisted);
        QCOMPARE(model->showsWelcome(), showsWelcome);
        const QVariant stored = UserDefaults::value(UserDefaults::hasSeenWelcomeKey);
        QCOMPARE(stored.isValid(), seenAfter.isValid());
        if (seenAfter.isValid())
            QCOMPARE(stored.toBool(), seenAfter.toBool());
    }

    void startUpNotesWhetherTheFileExisted() {
        writeFile(m_dir.filePath("workspaces.json"), "[]");
        ScopedEnv data("TOVIK_DATA_DIR", m_dir.path().toUtf8());
        auto model = makeModel();
        // startUp() passes on whether workspaces.json exists: with the file the welcome is
        // skipped, and once the file is removed a fresh model shows it.
        model->startUp();
        QVERIFY(!model->showsWelcome());

        QFile::remove(m_dir.filePath("workspaces.json"));
        auto fresh = makeModel();
        fresh->startUp();
        QVERIFY(fresh->showsWelcome());
    }

    // Dismissing, per row: override or not, the login item's state, the choice given (invalid:
    // none), whether turning it fails; then what was asked of the login item and the failure text.
    void dismissingTheWelcome_data() {
        QTest::addColumn<bool>("override");
        QTest::addColumn<bool>("loginItemOn");
        QTest::addColumn<QVariant>("choice");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("failure");

        // The login item is asked only when the choice differs from its state: no choice and
        // "already on" make no call. A refused change surfaces the service's text after the
        // "Couldn't change the login item:" prefix.
        QTest::newRow("no choice") << false << false << QVariant() << false << ""
                                   << "";
        QTest::newRow("turn on") << false << false << QVariant(true) << false << "on"
                                 << "";
        QTest::newRow("already on") << false << true << QVariant(true) << false << ""
                                    << "";
        QTest::newRow("turn off") << true << true << QVariant(false) << false << "off"
                                  << "";
        QTest::newRow("refused") << false << false << QVariant(true) << true << "on"
                                 << "Couldn't change the login item: No autostart folder";
    }

    void dismissingTheWelcome() {
        QFETCH(bool, override);
        QFETCH(bool, loginItemOn);
        QFETCH(QVariant, choice);
        QFETCH(bool, fails);
        QFETCH(QString, asked);
        QFETCH(QString, failure);

        ScopedEnv data("TOVIK_DATA_DIR",
                       override ? std::optional<QByteArray>(m_dir.path().toUtf8()) : std::nullopt);
        QStringList calls;
        AppModelServices services;
        services.isLaunchAtLoginEnabled = [&] { return loginItemOn; };
        services.setLaunchAtLoginEnabled = [&](bool on) -> std::optional<QString> {
            calls.append(on ? "on" : "off");
            return fails ? std::optional<QString>("No autostart folder") : std::nullopt;
        };
        auto model = makeModel(std::move(services));
        model->checkFirstRun(false);
        QVERIFY(model->showsWelcome());
        QSignalSpy announced(model.get(), &AppModel::loginItemChanged);

        model->dismissWelcome(choice.isValid() ? std::optional<bool>(choice.toBool()) : std::nullopt);
        QVERIFY(!model->showsWelcome());
        QCOMPARE(calls.join(","), asked);
        QCOMPARE(model->lastFailure(), failure.isEmpty() ? QString() : failure);
        // The change is announced only after a call that succeeded.
        QCOMPARE(announced.count(), !asked.isEmpty() && !fails ? 1 : 0);
        // The welcome is recorded as seen only without a data-folder override.
        QCOMPARE(UserDefaults::value(UserDefaults::hasSeenWelcomeKey).isValid(), !override);
    }

    void loginItemWithoutAServiceDoesNothing() {
        auto model = makeModel();
        QSignalSpy announced(model.get(), &AppModel::loginItemChanged);
        // With no login-item service, the write does nothing: it stays off, emits no signal and
        // sets no failure.
        model->setLaunchAtLogin(true);
        QVERIFY(!model->isLaunchAtLoginEnabled());
        QCOMPARE(announced.count(), 0);
        QVERIFY(!model->hasLastFailure());
    }

    // Tovik 1's projects come over only into an empty list and only without a data-folder
    // override; the report counts what was added and names the ones whose folders are gone.
    void importingTovik1Projects() {
        // Unset so the legacy file under XDG_DATA_HOME is looked for at all.
        ScopedEnv data("TOVIK_DATA_DIR", std::nullopt);
        const QString legacy = qEnvironmentVariable("XDG_DATA_HOME") + "/Tovik Launcher/projects.plist";
        const QString existing = m_dir.path();
        writeFile(legacy, QString(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>Here</key><dict><key>filePath</key><string>%1</string><key>openFinder</key><true/></dict>
<key>Gone</key><dict><key>filePath</key><string>%1/not-there</string><key>openFinder</key><true/></dict>
</dict></plist>)")
                              .arg(existing)
                              .toUtf8());
        auto model = makeModel();
        model->startUp();
        // Both projects are added; "Gone" is still imported but named because its folder does not
        // exist.
        QCOMPARE(model->importReport(), (ImportReport{2, 0, {"Gone"}}));
        QCOMPARE(model->workspaces().size(), 2);
        // Saved at once, so the file holds them before any autosave.
        QVERIFY(readFile(m_dir.filePath("workspaces.json")).contains("not-there"));
        QFile::remove(legacy);

        // A second import finds both already here.
        model->importLegacyProjects();
        QCOMPARE(model->importReport(), (ImportReport{0, 0, {}}));
    }

    // A start with nothing to import reports zeros and writes no workspaces file.
    void importFindingNothingReportsZerosAndSavesNothing() {
        ScopedEnv data("TOVIK_DATA_DIR", std::nullopt);
        auto model = makeModel();
        model->startUp();
        QCOMPARE(model->importReport(), (ImportReport{0, 0, {}}));
        QVERIFY(!QFile::exists(m_dir.filePath("workspaces.json")));
    }

    void noImportWithADataFolderOverride() {
        ScopedEnv data("TOVIK_DATA_DIR", m_dir.path().toUtf8());
        auto model = makeModel();
        model->startUp();
        // With an override there is no report at all, which is different from a report of zeros.
        QCOMPARE(model->importReport(), std::nullopt);
    }

    void startUpRecoversTheTimeLog() {
        ScopedEnv data("TOVIK_DATA_DIR", m_dir.path().toUtf8());
        // One session left open by an earlier run, long enough to be kept.
        const QUuid id = QUuid::createUuid();
        writeFile(m_dir.filePath("sessions.json"),
                  QString(R"([{"id":"%1","workspaceID":"%2","workspaceName":"Site",
                  "start":"2026-01-01T10:00:00Z","lastSeen":"2026-01-01T11:00:00Z"}])")
                      .arg(uuidText(QUuid::createUuid()), uuidText(id))
                      .toUtf8());
        auto model = makeModel();
        model->startUp();
        // The session left open is kept, and after startUp none are still open.
        QCOMPARE(model->sessionLog().sessions.size(), 1);
        QVERIFY(model->sessionLog().openSessions().isEmpty());
    }
};

// Runs with a core application only, since these tests need no windows.
QTEST_GUILESS_MAIN(TestAppModelState)
#include "tst_appmodelstate.moc"
