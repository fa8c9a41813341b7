/*
 * Drives the launcher shortcut's recorder in settings: KeyRecorder captures a key combination,
 * apply hands it to LauncherHotKeys, and any refusal text that comes back becomes the message.
 * Every property shares the one changed signal. The recorder's recording and cancel signals, the
 * shortcut manager's combo changes and the platform's hot-key changes are all forwarded to it, so
 * the view rereads everything at once. The message is the only state kept here; recording state
 * lives in the recorder.
 */
#include "app/settings/ShortcutRecorderModel.h"

#include "app/model/AppModel.h"
#include "app/settings/HotKeySwitch.h"
#include "platform/desktop/hotkeys/GlobalHotKey.h"

namespace tovik {

namespace {

QString displayText(const KeyCombo& combo) {
    return platform::GlobalHotKey::Combo{combo.keyCode, combo.modifiers}.displayString();
}

} // namespace

const QString ShortcutRecorderModel::hint = QStringLiteral("Include Ctrl, Meta or Alt. Esc cancels.");
const QString ShortcutRecorderModel::desktopDecidesNote =
    QStringLiteral("Your desktop decides the final keys and may ask you to confirm them.");

KeyCombo ShortcutRecorderModel::defaultShortcut() {
    return KeyCombo{40, KeyCombo::control | KeyCombo::option | KeyCombo::command};
}

ShortcutRecorderModel::ShortcutRecorderModel(AppModel& model, LauncherHotKeys& hotKeys, platform::Beep& beep,
                                             QObject* parent)
    : QObject(parent), m_model(model), m_hotKeys(hotKeys), m_recorder(hotKeys, beep) {
    connect(&m_recorder, &KeyRecorder::recordingChanged, this, [this] {
        // A refusal outlives the recording that ended; the hint does not.
        if (!m_recorder.isRecording() && m_message == hint)
            m_message.clear();
        // Emitted on every start and stop, since isRecording, buttonLabel, buttonHelp and
        // showsReset all follow the recording state.
        Q_EMIT changed();
    });
    // Esc clears any message, the hint or an earlier refusal alike; setMessage signals only if the
    // text actually changed.
    connect(&m_recorder, &KeyRecorder::cancelled, this, [this] { setMessage(QString()); });
    connect(&m_recorder, &KeyRecorder::recorded, this, &ShortcutRecorderModel::apply);
    connect(&m_model.shortcuts(), &ShortcutManager::hotKeyComboChanged, this,
            &ShortcutRecorderModel::changed);
    // Reported changes in the platform's hot keys re-notify every property, desktopNote and
    // canConfigure included.
    connect(platform::GlobalHotKey::changes(), &platform::HotKeyChanges::changed, this,
            &ShortcutRecorderModel::changed);
}

QString ShortcutRecorderModel::desktopNote() const {
    return platform::GlobalHotKey::desktopDecides() ? desktopDecidesNote : QString();
}

bool ShortcutRecorderModel::canConfigure() const {
    return platform::GlobalHotKey::canConfigure();
}

void ShortcutRecorderModel::configure() {
    platform::GlobalHotKey::configure();
}

QString ShortcutRecorderModel::buttonLabel() const {
    // The keys that work: the desktop may have bound others than those recorded.
    return isRecording() ? QStringLiteral("Type shortcut…") : m_model.shortcuts().launcherTriggerText();
}

QString ShortcutRecorderModel::buttonHelp() const {
    return isRecording() ? QStringLiteral("Press Esc to cancel")
                         : QStringLiteral("Click to record a new shortcut");
}

bool ShortcutRecorderModel::showsReset() const {
    return !isRecording() && m_model.shortcuts().hotKeyCombo() != defaultShortcut();
}

QString ShortcutRecorderModel::resetHelp() const {
    return QStringLiteral("Reset to ") + displayText(defaultShortcut());
}

void ShortcutRecorderModel::toggleRecording() {
    if (isRecording())
        stopRecording();
    else
        startRecording();
}

void ShortcutRecorderModel::startRecording() {
    if (isRecording())
        return;
    // The hint replaces any earlier refusal and is in place before the recorder starts, so any
    // signal the start sends already finds it.
    m_message = hint;
    m_recorder.start();
    Q_EMIT changed();
}

void ShortcutRecorderModel::stopRecording() {
    m_recorder.stop();
}

void ShortcutRecorderModel::resetToDefault() {
    apply(defaultShortcut());
}

void ShortcutRecorderModel::apply(const KeyCombo& combo) {
    // setLauncherHotKey gives text only when it refuses the combination; an accepted one yields an
    // empty message, which also clears an earlier refusal.
    setMessage(m_hotKeys.setLauncherHotKey(combo).value_or(QString()));
}

void ShortcutRecorderModel::setMessage(const QString& message) {
    if (m_message == message)
        return;
    m_message = message;
    Q_EMIT changed();
}

} // namespace tovik
