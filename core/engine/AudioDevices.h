#pragma once

#include "platform/sound/Sound.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

// The sound devices a setAudio step switches to: listing, the forgiving name match, and
// applying a step's output, input and sample rate.
namespace tovik::AudioDevices {

struct Device {
    quint32 id = 0;
    QString name;
    bool hasOutput = false;
    bool hasInput = false;
    std::optional<double> sampleRate;

    bool operator==(const Device&) const = default;
};

size_t qHash(const Device& device, size_t seed = 0);

// Why a step's sound settings could not be applied.
class Failure final : public std::exception {
public:
    enum class Kind { notFound, couldNotSet };

    // name: the device name exactly as the step gives it.
    static Failure notFound(const QString& name);
    // setting: "the output", "the input" or a rate such as "48000 Hz"; result: the sound
    // layer's failure.
    static Failure couldNotSet(const QString& setting, const platform::SoundResult& result);

    Kind kind() const { return m_kind; }
    const QString& name() const { return m_name; }
    const QString& setting() const { return m_setting; }
    // The number the message shows: the sound server's error code or its helper's exit status.
    qint32 status() const { return m_result.code(); }
    const platform::SoundResult& result() const { return m_result; }
    // The sentence shown to the person.
    QString message() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    Failure(Kind kind, QString name, QString setting, platform::SoundResult result);

    Kind m_kind;
    QString m_name;
    QString m_setting;
    platform::SoundResult m_result;
    QByteArray m_what;
};

// The connected devices in the sound layer's order. Never fails: without a sound server the
// list is empty. (The default's shared pointer lives until the call returns, so the backend does.)
QList<Device> devices(platform::Sound& sound = *platform::Sound::shared());

// The first device whose name equals name (spaces and tabs around it dropped, any case), else
// the first whose name contains it.
std::optional<Device> find(const QString& name, const QList<Device>& devices);

// Switches the default output, then the default input, then the sample rate of the devices
// chosen, in that order. An absent or empty name leaves its direction alone. The first failure
// is thrown at once and what was switched before it stays switched.
void apply(const std::optional<QString>& output, const std::optional<QString>& input,
           std::optional<double> sampleRate, platform::Sound& sound = *platform::Sound::shared());

// A rate as the messages write it: its whole part only ("44100" for 44100.9).
QString rateText(double rate);

} // namespace tovik::AudioDevices
