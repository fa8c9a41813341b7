// Hold-to-talk: the launcher shortcut's press and release, the hold timer, listening with the
// live transcript in the search text, and the spoken command when the shortcut is let go.

#include "app/model/AppModel.h"

#include "core/model/VoiceCommand.h"
#include "platform/desktop/speech/PocketSphinxRecognizer.h"

#include <QElapsedTimer>
#include <QPointer>

namespace tovik {

namespace {

// How long the shortcut must be held from a hidden panel before listening starts.
constexpr int holdMilliseconds = 350;
// A hold timer this much late ran behind a busy main thread.
constexpr int lateMilliseconds = 50;

} // namespace

platform::VoiceListener& AppModel::voice() {
    if (!m_voice)
        setVoiceListener(
            std::make_unique<platform::VoiceListener>(std::make_shared<platform::PocketSphinxRecognizer>()));
    return *m_voice;
}

void AppModel::setVoiceListener(std::unique_ptr<platform::VoiceListener> listener) {
    if (m_voice)
        disconnect(this, &AppModel::workspacesChanged, this, &AppModel::updateVoiceVocabulary);
    m_voice = std::move(listener);
    m_voiceFinishing = false;
    if (!m_voice)
        return;
    updateVoiceVocabulary();
    // The recogniser listens only for the words it is told, so it must know every name.
    connect(this, &AppModel::workspacesChanged, this, &AppModel::updateVoiceVocabulary);
}

void AppModel::updateVoiceVocabulary() {
    const VoiceCommand::Vocabulary words = VoiceCommand::vocabulary();
    QStringList names;
    names.reserve(m_workspaces.size());
    for (const Workspace& workspace : m_workspaces)
        names.append(workspace.name);
    m_voice->setVocabulary({words.leading, words.verbs, words.ignored, names});
}

void AppModel::hotKeyDown() {
    // The layer reports one press per physical press; a repeat that slips through must not
    // toggle the panel back.
    if (hotKeyHeld)
        return;
    if (m_showsWelcome && m_isMenuPresented)
        return;
    hotKeyHeld = true;
    const bool wasShown = m_isMenuPresented;
    setOpenedFromHotKey(!wasShown);
    setIsMenuPresented(!wasShown);
    if (wasShown)
        return;

    m_holdTask = std::make_unique<QTimer>();
    m_holdTask->setSingleShot(true);
    m_holdTask->setTimerType(Qt::PreciseTimer);
    auto pressed = std::make_shared<QElapsedTimer>();
    pressed->start();
    connect(m_holdTask.get(), &QTimer::timeout, this, [this, pressed] {
        // Showing the panel can keep the main thread busy past the hold; the release may then be
        // waiting behind this timer. A timer that fired late gives it one more short turn.
        if (pressed->isValid() && pressed->elapsed() > holdMilliseconds + lateMilliseconds) {
            pressed->invalidate();
            m_holdTask->start(lateMilliseconds);
            return;
        }
        // Deleting the timer inside its own signal is not allowed; it goes on the next turn.
        m_holdTask.release()->deleteLater();
        if (hotKeyHeld)
            startListening();
    });
    m_holdTask->start(holdMilliseconds);
}

void AppModel::hotKeyUp() {
    hotKeyHeld = false;
    m_holdTask.reset();
    if (!m_voiceTranscript.isNull() && !m_voiceFinishing)
        finishListening();
}

void AppModel::startListening() {
    platform::VoiceListener& listener = voice();
    if (!listener.authorize()) {
        setLastFailure(platform::VoiceListener::Failure::notAuthorized().errorDescription());
        return;
    }
    if (!hotKeyHeld)
        return;
    // An empty transcript, not a null one, tells the views that listening is under way.
    setVoiceTranscript(QStringLiteral(""));
    setQuery(QString());
    const QPointer<AppModel> model(this);
    try {
        listener.start([model](const QString& text) {
            if (model)
                model->followTranscript(text);
        });
    } catch (const platform::VoiceListener::Failure& failure) {
        setVoiceTranscript(QString());
        setLastFailure(failure.errorDescription());
    }
}

void AppModel::followTranscript(const QString& text) {
    setVoiceTranscript(text);
    setQuery(VoiceCommand::parse(text).reference);
}

void AppModel::finishListening() {
    m_voiceFinishing = true;
    const QPointer<AppModel> model(this);
    voice().finish([model](const QString& text) {
        if (!model)
            return;
        model->m_voiceFinishing = false;
        model->handleVoiceCommand(text);
    });
}

void AppModel::handleVoiceCommand(const QString& heard) {
    setVoiceTranscript(QString());
    const VoiceCommand command = VoiceCommand::parse(heard);
    if (command.reference.isEmpty()) {
        setQuery(QString());
        return;
    }
    const VoiceCommand::Match match = VoiceCommand::match(command.reference, m_workspaces);
    if (const auto* one = std::get_if<VoiceCommand::Match::Workspace>(&match.value)) {
        const Workspace& workspace = one->workspace;
        switch (command.action) {
        case VoiceCommand::Action::Launch:
            if (m_openStatus.contains(workspace.id)) {
                setIsMenuPresented(false);
                bringWorkspaceToFront(workspace);
            } else {
                launchAfterPortCheck(workspace);
            }
            break;
        case VoiceCommand::Action::Close:
            close(workspace);
            break;
        case VoiceCommand::Action::SwitchTo:
            switchTo(workspace);
            break;
        }
        return;
    }
    setQuery(command.reference);
    if (const auto* candidates = std::get_if<VoiceCommand::Match::Candidates>(&match.value)) {
        QStringList names;
        for (const Workspace& workspace : candidates->workspaces)
            names.append(workspace.name);
        setShowsAllWorkspaces(false);
        setLastFailure(QStringLiteral("Did you mean ") + names.join(QStringLiteral(", ")) + u'?');
        return;
    }
    setLastFailure(QStringLiteral("Heard \u201C") + heard +
                   QStringLiteral("\u201D but no workspace matches."));
}

} // namespace tovik
