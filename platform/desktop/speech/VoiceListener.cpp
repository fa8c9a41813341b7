/*
 * Runs hold-to-talk recognition over a SpeechRecognizer. start() opens a run and wraps onText so
 * each transcription is posted to the main thread, tagged with the run number. finish() ends the
 * audio and queues callers until the 0.4 s timer calls stop(). stop() cancels the recogniser,
 * bumps the run number so late posts are dropped, and hands the latest text to every queued
 * caller.
 */
#include "platform/desktop/speech/VoiceListener.h"

namespace tovik::platform {

VoiceListener::Failure::Failure(Kind kind, QString reason)
    : m_kind(kind), m_reason(std::move(reason)), m_what(errorDescription().toUtf8()) {}

QString VoiceListener::Failure::errorDescription() const {
    // Each Kind has a case; the empty return after the switch is reached only for a value outside
    // the enum.
    switch (m_kind) {
    case Kind::Audio:
        return QStringLiteral("Couldn't start the microphone: ") + m_reason;
    case Kind::NotAuthorized:
        return QStringLiteral("Allow Microphone and Speech Recognition for Tovik Launcher 2. Check that a "
                              "microphone is connected and the sound server runs.");
    case Kind::NoOnDeviceModel:
        return QStringLiteral("On-device speech recognition isn't available for your language. Install the "
                              "pocketsphinx-en-us package.");
    }
    return {};
}

VoiceListener::VoiceListener(std::shared_ptr<SpeechRecognizer> recognizer, QObject* parent)
    : QObject(parent),
      m_recognizer(recognizer ? std::move(recognizer) : std::make_shared<NoSpeechRecognizer>()) {
    m_finishWait.setSingleShot(true);
    m_finishWait.setInterval(400);
    // A coarse timer may fire early, before the recogniser's last result.
    m_finishWait.setTimerType(Qt::PreciseTimer);
    connect(&m_finishWait, &QTimer::timeout, this, &VoiceListener::stop);
}

VoiceListener::~VoiceListener() {
    // The recogniser's thread must be gone before this object is, since it posts to it.
    if (m_open)
        m_recognizer->cancel();
}

void VoiceListener::start(std::function<void(const QString&)> onText) {
    if (!m_recognizer->isAvailable())
        throw Failure::noOnDeviceModel();
    // Any open run is torn down first; its waiting finish() callers get its text before m_latest
    // is cleared.
    stop();
    m_latest.clear();

    // Captured after stop() has incremented m_run, so posts from earlier runs compare unequal and
    // are dropped.
    const quint64 run = m_run;
    auto deliver = [this, run, onText = std::move(onText)](const QString& text) {
        // Runs on the recogniser's thread; the listener outlives it (see the destructor).
        QMetaObject::invokeMethod(
            this,
            [this, run, onText, text] {
                if (run != m_run)
                    return;
                m_latest = text;
                if (onText)
                    onText(text);
            },
            Qt::QueuedConnection);
    };
    // On failure m_open stays false, leaving the listener idle and the destructor with nothing to
    // cancel.
    if (const std::optional<QString> failure = m_recognizer->start(m_vocabulary, std::move(deliver)))
        throw Failure::audio(*failure);
    m_open = true;
}

void VoiceListener::finish(std::function<void(const QString&)> done) {
    if (!m_open) {
        if (done)
            done(m_latest);
        return;
    }
    // Only the first finish() of a run ends the audio and starts the timer; later calls only
    // queue, and one stop() answers them all.
    if (m_finishing.isEmpty()) {
        m_recognizer->endAudio();
        m_finishWait.start();
    }
    m_finishing.append(std::move(done));
}

void VoiceListener::stop() {
    if (m_open) {
        m_recognizer->cancel();
        m_open = false;
    }
    ++m_run;
    m_finishWait.stop();
    // Taken out before any callback runs, so a callback that calls finish() or start() works on a
    // fresh list.
    const QList<std::function<void(const QString&)>> finishing = std::exchange(m_finishing, {});
    // Copied because a callback may call start(), which clears m_latest.
    const QString text = m_latest;
    for (const auto& done : finishing) {
        if (done)
            done(text);
    }
}

} // namespace tovik::platform
