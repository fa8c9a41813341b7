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
    // What the desktop made of a grab. A key grab is settled when grab() answers; a desktop's
    // shortcut service answers later, may bind other keys than those asked for (or let the person
    // choose them), and may change them afterwards.
    struct Binding {
        bool refused = false;
        // The keys that trigger it as the desktop describes them; empty when they are the ones
        // asked for or the desktop did not say.
        QString trigger;

        bool operator==(const Binding&) const = default;
    };
    using BindingHandler = std::function<void(quint32 identifier, const Binding& binding)>;
    // A lasting name for a grab ("launcher", "workspace-<id>") and the words the desktop may show
    // for it. Only backends that keep shortcuts by name use it.
    struct Purpose {
        QString name;
        QString description;
    };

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

    // grab() with the grab's purpose; backends that keep shortcuts by name use it, the others
    // grab as grab() does.
    virtual bool grabFor(quint32 identifier, quint32 keyCode, quint32 modifiers, const Purpose&) {
        return grab(identifier, keyCode, modifiers);
    }
    // Where later answers about grabs go (main thread). Backends that settle every grab in grab()
    // never call it.
    virtual void setBindingHandler(BindingHandler) {}
    // Reports at once the presses and releases the system sent that have not been read yet (as
    // always, through the handler). Backends whose events arrive queued already do nothing.
    virtual void readPending() {}
    // Whether the desktop, not this program, decides the final keys (a shortcut service).
    virtual bool desktopDecides() const { return false; }
    // Whether the desktop has a dialog of its own for this program's shortcuts, and shows it.
    virtual bool canConfigure() const { return false; }
    virtual void configure() {}

    static std::shared_ptr<HotKeys> shared();
    // Installs the backend for the whole process (at start-up, or a fake in tests).
    static void setShared(std::shared_ptr<HotKeys> backend);
    // Installs the desktop's backend: X key grabs on an X11 session; on a Wayland session the
    // desktop portal's global shortcuts where it offers them (found out without waiting), with
    // the key grabs as the fallback. applicationId: the desktop id the portal files them under.
    static void useDesktopBackend(const QString& applicationId);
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
