#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tovik::platform {

// Why a change to the sound layer did not happen.
enum class SoundFailure {
    // A value no device can take (a rate of zero, not a number, ...).
    invalidRequest,
    // The device does not exist, or is not of the kind asked for.
    noDevice,
    // No sound server can be reached.
    noServer,
    // The server did not answer in time.
    timedOut,
    // The server cannot make this change.
    notSupported,
    // Another error the server gave.
    serverError,
    // The helper program that makes the change exited with a status other than 0.
    helperFailed,
};

// How a change to the sound layer ended. A failure keeps the number its message shows: the
// server's error code (PulseAudio's pa_error_code_t values, which the named failures have too),
// or the helper's exit status, which is no server code at all.
class [[nodiscard]] SoundResult {
public:
    SoundResult() = default; // success
    static SoundResult success() { return {}; }
    static SoundResult failed(SoundFailure failure);
    // code: an error code of the server; description: the client library's text for it.
    static SoundResult serverError(qint32 code, QString description = {});
    static SoundResult helperExited(QString program, int exitStatus);

    bool succeeded() const { return !m_failure; }
    std::optional<SoundFailure> failure() const { return m_failure; }
    // 0 on success.
    qint32 code() const { return m_code; }
    // Why, in a sentence for the log; empty on success.
    QString reason() const;

    bool operator==(const SoundResult&) const = default;

private:
    SoundResult(std::optional<SoundFailure> failure, qint32 code, QString detail)
        : m_failure(failure), m_code(code), m_detail(std::move(detail)) {}

    std::optional<SoundFailure> m_failure;
    qint32 m_code = 0;
    // The server's text for its error, or the helper's name.
    QString m_detail;
};

// One sound device: a sink (an output) or a source that is not a monitor (an input).
struct SoundDevice {
    // Outputs and inputs share one numbering, so an id never names two devices.
    quint32 id = 0;
    // The device's description, as people see it in their sound settings.
    QString name;
    bool hasOutput = false;
    bool hasInput = false;
    // The device's sample rate in Hz; absent when the server does not give one.
    std::optional<double> sampleRate;

    bool operator==(const SoundDevice&) const = default;
};

// The sound layer: devices, the default output and input, and the sample rate. Every call is
// synchronous, may come from any thread and returns within a few seconds even when the sound
// server hangs. Without a server there are no devices and every change fails.
class Sound {
public:
    virtual ~Sound() = default;

    // Outputs first, then inputs, each in the server's order. Devices that cannot be read are
    // left out.
    virtual QList<SoundDevice> devices() = 0;
    virtual std::optional<quint32> defaultOutput() = 0;
    virtual std::optional<quint32> defaultInput() = 0;
    virtual SoundResult setDefaultOutput(quint32 id) = 0;
    virtual SoundResult setDefaultInput(quint32 id) = 0;
    // Sets the rate the device runs at. A request for the rate the device already has succeeds
    // even where rates cannot be changed.
    virtual SoundResult setSampleRate(quint32 id, double rate) = 0;

    // The process-wide backend; hold the pointer only for the calls at hand.
    static std::shared_ptr<Sound> shared();
    // Installs the backend for the whole process (a fake in tests); null restores the one
    // without a server.
    static void setShared(std::shared_ptr<Sound> backend);
    // Makes the sound server's backend the process-wide one, loaded from its module on first
    // use; without the module, the backend without a server.
    static void useServerBackend();
};

// A backend for a system without a sound server: used until a real one is installed.
class NoSound final : public Sound {
public:
    QList<SoundDevice> devices() override { return {}; }
    std::optional<quint32> defaultOutput() override { return std::nullopt; }
    std::optional<quint32> defaultInput() override { return std::nullopt; }
    SoundResult setDefaultOutput(quint32) override { return SoundResult::failed(SoundFailure::noDevice); }
    SoundResult setDefaultInput(quint32) override { return SoundResult::failed(SoundFailure::noDevice); }
    SoundResult setSampleRate(quint32, double) override {
        return SoundResult::failed(SoundFailure::noDevice);
    }
};

} // namespace tovik::platform
