/*
 * Turns stored shortcut combos into grabs on the shared HotKeys backend and routes the backend's
 * callbacks to the actions of each registration. A process-wide registry keyed by identifier holds
 * the press and release actions, the desktop's latest binding and the action to run when that
 * binding changes. create fills the registry and the destructor empties it, while handle and
 * handleBinding, installed as the backend's handlers, look actions up there and queue them on the
 * application object. Combo converts between key events, display text and the freedesktop trigger
 * syntax through the key position table and xkbcommon keysym names.
 */
#include "platform/desktop/hotkeys/GlobalHotKey.h"

#include "platform/desktop/hotkeys/KeyPositions.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QStringList>

#include <xkbcommon/xkbcommon.h>

namespace tovik::platform {

namespace {

// Shared by every instance and by the static handlers, which receive only an identifier; the first
// identifier handed out is 1.
struct Registry {
    quint32 nextIdentifier = 1;
    QHash<quint32, std::function<void()>> pressed;
    QHash<quint32, std::function<void()>> released;
    QHash<quint32, HotKeys::Binding> bindings;
    QHash<quint32, std::function<void()>> bindingActions;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

// Fixed names for the listed key codes; any other code gives an empty string, which sends keyName
// to the layout's text.
QString specialKeyName(quint32 keyCode) {
    static const QHash<quint32, QString> names{
        {0x31, QStringLiteral("Space")},  {0x24, QStringLiteral("\u21A9")}, {0x30, QStringLiteral("\u21E5")},
        {0x33, QStringLiteral("\u232B")}, {0x75, QStringLiteral("\u2326")}, {0x35, QStringLiteral("Esc")},
        {0x7B, QStringLiteral("\u2190")}, {0x7C, QStringLiteral("\u2192")}, {0x7E, QStringLiteral("\u2191")},
        {0x7D, QStringLiteral("\u2193")}, {0x73, QStringLiteral("\u2196")}, {0x77, QStringLiteral("\u2198")},
        {0x74, QStringLiteral("\u21DE")}, {0x79, QStringLiteral("\u21DF")}, {0x7A, QStringLiteral("F1")},
        {0x78, QStringLiteral("F2")},     {0x63, QStringLiteral("F3")},     {0x76, QStringLiteral("F4")},
        {0x60, QStringLiteral("F5")},     {0x61, QStringLiteral("F6")},     {0x62, QStringLiteral("F7")},
        {0x64, QStringLiteral("F8")},     {0x65, QStringLiteral("F9")},     {0x6D, QStringLiteral("F10")},
        {0x67, QStringLiteral("F11")},    {0x6F, QStringLiteral("F12")},    {0x69, QStringLiteral("F13")},
        {0x6B, QStringLiteral("F14")},    {0x71, QStringLiteral("F15")},    {0x6A, QStringLiteral("F16")},
        {0x40, QStringLiteral("F17")},    {0x4F, QStringLiteral("F18")},    {0x50, QStringLiteral("F19")},
        {0x5A, QStringLiteral("F20")},
    };
    return names.value(keyCode);
}

} // namespace

std::optional<GlobalHotKey::Combo> GlobalHotKey::Combo::fromEvent(const QKeyEvent& event) {
    const Qt::KeyboardModifiers held = event.modifiers();
    // Shift is added only after the zero check, so Shift alone or no modifier at all gives none;
    // Ctrl+Shift+K gives 0x100 | 0x200 = 0x300.
    quint32 modifiers = 0;
    if (held & Qt::ControlModifier)
        modifiers |= command;
    if (held & Qt::AltModifier)
        modifiers |= option;
    if (held & Qt::MetaModifier)
        modifiers |= control;
    if (modifiers == 0)
        return std::nullopt;
    if (held & Qt::ShiftModifier)
        modifiers |= shift;

    // The X key code names the position whatever the layout and Shift make of the key; the Qt
    // key is all there is where the event did not come from an X server.
    std::optional<keypositions::KeyPosition> position;
    if (event.nativeScanCode() != 0)
        position = keypositions::fromXKeycode(event.nativeScanCode());
    if (!position)
        position = keypositions::fromQtKey(event.key(), held.testFlag(Qt::KeypadModifier));
    if (!position)
        return std::nullopt;
    return Combo{position->keyCode, modifiers};
}

// Modifier order is Meta, Ctrl, Alt, Shift. Trace: modifiers 0x1100 on a key the layout types as k
// gives "Meta+Ctrl+K".
QString GlobalHotKey::Combo::displayString() const {
    QStringList parts;
    if (modifiers & control)
        parts.append(QStringLiteral("Meta"));
    if (modifiers & command)
        parts.append(QStringLiteral("Ctrl"));
    if (modifiers & option)
        parts.append(QStringLiteral("Alt"));
    if (modifiers & shift)
        parts.append(QStringLiteral("Shift"));
    parts.append(keyName(keyCode));
    return parts.join(QLatin1Char('+'));
}

// The order is: the fixed name, then the shared backend's typed text upper-cased ("k" gives "K"),
// then "?". The backend asked is the one shared now.
QString GlobalHotKey::Combo::keyName(quint32 keyCode) {
    const QString special = specialKeyName(keyCode);
    if (!special.isEmpty())
        return special;
    const QString typed = HotKeys::shared()->keyText(keyCode);
    if (typed.isEmpty())
        return QStringLiteral("?");
    return typed.toUpper();
}

// Modifiers come in the order CTRL, ALT, SHIFT, LOGO, unlike displayString; the key is the keysym
// name stored for the position, not the layout's text.
QString GlobalHotKey::Combo::trigger() const {
    const std::optional<keypositions::KeyPosition> position = keypositions::fromKeyCode(keyCode);
    if (!position)
        return {};
    char name[64] = {};
    // xkb_keysym_get_name gives -1 on failure, and an empty name is refused as well.
    if (xkb_keysym_get_name(position->keysym, name, sizeof(name)) <= 0)
        return {};
    QStringList parts;
    if (modifiers & command)
        parts.append(QStringLiteral("CTRL"));
    if (modifiers & option)
        parts.append(QStringLiteral("ALT"));
    if (modifiers & shift)
        parts.append(QStringLiteral("SHIFT"));
    if (modifiers & control)
        parts.append(QStringLiteral("LOGO"));
    parts.append(QString::fromLatin1(name));
    return parts.join(QLatin1Char('+'));
}

// Every part before the last must be a known modifier spelling, in any case, or the whole trigger
// fails. Trace: "Ctrl+Alt+Meta+K" gives 0x100 | 0x800 | 0x1000 = 0x1900, and then "K" is looked up
// as a keysym whose position fromKeysym finds.
std::optional<GlobalHotKey::Combo> GlobalHotKey::Combo::fromTrigger(const QString& trigger) {
    const QStringList parts = trigger.trimmed().split(QLatin1Char('+'));
    if (parts.size() < 2 || parts.last().isEmpty())
        return std::nullopt;
    quint32 modifiers = 0;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QString part = parts.at(i).trimmed().toUpper();
        if (part == QLatin1String("CTRL") || part == QLatin1String("CONTROL"))
            modifiers |= command;
        else if (part == QLatin1String("ALT"))
            modifiers |= option;
        else if (part == QLatin1String("SHIFT"))
            modifiers |= shift;
        else if (part == QLatin1String("LOGO") || part == QLatin1String("SUPER") ||
                 part == QLatin1String("META"))
            modifiers |= control;
        else
            return std::nullopt;
    }
    const QByteArray keyName = parts.last().trimmed().toUtf8();
    // The exact name first: "a" and "A" are different symbols of one key.
    xkb_keysym_t keysym = xkb_keysym_from_name(keyName.constData(), XKB_KEYSYM_NO_FLAGS);
    if (keysym == XKB_KEY_NoSymbol)
        keysym = xkb_keysym_from_name(keyName.constData(), XKB_KEYSYM_CASE_INSENSITIVE);
    const std::optional<keypositions::KeyPosition> position = keypositions::fromKeysym(keysym);
    // Shift alone is not enough here either: Ctrl, Alt or Logo must be present.
    if (keysym == XKB_KEY_NoSymbol || !position || !(modifiers & (command | option | control)))
        return std::nullopt;
    return Combo{position->keyCode, modifiers};
}

std::unique_ptr<GlobalHotKey> GlobalHotKey::create(const Combo& combo, std::function<void()> onPress,
                                                   std::function<void()> onRelease,
                                                   const HotKeys::Purpose& purpose) {
    Registry& r = registry();
    std::shared_ptr<HotKeys> backend = HotKeys::shared();
    // Both handlers are installed on every create, so a backend shared since the last registration
    // gets them before its first grab, as HotKeys requires.
    backend->setHandler(&GlobalHotKey::handle);
    backend->setBindingHandler(&GlobalHotKey::handleBinding);
    // The identifier is taken before the grab is tried.
    const quint32 identifier = r.nextIdentifier++;
    if (!backend->grabFor(identifier, combo.keyCode, combo.modifiers, purpose))
        return nullptr;
    // Actions are stored only after a successful grab. An empty onRelease is not stored, so
    // releases of that grab are ignored.
    r.pressed.insert(identifier, std::move(onPress));
    if (onRelease)
        r.released.insert(identifier, std::move(onRelease));
    return std::unique_ptr<GlobalHotKey>(new GlobalHotKey(identifier, std::move(backend)));
}

GlobalHotKey::GlobalHotKey(quint32 identifier, std::shared_ptr<HotKeys> backend)
    : m_identifier(identifier), m_backend(std::move(backend)) {}

// The destructor ungrabs on m_backend and then erases every registry entry for the identifier;
// late answers for it are then dropped by handleBinding's check.
GlobalHotKey::~GlobalHotKey() {
    m_backend->ungrab(m_identifier);
    registry().pressed.remove(m_identifier);
    registry().released.remove(m_identifier);
    registry().bindings.remove(m_identifier);
    registry().bindingActions.remove(m_identifier);
}

HotKeys::Binding GlobalHotKey::binding() const {
    // Without an answer from the desktop this is a default Binding: not refused, with an empty
    // trigger, meaning bound as asked.
    return registry().bindings.value(m_identifier);
}

// A desktop trigger that parses is shown in display form ("CTRL+ALT+LOGO+j" becomes
// "Meta+Ctrl+Alt+J" when the layout types j); one that does not parse is shown as is.
QString GlobalHotKey::triggerText(const Combo& asked) const {
    const QString trigger = binding().trigger;
    if (trigger.isEmpty())
        return asked.displayString();
    const std::optional<Combo> bound = Combo::fromTrigger(trigger);
    return bound ? bound->displayString() : trigger;
}

void GlobalHotKey::setBindingAction(std::function<void()> action) {
    registry().bindingActions.insert(m_identifier, std::move(action));
}

// These statics ask the backend shared now, not any instance's m_backend.
bool GlobalHotKey::desktopDecides() {
    return HotKeys::shared()->desktopDecides();
}

bool GlobalHotKey::canConfigure() {
    return HotKeys::shared()->canConfigure();
}

void GlobalHotKey::configure() {
    HotKeys::shared()->configure();
}

HotKeyChanges* GlobalHotKey::changes() {
    // One object for the whole process, built on first call, so listeners connected early see
    // every later change.
    static HotKeyChanges instance;
    return &instance;
}

void GlobalHotKey::handleBinding(quint32 identifier, const HotKeys::Binding& binding) {
    Registry& r = registry();
    // A registration already dropped has nobody to tell; its answer is not kept either.
    if (!r.pressed.contains(identifier))
        return;
    if (r.bindings.value(identifier) != binding) {
        r.bindings.insert(identifier, binding);
        // The action is copied out of the registry, so the queued call still runs if the
        // registration is dropped first; with no application object nothing is queued.
        if (const auto action = r.bindingActions.value(identifier); action && QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), action, Qt::QueuedConnection);
    }
    // Emitted directly, and even when the answer equals the stored one.
    Q_EMIT changes()->changed();
}

void GlobalHotKey::readPending() const {
    // Reads on the backend the grab was made on, whose handler then queues the actions.
    m_backend->readPending();
}

void GlobalHotKey::handle(quint32 identifier, HotKeys::Event event) {
    const Registry& r = registry();
    // Releases use their own table, which holds only non-empty release actions.
    const auto& table = event == HotKeys::Event::Released ? r.released : r.pressed;
    const auto it = table.constFind(identifier);
    if (it == table.cend() || !*it)
        return;
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, *it, Qt::QueuedConnection);
}

} // namespace tovik::platform
