/*
 * Implements the sound layer over the PulseAudio client library, running its threaded loop and
 * blocking each public call until a request ends or a deadline passes. Each public method takes
 * the owner's mutex and lets Connection::open reuse or rebuild the single connection. It then
 * takes the loop's lock and runs requests through await, which sleeps until the loop signals.
 * Device ids mark sources with the top bit of the server index, so sinks and sources share one
 * number space. A sample-rate change goes to the pw-metadata helper when the server is PipeWire;
 * otherwise only the current rate is accepted.
 */
#include "platform/sound/SoundLinux.h"

#include "platform/system/Process.h"

#include <QFile>
#include <QStandardPaths>

#include <pulse/pulseaudio.h>

#include <cmath>
#include <limits>
#include <type_traits>

#include <sys/wait.h>

namespace tovik::platform {

namespace {

// Sinks keep their server index as id; sources get the top bit, so the two never collide.
constexpr quint32 sourceBit = 0x8000'0000u;

// Example: source index 5 becomes id 0x80000005, and serverIndex(0x80000005) gives 5 back; a sink
// with index 5 keeps id 5.
bool isSourceId(quint32 id) {
    return (id & sourceBit) != 0;
}
quint32 serverIndex(quint32 id) {
    return id & ~sourceBit;
}

// A failure the client library reported, with its own text for the code.
SoundResult serverFailure(int code) {
    // pa_strerror may give null for a code it does not know; the result then keeps the code with
    // an empty description.
    const char* text = pa_strerror(code);
    return SoundResult::serverError(code, text ? QString::fromUtf8(text) : QString());
}

std::optional<double> rateOf(const pa_sample_spec& spec) {
    // A rate of 0 means the server gave none, so the device reports no rate rather than 0 Hz.
    if (spec.rate == 0)
        return std::nullopt;
    return double(spec.rate);
}

} // namespace

// The client library's objects and what is known of the server. Used only under the owner's
// lock; the context and its requests also need the loop's lock, since the loop's thread runs
// their callbacks.
struct PulseSound::Connection {
    // When empty, pa_context_connect gets null and the library does its usual server search.
    QByteArray server;
    // In microseconds, set by the constructor; it bounds connecting and each awaited request
    // separately, not their sum.
    pa_usec_t deadline = 0;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    // Set by readServerKind after each fresh connection; setSampleRate reads it to choose the
    // helper path.
    bool pipeWire = false;
    // Why the last connection attempt or request failed.
    SoundResult failure = SoundResult::failed(SoundFailure::noServer);
    // A request that timed out leaves the server in doubt: the next call connects afresh.
    bool broken = false;

    ~Connection() { close(); }

    // Callbacks run on the loop's thread. Signalling wakes whichever caller sits in
    // pa_threaded_mainloop_wait, and that caller then checks its state again.
    static void wake(void* userdata) {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(userdata), 0);
    }
    static void contextChanged(pa_context*, void* userdata) { wake(userdata); }
    static void operationChanged(pa_operation*, void* userdata) { wake(userdata); }

    // A timer on the loop that wakes the waiting caller once the deadline has passed.
    class Deadline {
    public:
        // Must be made and destroyed with the loop's lock held, because the loop's thread can fire
        // the timer. The expiry is now plus the connection's deadline, e.g. now + 3 000 000 µs.
        explicit Deadline(Connection& connection) : m_loop(connection.loop) {
            m_timer = pa_context_rttime_new(connection.context, pa_rtclock_now() + connection.deadline,
                                            &expire, this);
        }
        // The timer is freed before the object goes, so expire can no longer write through a
        // pointer to it.
        ~Deadline() {
            if (m_timer)
                pa_threaded_mainloop_get_api(m_loop)->time_free(m_timer);
        }
        Deadline(const Deadline&) = delete;
        Deadline& operator=(const Deadline&) = delete;

        // Without a timer there is no bound on the wait, so the caller must not wait at all.
        bool passed() const { return m_passed || !m_timer; }

    private:
        static void expire(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
            auto* self = static_cast<Deadline*>(userdata);
            self->m_passed = true;
            pa_threaded_mainloop_signal(self->m_loop, 0);
        }

        pa_threaded_mainloop* m_loop;
        pa_time_event* m_timer = nullptr;
        bool m_passed = false;
    };

