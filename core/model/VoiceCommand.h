#pragma once

#include "core/model/Workspace.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

namespace tovik {

// A spoken sentence read as an action and the words that name a workspace ("hey tovik,
// switch to web app" is switchTo "web app"). Matching tolerates the misheard letters of speech
// recognition, so it works on edit distance rather than on the typed-name scores.
struct VoiceCommand {
    enum class Action { Launch, Close, SwitchTo };

    struct Match {
        // One workspace is meant.
        struct Workspace {
            tovik::Workspace workspace;
            bool operator==(const Workspace&) const = default;
        };
        // Two to four about equally likely ones, best first: the person is asked which.
        struct Candidates {
            QList<tovik::Workspace> workspaces;
            bool operator==(const Candidates&) const = default;
        };
        struct None {
            bool operator==(const None&) const = default;
        };

        using Value = std::variant<Workspace, Candidates, None>;
        Value value;

        bool operator==(const Match&) const = default;
    };

    Action action = Action::Launch;
    // Lower case, words joined by single blanks; may be empty ("close" alone).
    QString reference;

    bool operator==(const VoiceCommand&) const = default;

    // The words parse() gives a meaning to, so a recogniser can be told to listen for them.
    struct Vocabulary {
        // Before the command: "hey", "okay" …
        QStringList leading;
        // "launch", "close", "switch to" …
        QStringList verbs;
        // Around the name and left out of it: "the", "workspace" …
        QStringList ignored;
    };

    static VoiceCommand parse(const QString& transcript);
    static Vocabulary vocabulary();
    static Match match(const QString& reference, const QList<Workspace>& workspaces);
};

inline size_t qHash(VoiceCommand::Action action, size_t seed = 0) {
    return ::qHash(static_cast<int>(action), seed);
}

} // namespace tovik
