#pragma once

#include "app/settings/KeyRecorder.h"
#include "core/model/Workspace.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tovik {

// A workspace's own shortcut in its form: a button that records the next combination, a button
// that removes the shortcut, and why registering it failed. The recorded combination is stored
// while every global shortcut is still off, so the registration that follows already uses it and
// a clash shows at once.
class WorkspaceShortcutField final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY changed)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY changed)
    Q_PROPERTY(bool usesMonospace READ usesMonospace NOTIFY changed)
    Q_PROPERTY(QString buttonHelp READ buttonHelp NOTIFY changed)
    Q_PROPERTY(bool showsRemove READ showsRemove NOTIFY changed)
    Q_PROPERTY(QString removeHelp READ removeHelp CONSTANT)
    // Empty when nothing is to be shown.
    Q_PROPERTY(QString problem READ shownProblem NOTIFY changed)

public:
    // combo and setCombo read and write the workspace's shortcut; problem is the model's reason
    // its registration failed, empty when none.
    WorkspaceShortcutField(HotKeySwitch& hotKeys, platform::Beep& beep,
                           std::function<std::optional<KeyCombo>()> combo,
                           std::function<void(const std::optional<KeyCombo>&)> setCombo,
                           std::function<QString()> problem, QObject* parent = nullptr);

    KeyRecorder& recorder() { return m_recorder; }

    bool isRecording() const { return m_recorder.isRecording(); }
    QString buttonLabel() const;
    bool usesMonospace() const;
    QString buttonHelp() const;
    bool showsRemove() const;
    QString removeHelp() const { return QStringLiteral("Remove the shortcut"); }
    QString shownProblem() const;

    Q_INVOKABLE void toggleRecording();
    Q_INVOKABLE void startRecording();
    // Also when the field leaves the screen.
    Q_INVOKABLE void stopRecording();
    Q_INVOKABLE void remove();

Q_SIGNALS:
    // The workspace, the problem or the recording changed; the field reads all again.
    void changed();

private:
    KeyRecorder m_recorder;
    std::function<std::optional<KeyCombo>()> m_combo;
    std::function<void(const std::optional<KeyCombo>&)> m_setCombo;
    std::function<QString()> m_problem;
};

} // namespace tovik
