/*
 * Tests global hot keys: how a combination is named and read from a key event, the key position
 * tables, and registration and delivery through a fake backend and through the X server of a test
 * desktop. Each test first installs a backend with HotKeys::setShared, then creates GlobalHotKey
 * objects. Events come from the fake's send, from xdotool, or from a second X connection, and the
 * counted actions are checked once the event loop or sendPostedEvents has run them. Tests that
 * need the X server skip when DISPLAY is empty.
 */
#include "platform/desktop/hotkeys/GlobalHotKey.h"
#include "platform/desktop/hotkeys/HotKeysFake.h"
#include "platform/desktop/hotkeys/HotKeysX11.h"
#include "platform/desktop/hotkeys/KeyPositions.h"
#include "platform/desktop/hotkeys/KeyboardLayout.h"

#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>

using tovik::platform::FakeHotKeys;
using tovik::platform::GlobalHotKey;
using tovik::platform::HotKeys;
using tovik::platform::KeyboardLayout;
using tovik::platform::X11HotKeys;
using Combo = GlobalHotKey::Combo;

namespace {

// Key codes used throughout; the display rows elsewhere expect keyK to read as K, and the layout
// rows expect its position to type k.
constexpr quint32 keyK = 40;
constexpr quint32 keyJ = 38;
// From the comboFromEvent rows, command is 0x100 (shown as Ctrl), shift 0x200, option 0x800 (Alt)
// and control 0x1000 (Meta), so control|option|command = 0x1000|0x800|0x100 = 0x1900.
constexpr quint32 launcherModifiers = Combo::control | Combo::option | Combo::command; // 0x1900

// Counts a hot key's presses and releases as they reach the main thread.
struct Counter {
    int presses = 0;
    int releases = 0;
    // The returned action captures this Counter by pointer, so every test declares its Counter
    // before the hot key that uses it; the key is then destroyed first.
    std::function<void()> press() {
        return [this] { ++presses; };
    }
    std::function<void()> release() {
        return [this] { ++releases; };
    }
};

// True only if xdotool finishes within 10 s, exits normally and returns 0; a missing tool or a
// timeout both count as failure.
bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Another X client that holds a combination, as another program would.
class OtherClient final {
public:
    // Opens a separate connection to the display named by the environment, so its grabs compete
    // with this process's grabs the way another program's would.
    OtherClient() {
        m_c = xcb_connect(nullptr, nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_c); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    // The checked request and xcb_request_check wait for the server's answer, so a refused grab is
    // seen here as an error instead of arriving later.
    bool grab(quint8 keycode, quint16 modifiers) {
        xcb_generic_error_t* error =
            xcb_request_check(m_c, xcb_grab_key_checked(m_c, 1, m_root, modifiers, keycode,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return error == nullptr;
    }
    // xcb_ungrab_key has no reply, so the input-focus round trip flushes it and waits until the
    // server has handled the ungrab before the test registers the same combination.
    void ungrab(quint8 keycode, quint16 modifiers) {
        xcb_ungrab_key(m_c, keycode, m_root, modifiers);
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }

private:
    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
};

} // namespace

class GlobalHotKeyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Both hooks clear the shared backend, so no test inherits the fake or X11 backend, or its
    // grabs, from the one before.
    void init() { HotKeys::setShared(nullptr); }
    void cleanup() { HotKeys::setShared(nullptr); }

    void displayString_data();
    void displayString();
    void layoutCharacters_data();
    void layoutCharacters();
    void comboFromEvent_data();
    void comboFromEvent();
    void keyPositionsAreOneToOne();

    void identifiersAndTables();
    void actionsAreQueuedNotRunInline();
    void actionMayDropItsOwnHotKey();

    void pressAndReleaseOnTheDesktop();
    void holdingGivesOnePressAndOneRelease();
    void eventsNotYetReadAreReadOnRequest();
    void combinationHeldByAnotherClientIsRefused();
    void secondRegistrationInProcessIsRefused();
    void noDisplayRefusesEveryRegistration();

private:
    // The desktop tests rely on this alone and skip when DISPLAY is empty.
    bool desktop() const { return !qEnvironmentVariableIsEmpty("DISPLAY"); }
};

void GlobalHotKeyTest::displayString_data() {
    QTest::addColumn<quint32>("keyCode");
    QTest::addColumn<quint32>("modifiers");
    QTest::addColumn<QString>("expected");

    QTest::newRow("launcher default") << keyK << launcherModifiers << QStringLiteral("Meta+Ctrl+Alt+K");
    QTest::newRow("all four in Qt's order")
        << keyK << (Combo::shift | Combo::command | Combo::control | Combo::option)
        << QStringLiteral("Meta+Ctrl+Alt+Shift+K");
    QTest::newRow("shift with command")
        << keyK << (Combo::shift | Combo::command) << QStringLiteral("Ctrl+Shift+K");
    QTest::newRow("F1") << quint32(0x7A) << Combo::command << QStringLiteral("Ctrl+F1");
    QTest::newRow("F12") << quint32(0x6F) << Combo::option << QStringLiteral("Alt+F12");
    QTest::newRow("F20") << quint32(0x5A) << Combo::control << QStringLiteral("Meta+F20");
    QTest::newRow("left arrow") << quint32(0x7B) << Combo::option << QStringLiteral("Alt+\u2190");
    QTest::newRow("right arrow") << quint32(0x7C) << Combo::option << QStringLiteral("Alt+\u2192");
    QTest::newRow("up arrow") << quint32(0x7E) << Combo::command << QStringLiteral("Ctrl+\u2191");
    QTest::newRow("down arrow") << quint32(0x7D) << Combo::command << QStringLiteral("Ctrl+\u2193");
    QTest::newRow("space") << quint32(0x31) << Combo::control << QStringLiteral("Meta+Space");
    QTest::newRow("return") << quint32(0x24) << Combo::command << QStringLiteral("Ctrl+\u21A9");
    QTest::newRow("escape") << quint32(0x35) << Combo::command << QStringLiteral("Ctrl+Esc");
    // These two rows expect the key text to come from the keyboard map; 0x99 and 0x72 both expect
    // "?", one because the table has no position for it and one because the layout names nothing
    // there.
    QTest::newRow("digit from the layout") << quint32(0x12) << Combo::command << QStringLiteral("Ctrl+1");
    QTest::newRow("comma from the layout") << quint32(0x2B) << Combo::command << QStringLiteral("Ctrl+,");
    QTest::newRow("key without a position") << quint32(0x99) << Combo::command << QStringLiteral("Ctrl+?");
    QTest::newRow("key the layout cannot name")
        << quint32(0x72) << Combo::command << QStringLiteral("Ctrl+?");
}

// The key part comes from the keyboard map of the test desktop's X server (a US layout).
void GlobalHotKeyTest::displayString() {
    if (!desktop())
        QSKIP("needs the test desktop's X server");
    QFETCH(quint32, keyCode);
    QFETCH(quint32, modifiers);
    QFETCH(QString, expected);
    // Combo::displayString reads key text through the shared backend, so a live X11 backend must
    // be installed first.
    HotKeys::setShared(std::make_shared<X11HotKeys>());
    QCOMPARE((Combo{keyCode, modifiers}.displayString()), expected);
}

void GlobalHotKeyTest::layoutCharacters_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<quint32>("keyCode");
    QTest::addColumn<QString>("expected");

