#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace tovik::platform {

// The system's facility for shortcuts that work whichever program is in front. Backends grab
// a key position with modifiers and report its presses and releases, each once however long
// the key is held, on the main thread. Everything is called on the main thread.
class HotKeys {
public:
    enum class Event { Pressed, Released };
    using Handler = std::function<void(quint32 identifier, Event event)>;

    virtual ~HotKeys() = default;

    // keyCode and modifiers as a stored shortcut keeps them (see HotKeyCombo). False when the
    // combination cannot be had: no display, a key without a position here, another program
    // holds it, or this process holds it already under another identifier.
    virtual bool grab(quint32 identifier, quint32 keyCode, quint32 modifiers) = 0;
    virtual void ungrab(quint32 identifier) = 0;
    // What the key at the position types in the current layout without modifiers; empty when
    // the layout cannot tell.
    virtual QString keyText(quint32 keyCode) = 0;
    // Where presses and releases go. Set before the first grab.
    virtual void setHandler(Handler handler) = 0;

    static std::shared_ptr<HotKeys> shared();
    // Installs the backend for the whole process (at start-up, or a fake in tests).
    static void setShared(std::shared_ptr<HotKeys> backend);
};

// A backend for a system without a display: nothing can be grabbed.
class NoHotKeys final : public HotKeys {
public:
    bool grab(quint32, quint32, quint32) override { return false; }
    void ungrab(quint32) override {}
    QString keyText(quint32) override { return {}; }
    void setHandler(Handler) override {}
};

} // namespace tovik::platform
