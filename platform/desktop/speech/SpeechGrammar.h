#pragma once

#include <QByteArray>
#include <QStringList>

#include <functional>

namespace tovik::platform {

// What a spoken command may be made of. The recogniser listens for these words and nothing
// else: a general language model hears anything but the few words that matter.
struct SpeechVocabulary {
    // Words before the command ("hey", "okay").
    QStringList leading;
    // The command words; a verb may be several words ("switch to").
    QStringList verbs;
    // Words around the name that carry no meaning ("the", "workspace").
    QStringList ignored;
    // What the person can name, each possibly several words ("Web App").
    QStringList names;

    bool operator==(const SpeechVocabulary&) const = default;
};

// A JSGF grammar for commands of the form [leading] ([verb] [ignored] name [ignored] | verb).
// The verb is optional before a name, so a name said alone (or with a verb the recogniser
// missed) still comes through. Words are lower-cased and split at anything but letters,
// digits and apostrophes; words the recogniser does not know (isKnown false) are left out,
// and an entry with no word left goes. Empty when nothing is left to listen for.
QByteArray commandGrammar(const SpeechVocabulary& vocabulary,
                          const std::function<bool(const QString&)>& isKnown);

} // namespace tovik::platform
