/*
 * Recognises spoken commands. start opens a capture stream on the sound server's default input
 * from a new thread and waits until that opening succeeds or fails. The thread then loads the
 * pocketsphinx model, which is shared and kept across runs, sets a grammar built from the
 * vocabulary, and feeds audio to the decoder, passing each new hypothesis to the handler on that
 * thread. endAudio and cancel set the run's request and wake its loop: endAudio drains what is
 * left and reports a final text, while cancel drops it. cancel joins the thread, and start cancels
 * any earlier run first, so at most one run exists.
 */
#include "platform/desktop/speech/PocketSphinxRecognizer.h"

#include <QDir>
#include <QFileInfo>

#include <pocketsphinx.h>
#include <pulse/pulseaudio.h>
#include <sphinxbase/ckd_alloc.h>

// GCC tells of an AddressSanitizer build with a macro, Clang with a feature.
#if defined(__SANITIZE_ADDRESS__)
#define TOVIK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVIK_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(TOVIK_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

namespace tovik::platform {

namespace {

QString acousticModel(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("en-us"));
}
QString dictionary(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("cmudict-en-us.dict"));
}

// Signed 16-bit little-endian mono samples at 16000 per second; drain hands them to the decoder as
// int16, so bytes / sizeof(int16) is the sample count.
constexpr pa_sample_spec captureFormat{PA_SAMPLE_S16LE, 16000, 1};

// pocketsphinx keeps part of every grammar it parses for good (a few kB per new grammar, only
// when the vocabulary changed). Nothing here can free it, so the leak checker of sanitizer
// builds is told to look away rather than fail every test that recognises speech.
int setGrammar(ps_decoder_t* decoder, const QByteArray& grammar) {
#if defined(TOVIK_ADDRESS_SANITIZER)
    __lsan_disable();
#endif
    // The name "commands" must match the search that prepare selects with ps_set_search.
    const int result = ps_set_jsgf_string(decoder, "commands", grammar.constData());
#if defined(TOVIK_ADDRESS_SANITIZER)
    __lsan_enable();
#endif
    return result;
}

} // namespace

// The loaded model and the grammar it listens with. Used by one run at a time.
class PocketSphinxRecognizer::Decoder {
public:
    // Nothing is loaded here; the model loads on the first prepare.
    explicit Decoder(QString modelFolder) : m_folder(std::move(modelFolder)) {}
    ~Decoder() {
        if (m_decoder)
            ps_free(m_decoder);
        if (m_config)
            cmd_ln_free_r(m_config);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // The decoder set up for the vocabulary; none when the model does not load or nothing of
    // the vocabulary is in its dictionary.
    ps_decoder_t* prepare(const SpeechVocabulary& vocabulary) {
        // The model loads lazily. When loading fails, m_decoder stays null and the next prepare
        // calls load again.
        if (!m_decoder && !load())
            return nullptr;
        // A word counts as known when the dictionary has a pronunciation for it. The returned
        // string is freed at once and only tested for null.
        const QByteArray grammar = commandGrammar(vocabulary, [this](const QString& word) {
            char* pronunciation = ps_lookup_word(m_decoder, word.toUtf8().constData());
            ckd_free(pronunciation);
            return pronunciation != nullptr;
        });
        if (grammar.isEmpty())
            return nullptr;
        // The grammar is parsed again only when its text changes, which limits the retained memory
        // noted above. m_grammar is cleared first, so a failed switch forces another attempt next
        // time.
        if (grammar != m_grammar) {
            m_grammar.clear();
            if (setGrammar(m_decoder, grammar) < 0 || ps_set_search(m_decoder, "commands") < 0)
                return nullptr;
            m_grammar = grammar;
        }
        return m_decoder;
    }

private:
    bool load() {
        const QByteArray hmm = acousticModel(m_folder).toLocal8Bit();
        const QByteArray dict = dictionary(m_folder).toLocal8Bit();
        m_config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-dict", dict.constData(),
                               "-logfn", "/dev/null", nullptr);
        if (!m_config)
            return false;
        m_decoder = ps_init(m_config);
        return m_decoder != nullptr;
    }

