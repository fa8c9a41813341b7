#pragma once

#include "platform/desktop/speech/SpeechRecognizer.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>

namespace tovik::platform {

// Recognition with pocketsphinx's US English model against a grammar of the vocabulary, fed
// 16 kHz mono from the sound server's default input. Each run captures and decodes on a thread
// of its own; the decoder is loaded on the first run and kept.
class PocketSphinxRecognizer final : public SpeechRecognizer {
public:
    struct Options {
        // Holds the acoustic model folder "en-us" and the dictionary "cmudict-en-us.dict".
        QString modelFolder = QStringLiteral("/usr/share/pocketsphinx/model/en-us");
        // A sound server address in the client library's form; empty means the usual search.
        QByteArray server;
        // Bounds connecting to the server and opening the microphone.
        std::chrono::milliseconds deadline = std::chrono::seconds(3);
    };

    explicit PocketSphinxRecognizer(Options options);
    PocketSphinxRecognizer() : PocketSphinxRecognizer(Options{}) {}
    ~PocketSphinxRecognizer() override;
    PocketSphinxRecognizer(const PocketSphinxRecognizer&) = delete;
    PocketSphinxRecognizer& operator=(const PocketSphinxRecognizer&) = delete;

    bool isAvailable() const override;
    std::optional<QString> start(const SpeechVocabulary& vocabulary, TextHandler onText) override;
    void endAudio() override;
    void cancel() override;

    class Decoder;
    struct Run;

private:
    Options m_options;
    std::shared_ptr<Decoder> m_decoder;
    std::unique_ptr<Run> m_run;
};

} // namespace tovik::platform
