#pragma once

#include "app/settings/KeyRecorder.h"

#include <QObject>
#include <QString>

namespace tovik {

class AppModel;
class LauncherHotKeys;

// The launcher shortcut's recorder in the General settings: what its button, reset button and
// message show, and what they do. The message is the hint while recording, or the model's
// refusal of a combination (shown in red) until the next recording or a later success.
class ShortcutRecorderModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY changed)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY changed)
    Q_PROPERTY(QString buttonHelp READ buttonHelp NOTIFY changed)
    Q_PROPERTY(bool showsReset READ showsReset NOTIFY changed)
    Q_PROPERTY(QString resetHelp READ resetHelp CONSTANT)
    // Empty when no message shows.
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool messageIsFailure READ messageIsFailure NOTIFY changed)
    // Where the desktop decides the final keys (its shortcut portal), one line that says so;
    // empty otherwise.
    Q_PROPERTY(QString desktopNote READ desktopNote NOTIFY changed)
    // The desktop has a dialog of its own for the application's shortcuts.
    Q_PROPERTY(bool canConfigure READ canConfigure NOTIFY changed)

public:
    // Control-Option-Command-K, the shortcut the model falls back to.
    static KeyCombo defaultShortcut();
    static const QString hint;

    ShortcutRecorderModel(AppModel& model, LauncherHotKeys& hotKeys, platform::Beep& beep,
                          QObject* parent = nullptr);

    KeyRecorder& recorder() { return m_recorder; }

    bool isRecording() const { return m_recorder.isRecording(); }
    QString buttonLabel() const;
    QString buttonHelp() const;
    bool showsReset() const;
    QString resetHelp() const;
    QString message() const { return m_message; }
    bool messageIsFailure() const { return !m_message.isEmpty() && !isRecording(); }

    Q_INVOKABLE void toggleRecording();
    Q_INVOKABLE void startRecording();
    // Also when the recorder leaves the screen.
    Q_INVOKABLE void stopRecording();
    Q_INVOKABLE void resetToDefault();
    // Opens the desktop's dialog for the shortcuts.
    Q_INVOKABLE void configure();

    static const QString desktopDecidesNote;
    QString desktopNote() const;
    bool canConfigure() const;

Q_SIGNALS:
    void changed();

private:
    void setMessage(const QString& message);
    void apply(const KeyCombo& combo);

    AppModel& m_model;
    LauncherHotKeys& m_hotKeys;
    KeyRecorder m_recorder;
    QString m_message;
};

} // namespace tovik