    QString m_folder;
    cmd_ln_t* m_config = nullptr;
    ps_decoder_t* m_decoder = nullptr;
    QByteArray m_grammar;
};

// One recognition run: a thread that owns a sound server connection and a capture stream.
struct PocketSphinxRecognizer::Run {
    // Listen is the starting state; EndAudio finishes with a final report; Cancel discards the
    // utterance.
    enum Request { Listen, EndAudio, Cancel };

    std::thread thread;
    std::atomic<int> request{Listen};
    // The thread's main loop, while it exists; other threads only wake it.
    std::mutex loopLock;
    pa_mainloop* loop = nullptr;

    // The request is stored before the lock is taken. If the loop does not exist yet, the thread
    // sees the request at its next check. The lock keeps the loop from being freed between the
    // null check and the wakeup.
    void ask(Request r) {
        request = r;
        std::lock_guard<std::mutex> locked(loopLock);
        if (loop)
            pa_mainloop_wakeup(loop);
    }
};

namespace {

// Everything the run's thread works with.
struct Capture {
    PocketSphinxRecognizer::Run* run = nullptr;
    QByteArray server;
    std::chrono::steady_clock::time_point deadline;
    pa_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;

    // Tears down in reverse order of open. run->loop is cleared under the lock before the loop is
    // freed, so ask never wakes a freed loop.
    ~Capture() {
        if (stream) {
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
        }
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop) {
            {
                std::lock_guard<std::mutex> locked(run->loopLock);
                run->loop = nullptr;
            }
            pa_mainloop_free(loop);
        }
    }