    // The de and fr rows check that a position types whatever its layout puts there, not the US
    // character.
    QTest::newRow("us K") << QStringLiteral("us") << keyK << QStringLiteral("k");
    QTest::newRow("de: the Y position types z")
        << QStringLiteral("de") << quint32(0x10) << QStringLiteral("z");
    QTest::newRow("de: the semicolon position types ö")
        << QStringLiteral("de") << quint32(0x29) << QStringLiteral("ö");
    QTest::newRow("fr: the A position types a q")
        << QStringLiteral("fr") << quint32(0x00) << QStringLiteral("q");
    QTest::newRow("fr: the 1 position types &")
        << QStringLiteral("fr") << quint32(0x12) << QStringLiteral("&");
    QTest::newRow("arrows type nothing") << QStringLiteral("us") << quint32(0x7B) << QString();
}

void GlobalHotKeyTest::layoutCharacters() {
    QFETCH(QString, layout);
    QFETCH(quint32, keyCode);
    QFETCH(QString, expected);
    // Built from the layout name alone, with no X server, so this test runs without a desktop.
    const std::unique_ptr<KeyboardLayout> map = KeyboardLayout::fromNames(layout);
    QVERIFY(map);
    const auto position = tovik::platform::keypositions::fromKeyCode(keyCode);
    QVERIFY(position);
    QCOMPARE(map->keyText(position->xKeycode), expected);

    // The display text shows what the layout types, upper-cased.
    auto fake = std::make_shared<FakeHotKeys>();
    fake->setKeyText(keyCode, expected);
    HotKeys::setShared(fake);
    // A key that types nothing shows a fixed symbol instead; for the arrow row the expected name
    // is "←". Otherwise the typed text is upper-cased, so "ö" becomes "Ö".
    QCOMPARE(Combo::keyName(keyCode), expected.isEmpty() ? QStringLiteral("\u2190") : expected.toUpper());
}

void GlobalHotKeyTest::comboFromEvent_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("held");
    QTest::addColumn<quint32>("scanCode");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<quint32>("keyCode");
    QTest::addColumn<quint32>("modifiers");