    // The state callback is cleared before disconnecting, so no signal reaches a loop about to be
    // freed. The lock is released before pa_threaded_mainloop_stop, which must not be called from
    // within the lock. With no loop this does nothing, so it can run twice.
    void close() {
        if (!loop)
            return;
        pa_threaded_mainloop_lock(loop);
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
            context = nullptr;
        }
        pa_threaded_mainloop_unlock(loop);
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
        loop = nullptr;
    }

    // Called without the loop's lock. True when a ready connection exists afterwards.
    bool open() {
        // A kept connection is reused only while it is ready and no timed-out request has marked
        // it broken; otherwise everything is torn down and built again.
        if (loop && !broken) {
            pa_threaded_mainloop_lock(loop);
            const bool ready = pa_context_get_state(context) == PA_CONTEXT_READY;
            pa_threaded_mainloop_unlock(loop);
            if (ready)
                return true;
        }
        close();
        broken = false;
        pipeWire = false;

        loop = pa_threaded_mainloop_new();
        if (!loop) {
            failure = SoundResult::failed(SoundFailure::noServer);
            return false;
        }
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Tovik Launcher");
        if (!context || pa_threaded_mainloop_start(loop) < 0) {
            failure = SoundResult::failed(SoundFailure::noServer);
            close();
            return false;
        }
        pa_threaded_mainloop_lock(loop);
        pa_context_set_state_callback(context, &contextChanged, loop);
        bool ready = false;
        // PA_CONTEXT_NOAUTOSPAWN keeps the library from starting a server when none is running.
        if (pa_context_connect(context, server.isEmpty() ? nullptr : server.constData(),
                               PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            failure = serverFailure(pa_context_errno(context));
        } else {
            // Each pass checks the state again after a wake from contextChanged or from the
            // deadline's timer; the wait releases the loop's lock in the meantime.
            Deadline deadline(*this);
            for (;;) {
                const pa_context_state_t state = pa_context_get_state(context);
                if (state == PA_CONTEXT_READY) {
                    ready = true;
                    break;
                }
                if (!PA_CONTEXT_IS_GOOD(state)) {
                    failure = serverFailure(pa_context_errno(context));
                    break;
                }
                if (deadline.passed()) {
                    failure = SoundResult::failed(SoundFailure::timedOut);
                    break;
                }
                pa_threaded_mainloop_wait(loop);
            }
        }
        // The server kind is read while the lock is still held, as await needs it; if that read
        // fails, the connection is dropped too.
        if (ready)
            ready = readServerKind();
        pa_threaded_mainloop_unlock(loop);
        // close sets the loop to null, so the next open starts from scratch.
        if (!ready)
            close();
        return ready;
    }

    // Waits, with the loop's lock held, until the request ends; false when it failed, timed
    // out or the connection was lost.
    bool await(pa_operation* operation) {
        // A null operation means the request could not even be sent; the context's errno says why.
        if (!operation) {
            failure = serverFailure(pa_context_errno(context));
            return false;
        }
        pa_operation_set_state_callback(operation, &operationChanged, loop);
        bool timedOut = false;
        {
            // The braces end the timer before the operation is judged, while the lock is still
            // held.
            Deadline deadline(*this);
            // The loop ends when the request finishes or is cancelled, or when the connection
            // fails.
            while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING &&
                   PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) {
                if (deadline.passed()) {
                    timedOut = true;
                    break;
                }
                pa_threaded_mainloop_wait(loop);
            }
        }
        const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
        // An unfinished request is cancelled with its callback cleared, so it no longer signals
        // the loop. A timeout, or a connection gone bad, marks the connection broken so the next
        // open reconnects. A plain server error keeps the connection.
        if (!done) {
            pa_operation_set_state_callback(operation, nullptr, nullptr);
            pa_operation_cancel(operation);
            failure = timedOut ? SoundResult::failed(SoundFailure::timedOut)
                               : serverFailure(pa_context_errno(context));
            broken = timedOut || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context));
        }
        pa_operation_unref(operation);
        return done;
    }

    bool readServerKind() {
        auto seen = [](pa_context*, const pa_server_info* info, void* userdata) {
            // PipeWire's PulseAudio service names itself "PulseAudio (on PipeWire x.y.z)".
            if (info && info->server_name)
                *static_cast<bool*>(userdata) =
                    QByteArray(info->server_name).toLower().contains(QByteArrayLiteral("pipewire"));
        };
        // Stays false when the server gives no name, so such a server takes the plain PulseAudio
        // path.
        bool isPipeWire = false;
        if (!await(pa_context_get_server_info(context, seen, &isPipeWire)))
            return false;
        // Stored only once the request has succeeded.
        pipeWire = isPipeWire;
        return true;
    }

    struct Defaults {
        QByteArray sink;
        QByteArray source;
    };

    std::optional<Defaults> defaults() {
        // Absent default names become empty byte arrays, which callers read as no default.
        auto seen = [](pa_context*, const pa_server_info* info, void* userdata) {
            if (!info)
                return;
            auto* result = static_cast<Defaults*>(userdata);
            result->sink = info->default_sink_name ? QByteArray(info->default_sink_name) : QByteArray();
            result->source = info->default_source_name ? QByteArray(info->default_source_name) : QByteArray();
        };
        Defaults result;
        if (!await(pa_context_get_server_info(context, seen, &result)))
            return std::nullopt;
        return result;
    }

    // A device's server name and rate, found by index; the status says why it was not found.
    struct Lookup {
        QByteArray name;
        std::optional<double> rate;
        quint32 index = PA_INVALID_INDEX;
        bool isMonitor = false;
        SoundResult status = SoundResult::failed(SoundFailure::noDevice);
    };

    // eol < 0 is a list error and eol > 0 marks the end of the list; only an entry with eol 0
    // fills the lookup. The status starts as noDevice, so an index the server never answers with
    // stays noDevice, and so does a device with an empty name.
    template <typename Info>
    static void remember(pa_context* context, const Info* info, int eol, void* userdata) {
        auto* result = static_cast<Lookup*>(userdata);
        if (eol < 0) {
            result->status = serverFailure(pa_context_errno(context));
            return;
        }
        if (eol > 0 || !info)
            return;
        result->name = info->name ? QByteArray(info->name) : QByteArray();
        result->rate = rateOf(info->sample_spec);
        result->index = info->index;
        if constexpr (std::is_same_v<Info, pa_source_info>)
            result->isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
        result->status =
            result->name.isEmpty() ? SoundResult::failed(SoundFailure::noDevice) : SoundResult::success();
    }

    // When the request itself fails, the connection's failure replaces the lookup's status, so a
    // timeout reports timedOut rather than noDevice.
    Lookup sinkByIndex(quint32 index) {
        Lookup result;
        if (!await(pa_context_get_sink_info_by_index(context, index, &remember<pa_sink_info>, &result)))
            result.status = failure;
        return result;
    }

    // Monitors are refused here as in devices(), so a monitor's index never counts as an input.
    Lookup sourceByIndex(quint32 index) {
        Lookup result;
        if (!await(pa_context_get_source_info_by_index(context, index, &remember<pa_source_info>, &result)))
            result.status = failure;
        else if (result.status.succeeded() && result.isMonitor)
            result.status = SoundResult::failed(SoundFailure::noDevice);
        return result;
    }

    Lookup sinkByName(const QByteArray& name) {
        Lookup result;
        if (!await(pa_context_get_sink_info_by_name(context, name.constData(), &remember<pa_sink_info>,
                                                    &result)))
            result.status = failure;
        return result;
    }

    Lookup sourceByName(const QByteArray& name) {
        Lookup result;
        if (!await(pa_context_get_source_info_by_name(context, name.constData(), &remember<pa_source_info>,
                                                      &result)))
            result.status = failure;
        else if (result.status.succeeded() && result.isMonitor)
            result.status = SoundResult::failed(SoundFailure::noDevice);
        return result;
    }

    // call is one of the library's by-name setters. The status starts as success and the callback
    // overwrites it with the server's answer; a failed await returns the connection's failure
    // instead.
    SoundResult perform(pa_operation* (*call)(pa_context*, const char*, pa_context_success_cb_t, void*),
                        const QByteArray& name) {
        auto finished = [](pa_context* c, int success, void* userdata) {
            *static_cast<SoundResult*>(userdata) =
                success ? SoundResult::success() : serverFailure(pa_context_errno(c));
        };
        SoundResult status = SoundResult::success();
        if (!await(call(context, name.constData(), finished, &status)))
            return failure;
        return status;
    }
};

