#pragma once

#include "platform/sound/Sound.h"

#include <QByteArray>
#include <QMutex>

#include <chrono>
#include <memory>

namespace tovik::platform {

// The sound layer on a PulseAudio server, or on PipeWire through its PulseAudio service.
// One connection is opened on first use and kept; a lost connection is opened again on the
// next call. The server is never started on demand.
class PulseSound final : public Sound {
public:
    // server: an address in the client library's form ("unix:/path", "tcp:host:port"); empty
    // means the usual search (PULSE_SERVER, the user's runtime folder, ...). deadline bounds
    // connecting and each request, so a server that does not answer cannot hold up a caller.
    explicit PulseSound(QByteArray server = {}, std::chrono::milliseconds deadline = std::chrono::seconds(3));
    ~PulseSound() override;
    PulseSound(const PulseSound&) = delete;
    PulseSound& operator=(const PulseSound&) = delete;

    QList<SoundDevice> devices() override;
    std::optional<quint32> defaultOutput() override;
    std::optional<quint32> defaultInput() override;
    SoundResult setDefaultOutput(quint32 id) override;
    SoundResult setDefaultInput(quint32 id) override;
    // On PipeWire this forces the graph's clock rate, which every device then runs at; a plain
    // PulseAudio server fixes a device's rate when the device is created, so only the current
    // rate can be "set" there.
    SoundResult setSampleRate(quint32 id, double rate) override;

private:
    struct Connection;
    QMutex m_lock;
    std::unique_ptr<Connection> m_connection;
};

// Forces PipeWire's clock to rate through the pw-metadata program found on PATH. A status other
// than 0 is the helper's failure; a missing program or one that does not finish in time means
// the rate cannot be changed.
SoundResult forcePipeWireClockRate(quint32 rate,
                                   std::chrono::milliseconds deadline = std::chrono::seconds(3));

} // namespace tovik::platform
