#include "app/model/ShortcutManager.h"

#include "app/model/UserDefaults.h"

#include "core/model/VoiceCommand.h"
#include "platform/desktop/speech/PocketSphinxRecognizer.h"

#include <QPointer>

#include <algorithm>

namespace tovik {

namespace {

// How long the shortcut must be held from a hidden panel before listening starts.
constexpr int holdMilliseconds = 350;

platform::GlobalHotKey::Combo asGlobalCombo(const KeyCombo& combo) {
    return {combo.keyCode, combo.modifiers};
}

// A session without an X display (Wayland alone) can grab no key, whoever else runs.
bool sessionHasNoX11() {
    return qEnvironmentVariableIsEmpty("DISPLAY") &&
           (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
            qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland"));
}

// `ending` follows the combination's text, unless the session cannot have global shortcuts.
QString refusal(const KeyCombo& combo, const QString& ending) {
    return ShortcutManager::displayText(combo) +
           (sessionHasNoX11() ? ShortcutManager::shortcutsNeedX11 : ending);
}

} // namespace

const QString ShortcutManager::launcherTakenAtStart = QStringLiteral(" is already taken by another app.");
const QString ShortcutManager::launcherTakenByApp = QStringLiteral(" is already in use by another app.");
const QString ShortcutManager::ownShortcutTaker = QStringLiteral("Tovik Launcher's own shortcut");
const QString ShortcutManager::workspaceShortcutTakenByApp =
    QStringLiteral("Another app already uses this shortcut.");
const QString ShortcutManager::shortcutsNeedX11 =
    QStringLiteral(" can't be used as a shortcut here: global shortcuts need an X11 session or a desktop "
                   "portal that offers them.");
const QString ShortcutManager::launcherRefusedByDesktop = QStringLiteral(" was turned down by the desktop.");
const QString ShortcutManager::workspaceShortcutRefusedByDesktop =
    QStringLiteral("The desktop turned this shortcut down.");

ShortcutManager::ShortcutManager(Host host, QObject* parent)
    : QObject(parent), m_host(std::move(host)),
      m_hotKeyCombo(UserDefaults::readHotKey(UserDefaults::value(UserDefaults::hotKeyKey))) {}

ShortcutManager::~ShortcutManager() = default;

QString ShortcutManager::displayText(const KeyCombo& combo) {
    return asGlobalCombo(combo).displayString();
}

void ShortcutManager::setHotKeyCombo(const KeyCombo& combo) {
    if (m_hotKeyCombo == combo)
        return;
    m_hotKeyCombo = combo;
    Q_EMIT hotKeyComboChanged();
}

void ShortcutManager::setWorkspaceHotKeyProblems(const QHash<QUuid, QString>& problems) {
    if (m_workspaceHotKeyProblems == problems)
        return;
    m_workspaceHotKeyProblems = problems;
    Q_EMIT workspaceHotKeyProblemsChanged();
}

std::unique_ptr<platform::GlobalHotKey> ShortcutManager::registerLauncherCombo(const KeyCombo& combo) {
    // Actions are queued to the main loop, so they may arrive after the manager is gone.
    const QPointer<ShortcutManager> manager(this);
    std::unique_ptr<platform::GlobalHotKey> hotKey = platform::GlobalHotKey::create(
        asGlobalCombo(combo),
        [manager] {
            if (manager)
                manager->hotKeyDown();
        },
        [manager] {
            if (manager)
                manager->hotKeyUp();
        },
        {QStringLiteral("launcher"), QStringLiteral("Show or hide Tovik Launcher")});
    if (hotKey) {
        // A desktop that decides the keys answers later.
        hotKey->setBindingAction([manager, identifier = hotKey->identifier(), combo] {
            if (manager)
                manager->launcherBindingChanged(identifier, combo);
        });
    }
    return hotKey;
}

void ShortcutManager::launcherBindingChanged(quint32 identifier, const KeyCombo& combo) {
    if (!m_hotKey || m_hotKey->identifier() != identifier)
        return;
    // The trigger the desktop chose shows where the shortcut is shown.
    Q_EMIT hotKeyComboChanged();
    if (!m_hotKey->binding().refused)
        return;
    // Let go, so that asking for the same keys again asks the desktop again.
    dropLauncherHotKey();
    m_host.fail(platform::GlobalHotKey::desktopDecides() ? displayText(combo) + launcherRefusedByDesktop
                                                         : refusal(combo, launcherTakenAtStart));
}

QString ShortcutManager::launcherTriggerText() const {
    return m_hotKey ? m_hotKey->triggerText(asGlobalCombo(m_hotKeyCombo)) : displayText(m_hotKeyCombo);
}

void ShortcutManager::dropLauncherHotKey() {
    m_hotKey.reset();
    // The release of a key held now goes to no one: without this, the held state would make
    // every later press look like a repeat.
    if (m_held)
        hotKeyUp();
}

void ShortcutManager::registerHotKey() {
    // A recorder records: resuming registers it.
    if (m_hotKeysSuspended > 0)
        return;
    m_hotKey = registerLauncherCombo(m_hotKeyCombo);
    if (!m_hotKey)
        m_host.fail(refusal(m_hotKeyCombo, launcherTakenAtStart));
}

std::optional<QString> ShortcutManager::setLauncherHotKey(const KeyCombo& combo) {
    if (combo == m_hotKeyCombo && m_hotKey)
        return std::nullopt;
    for (const Workspace& workspace : m_host.workspaces()) {
        if (workspace.hotKey == combo)
            return displayText(combo) + QStringLiteral(" is already ") + workspace.name +
                   QStringLiteral("'s shortcut.");
    }
    // The old grab goes first: the layer refuses a second grab of the same keys by this process.
    dropLauncherHotKey();
    m_hotKey = registerLauncherCombo(combo);
    if (!m_hotKey) {
        m_hotKey = registerLauncherCombo(m_hotKeyCombo);
        return refusal(combo, launcherTakenByApp);
    }
    setHotKeyCombo(combo);
    UserDefaults::setValue(UserDefaults::hotKeyKey, UserDefaults::hotKeyValue(combo));
    return std::nullopt;
}

void ShortcutManager::suspendHotKeys() {
    ++m_hotKeySuspensions;
    ++m_hotKeysSuspended;
    dropLauncherHotKey();
    m_workspaceHotKeys.clear();
    m_registeredWorkspaceCombos.clear();
}

void ShortcutManager::resumeHotKeys() {
    ++m_hotKeyResumes;
    if (m_hotKeysSuspended > 0)
        --m_hotKeysSuspended;
    // Two recorders may record at once (Settings has one for the launcher and one per
    // workspace): the keys stay free until the last of them stops.
    if (m_hotKeysSuspended > 0)
        return;
    // Silent: the recorder has just shown whatever went wrong with the combination.
    if (!m_hotKey)
        m_hotKey = registerLauncherCombo(m_hotKeyCombo);
    registerWorkspaceHotKeys();
}

QSet<QUuid> ShortcutManager::workspaceHotKeyIDs() const {
    QSet<QUuid> ids;
    for (const auto& [id, hotKey] : m_workspaceHotKeys)
        ids.insert(id);
    return ids;
}

void ShortcutManager::registerWorkspaceHotKeys() {
    // While a recorder records, the keys it is given must reach it, not a workspace; resuming
    // registers them (an autosave meanwhile must not).
    if (m_hotKeysSuspended > 0)
        return;
    const QList<Workspace> workspaces = m_host.workspaces();
    QHash<QUuid, KeyCombo> wanted;
    for (const Workspace& workspace : workspaces) {
        if (workspace.hotKey)
            wanted.insert(workspace.id, *workspace.hotKey);
    }
    // Every wanted shortcut is either registered or has its reason: nothing to retry.
    if (wanted == m_registeredWorkspaceCombos &&
        qsizetype(m_workspaceHotKeys.size()) + m_workspaceHotKeyProblems.size() == wanted.size())
        return;

    // All grabs go before any new one, so a combination moving between workspaces is free.
    m_workspaceHotKeys.clear();
    QHash<QUuid, QString> problems;
    QList<QPair<KeyCombo, QString>> taken{{m_hotKeyCombo, ownShortcutTaker}};
    const QPointer<ShortcutManager> manager(this);
    for (const Workspace& workspace : workspaces) {
        if (!workspace.hotKey)
            continue;
        const KeyCombo combo = *workspace.hotKey;
        const auto taker = std::find_if(taken.cbegin(), taken.cend(),
                                        [&combo](const auto& entry) { return entry.first == combo; });
        if (taker != taken.cend()) {
            problems.insert(workspace.id, QStringLiteral("Already used by ") + taker->second + u'.');
            continue;
        }
        std::unique_ptr<platform::GlobalHotKey> hotKey = platform::GlobalHotKey::create(
            asGlobalCombo(combo),
            [manager, id = workspace.id] {
                if (manager)
                    manager->m_host.workspacePressed(id);
            },
            {},
            {QStringLiteral("workspace-") + workspace.id.toString(QUuid::WithoutBraces).toUpper(),
             QStringLiteral("Open ") + workspace.name});
        if (!hotKey) {
            problems.insert(workspace.id, sessionHasNoX11() ? displayText(combo) + shortcutsNeedX11
                                                            : workspaceShortcutTakenByApp);
            continue;
        }
        hotKey->setBindingAction([manager, id = workspace.id, identifier = hotKey->identifier()] {
            if (manager)
                manager->workspaceBindingChanged(id, identifier);
        });
        m_workspaceHotKeys[workspace.id] = std::move(hotKey);
        taken.append({combo, workspace.name});
    }
    m_registeredWorkspaceCombos = wanted;
    setWorkspaceHotKeyProblems(problems);
}

void ShortcutManager::workspaceBindingChanged(const QUuid& id, quint32 identifier) {
    const auto registered = m_workspaceHotKeys.find(id);
    if (registered == m_workspaceHotKeys.end() || registered->second->identifier() != identifier ||
        !registered->second->binding().refused)
        return;
    // A refusal is the workspace's problem like any other, and retried when the list changes.
    m_workspaceHotKeys.erase(registered);
    QHash<QUuid, QString> problems = m_workspaceHotKeyProblems;
    const bool decides = platform::GlobalHotKey::desktopDecides();
    const QList<Workspace> workspaces = m_host.workspaces();
    const auto workspace = std::find_if(workspaces.cbegin(), workspaces.cend(),
                                        [&id](const Workspace& w) { return w.id == id; });
    problems.insert(id, decides || workspace == workspaces.cend() || !workspace->hotKey
                            ? workspaceShortcutRefusedByDesktop
                            : (sessionHasNoX11() ? displayText(*workspace->hotKey) + shortcutsNeedX11
                                                 : workspaceShortcutTakenByApp));
    setWorkspaceHotKeyProblems(problems);
}

platform::VoiceListener& ShortcutManager::voice() {
    if (!m_voice)
        setVoiceListener(
            std::make_unique<platform::VoiceListener>(std::make_shared<platform::PocketSphinxRecognizer>()));
    return *m_voice;
}

void ShortcutManager::setVoiceListener(std::unique_ptr<platform::VoiceListener> listener) {
    m_voice = std::move(listener);
    m_voiceFinishing = false;
    updateVoiceVocabulary();
}

// The recogniser listens only for the words it is told, so it must know every name.
void ShortcutManager::updateVoiceVocabulary() {
    if (!m_voice)
        return;
    const VoiceCommand::Vocabulary words = VoiceCommand::vocabulary();
    const QList<Workspace> workspaces = m_host.workspaces();
    QStringList names;
    names.reserve(workspaces.size());
    for (const Workspace& workspace : workspaces)
        names.append(workspace.name);
    m_voice->setVocabulary({words.leading, words.verbs, words.ignored, names});
}

void ShortcutManager::hotKeyDown() {
    // The layer reports one press per physical press; a repeat that slips through must not
    // toggle the panel back.
    if (m_held)
        return;
    m_held = true;
    const std::optional<bool> shown = m_host.launcherPressed();
    if (!shown)
        m_held = false;
    if (!shown.value_or(false))
        return;

    m_holdTask = std::make_unique<QTimer>();
    m_holdTask->setSingleShot(true);
    m_holdTask->setTimerType(Qt::PreciseTimer);
    const quint64 press = ++m_presses;
    connect(m_holdTask.get(), &QTimer::timeout, this, [this, press] {
        // Deleting the timer inside its own signal is not allowed; it goes on the next turn.
        m_holdTask.release()->deleteLater();
        // Showing the panel can keep the main thread busy past the hold, while a quick release
        // waits unread behind this timer. What the system sent is read first, so its release
        // runs before the decision.
        if (m_hotKey)
            m_hotKey->readPending();
        QMetaObject::invokeMethod(
            this,
            [this, press] {
                if (m_held && press == m_presses)
                    startListening();
            },
            Qt::QueuedConnection);
    });
    m_holdTask->start(holdMilliseconds);
}

void ShortcutManager::hotKeyUp() {
    m_held = false;
    m_holdTask.reset();
    if (!m_voiceTranscript.isNull() && !m_voiceFinishing)
        finishListening();
}

void ShortcutManager::startListening() {
    platform::VoiceListener& listener = voice();
    if (!listener.authorize()) {
        m_host.fail(platform::VoiceListener::Failure::notAuthorized().errorDescription());
        return;
    }
    if (!m_held)
        return;
    // An empty transcript, not a null one, tells the views that listening is under way.
    setVoiceTranscript(QStringLiteral(""));
    m_host.showHeard(QString());
    const QPointer<ShortcutManager> manager(this);
    try {
        listener.start([manager](const QString& text) {
            if (manager)
                manager->followTranscript(text);
        });
    } catch (const platform::VoiceListener::Failure& failure) {
        setVoiceTranscript(QString());
        m_host.fail(failure.errorDescription());
    }
}

void ShortcutManager::followTranscript(const QString& text) {
    setVoiceTranscript(text);
    m_host.showHeard(VoiceCommand::parse(text).reference);
}

void ShortcutManager::finishListening() {
    m_voiceFinishing = true;
    const QPointer<ShortcutManager> manager(this);
    voice().finish([manager](const QString& text) {
        if (!manager)
            return;
        manager->m_voiceFinishing = false;
        manager->m_host.commandHeard(text);
    });
}

void ShortcutManager::setVoiceTranscript(const QString& transcript) {
    if (m_voiceTranscript.isNull() == transcript.isNull() && m_voiceTranscript == transcript)
        return;
    m_voiceTranscript = transcript;
    Q_EMIT voiceTranscriptChanged();
}

} // namespace tovik
