/*
 * Lists sound devices from the platform layer, matches a person's device name against them and
 * applies a step's output, input and sample rate. apply() takes one snapshot of the devices and
 * picks each direction from it through choose(), which filters by capability before find() matches
 * the name. The rate is then set on the devices just chosen. Every failure becomes a Failure whose
 * message is built once, when it is constructed, and stays in m_what for what().
 */
#include "core/engine/AudioDevices.h"

#include "core/common/Logging.h"
#include "core/common/Text.h"

#include <QHashFunctions>
#include <QSet>

#include <cmath>

namespace tovik::AudioDevices {

size_t qHash(const Device& device, size_t seed) {
    // The presence of a rate is hashed apart from its value, so an absent rate and a rate of 0.0
    // hash differently, matching operator==.
    return qHashMulti(seed, device.id, device.name, device.hasOutput, device.hasInput,
                      device.sampleRate.has_value(), device.sampleRate.value_or(0.0));
}

Failure::Failure(Kind kind, QString name, QString setting, platform::SoundResult result)
    : m_kind(kind), m_name(std::move(name)), m_setting(std::move(setting)), m_result(std::move(result)),
      m_what(message().toUtf8()) {}

Failure Failure::notFound(const QString& name) {
    return Failure(Kind::notFound, name, {}, platform::SoundResult::failed(platform::SoundFailure::noDevice));
}

Failure Failure::couldNotSet(const QString& setting, const platform::SoundResult& result) {
    // The message keeps to the number; the log says what it means.
    qCInfo(soundLog, "Couldn't set %s: %s", qUtf8Printable(setting), qUtf8Printable(result.reason()));
    return Failure(Kind::couldNotSet, {}, setting, result);
}

QString Failure::message() const {
    switch (m_kind) {
    case Kind::notFound:
        return QStringLiteral("No sound device called \u201C%1\u201D is connected").arg(m_name);
    case Kind::couldNotSet:
        return QStringLiteral("Couldn't set %1 (error %2)").arg(m_setting).arg(m_result.code());
    }
    return {};
}

QList<Device> devices(platform::Sound& sound) {
    QList<Device> result;
    for (const platform::SoundDevice& device : sound.devices())
        result.append(Device{device.id, device.name, device.hasOutput, device.hasInput, device.sampleRate});
    return result;
}

std::optional<Device> find(const QString& name, const QList<Device>& devices) {
    // Only the query is trimmed, not the device names. With devices "USB Audio" and "usb" in that
    // order, "usb" picks the second, because the exact pass runs over every device before any
    // substring test.
    const QString query = text::lowercased(text::trimmed(name));
    for (const Device& device : devices) {
        if (text::lowercased(device.name) == query)
            return device;
    }
    // An empty query is contained in every name, so the substring pass is skipped; an exact match
    // with an empty name has already been tried.
    if (query.isEmpty())
        return std::nullopt;
    for (const Device& device : devices) {
        if (text::lowercased(device.name).contains(query))
            return device;
    }
    return std::nullopt;
}

QString rateText(double rate) {
    const double whole = std::trunc(rate);
    // 2^63 is the first value past the signed 64-bit range; it and everything beyond is
    // written out in full rather than wrapped.
    if (whole >= -9223372036854775808.0 && whole < 9223372036854775808.0)
        return QString::number(qint64(whole));
    if (std::isnan(rate))
        return QStringLiteral("nan");
    if (std::isinf(rate))
        return rate > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    return QString::number(whole, 'f', 0);
}

namespace {

bool isGiven(const std::optional<QString>& name) {
    return name && !name->isEmpty();
}

// The pointer to member picks the direction, so an input-only device never matches an output name.
// notFound gets the name untrimmed, as the step gave it.
Device choose(const QString& name, const QList<Device>& all, bool Device::*direction) {
    QList<Device> candidates;
    for (const Device& device : all) {
        if (device.*direction)
            candidates.append(device);
    }
    std::optional<Device> found = find(name, candidates);
    if (!found)
        throw Failure::notFound(name);
    return *found;
}

} // namespace

void apply(const std::optional<QString>& output, const std::optional<QString>& input,
           std::optional<double> sampleRate, platform::Sound& sound) {
    // One listing serves both directions, so output and input are matched against the same
    // snapshot.
    const QList<Device> all = devices(sound);
    QList<quint32> chosen;

    if (isGiven(output)) {
        const Device device = choose(*output, all, &Device::hasOutput);
        // There is no separate alert output to follow the default output here.
        if (const platform::SoundResult result = sound.setDefaultOutput(device.id); !result.succeeded())
            throw Failure::couldNotSet(QStringLiteral("the output"), result);
        chosen.append(device.id);
    }
    if (isGiven(input)) {
        const Device device = choose(*input, all, &Device::hasInput);
        if (const platform::SoundResult result = sound.setDefaultInput(device.id); !result.succeeded())
            throw Failure::couldNotSet(QStringLiteral("the input"), result);
        // A device chosen for both directions is listed once, so its rate is set only once.
        if (!chosen.contains(device.id))
            chosen.append(device.id);
    }
    // The rate goes only to devices chosen in this call; a step naming no device changes no rate.
    if (sampleRate) {
        for (const quint32 id : chosen) {
            if (const platform::SoundResult result = sound.setSampleRate(id, *sampleRate);
                !result.succeeded())
                throw Failure::couldNotSet(rateText(*sampleRate) + QStringLiteral(" Hz"), result);
        }
    }
}

} // namespace tovik::AudioDevices