    const Qt::KeyboardModifiers none;
    // Rows are accepted only with a modifier other than Shift; Shift alone or nothing gives no
    // combination.
    QTest::newRow("no modifier") << int(Qt::Key_K) << none << quint32(45) << false << 0u << 0u;
    QTest::newRow("shift alone") << int(Qt::Key_K) << Qt::KeyboardModifiers(Qt::ShiftModifier) << quint32(45)
                                 << false << 0u << 0u;
    QTest::newRow("shift with Ctrl") << int(Qt::Key_K)
                                     << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier)
                                     << quint32(45) << true << keyK << 0x300u;
    QTest::newRow("Meta Ctrl Alt") << int(Qt::Key_K)
                                   << Qt::KeyboardModifiers(Qt::MetaModifier | Qt::ControlModifier |
                                                            Qt::AltModifier)
                                   << quint32(45) << true << keyK << 0x1900u;
    // Alt plus GroupSwitchModifier yields only Alt's 0x800; the group-switch flag drops out.
    QTest::newRow("caps lock and keypad flags are ignored")
        << int(Qt::Key_K) << Qt::KeyboardModifiers(Qt::AltModifier | Qt::GroupSwitchModifier) << quint32(45)
        << true << keyK << 0x800u;
    // With a scan code the position wins over the Qt key: Key_Exclam with scan code 10 maps to
    // 0x12, the position that the display rows show as 1.
    QTest::newRow("shifted digit keeps its position")
        << int(Qt::Key_Exclam) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)
        << quint32(10) << true << 0x12u << 0x300u;
    QTest::newRow("no scan code: the Qt key")
        << int(Qt::Key_K) << Qt::KeyboardModifiers(Qt::ControlModifier) << 0u << true << keyK << 0x100u;
    // Without a scan code the Qt key is used, and the keypad flag picks the keypad position 0x53
    // instead of the main-row 1.
    QTest::newRow("no scan code: keypad 1")
        << int(Qt::Key_1) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier) << 0u << true
        << 0x53u << 0x100u;
    QTest::newRow("key without a position")
        << int(Qt::Key_Launch0) << Qt::KeyboardModifiers(Qt::ControlModifier) << 0u << false << 0u << 0u;
}

void GlobalHotKeyTest::comboFromEvent() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, held);
    QFETCH(quint32, scanCode);
    QFETCH(bool, accepted);
    QFETCH(quint32, keyCode);
    QFETCH(quint32, modifiers);
    // The constructor arguments after the modifiers are the native scan code, native virtual key
    // and native modifiers; only the scan code varies here.
    const QKeyEvent event(QEvent::KeyPress, key, held, scanCode, 0, 0);
    const std::optional<Combo> combo = Combo::fromEvent(event);
    QCOMPARE(combo.has_value(), accepted);
    if (accepted)
        QCOMPARE(*combo, (Combo{keyCode, modifiers}));
}

// Recorded shortcuts go through the table one way and registered ones the other, so a key
// code, an X key code or a key symbol in two rows would make them disagree.
void GlobalHotKeyTest::keyPositionsAreOneToOne() {
    namespace kp = tovik::platform::keypositions;
    int rows = 0;
    // 0x80 bounds the key codes searched; each row found must come back to itself from its X key
    // code, key symbol and Qt key.
    for (quint32 keyCode = 0; keyCode < 0x80; ++keyCode) {
        const auto position = kp::fromKeyCode(keyCode);
        if (!position)
            continue;
        ++rows;
        QCOMPARE(kp::fromXKeycode(position->xKeycode)->keyCode, keyCode);
        QCOMPARE(kp::fromKeysym(position->keysym)->keyCode, keyCode);
        QCOMPARE(kp::fromQtKey(position->qtKey, position->keypad)->keyCode, keyCode);
    }
    // Guards against an empty or shrunken table, which would let the loop pass without checking
    // anything.
    QVERIFY(rows > 100);
}

