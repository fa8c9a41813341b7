#pragma once

#include "core/model/Workspace.h"
#include "platform/desktop/hotkeys/GlobalHotKey.h"
#include "platform/desktop/speech/VoiceListener.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tovik {

// The global shortcuts and hold-to-talk: the launcher's own shortcut and changing it, each
// workspace's shortcut, the pause while a recorder records, and listening while the launcher
// shortcut is held, with the live transcript. What a press does to the panel or to a workspace,
// and what a spoken command does, is the application's: the manager tells it through its host.
// Main thread only.
class ShortcutManager final : public QObject {
    Q_OBJECT
    Q_PROPERTY(tovik::KeyCombo hotKeyCombo READ hotKeyCombo WRITE setHotKeyCombo NOTIFY hotKeyComboChanged)
    Q_PROPERTY(QHash<QUuid, QString> workspaceHotKeyProblems READ workspaceHotKeyProblems WRITE
                   setWorkspaceHotKeyProblems NOTIFY workspaceHotKeyProblemsChanged)
    // A null text while nobody speaks.
    Q_PROPERTY(
        QString voiceTranscript READ voiceTranscript WRITE setVoiceTranscript NOTIFY voiceTranscriptChanged)

public:
    struct Host {
        // The workspaces as they are now: their shortcuts and the names listened for.
        std::function<QList<Workspace>()> workspaces;
        // The launcher shortcut went down: whether that showed the panel (a hold may then
        // listen) or hid it; none when the press does nothing now.
        std::function<std::optional<bool>()> launcherPressed;
        std::function<void(const QUuid&)> workspacePressed;
        // A sentence for the failure banner.
        std::function<void(const QString&)> fail;
        // What the person has said so far, as the search text.
        std::function<void(const QString&)> showHeard;
        // The final text once the shortcut was let go.
        std::function<void(const QString&)> commandHeard;
    };

    // The launcher shortcut starts as the user defaults have it.
    explicit ShortcutManager(Host host, QObject* parent = nullptr);
    ~ShortcutManager() override;

    // The texts of refused shortcuts.
    static const QString launcherTakenAtStart;
    static const QString launcherTakenByApp;
    static const QString ownShortcutTaker;
    static const QString workspaceShortcutTakenByApp;
    // "<combo> can't be used …": a session without X can grab no key at all, so blaming
    // another application would be untrue.
    static const QString shortcutsNeedX11;
    static const QString launcherRefusedByDesktop;
    static const QString workspaceShortcutRefusedByDesktop;
    // The launcher's own shortcut as the person reads it ("Meta+Ctrl+Alt+K").
    static QString displayText(const KeyCombo& combo);

    KeyCombo hotKeyCombo() const { return m_hotKeyCombo; }
    void setHotKeyCombo(const KeyCombo& combo);
    const QHash<QUuid, QString>& workspaceHotKeyProblems() const { return m_workspaceHotKeyProblems; }
    void setWorkspaceHotKeyProblems(const QHash<QUuid, QString>& problems);
    QString voiceTranscript() const { return m_voiceTranscript; }
    void setVoiceTranscript(const QString& transcript);

    // The keys that trigger the launcher shortcut as the person reads them: its combination, or
    // the keys the desktop bound instead.
    QString launcherTriggerText() const;
    // The launcher shortcut at start-up; a refusal goes to the banner.
    void registerHotKey();
    // A new launcher shortcut from the Settings recorder. None when it took; otherwise the
    // message the recorder shows, and the old shortcut stays.
    std::optional<QString> setLauncherHotKey(const KeyCombo& combo);
    // While a shortcut recorder records, a global shortcut must not fire for the keys being
    // recorded: it drops them all, and brings them back when it stops. Every suspension and
    // every resumption is counted, so a recorder's tests can check each of its exit paths
    // resumes exactly once.
    void suspendHotKeys();
    void resumeHotKeys();
    bool areHotKeysSuspended() const { return m_hotKeysSuspended > 0; }
    int hotKeySuspensions() const { return m_hotKeySuspensions; }
    int hotKeyResumes() const { return m_hotKeyResumes; }
    bool isLauncherHotKeyRegistered() const { return m_hotKey != nullptr; }
    // Brings the workspace shortcuts in line with the list; does nothing when nothing changed.
    void registerWorkspaceHotKeys();
    // The workspaces whose shortcut is registered, and the combinations they were registered for.
    QSet<QUuid> workspaceHotKeyIDs() const;
    const QHash<QUuid, KeyCombo>& registeredWorkspaceCombos() const { return m_registeredWorkspaceCombos; }

    // The launcher shortcut: a press toggles the panel; held from a hidden panel it listens.
    void hotKeyDown();
    void hotKeyUp();
    bool isHotKeyHeld() const { return m_held; }
    void startListening();
    void followTranscript(const QString& text);
    void finishListening();
    bool isHoldTimerRunning() const { return m_holdTask != nullptr; }

    // The speech listener; one that recognises with the installed speech model until another
    // is put in. It listens for the command words and the workspaces' names.
    platform::VoiceListener& voice();
    void setVoiceListener(std::unique_ptr<platform::VoiceListener> listener);
    // The names listened for follow the list.
    void updateVoiceVocabulary();

Q_SIGNALS:
    void hotKeyComboChanged();
    void workspaceHotKeyProblemsChanged();
    void voiceTranscriptChanged();

private:
    std::unique_ptr<platform::GlobalHotKey> registerLauncherCombo(const KeyCombo& combo);
    void launcherBindingChanged(quint32 identifier, const KeyCombo& combo);
    void workspaceBindingChanged(const QUuid& id, quint32 identifier);
    void dropLauncherHotKey();

    Host m_host;
    KeyCombo m_hotKeyCombo;
    QHash<QUuid, QString> m_workspaceHotKeyProblems;
    QString m_voiceTranscript;
    std::unique_ptr<platform::GlobalHotKey> m_hotKey;
    std::map<QUuid, std::unique_ptr<platform::GlobalHotKey>> m_workspaceHotKeys;
    QHash<QUuid, KeyCombo> m_registeredWorkspaceCombos;
    bool m_held = false;
    // Counts the presses, so that a hold's decision knows whether its press is still the one held.
    quint64 m_presses = 0;
    std::unique_ptr<QTimer> m_holdTask;
    std::unique_ptr<platform::VoiceListener> m_voice;
    // The final text is on its way; a second release must not hand it over twice.
    bool m_voiceFinishing = false;
    int m_hotKeySuspensions = 0;
    int m_hotKeyResumes = 0;
    // Recorders recording now; no shortcut is registered while one does.
    int m_hotKeysSuspended = 0;
};

} // namespace tovik