PulseSound::PulseSound(QByteArray server, std::chrono::milliseconds deadline)
    : m_connection(std::make_unique<Connection>()) {
    m_connection->server = std::move(server);
    // Clamped to at least 1 ms, so a zero or negative deadline still lets a request run; e.g. 3000
    // ms becomes 3 000 000 µs.
    m_connection->deadline = pa_usec_t(std::max<qint64>(deadline.count(), 1)) * PA_USEC_PER_MSEC;
}

PulseSound::~PulseSound() = default;

// Both lists must come through: any failure gives an empty list rather than half of one.
QList<SoundDevice> PulseSound::devices() {
    QMutexLocker locker(&m_lock);
    Connection& c = *m_connection;
    if (!c.open())
        return {};

    auto addSink = [](pa_context*, const pa_sink_info* info, int eol, void* userdata) {
        // Sinks whose index uses the top bit are skipped, so they cannot be taken for sources. A
        // device counts as an output when its sample spec has at least one channel.
        if (eol != 0 || !info || !info->description || isSourceId(info->index))
            return;
        static_cast<QList<SoundDevice>*>(userdata)->append(
            SoundDevice{info->index, QString::fromUtf8(info->description), info->sample_spec.channels > 0,
                        false, rateOf(info->sample_spec)});
    };
    auto addSource = [](pa_context*, const pa_source_info* info, int eol, void* userdata) {
        // A monitor replays an output; it is no microphone or line in.
        if (eol != 0 || !info || !info->description || isSourceId(info->index) ||
            info->monitor_of_sink != PA_INVALID_INDEX)
            return;
        // The source's id gets the top bit, e.g. index 3 becomes 0x80000003.
        static_cast<QList<SoundDevice>*>(userdata)->append(
            SoundDevice{info->index | sourceBit, QString::fromUtf8(info->description), false,
                        info->sample_spec.channels > 0, rateOf(info->sample_spec)});
    };

    QList<SoundDevice> outputs;
    QList<SoundDevice> inputs;
    pa_threaded_mainloop_lock(c.loop);
    const bool listed = c.await(pa_context_get_sink_info_list(c.context, addSink, &outputs)) &&
                        c.await(pa_context_get_source_info_list(c.context, addSource, &inputs));
    pa_threaded_mainloop_unlock(c.loop);
    if (!listed)
        return {};
    return outputs + inputs;
}

