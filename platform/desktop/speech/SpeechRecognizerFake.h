#pragma once

#include "platform/desktop/speech/SpeechRecognizer.h"

#include <QStringList>

namespace tovik::platform {

// A recogniser for unit tests: transcriptions are made by hand, and it records what it was
// asked to do ("start", "end audio", "cancel").
class FakeSpeechRecognizer final : public SpeechRecognizer {
public:
    bool isAvailable() const override { return m_available; }
    std::optional<QString> start(const SpeechVocabulary& vocabulary, TextHandler onText) override {
        m_calls.append(QStringLiteral("start"));
        if (m_startFailure)
            return m_startFailure;
        m_vocabulary = vocabulary;
        m_onText = std::move(onText);
        return std::nullopt;
    }
    void endAudio() override {
        m_calls.append(QStringLiteral("end audio"));
        if (m_onText && !m_finalText.isEmpty())
            m_onText(m_finalText);
    }
    void cancel() override {
        m_calls.append(QStringLiteral("cancel"));
        m_onText = {};
    }

    void setAvailable(bool available) { m_available = available; }
    void failStart(const QString& reason) { m_startFailure = reason; }
    // The transcription delivered when the audio ends.
    void setFinalText(const QString& text) { m_finalText = text; }
    // Delivers a transcription of the open run, as the recogniser's thread would.
    void say(const QString& text) {
        if (m_onText)
            m_onText(text);
    }
    const QStringList& calls() const { return m_calls; }
    const SpeechVocabulary& vocabulary() const { return m_vocabulary; }

private:
    bool m_available = true;
    std::optional<QString> m_startFailure;
    QString m_finalText;
    TextHandler m_onText;
    SpeechVocabulary m_vocabulary;
    QStringList m_calls;
};

} // namespace tovik::platform
