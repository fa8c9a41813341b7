#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tovik::platform {

// A status of the sound layer: 0 for success, otherwise one of the sound server's error codes
// (the values of PulseAudio's pa_error_code_t, so a message shows the number the server gave).
using SoundStatus = qint32;

namespace soundstatus {
inline constexpr SoundStatus ok = 0;
inline constexpr SoundStatus invalid = 3;
inline constexpr SoundStatus noEntity = 5;
inline constexpr SoundStatus connectionRefused = 6;
inline constexpr SoundStatus timeout = 8;
inline constexpr SoundStatus notSupported = 19;
} // namespace soundstatus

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
    virtual SoundStatus setDefaultOutput(quint32 id) = 0;
    virtual SoundStatus setDefaultInput(quint32 id) = 0;
    // Sets the rate the device runs at. A request for the rate the device already has succeeds
    // even where rates cannot be changed.
    virtual SoundStatus setSampleRate(quint32 id, double rate) = 0;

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
    SoundStatus setDefaultOutput(quint32) override { return soundstatus::noEntity; }
    SoundStatus setDefaultInput(quint32) override { return soundstatus::noEntity; }
    SoundStatus setSampleRate(quint32, double) override { return soundstatus::noEntity; }
};

} // namespace tovik::platform
