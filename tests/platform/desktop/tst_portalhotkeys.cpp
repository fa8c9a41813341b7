// Global shortcuts through the desktop portal, against the tests' own portal on a private session
// bus: binding with the stored combination as the preferred trigger, the desktop's answers, keys
// pressed and released, re-binding after changes, a portal that goes away and comes back, and a
// bus without a portal.

#include "platform/desktop/hotkeys/GlobalHotKey.h"
#include "platform/desktop/hotkeys/HotKeysPortal.h"
#include "platform/desktop/hotkeys/HotKeysX11.h"
#include "support/TestPortal.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>

using namespace tovik::platform;
using tovik::test::TestPortal;
using Combo = GlobalHotKey::Combo;

namespace {

// Key codes the tests use; the trigger rows pair keyK with k and keyJ with j.
constexpr quint32 keyK = 40;
constexpr quint32 keyJ = 38;
// The launcher's default combination, written as CTRL+ALT+LOGO+k. In triggers command maps to
// CTRL, option to ALT and control to LOGO, as the rows of combinationsAsTriggers show.
const Combo launcher{keyK, Combo::control | Combo::option | Combo::command};

// Counts calls of the press and release callbacks. The lambdas capture this, so the Counter must
// outlive every key created with them.
struct Counter {
    int presses = 0;
    int releases = 0;
    std::function<void()> press() {
        return [this] { ++presses; };
    }
    std::function<void()> release() {
        return [this] { ++releases; };
    }
};

// Builds the portal backend on a named connection to the session bus, with an X11 backend handed
// to it for use without a portal, and makes it the shared backend that GlobalHotKey::create uses.
// The fixed connection name lets cleanup disconnect it, so each test gets a fresh connection.
std::shared_ptr<PortalHotKeys> installPortalBackend() {
    auto backend = std::make_shared<PortalHotKeys>(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("tovik-shortcuts-test")),
        QStringLiteral("com.dorvane.dozadazazevav"), std::make_shared<X11HotKeys>());
    HotKeys::setShared(backend);
    return backend;
}

} // namespace