    // Runs the loop until done() holds or the deadline passes.
    template <typename Done>
    bool runUntil(Done done) {
        // Each poll waits at most the time left before the single deadline shared by every step of
        // open. For example, with 2 s left, prepare is given 2,000,000 µs.
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            if (pa_mainloop_prepare(loop, int(left.count())) < 0 || pa_mainloop_poll(loop) < 0 ||
                pa_mainloop_dispatch(loop) < 0)
                return false;
        }
        return true;
    }

    QString contextError() const { return QString::fromUtf8(pa_strerror(pa_context_errno(context))); }

    // Connects and opens the default input. The reason when that fails.
    std::optional<QString> open() {
        loop = pa_mainloop_new();
        if (!loop)
            return QString::fromUtf8(pa_strerror(PA_ERR_INTERNAL));
        {
            std::lock_guard<std::mutex> locked(run->loopLock);
            run->loop = loop;
        }
        context = pa_context_new(pa_mainloop_get_api(loop), "Tovik Launcher");
        if (!context)
            return QString::fromUtf8(pa_strerror(PA_ERR_INTERNAL));
        // An empty server name lets the library pick the default server. PA_CONTEXT_NOAUTOSPAWN
        // keeps it from starting a server when none runs.
        if (pa_context_connect(context, server.isEmpty() ? nullptr : server.constData(),
                               PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return contextError();
        const bool settled = runUntil([&] {
            const pa_context_state_t state = pa_context_get_state(context);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        });
        if (!settled)
            return QString::fromUtf8(pa_strerror(PA_ERR_TIMEOUT));
        // When the state settled but is not READY, the context failed, and its error code gives
        // the reason.
        if (pa_context_get_state(context) != PA_CONTEXT_READY)
            return contextError();

        // A monitor of an output records what is played, not what is said: a server without
        // a real input has no microphone.
        const std::optional<QByteArray> source = defaultInput();
        if (!source)
            return QStringLiteral("No input device");

        stream = pa_stream_new(context, "Voice command", &captureFormat, nullptr);
        if (!stream)
            return contextError();
        pa_buffer_attr buffering{};
        buffering.maxlength = uint32_t(-1);
        // Asks for 100 ms of audio per fragment: 16000 samples/s × 2 bytes × 0.1 s = 3200 bytes. A
        // maxlength of -1 leaves the server's default.
        buffering.fragsize = uint32_t(pa_usec_to_bytes(100 * PA_USEC_PER_MSEC, &captureFormat));
        if (pa_stream_connect_record(stream, source->constData(), &buffering, PA_STREAM_ADJUST_LATENCY) < 0)
            return contextError();
        const bool ready = runUntil([&] {
            const pa_stream_state_t state = pa_stream_get_state(stream);
            return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
        });
        if (!ready)
            return QString::fromUtf8(pa_strerror(PA_ERR_TIMEOUT));
        if (pa_stream_get_state(stream) != PA_STREAM_READY)
            return contextError();
        return std::nullopt;
    }

    // Two queries. Server info gives the default source's name, then source info tells whether
    // that source monitors a sink. The result is none when either query fails or times out, or
    // when the name is empty, not found or a monitor.
    std::optional<QByteArray> defaultInput() {
        struct Answer {
            bool done = false;
            QByteArray name;
            bool monitor = false;
        } answer;
        pa_operation* serverInfo = pa_context_get_server_info(
            context,
            [](pa_context*, const pa_server_info* info, void* userdata) {
                auto* a = static_cast<Answer*>(userdata);
                if (info && info->default_source_name)
                    a->name = info->default_source_name;
                a->done = true;
            },
            &answer);
        if (!serverInfo)
            return std::nullopt;
        const bool answered = runUntil([&] { return answer.done; });
        pa_operation_unref(serverInfo);
        if (!answered || answer.name.isEmpty())
            return std::nullopt;

        // The same done flag serves the second query, so it is reset first.
        answer.done = false;
        bool found = false;
        struct SourceAnswer {
            Answer* answer;
            bool* found;
        } sourceAnswer{&answer, &found};
        pa_operation* sourceInfo = pa_context_get_source_info_by_name(
            context, answer.name.constData(),
            [](pa_context*, const pa_source_info* info, int eol, void* userdata) {
                auto* s = static_cast<SourceAnswer*>(userdata);
                if (info) {
                    *s->found = true;
                    s->answer->monitor = info->monitor_of_sink != PA_INVALID_INDEX;
                }
                // The callback runs once per matching source and once more with eol set; only that
                // last call ends the wait.
                if (eol != 0)
                    s->answer->done = true;
            },
            &sourceAnswer);
        if (!sourceInfo)
            return std::nullopt;
        const bool listed = runUntil([&] { return answer.done; });
        pa_operation_unref(sourceInfo);
        if (!listed || !found || answer.monitor)
            return std::nullopt;
        return answer.name;
    }

    // Feeds whatever the stream holds to the decoder.
    void drain(ps_decoder_t* decoder) {
        // Each peek must be followed by a drop, gaps included, or the same fragment would be read
        // again. A peek of zero bytes ends the loop.
        while (pa_stream_readable_size(stream) > 0) {
            const void* data = nullptr;
            size_t bytes = 0;
            if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
                return;
            // No data with a length is a gap in the recording, which is dropped all the same.
            if (data && decoder)
                ps_process_raw(decoder, static_cast<const int16*>(data), bytes / sizeof(int16), FALSE, FALSE);
            pa_stream_drop(stream);
        }
    }
};

// Runs on the run's thread, so onText is called there. With a null decoder (model missing or no
// word known), the stream is still consumed until a stop is asked for, but nothing is reported.
// report passes only non-empty text that differs from the last text.
void listen(Capture& capture, ps_decoder_t* decoder, const SpeechRecognizer::TextHandler& onText) {
    using Run = PocketSphinxRecognizer::Run;
    QString last;
    auto report = [&] {
        if (!decoder)
            return;
        int32 score = 0;
        const char* hypothesis = ps_get_hyp(decoder, &score);
        const QString text = hypothesis ? QString::fromUtf8(hypothesis) : QString();
        if (!text.isEmpty() && text != last) {
            last = text;
            onText(text);
        }
    };
    // A failed start of the utterance is treated like having no decoder.
    if (decoder && ps_start_utt(decoder) < 0)
        decoder = nullptr;
    // iterate blocks until a stream event or a wakeup from ask. The loop ends when the request
    // changes or the stream leaves READY.
    while (capture.run->request == Run::Listen && pa_stream_get_state(capture.stream) == PA_STREAM_READY) {
        if (pa_mainloop_iterate(capture.loop, 1, nullptr) < 0)
            break;
        capture.drain(decoder);
        report();
    }
    if (!decoder)
        return;
    // The utterance is ended, but its hypothesis is never reported.
    if (capture.run->request == Run::Cancel) {
        ps_end_utt(decoder);
        return;
    }
    // What the server captured before the end of the audio still counts.
    for (int round = 0; round < 16 && pa_mainloop_iterate(capture.loop, 0, nullptr) > 0; ++round) {
    }
    // After at most 16 non-blocking iterations (fewer once nothing is pending), the audio that
    // arrived is fed in before the utterance ends.
    capture.drain(decoder);
    ps_end_utt(decoder);
    // Checked again because cancel may have arrived during the final drain.
    if (capture.run->request != Run::Cancel)
        report();
}

} // namespace

