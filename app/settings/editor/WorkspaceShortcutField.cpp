/*
 * Connects a KeyRecorder to one workspace's shortcut button, reading and writing the combo only
 * through the callbacks it is given. A combo typed into the recorder goes straight to the setter,
 * and every change in recording state re-emits changed so the button's texts update. While
 * recording, the label, help and problem texts switch to their recording forms and the remove
 * button hides.
 */
#include "app/settings/editor/WorkspaceShortcutField.h"

#include "platform/desktop/hotkeys/GlobalHotKey.h"

namespace tovik {

WorkspaceShortcutField::WorkspaceShortcutField(HotKeySwitch& hotKeys, platform::Beep& beep,
                                               std::function<std::optional<KeyCombo>()> combo,
                                               std::function<void(const std::optional<KeyCombo>&)> setCombo,
                                               std::function<QString()> problem, QObject* parent)
    : QObject(parent), m_recorder(hotKeys, beep), m_combo(std::move(combo)), m_setCombo(std::move(setCombo)),
      m_problem(std::move(problem)) {
    connect(&m_recorder, &KeyRecorder::recordingChanged, this, &WorkspaceShortcutField::changed);
    // Each typed combo is written through the workspace setter callback.
    connect(&m_recorder, &KeyRecorder::typed, this, [this](const KeyCombo& combo) { m_setCombo(combo); });
}

QString WorkspaceShortcutField::buttonLabel() const {
    if (isRecording())
        return QStringLiteral("Type shortcut…");
    if (const std::optional<KeyCombo> combo = m_combo())
        return platform::GlobalHotKey::Combo{combo->keyCode, combo->modifiers}.displayString();
    return QStringLiteral("None");
}

bool WorkspaceShortcutField::usesMonospace() const {
    return !isRecording() && m_combo().has_value();
}

QString WorkspaceShortcutField::buttonHelp() const {
    return isRecording() ? QStringLiteral("Include Ctrl, Meta or Alt. Esc cancels.")
                         : QStringLiteral("Click to record a shortcut for this workspace");
}

bool WorkspaceShortcutField::showsRemove() const {
    return !isRecording() && m_combo().has_value();
}

// The problem text is hidden while recording, so it does not describe the combo being replaced.
QString WorkspaceShortcutField::shownProblem() const {
    return isRecording() ? QString() : m_problem();
}

void WorkspaceShortcutField::toggleRecording() {
    if (isRecording())
        stopRecording();
    else
        startRecording();
}

void WorkspaceShortcutField::startRecording() {
    m_recorder.start();
}

void WorkspaceShortcutField::stopRecording() {
    m_recorder.stop();
}

void WorkspaceShortcutField::remove() {
    // Stores no combo, which buttonLabel then shows as "None".
    m_setCombo(std::nullopt);
}

} // namespace tovik