std::optional<quint32> PulseSound::defaultOutput() {
    QMutexLocker locker(&m_lock);
    Connection& c = *m_connection;
    if (!c.open())
        return std::nullopt;
    pa_threaded_mainloop_lock(c.loop);
    std::optional<quint32> result;
    // The server names its default sink, so a second lookup by name turns that name into an index;
    // a failure at either step gives no default.
    if (const auto defaults = c.defaults(); defaults && !defaults->sink.isEmpty()) {
        const Connection::Lookup sink = c.sinkByName(defaults->sink);
        if (sink.status.succeeded() && !isSourceId(sink.index))
            result = sink.index;
    }
    pa_threaded_mainloop_unlock(c.loop);
    return result;
}

std::optional<quint32> PulseSound::defaultInput() {
    QMutexLocker locker(&m_lock);
    Connection& c = *m_connection;
    if (!c.open())
        return std::nullopt;
    pa_threaded_mainloop_lock(c.loop);
    std::optional<quint32> result;
    if (const auto defaults = c.defaults(); defaults && !defaults->source.isEmpty()) {
        // A monitor as default input is no device of ours: there is then no default input.
        const Connection::Lookup source = c.sourceByName(defaults->source);
        if (source.status.succeeded() && !isSourceId(source.index))
            result = source.index | sourceBit;
    }
    pa_threaded_mainloop_unlock(c.loop);
    return result;
}

