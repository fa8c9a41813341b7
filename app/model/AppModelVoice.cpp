// What a spoken command does once the launcher shortcut is let go.

#include "app/model/AppModel.h"

#include "core/model/VoiceCommand.h"

namespace tovik {

// Clears the transcript before acting. An utterance with no workspace reference only empties the
// search.
void AppModel::handleVoiceCommand(const QString& heard) {
    setVoiceTranscript(QString());
    const VoiceCommand command = VoiceCommand::parse(heard);
    if (command.reference.isEmpty()) {
        setQuery(QString());
        return;
    }
    const VoiceCommand::Match match = VoiceCommand::match(command.reference, m_workspaces);
    // A single matching workspace is acted on at once, by the parsed action, and the search is
    // left untouched.
    if (const auto* one = std::get_if<VoiceCommand::Match::Workspace>(&match.value)) {
        const Workspace& workspace = one->workspace;
        switch (command.action) {
        case VoiceCommand::Action::Launch:
            activate(workspace);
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
    // The spoken reference becomes the query before either failure message, so the list shows what
    // was heard. Several candidates get a "Did you mean" prompt; no match reports the full heard
    // text.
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
