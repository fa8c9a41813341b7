#include "app/settings/KeyRecorder.h"

#include "app/settings/HotKeySwitch.h"
#include "platform/desktop/hotkeys/GlobalHotKey.h"
#include "platform/desktop/hotkeys/KeyPositions.h"
#include "platform/desktop/seams/Beep.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace tovik {

namespace {

// Holding a modifier down is part of typing a combination, not a key of its own.
bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

// The position of Escape, whatever the layout makes of the key.
bool isEscape(const QKeyEvent& event) {
    if (event.nativeScanCode() != 0) {
        if (const auto position = platform::keypositions::fromXKeycode(event.nativeScanCode()))
            return position->keyCode == KeyRecorder::escapeKeyCode;
    }
    return event.key() == Qt::Key_Escape;
}

} // namespace

KeyRecorder::KeyRecorder(HotKeySwitch& hotKeys, platform::Beep& beep, QObject* parent)
    : QObject(parent), m_hotKeys(hotKeys), m_beep(beep) {}

KeyRecorder::~KeyRecorder() {
    // Destroyed while recording (the window went away with it): the shortcuts must come back.
    if (m_recording) {
        QCoreApplication::instance()->removeEventFilter(this);
        m_recording = false;
        m_hotKeys.resumeHotKeys();
    }
}

void KeyRecorder::setWindow(QWindow* window) {
    disconnect(m_windowVisibility);
    m_window = window;
    if (window) {
        // Closing a window hides it, so this covers both.
        m_windowVisibility = connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible)
                stop();
        });
    }
}

void KeyRecorder::start() {
    if (m_recording || !QCoreApplication::instance())
        return;
    m_recording = true;
    m_hotKeys.suspendHotKeys();
    QCoreApplication::instance()->installEventFilter(this);
    Q_EMIT recordingChanged();
}

void KeyRecorder::stop() {
    if (!m_recording)
        return;
    m_recording = false;
    QCoreApplication::instance()->removeEventFilter(this);
    m_hotKeys.resumeHotKeys();
    Q_EMIT recordingChanged();
}

bool KeyRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (!m_recording)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Accepted, so no shortcut fires and the press comes here next, to be swallowed too.
        event->accept();
        return true;
    case QEvent::KeyPress:
        handleKeyPress(static_cast<const QKeyEvent&>(*event));
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

void KeyRecorder::handleKeyPress(const QKeyEvent& event) {
    if (isEscape(event)) {
        stop();
        Q_EMIT cancelled();
        return;
    }
    if (isModifierKey(event.key()))
        return;
    const std::optional<platform::GlobalHotKey::Combo> combo =
        platform::GlobalHotKey::Combo::fromEvent(event);
    if (!combo) {
        m_beep.beep();
        return;
    }
    const KeyCombo typedCombo{combo->keyCode, combo->modifiers};
    Q_EMIT typed(typedCombo);
    // For `recorded`, the old shortcuts are back before anything applies the new one.
    stop();
    Q_EMIT recorded(typedCombo);
}

} // namespace tovik