SoundResult PulseSound::setDefaultOutput(quint32 id) {
    QMutexLocker locker(&m_lock);
    Connection& c = *m_connection;
    if (!c.open())
        return c.failure;
    // An id with the top bit set is a source, so it names no output.
    if (isSourceId(id))
        return SoundResult::failed(SoundFailure::noDevice);
    pa_threaded_mainloop_lock(c.loop);
    // The server sets defaults by name, so the index is looked up first; a failed lookup is
    // returned unchanged.
    const Connection::Lookup sink = c.sinkByIndex(serverIndex(id));
    const SoundResult status =
        sink.status.succeeded() ? c.perform(&pa_context_set_default_sink, sink.name) : sink.status;
    pa_threaded_mainloop_unlock(c.loop);
    return status;
}

SoundResult PulseSound::setDefaultInput(quint32 id) {
    QMutexLocker locker(&m_lock);
    Connection& c = *m_connection;
    if (!c.open())
        return c.failure;
    // Only ids with the top bit set name inputs.
    if (!isSourceId(id))
        return SoundResult::failed(SoundFailure::noDevice);
    pa_threaded_mainloop_lock(c.loop);
    const Connection::Lookup source = c.sourceByIndex(serverIndex(id));
    const SoundResult status =
        source.status.succeeded() ? c.perform(&pa_context_set_default_source, source.name) : source.status;
    pa_threaded_mainloop_unlock(c.loop);
    return status;
}

// These are rejected before any connection is made: NaN, infinities, anything below 1 and anything
// above 4294967295.
SoundResult PulseSound::setSampleRate(quint32 id, double rate) {
    // A rate of 0 would lift PipeWire's forced rate instead of setting one.
    if (!std::isfinite(rate) || rate < 1 || rate > double(std::numeric_limits<quint32>::max()))
        return SoundResult::failed(SoundFailure::invalidRequest);
    // Fractions are dropped: 44100.9 asks for 44100.
    const auto wholeRate = quint32(std::trunc(rate));

    QMutexLocker locker(&m_lock);
    Connection& c = *m_connection;
    if (!c.open())
        return c.failure;
    pa_threaded_mainloop_lock(c.loop);
    const Connection::Lookup device =
        isSourceId(id) ? c.sourceByIndex(serverIndex(id)) : c.sinkByIndex(serverIndex(id));
    // The loop's lock is released before any helper runs, but the owner's mutex stays held until
    // the method returns.
    const bool pipeWire = c.pipeWire;
    pa_threaded_mainloop_unlock(c.loop);

    if (!device.status.succeeded())
        return device.status;
    if (pipeWire)
        return forcePipeWireClockRate(wholeRate, std::chrono::milliseconds(c.deadline / PA_USEC_PER_MSEC));
    // On plain PulseAudio, asking for 48000 on a device reporting 48000 succeeds; a device
    // reporting 44100, or no rate, gives notSupported.
    return device.rate && quint32(*device.rate) == wholeRate
               ? SoundResult::success()
               : SoundResult::failed(SoundFailure::notSupported);
}

// Runs pw-metadata -n settings 0 clock.force-rate <rate> with the current environment, e.g. 48000
// as the last argument, bounded by the given deadline.
SoundResult forcePipeWireClockRate(quint32 rate, std::chrono::milliseconds deadline) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pw-metadata"));
    if (program.isEmpty())
        return SoundResult::failed(SoundFailure::notSupported);
    process::Spawn spawn;
    spawn.program = QFile::encodeName(program);
    spawn.arguments = {QByteArrayLiteral("-n"), QByteArrayLiteral("settings"), QByteArrayLiteral("0"),
                       QByteArrayLiteral("clock.force-rate"), QByteArray::number(rate)};
    spawn.environment = process::currentEnvironment();
    spawn.captureStandardError = false;
    spawn.keptBytes = 4096; // read and dropped: only the exit status answers
    process::Result result;
    // A program that cannot be started counts as no way to change the rate.
    try {
        result = process::run(spawn, deadline);
    } catch (const process::StartFailure&) {
        return SoundResult::failed(SoundFailure::notSupported);
    }
    // A helper that hangs or is killed has said nothing about the rate.
    if (result.timedOut || !WIFEXITED(result.waitStatus))
        return SoundResult::failed(SoundFailure::notSupported);
    // Any normal exit, 0 or not, goes with its status to helperExited, which builds the result.
    return SoundResult::helperExited(QStringLiteral("pw-metadata"), WEXITSTATUS(result.waitStatus));
}

} // namespace tovik::platform