void GlobalHotKeyTest::identifiersAndTables() {
    auto fake = std::make_shared<FakeHotKeys>();
    HotKeys::setShared(fake);
    // The fake now treats keyJ with command as held by another program, so registering that
    // combination fails.
    fake->takeByOtherProgram(keyJ, Combo::command);

    Counter first;
    std::unique_ptr<GlobalHotKey> a =
        GlobalHotKey::create({keyK, launcherModifiers}, first.press(), first.release());
    QVERIFY(a);
    // Held by another program: refused, and its identifier is spent all the same.
    QVERIFY(!GlobalHotKey::create({keyJ, Combo::command}, [] {}));
    // Held by this process: refused, and the first keeps working.
    QVERIFY(!GlobalHotKey::create({keyK, launcherModifiers}, [] {}));
    Counter second;
    std::unique_ptr<GlobalHotKey> b = GlobalHotKey::create({keyJ, Combo::option}, second.press());
    QVERIFY(b);
    // Both refused registrations spend an identifier: a gets n, the two refusals n+1 and n+2, so b
    // gets n+3.
    QCOMPARE(b->identifier(), a->identifier() + 3);

    QVERIFY(fake->send(keyK, launcherModifiers, HotKeys::Event::Pressed));
    QVERIFY(fake->send(keyK, launcherModifiers, HotKeys::Event::Released));
    // Without a release action a release does nothing.
    QVERIFY(fake->send(keyJ, Combo::option, HotKeys::Event::Released));
    // Actions run later on the main thread, so QTRY waits for the release before the press counts
    // are read.
    QTRY_COMPARE(first.releases, 1);
    QCOMPARE(first.presses, 1);
    QCOMPARE(second.presses, 0);

    // Dropping unregisters: the grab goes and late events for the identifier are ignored.
    const quint32 dropped = a->identifier();
    a.reset();
    QVERIFY(!fake->grabs().contains(dropped));
    // Feeds an event straight in for the identifier that was unregistered; the short wait gives
    // any queued action time to run so the unchanged count proves it was dropped.
    GlobalHotKey::handle(dropped, HotKeys::Event::Pressed);
    QTest::qWait(50);
    QCOMPARE(first.presses, 1);
}

void GlobalHotKeyTest::actionsAreQueuedNotRunInline() {
    auto fake = std::make_shared<FakeHotKeys>();
    HotKeys::setShared(fake);
    Counter counter;
    const std::unique_ptr<GlobalHotKey> key = GlobalHotKey::create({keyK, Combo::command}, counter.press());
    QVERIFY(key);
    QVERIFY(fake->send(keyK, Combo::command, HotKeys::Event::Pressed));
    // Checked before the event loop turns: send has returned, yet the action has not run.
    QCOMPARE(counter.presses, 0);
    QTRY_COMPARE(counter.presses, 1);
}

void GlobalHotKeyTest::actionMayDropItsOwnHotKey() {
    auto fake = std::make_shared<FakeHotKeys>();
    HotKeys::setShared(fake);
    std::unique_ptr<GlobalHotKey> key;
    bool ran = false;
    // The action destroys the hot key that is running it and registers the same combination again;
    // this works only if the old grab is gone before the new create.
    key = GlobalHotKey::create({keyK, Combo::command}, [&] {
        key.reset();
        key = GlobalHotKey::create({keyK, Combo::command}, [] {});
        ran = true;
    });
    QVERIFY(key);
    QVERIFY(fake->send(keyK, Combo::command, HotKeys::Event::Pressed));
    QTRY_VERIFY(ran);
    QVERIFY(key);
    // Exactly one grab remains, the new one; the old key left none behind.
    QCOMPARE(fake->grabs().size(), 1);
}

void GlobalHotKeyTest::pressAndReleaseOnTheDesktop() {
    if (!desktop())
        QSKIP("needs the test desktop's X server");
    HotKeys::setShared(std::make_shared<X11HotKeys>());
    Counter counter;
    const auto key = GlobalHotKey::create({keyK, launcherModifiers}, counter.press(), counter.release());
    QVERIFY(key);
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("super+ctrl+alt+k")}));
    QTRY_COMPARE(counter.releases, 1);
    // The extra wait catches a late duplicate press or release that could arrive after the first
    // release.
    QTest::qWait(200);
    QCOMPARE(counter.presses, 1);
    QCOMPARE(counter.releases, 1);

    // Caps Lock on does not hide the shortcut.
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")}));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("super+ctrl+alt+k")}));
    // Caps Lock is pressed again so the desktop is left with it off for the tests after this one.
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")}));
    QTRY_COMPARE(counter.releases, 2);
    QCOMPARE(counter.presses, 2);
}

