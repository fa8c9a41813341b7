#pragma once

#include "platform/desktop/hotkeys/HotKeys.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>

#include <utility>

namespace tovik::platform {

// An in-memory hot-key facility for unit tests: combinations can be marked as held by another
// program, and presses and releases are made by hand.
class FakeHotKeys final : public HotKeys {
public:
    using Combination = QPair<quint32, quint32>; // key code, modifiers

    bool grab(quint32 identifier, quint32 keyCode, quint32 modifiers) override {
        const Combination combination{keyCode, modifiers};
        if (m_taken.contains(combination) || m_grabs.key(combination, 0) != 0)
            return false;
        m_grabs.insert(identifier, combination);
        return true;
    }
    void ungrab(quint32 identifier) override { m_grabs.remove(identifier); }
    QString keyText(quint32 keyCode) override { return m_keyTexts.value(keyCode); }
    void setHandler(Handler handler) override { m_handler = std::move(handler); }
    void setBindingHandler(BindingHandler handler) override { m_bindingHandler = std::move(handler); }
    void readPending() override {
        const QList<std::pair<Combination, Event>> pending = std::exchange(m_pending, {});
        for (const auto& [combination, event] : pending)
            send(combination.first, combination.second, event);
    }
    bool desktopDecides() const override { return m_desktopDecides; }
    bool canConfigure() const override { return m_canConfigure; }
    void configure() override { ++m_configured; }

    // Behaves as a desktop's shortcut service: the desktop decides the keys, and has a dialog for
    // them when canConfigure. Set before the first grab.
    void decideLikeADesktop(bool canConfigure) {
        m_desktopDecides = true;
        m_canConfigure = canConfigure;
    }
    // The desktop's later answer about a combination's grab; false when nobody holds it.
    bool answer(quint32 keyCode, quint32 modifiers, const Binding& binding) {
        const quint32 identifier = m_grabs.key({keyCode, modifiers}, 0);
        if (identifier == 0 || !m_bindingHandler)
            return false;
        m_bindingHandler(identifier, binding);
        return true;
    }
    int configured() const { return m_configured; }

    void takeByOtherProgram(quint32 keyCode, quint32 modifiers) { m_taken.insert({keyCode, modifiers}); }
    void setKeyText(quint32 keyCode, const QString& text) { m_keyTexts.insert(keyCode, text); }
    const QHash<quint32, Combination>& grabs() const { return m_grabs; }
    // Sends the event for a combination as the system would; false when nobody holds it.
    bool send(quint32 keyCode, quint32 modifiers, Event event) {
        const quint32 identifier = m_grabs.key({keyCode, modifiers}, 0);
        if (identifier == 0 || !m_handler)
            return false;
        m_handler(identifier, event);
        return true;
    }
    // An event the system sent that waits unread until readPending().
    void sendLater(quint32 keyCode, quint32 modifiers, Event event) {
        m_pending.append({{keyCode, modifiers}, event});
    }

private:
    QHash<quint32, Combination> m_grabs;
    QSet<Combination> m_taken;
    QHash<quint32, QString> m_keyTexts;
    QList<std::pair<Combination, Event>> m_pending;
    Handler m_handler;
    BindingHandler m_bindingHandler;
    bool m_desktopDecides = false;
    bool m_canConfigure = false;
    int m_configured = 0;
};

} // namespace tovik::platform
