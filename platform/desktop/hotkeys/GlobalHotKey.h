#pragma once

#include "platform/desktop/hotkeys/HotKeys.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;

namespace tovik::platform {

// Tells when something the desktop decided about the shortcuts changed: a binding's answer, or
// whether the desktop decides and has a dialog for them.
class HotKeyChanges final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void changed();
};

// One system-wide shortcut: while it is registered, pressing it anywhere calls its press action
// and letting go calls its release action, both queued to the main thread (never run inside the
// event handling, so an action may create or drop hot keys, its own included). Dropping the
// instance unregisters it. Registration, dropping and the actions all belong to the main thread.
class GlobalHotKey final {
public:
    // A shortcut as stored: the key's position as a virtual key code and a modifier mask of
    // command 0x100, shift 0x200, option 0x800 and control 0x1000. On this system command is
    // Ctrl, control is Meta (Super), option is Alt. The same two numbers as a workspace's stored
    // shortcut, whose JSON form the workspace file's coder reads and writes; this library sits
    // below the workspace model, so the model converts between the two.
    struct Combo {
        static constexpr quint32 command = 0x100;
        static constexpr quint32 shift = 0x200;
        static constexpr quint32 option = 0x800;
        static constexpr quint32 control = 0x1000;

        quint32 keyCode = 0;
        quint32 modifiers = 0;

        bool operator==(const Combo&) const = default;

        // From a key press recorded in Settings; none unless Ctrl, Alt or Meta is held, or when
        // the key has no position in the key table.
        static std::optional<Combo> fromEvent(const QKeyEvent& event);
        // Modifiers in the order Qt writes key sequences, then the key: "Meta+Ctrl+Alt+K".
        QString displayString() const;
        // The key part of the display text: the special keys' fixed names, otherwise what the
        // key types in the current layout, upper-cased; "?" when the layout cannot tell.
        static QString keyName(quint32 keyCode);
        // The combination in the freedesktop shortcut trigger syntax, which desktop shortcut
        // services take ("CTRL+ALT+LOGO+k"); empty for a key without a position.
        QString trigger() const;
        // A trigger as desktops write them back: that syntax, and the usual
        // spellings of the modifiers in any case ("Ctrl+Alt+Meta+K"). None when it names no key
        // of the key table.
        static std::optional<Combo> fromTrigger(const QString& trigger);
    };

    // Registers combo on the shared backend; none when it cannot be registered. A failed
    // registration still uses up its identifier.
    static std::unique_ptr<GlobalHotKey> create(const Combo& combo, std::function<void()> onPress,
                                                std::function<void()> onRelease = {},
                                                const HotKeys::Purpose& purpose = {});
    ~GlobalHotKey();
    GlobalHotKey(const GlobalHotKey&) = delete;
    GlobalHotKey& operator=(const GlobalHotKey&) = delete;

    // Unique for the life of the process; never reused.
    quint32 identifier() const { return m_identifier; }
    // What the desktop made of the registration: bound to the keys asked for until it says
    // otherwise.
    HotKeys::Binding binding() const;
    // The keys that trigger it, for display: the combination's display text, or what the desktop
    // bound instead ("Meta+Ctrl+Alt+J", or the desktop's own words when they name no known key).
    QString triggerText(const Combo& asked) const;
    // Queues the actions of presses and releases that the system sent and nobody has read yet:
    // they run before anything queued after this call.
    void readPending() const;
    // Run on the main thread after binding() changed.
    void setBindingAction(std::function<void()> action);

    // The shared backend's answers: whether the desktop decides the final keys, and its dialog
    // for them where it has one.
    static bool desktopDecides();
    static bool canConfigure();
    static void configure();
    static HotKeyChanges* changes();

    // Where the backend reports events: queues the registered action for the identifier, if
    // there is one.
    static void handle(quint32 identifier, HotKeys::Event event);
    // Where the backend reports later answers about a registration.
    static void handleBinding(quint32 identifier, const HotKeys::Binding& binding);

private:
    GlobalHotKey(quint32 identifier, std::shared_ptr<HotKeys> backend);

    quint32 m_identifier;
    // The backend the grab was made on, so dropping the instance releases it there even when
    // the process installed another backend meanwhile.
    std::shared_ptr<HotKeys> m_backend;
};

} // namespace tovik::platform