void GlobalHotKeyTest::holdingGivesOnePressAndOneRelease() {
    if (!desktop())
        QSKIP("needs the test desktop's X server");
    HotKeys::setShared(std::make_shared<X11HotKeys>());
    Counter counter;
    const auto key =
        GlobalHotKey::create({keyJ, Combo::command | Combo::option}, counter.press(), counter.release());
    QVERIFY(key);
    QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+alt+j")}));
    // Longer than the server's repeat delay (660 ms on Xvfb), so the key repeats while held.
    QTest::qWait(1000);
    // Auto-repeat while the keys are held adds no further presses and no releases.
    QCOMPARE(counter.presses, 1);
    QCOMPARE(counter.releases, 0);
    QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+alt+j")}));
    QTRY_COMPARE(counter.releases, 1);
    QTest::qWait(200);
    QCOMPARE(counter.presses, 1);
    QCOMPARE(counter.releases, 1);
}

// A busy main thread has not read what the server sent: asking reads it at once, and the
// actions are queued as always.
void GlobalHotKeyTest::eventsNotYetReadAreReadOnRequest() {
    if (!desktop())
        QSKIP("needs the test desktop's X server");
    HotKeys::setShared(std::make_shared<X11HotKeys>());
    Counter counter;
    const auto key = GlobalHotKey::create({keyK, launcherModifiers}, counter.press(), counter.release());
    QVERIFY(key);
    // Without a turn of the event loop, nothing reads the connection by itself (a read that the
    // registration queued is done first).
    QCoreApplication::sendPostedEvents();
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("super+ctrl+alt+k")}));
    // msleep, unlike qWait, does not run the event loop, so nothing reads the X connection during
    // the pause.
    QThread::msleep(100);
    QCoreApplication::sendPostedEvents();
    // Still zero: the event is waiting on the connection unread, and no action has been queued.
    QCOMPARE(counter.presses, 0);
    // The event loop's own waits would read it too.
    const QDeadlineTimer deadline(5000);
    while (counter.releases == 0 && !deadline.hasExpired()) {
        // readPending reads the connection and queues the actions; sendPostedEvents then runs them
        // without a turn of the event loop.
        key->readPending();
        QCoreApplication::sendPostedEvents();
        QThread::msleep(10);
    }
    QCOMPARE(counter.presses, 1);
    QCOMPARE(counter.releases, 1);
}

void GlobalHotKeyTest::combinationHeldByAnotherClientIsRefused() {
    if (!desktop())
        QSKIP("needs the test desktop's X server");
    HotKeys::setShared(std::make_shared<X11HotKeys>());
    OtherClient other;
    // OtherClient grabs by X key code, so the key code is turned into its X key code and narrowed
    // to the 8 bits an xcb grab takes.
    const auto keycode = quint8(tovik::platform::keypositions::fromKeyCode(keyJ)->xKeycode);
    // Held only with Num Lock on: the whole combination is still refused.
    QVERIFY(other.grab(keycode, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_2));
    QVERIFY(!GlobalHotKey::create({keyJ, Combo::command | Combo::shift}, [] {}));

    // The variants that were had are let go again, so once the other client lets go the
    // combination can be registered and works.
    other.ungrab(keycode, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_2);
    Counter counter;
    const auto key = GlobalHotKey::create({keyJ, Combo::command | Combo::shift}, counter.press());
    QVERIFY(key);
    // Pressed without the extra modifier the other client had held, which shows the plain
    // combination is grabbed and delivered.
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+j")}));
    QTRY_COMPARE(counter.presses, 1);
}

void GlobalHotKeyTest::secondRegistrationInProcessIsRefused() {
    if (!desktop())
        QSKIP("needs the test desktop's X server");
    HotKeys::setShared(std::make_shared<X11HotKeys>());
    Counter first;
    Counter second;
    const auto a = GlobalHotKey::create({keyK, Combo::command | Combo::option}, first.press());
    QVERIFY(a);
    // Same combination as a in this process: refused, and only a's action runs on a real key
    // press.
    const auto b = GlobalHotKey::create({keyK, Combo::command | Combo::option}, second.press());
    QVERIFY(!b);
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+k")}));
    QTRY_COMPARE(first.presses, 1);
    QCOMPARE(second.presses, 0);
}

void GlobalHotKeyTest::noDisplayRefusesEveryRegistration() {
    // The backend is given a display name the test treats as absent, so it has no X connection.
    HotKeys::setShared(std::make_shared<X11HotKeys>(QByteArrayLiteral(":4711")));
    QVERIFY(!GlobalHotKey::create({keyK, launcherModifiers}, [] {}));
    // With no keyboard map the key text falls back to "?", while Space is still named, so that
    // name does not depend on the layout.
    QCOMPARE(Combo::keyName(keyK), QStringLiteral("?"));
    QCOMPARE((Combo{0x31, Combo::command}.displayString()), QStringLiteral("Ctrl+Space"));
}

QTEST_MAIN(GlobalHotKeyTest)
#include "tst_globalhotkey.moc"
