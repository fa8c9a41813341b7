// The global shortcuts: the launcher's own, changing it from Settings, the pause while a recorder
// records, each workspace's shortcut and what pressing it does.

#include "app/model/AppModel.h"

#include "app/model/BackgroundJob.h"
#include "app/model/UserDefaults.h"

#include <QPointer>

namespace tovik {

namespace {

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
    return AppModel::displayText(combo) + (sessionHasNoX11() ? AppModel::shortcutsNeedX11 : ending);
}

} // namespace

const QString AppModel::launcherTakenAtStart = QStringLiteral(" is already taken by another app.");
const QString AppModel::launcherTakenByApp = QStringLiteral(" is already in use by another app.");
const QString AppModel::ownShortcutTaker = QStringLiteral("Tovik Launcher's own shortcut");
const QString AppModel::workspaceShortcutTakenByApp =
    QStringLiteral("Another app already uses this shortcut.");
const QString AppModel::shortcutsNeedX11 =
    QStringLiteral(" can't be used as a shortcut here: global shortcuts need an X11 session or a desktop "
                   "portal that offers them.");
const QString AppModel::launcherRefusedByDesktop = QStringLiteral(" was turned down by the desktop.");
const QString AppModel::workspaceShortcutRefusedByDesktop =
    QStringLiteral("The desktop turned this shortcut down.");

QString AppModel::displayText(const KeyCombo& combo) {
    return asGlobalCombo(combo).displayString();
}

std::unique_ptr<platform::GlobalHotKey> AppModel::registerLauncherCombo(const KeyCombo& combo) {
    // Actions are queued to the main loop, so they may arrive after the model is gone.
    const QPointer<AppModel> model(this);
    std::unique_ptr<platform::GlobalHotKey> hotKey = platform::GlobalHotKey::create(
        asGlobalCombo(combo),
        [model] {
            if (model)
                model->hotKeyDown();
        },
        [model] {
            if (model)
                model->hotKeyUp();
        },
        {QStringLiteral("launcher"), QStringLiteral("Show or hide Tovik Launcher")});
    if (hotKey) {
        // A desktop that decides the keys answers later.
        hotKey->setBindingAction([model, identifier = hotKey->identifier(), combo] {
            if (model)
                model->launcherBindingChanged(identifier, combo);
        });
    }
    return hotKey;
}

void AppModel::launcherBindingChanged(quint32 identifier, const KeyCombo& combo) {
    if (!m_hotKey || m_hotKey->identifier() != identifier)
        return;
    // The trigger the desktop chose shows where the shortcut is shown.
    Q_EMIT hotKeyComboChanged();
    if (!m_hotKey->binding().refused)
        return;
    // Let go, so that asking for the same keys again asks the desktop again.
    dropLauncherHotKey();
    setLastFailure(platform::GlobalHotKey::desktopDecides() ? displayText(combo) + launcherRefusedByDesktop
                                                            : refusal(combo, launcherTakenAtStart));
}

QString AppModel::launcherTriggerText() const {
    return m_hotKey ? m_hotKey->triggerText(asGlobalCombo(m_hotKeyCombo)) : displayText(m_hotKeyCombo);
}

void AppModel::dropLauncherHotKey() {
    m_hotKey.reset();
    // The release of a key held now goes to no one: without this, the held state would make
    // every later press look like a repeat.
    if (hotKeyHeld)
        hotKeyUp();
}

void AppModel::registerHotKey() {
    // A recorder records: resuming registers it.
    if (m_hotKeysSuspended > 0)
        return;
    m_hotKey = registerLauncherCombo(m_hotKeyCombo);
    if (!m_hotKey)
        setLastFailure(refusal(m_hotKeyCombo, launcherTakenAtStart));
}

