#pragma once

#include "platform/desktop/speech/SpeechRecognizer.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>

namespace tovik::platform {

// Turns what the person says while holding the launcher shortcut into text, on this computer
// only. The model drives it for hold-to-talk: authorize(), start() when the hold begins,
// partial texts as they come, finish() when the key is let go. Main thread only.
class VoiceListener final : public QObject {
    Q_OBJECT
public:
    class Failure final : public std::exception {
    public:
        enum class Kind { Audio, NotAuthorized, NoOnDeviceModel };

        // The microphone did not start; the payload is the sound system's reason.
        static Failure audio(const QString& reason) { return Failure(Kind::Audio, reason); }
        static Failure notAuthorized() { return Failure(Kind::NotAuthorized, {}); }
        static Failure noOnDeviceModel() { return Failure(Kind::NoOnDeviceModel, {}); }

        Kind kind() const { return m_kind; }
        // The sentence shown to the person.
        QString errorDescription() const;
        const char* what() const noexcept override { return m_what.constData(); }

    private:
        Failure(Kind kind, QString reason);

        Kind m_kind;
        QString m_reason;
        QByteArray m_what;
    };

    explicit VoiceListener(std::shared_ptr<SpeechRecognizer> recognizer, QObject* parent = nullptr);
    ~VoiceListener() override;

    // There is no permission to ask for on this system: recognition runs on this computer and
    // the sound server lets every program of the session record.
    bool authorize() const { return true; }
    // What the next start() listens for.
    void setVocabulary(const SpeechVocabulary& vocabulary) { m_vocabulary = vocabulary; }
    const SpeechVocabulary& vocabulary() const { return m_vocabulary; }

    // Begins listening; an open run is torn down first. onText gets every transcription of
    // this run on the main thread. Throws Failure; a failed start leaves the listener idle.
    void start(std::function<void(const QString&)> onText);
    // Ends the audio, waits 0.4 s for the recogniser's last result and hands the text of the run
    // to done. Without an open run done gets the last run's text at once.
    void finish(std::function<void(const QString&)> done);
    // Tears the run down; a finish() waiting for it gets the text so far.
    void stop();

    bool isListening() const { return m_open; }
    // The latest transcription of the current or last run; kept until the next start.
    const QString& latest() const { return m_latest; }

private:
    std::shared_ptr<SpeechRecognizer> m_recognizer;
    SpeechVocabulary m_vocabulary;
    bool m_open = false;
    // Numbers the runs, so a transcription of a run that has been torn down is dropped.
    quint64 m_run = 0;
    QString m_latest;
    QTimer m_finishWait;
    QList<std::function<void(const QString&)>> m_finishing;
};

} // namespace tovik::platform