// The decoder starts empty and is held by shared pointer. Each run's thread keeps its own copy, so
// the decoder stays alive as long as any thread uses it.
PocketSphinxRecognizer::PocketSphinxRecognizer(Options options)
    : m_options(std::move(options)), m_decoder(std::make_shared<Decoder>(m_options.modelFolder)) {}

// cancel joins any running thread before the run and the decoder are destroyed.
PocketSphinxRecognizer::~PocketSphinxRecognizer() {
    cancel();
}

// Checks only that the model folder and the dictionary file exist; nothing is loaded.
bool PocketSphinxRecognizer::isAvailable() const {
    return QFileInfo(acousticModel(m_options.modelFolder)).isDir() &&
           QFileInfo(dictionary(m_options.modelFolder)).isFile();
}

// Returns the reason opening failed, or none once the stream records. It blocks for at most the
// deadline, which bounds only the opening. The thread gets copies of everything except the run,
// which m_run keeps alive until the join.
std::optional<QString> PocketSphinxRecognizer::start(const SpeechVocabulary& vocabulary, TextHandler onText) {
    cancel();
    auto run = std::make_unique<Run>();
    std::promise<std::optional<QString>> opened;
    std::future<std::optional<QString>> openResult = opened.get_future();
    run->thread =
        std::thread([run = run.get(), server = m_options.server,
                     deadline = std::chrono::steady_clock::now() + m_options.deadline, vocabulary,
                     decoder = m_decoder, onText = std::move(onText), opened = std::move(opened)]() mutable {
            Capture capture;
            capture.run = run;
            capture.server = server;
            capture.deadline = deadline;
            const std::optional<QString> failure = capture.open();
            // Answering before listen lets start return as soon as the stream is ready.
            opened.set_value(failure);
            if (failure)
                return;
            // The model loads while the server already records, so the first words are not lost.
            listen(capture, decoder->prepare(vocabulary), onText);
        });
    const std::optional<QString> failure = openResult.get();
    // On failure the thread has already returned, so the join does not wait and the run is
    // discarded.
    if (failure) {
        run->thread.join();
        return failure;
    }
    m_run = std::move(run);
    return std::nullopt;
}

// Does not wait. The thread stops and reports on its own, and m_run stays until the next cancel or
// start.
void PocketSphinxRecognizer::endAudio() {
    if (m_run)
        m_run->ask(Run::EndAudio);
}

// Blocks until the thread ends. A model load in progress finishes first, because the request is
// only read inside listen.
void PocketSphinxRecognizer::cancel() {
    if (!m_run)
        return;
    m_run->ask(Run::Cancel);
    m_run->thread.join();
    m_run.reset();
}

} // namespace tovik::platform