class tst_PortalHotKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("needs a session bus");
    }
    void cleanup() {
        // Dropping the shared backend and the named connection after each test keeps one test's
        // session and bindings from reaching the next.
        HotKeys::setShared(nullptr);
        QDBusConnection::disconnectFromBus(QStringLiteral("tovik-shortcuts-test"));
    }

    // Each row is a round trip: the combination writes this trigger, and reading the trigger back
    // gives the same combination. For example, keyJ with command and shift gives CTRL+SHIFT+j, and
    // code 0x7A with option gives ALT+F1.
    void combinationsAsTriggers_data() {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("launcher default") << keyK << launcher.modifiers << QStringLiteral("CTRL+ALT+LOGO+k");
        QTest::newRow("shift") << keyJ << (Combo::command | Combo::shift) << QStringLiteral("CTRL+SHIFT+j");
        QTest::newRow("function key") << quint32(0x7A) << Combo::option << QStringLiteral("ALT+F1");
        QTest::newRow("return") << quint32(0x24) << Combo::control << QStringLiteral("LOGO+Return");
        QTest::newRow("keypad plus") << quint32(0x45) << Combo::command << QStringLiteral("CTRL+KP_Add");
        QTest::newRow("bracket") << quint32(0x21) << Combo::option << QStringLiteral("ALT+bracketleft");
        QTest::newRow("digit") << quint32(0x12) << Combo::command << QStringLiteral("CTRL+1");
    }
    void combinationsAsTriggers() {
        QFETCH(quint32, keyCode);
        QFETCH(quint32, modifiers);
        QFETCH(QString, trigger);
        QCOMPARE(Combo({keyCode, modifiers}).trigger(), trigger);
        QCOMPARE(Combo::fromTrigger(trigger), std::optional<Combo>(Combo{keyCode, modifiers}));
    }

    // fromTrigger takes triggers as desktops write them: modifier names in any case, SUPER or Meta
    // for LOGO, and spaces around the parts. It returns no combination when shift is the only
    // modifier, when a modifier or key is unknown, when there is only a key, or when the text is
    // empty.
    void triggersAsDesktopsWriteThem_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<std::optional<Combo>>("combo");
        QTest::newRow("modifier names in any case")
            << QStringLiteral("Ctrl+Alt+Meta+K") << std::optional<Combo>(launcher);
        QTest::newRow("super for logo")
            << QStringLiteral("SUPER+ctrl+alt+k") << std::optional<Combo>(launcher);
        QTest::newRow("spaces around")
            << QStringLiteral(" CTRL + j ") << std::optional<Combo>(Combo{keyJ, Combo::command});
        QTest::newRow("shift alone is no shortcut") << QStringLiteral("SHIFT+k") << std::optional<Combo>();
        QTest::newRow("unknown modifier") << QStringLiteral("HYPER+k") << std::optional<Combo>();
        QTest::newRow("unknown key") << QStringLiteral("CTRL+nosuchkey") << std::optional<Combo>();
        QTest::newRow("key only") << QStringLiteral("k") << std::optional<Combo>();
        QTest::newRow("words of a desktop")
            << QStringLiteral("Press the orange button") << std::optional<Combo>();
        QTest::newRow("empty") << QString() << std::optional<Combo>();
    }
    void triggersAsDesktopsWriteThem() {
        QFETCH(QString, trigger);
        QFETCH(std::optional<Combo>, combo);
        QCOMPARE(Combo::fromTrigger(trigger), combo);
    }

    // What the desktop answers becomes the registration's binding.
    void binding_data() {
        // The columns are: a trigger the test portal binds instead of the requested one (empty
        // means as requested), whether it refuses the name, the bind request's response code,
        // whether it sends the shortcut list only when asked, then the expected refused flag and
        // the text shown. A response of 1 counts as refused, just like an explicit refusal.
        QTest::addColumn<QString>("bindTo");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<uint>("response");
        QTest::addColumn<bool>("listOnlyWhenAsked");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("shown");
        QTest::newRow("bound as asked")
            << QString() << false << 0u << false << false << QStringLiteral("Meta+Ctrl+Alt+K");
        QTest::newRow("desktop bound other keys")
            << QStringLiteral("CTRL+ALT+j") << false << 0u << false << false << QStringLiteral("Ctrl+Alt+J");
        QTest::newRow("desktop's own words") << QStringLiteral("Press the orange button") << false << 0u
                                             << false << false << QStringLiteral("Press the orange button");
        QTest::newRow("refused") << QString() << true << 0u << false << true
                                 << QStringLiteral("Meta+Ctrl+Alt+K");
        QTest::newRow("person cancelled the dialog")
            << QString() << false << 1u << false << true << QStringLiteral("Meta+Ctrl+Alt+K");
        QTest::newRow("answer without the list")
            << QStringLiteral("CTRL+ALT+j") << false << 0u << true << false << QStringLiteral("Ctrl+Alt+J");
    }
    void binding() {
        QFETCH(QString, bindTo);
        QFETCH(bool, refuse);
        QFETCH(uint, response);
        QFETCH(bool, listOnlyWhenAsked);
        QFETCH(bool, refused);
        QFETCH(QString, shown);
        TestPortal portal;
        if (!bindTo.isEmpty())
            portal.bindTo.insert(QStringLiteral("launcher"), bindTo);
        if (refuse)
            portal.refuse.insert(QStringLiteral("launcher"));
        portal.bindResponse = response;
        portal.listOnlyWhenAsked = listOnlyWhenAsked;
        QVERIFY(portal.appear());
        auto backend = installPortalBackend();

        int told = 0;
        auto key =
            GlobalHotKey::create(launcher, [] {}, {}, {QStringLiteral("launcher"), QStringLiteral("Show")});
        QVERIFY(key);
        key->setBindingAction([&] { ++told; });
        QTRY_COMPARE(portal.binds.size(), 1);
        // The bind offers the stored combination as the preferred trigger, together with the
        // description, in the session the portal created last.
        QCOMPARE(portal.binds.first().preferred.value(QStringLiteral("launcher")),
                 QStringLiteral("CTRL+ALT+LOGO+k"));
        QCOMPARE(portal.binds.first().descriptions.value(QStringLiteral("launcher")), QStringLiteral("Show"));
        QCOMPARE(portal.binds.first().session, portal.lastSession());
        QVERIFY(backend->usesPortal());
        QVERIFY(GlobalHotKey::desktopDecides());
        // Rows whose answer differs from the request, or refuses it, wait for the binding action;
        // the others only wait 100 ms for the answer to arrive before the binding is read.
        if (refused || !bindTo.isEmpty())
            QTRY_COMPARE(told, 1);
        else
            QTest::qWait(100);
        QCOMPARE(key->binding().refused, refused);
        // triggerText follows the desktop's answer: Ctrl+Alt+J for CTRL+ALT+j, text that does not
        // parse as a trigger exactly as given, and the requested combination when refused.
        QCOMPARE(key->triggerText(launcher), shown);
    }

    void pressAndRelease() {
        TestPortal portal;
        QVERIFY(portal.appear());
        installPortalBackend();
        Counter counter;
        auto key = GlobalHotKey::create(launcher, counter.press(), counter.release(),
                                        {QStringLiteral("launcher"), {}});
        QVERIFY(key);
        QTRY_COMPARE(portal.binds.size(), 1);
        // Gives the backend time to settle after the bind before any key event is sent.
        QTest::qWait(50);
        // The second argument is the event's timestamp; the later checks show that an older
        // release after a newer press is ignored.
        portal.press(QStringLiteral("launcher"), 1000);
        QTRY_COMPARE(counter.presses, 1);
        // The desktop repeats a held key: still one press.
        portal.press(QStringLiteral("launcher"), 1050);
        // Another session's key and an unknown name are not ours.
        portal.press(QStringLiteral("launcher"), 1060,
                     QStringLiteral("/org/freedesktop/portal/desktop/session/x/y"));
        portal.press(QStringLiteral("other"), 1070);
        portal.release(QStringLiteral("launcher"), 1100);
        QTRY_COMPARE(counter.releases, 1);
        // The repeated press, the other session's press and the unknown name added no press.
        QCOMPARE(counter.presses, 1);
        // A release that arrives after a newer press is stale.
        portal.press(QStringLiteral("launcher"), 1200);
        QTRY_COMPARE(counter.presses, 2);
        // Timestamp 1150 is older than the press at 1200, so this release is dropped, and the key
        // stays down until the release at 1300.
        portal.release(QStringLiteral("launcher"), 1150);
        QTest::qWait(100);
        QCOMPARE(counter.releases, 1);
        portal.release(QStringLiteral("launcher"), 1300);
        QTRY_COMPARE(counter.releases, 2);
    }

    // A session binds once: a change binds the whole set in a new session and closes the old one.
    void rebindsAfterChanges() {
        TestPortal portal;
        // The portal refuses workspace-b, so that key ends up refused while workspace-a is bound.
        portal.refuse.insert(QStringLiteral("workspace-b"));
        QVERIFY(portal.appear());
        installPortalBackend();
        auto a = GlobalHotKey::create({keyK, Combo::command}, [] {}, {}, {QStringLiteral("workspace-a"), {}});
        auto b = GlobalHotKey::create({keyJ, Combo::command}, [] {}, {}, {QStringLiteral("workspace-b"), {}});
        QVERIFY(a && b);
        QTRY_COMPARE(portal.binds.size(), 1);
        // Both keys were created in the same turn, so they go into one bind call with two
        // preferred triggers.
        QCOMPARE(portal.binds.at(0).preferred.size(), 2);
        QTRY_VERIFY(b->binding().refused);

        // Dropping the refused one changes nothing bound: no new session.
        b.reset();
        QTest::qWait(150);
        QCOMPARE(portal.binds.size(), 1);

        // Another workspace's shortcut replaces the first one's within one turn: one new binding.
        const QString first = portal.lastSession();
        a.reset();
        auto c = GlobalHotKey::create({keyJ, Combo::option}, [] {}, {}, {QStringLiteral("workspace-c"), {}});
        QVERIFY(c);
        QTRY_COMPARE(portal.binds.size(), 2);
        // The new session binds only what is alive, so workspace-a is gone and workspace-c is the
        // only name asked for.
        QCOMPARE(portal.binds.at(1).preferred.keys(), QList<QString>{QStringLiteral("workspace-c")});
        QVERIFY(portal.binds.at(1).session != first);
        // The old session is closed as well, possibly only after the new bind has been recorded.
        QTRY_VERIFY(portal.closedSessions.contains(first));

        // The same combination under another name is refused at once: this process holds it.
        QVERIFY(!GlobalHotKey::create({keyJ, Combo::option}, [] {}, {}, {QStringLiteral("workspace-d"), {}}));
    }

    void desktopChangesTheTrigger() {
        TestPortal portal;
        QVERIFY(portal.appear());
        installPortalBackend();
        int told = 0;
        auto key = GlobalHotKey::create(launcher, [] {}, {}, {QStringLiteral("launcher"), {}});
        key->setBindingAction([&] { ++told; });
        QTRY_COMPARE(portal.binds.size(), 1);
        QTest::qWait(50);
        // The spy starts after the bind, so it sees only changes that come from the desktop's new
        // trigger.
        QSignalSpy changes(GlobalHotKey::changes(), &HotKeyChanges::changed);
        portal.changeTrigger(QStringLiteral("launcher"), QStringLiteral("CTRL+SHIFT+j"));
        // A trigger changed by the desktop reaches the key's binding action and the shared change
        // notifier, and the shown text follows it.
        QTRY_COMPARE(told, 1);
        QCOMPARE(key->triggerText(launcher), QStringLiteral("Ctrl+Shift+J"));
        QVERIFY(!changes.isEmpty());
    }

    void portalVanishesAndReturns() {
        auto portal = std::make_unique<TestPortal>();
        QVERIFY(portal->appear());
        installPortalBackend();
        Counter counter;
        auto key = GlobalHotKey::create(launcher, counter.press(), counter.release(),
                                        {QStringLiteral("launcher"), {}});
        QTRY_COMPARE(portal->binds.size(), 1);
        QTest::qWait(50);
        portal->press(QStringLiteral("launcher"), 10);
        QTRY_COMPARE(counter.presses, 1);
        // Gone while the key is held: the key counts as let go.
        portal.reset();
        QTRY_COMPARE(counter.releases, 1);

        // A portal under another bus name appears, and the backend must bind the live key again in
        // it without being told.
        TestPortal returned(QStringLiteral("tovik-test-portal-2"));
        QVERIFY(returned.appear());
        QTRY_COMPARE(returned.binds.size(), 1);
        // Only the launcher is bound again, since it is the only key still alive.
        QCOMPARE(returned.binds.first().preferred.keys(), QList<QString>{QStringLiteral("launcher")});
        QTest::qWait(50);
        returned.press(QStringLiteral("launcher"), 20);
        QTRY_COMPARE(counter.presses, 2);
    }

    // The portal's version decides whether configure has a dialog to open: version 2 has one,
    // version 1 does not.
    void configureWhereThePortalHasADialog_data() {
        QTest::addColumn<uint>("version");
        QTest::addColumn<bool>("configurable");
        QTest::newRow("version 2") << 2u << true;
        QTest::newRow("version 1") << 1u << false;
    }
    void configureWhereThePortalHasADialog() {
        QFETCH(uint, version);
        QFETCH(bool, configurable);
        TestPortal portal;
        portal.portalVersion = version;
        QVERIFY(portal.appear());
        installPortalBackend();
        // Before any key has bound a session there is nothing to configure, whatever the version.
        QVERIFY(!GlobalHotKey::canConfigure());
        auto key = GlobalHotKey::create(launcher, [] {}, {}, {QStringLiteral("launcher"), {}});
        QTRY_COMPARE(portal.binds.size(), 1);
        QTRY_COMPARE(GlobalHotKey::canConfigure(), configurable);
        GlobalHotKey::configure();
        if (configurable)
            QTRY_COMPARE(portal.configured, QStringList{portal.lastSession()});
        else
            QCOMPARE(portal.configured, QStringList{});
    }

    // Without the portal the X key grabs take over: with a display they work (for X windows);
    // without one the registration is refused.
    void busWithoutThePortal_data() {
        QTest::addColumn<bool>("display");
        QTest::newRow("X display") << true;
        QTest::newRow("no display") << false;
    }
    void busWithoutThePortal() {
        QFETCH(bool, display);
        if (display && qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the test desktop");
        // In the display row DISPLAY keeps its value; in the other row it is left without one for
        // this test.
        tovik::test::ScopedEnv noDisplay("DISPLAY", display ? std::optional<QByteArray>(qgetenv("DISPLAY"))
                                                            : std::optional<QByteArray>());
        // This session bus has no test portal, so the backend must fall back to the X11 grabs it
        // was built with.
        auto backend = installPortalBackend();
        // Not the launcher's combination: a real application that another test starts meanwhile
        // holds that one on the shared X server.
        const Combo unheld{keyJ, Combo::control | Combo::option | Combo::shift};
        auto key = GlobalHotKey::create(unheld, [] {}, {}, {QStringLiteral("launcher"), {}});
        QVERIFY(key);
        // desktopDecides turns false once the fallback takes over; QTRY allows for that taking a
        // moment.
        QTRY_VERIFY(!GlobalHotKey::desktopDecides());
        QVERIFY(!backend->usesPortal());
        // Without a display a key object is still made, but its binding then turns to refused.
        QTRY_COMPARE(key->binding().refused, !display);
        // Settled now: grabs answer at once.
        auto second = GlobalHotKey::create({keyJ, Combo::command}, [] {}, {}, {QStringLiteral("second"), {}});
        // Once settled, create answers at once: without a display it returns no key.
        QCOMPARE(bool(second), display);
    }
};

QTEST_MAIN(tst_PortalHotKeys)
#include "tst_portalhotkeys.moc"
