#pragma once

#include "core/model/Workspace.h"

#include <QObject>
#include <QPointer>
#include <QWindow>

class QKeyEvent;

namespace tovik {

class HotKeySwitch;

namespace platform {
class Beep;
}

// Captures the next key combination typed anywhere in the application, for the shortcut fields
// of Settings. While it records it filters the whole application's events: every key press and
// every shortcut override is swallowed, so nothing reaches a text field, a button or a menu
// shortcut, and the application's global shortcuts are switched off. Every way out of recording
// (Escape, an accepted combination, stop(), the window hiding or closing, destruction) switches
// them on again exactly once. Main thread only.
class KeyRecorder final : public QObject {
    Q_OBJECT

public:
    // The key code Escape has in stored shortcuts.
    static constexpr quint32 escapeKeyCode = 53;

    KeyRecorder(HotKeySwitch& hotKeys, platform::Beep& beep, QObject* parent = nullptr);
    ~KeyRecorder() override;

    // Recording ends when this window hides or closes; none means no window ends it.
    void setWindow(QWindow* window);
    QWindow* window() const { return m_window; }

    bool isRecording() const { return m_recording; }
    // Starts recording; nothing when already recording.
    void start();
    // Ends recording without a combination; nothing when not recording.
    void stop();

Q_SIGNALS:
    void recordingChanged();
    // Escape ended the recording.
    void cancelled();
    // A combination with Ctrl, Alt or Meta was typed; recording still runs and ends right after,
    // so a field that stores the combination now has it registered by the resumption.
    void typed(const tovik::KeyCombo& combo);
    // A combination with Ctrl, Alt or Meta was typed; recording has already ended.
    void recorded(const tovik::KeyCombo& combo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handleKeyPress(const QKeyEvent& event);

    HotKeySwitch& m_hotKeys;
    platform::Beep& m_beep;
    QPointer<QWindow> m_window;
    QMetaObject::Connection m_windowVisibility;
    bool m_recording = false;
};

} // namespace tovik
