#pragma once

#include "platform/desktop/speech/SpeechGrammar.h"

#include <QString>

#include <functional>
#include <optional>

namespace tovik::platform {

// Speech recognition on this computer, fed from the microphone: one recognition run at a time.
// Called from one thread (the main thread); transcriptions come from a thread of the
// recogniser's own.
class SpeechRecognizer {
public:
    using TextHandler = std::function<void(const QString& text)>;

    virtual ~SpeechRecognizer() = default;

    // Whether speech can be recognised here at all (the speech model is installed).
    virtual bool isAvailable() const = 0;
    // Opens the microphone and begins a run that listens for the vocabulary. Every new
    // transcription of the run, partial ones and then the final one, goes to onText. The
    // reason, as the sound system puts it, when the microphone could not be started; nothing
    // runs then.
    virtual std::optional<QString> start(const SpeechVocabulary& vocabulary, TextHandler onText) = 0;
    // The audio has ended; the final transcription follows through onText soon after.
    virtual void endAudio() = 0;
    // Ends the run. Once it returns, onText is not called again.
    virtual void cancel() = 0;
};

// For a system without speech recognition.
class NoSpeechRecognizer final : public SpeechRecognizer {
public:
    bool isAvailable() const override { return false; }
    std::optional<QString> start(const SpeechVocabulary&, TextHandler) override {
        return QStringLiteral("Speech recognition is not available");
    }
    void endAudio() override {}
    void cancel() override {}
};

} // namespace tovik::platform