std::optional<QString> AppModel::setLauncherHotKey(const KeyCombo& combo) {
    if (combo == m_hotKeyCombo && m_hotKey)
        return std::nullopt;
    for (const Workspace& workspace : m_workspaces) {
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

void AppModel::suspendHotKeys() {
    ++m_hotKeySuspensions;
    ++m_hotKeysSuspended;
    dropLauncherHotKey();
    m_workspaceHotKeys.clear();
    m_registeredWorkspaceCombos.clear();
}

void AppModel::resumeHotKeys() {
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

QSet<QUuid> AppModel::workspaceHotKeyIDs() const {
    QSet<QUuid> ids;
    for (const auto& [id, hotKey] : m_workspaceHotKeys)
        ids.insert(id);
    return ids;
}

void AppModel::registerWorkspaceHotKeys() {
    // While a recorder records, the keys it is given must reach it, not a workspace; resuming
    // registers them (an autosave meanwhile must not).
    if (m_hotKeysSuspended > 0)
        return;
    QHash<QUuid, KeyCombo> wanted;
    for (const Workspace& workspace : m_workspaces) {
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
    const QPointer<AppModel> model(this);
    for (const Workspace& workspace : m_workspaces) {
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
            [model, id = workspace.id] {
                if (model)
                    model->workspaceHotKeyPressed(id);
            },
            {},
            {QStringLiteral("workspace-") + workspace.id.toString(QUuid::WithoutBraces).toUpper(),
             QStringLiteral("Open ") + workspace.name});
        if (!hotKey) {
            problems.insert(workspace.id, sessionHasNoX11() ? displayText(combo) + shortcutsNeedX11
                                                            : workspaceShortcutTakenByApp);
            continue;
        }
        hotKey->setBindingAction([model, id = workspace.id, identifier = hotKey->identifier()] {
            if (model)
                model->workspaceBindingChanged(id, identifier);
        });
        m_workspaceHotKeys[workspace.id] = std::move(hotKey);
        taken.append({combo, workspace.name});
    }
    m_registeredWorkspaceCombos = wanted;
    setWorkspaceHotKeyProblems(problems);
}

void AppModel::workspaceBindingChanged(const QUuid& id, quint32 identifier) {
    const auto registered = m_workspaceHotKeys.find(id);
    if (registered == m_workspaceHotKeys.end() || registered->second->identifier() != identifier ||
        !registered->second->binding().refused)
        return;
    // A refusal is the workspace's problem like any other, and retried when the list changes.
    m_workspaceHotKeys.erase(registered);
    QHash<QUuid, QString> problems = m_workspaceHotKeyProblems;
    const bool decides = platform::GlobalHotKey::desktopDecides();
    const qsizetype index = indexOfWorkspace(id);
    problems.insert(id,
                    decides || index < 0 || !m_workspaces.at(index).hotKey
                        ? workspaceShortcutRefusedByDesktop
                        : (sessionHasNoX11() ? displayText(*m_workspaces.at(index).hotKey) + shortcutsNeedX11
                                             : workspaceShortcutTakenByApp));
    setWorkspaceHotKeyProblems(problems);
}

void AppModel::workspaceHotKeyPressed(const QUuid& id) {
    const qsizetype index = indexOfWorkspace(id);
    if (index < 0)
        return;
    const Workspace workspace = m_workspaces.at(index);
    if (m_pendingClose && m_pendingClose->id == id) {
        confirmPendingClose();
        return;
    }
    if (!m_openStatus.contains(id)) {
        launchAfterPortCheck(workspace);
        return;
    }
    if (!m_statusDetector.isFrontmost(workspace, m_workspaces, launchedSet())) {
        setIsMenuPresented(false);
        bringWorkspaceToFront(workspace);
        return;
    }
    setPendingClose(workspace);
    setOpenedFromHotKey(true);
    setIsMenuPresented(true);
}

void AppModel::confirmPendingClose() {
    if (!m_pendingClose)
        return;
    const Workspace workspace = *m_pendingClose;
    setPendingClose(std::nullopt);
    setIsMenuPresented(false);
    close(workspace);
}

void AppModel::bringWorkspaceToFront(const Workspace& workspace) {
    // Raising windows waits on the window manager and the process table.
    BackgroundJob::spawn(this, [detector = m_statusDetector, workspace, workspaces = m_workspaces,
                                launched = launchedSet()](const auto&) {
        detector.bringToFront(workspace, workspaces, launched);
    });
}

} // namespace tovik
