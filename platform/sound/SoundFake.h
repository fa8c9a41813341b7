#pragma once

#include "platform/sound/Sound.h"

#include <QHash>
#include <QStringList>

namespace tovik::platform {

// An in-memory sound layer for unit tests. It records every change it is asked for, and a
// change can be made to fail with a chosen status.
class FakeSound final : public Sound {
public:
    explicit FakeSound(QList<SoundDevice> devices = {}) : m_devices(std::move(devices)) {}

    QList<SoundDevice> devices() override { return m_devices; }
    std::optional<quint32> defaultOutput() override { return m_defaultOutput; }
    std::optional<quint32> defaultInput() override { return m_defaultInput; }

    SoundStatus setDefaultOutput(quint32 id) override {
        m_calls.append(QStringLiteral("output %1").arg(id));
        if (m_outputStatus == soundstatus::ok)
            m_defaultOutput = id;
        return m_outputStatus;
    }
    SoundStatus setDefaultInput(quint32 id) override {
        m_calls.append(QStringLiteral("input %1").arg(id));
        if (m_inputStatus == soundstatus::ok)
            m_defaultInput = id;
        return m_inputStatus;
    }
    SoundStatus setSampleRate(quint32 id, double rate) override {
        m_calls.append(QStringLiteral("rate %1 %2").arg(id).arg(rate, 0, 'f', 1));
        return m_rateStatus.value(id, soundstatus::ok);
    }

    // Each change made so far, in order: "output <id>", "input <id>", "rate <id> <rate>".
    const QStringList& calls() const { return m_calls; }
    void failOutput(SoundStatus status) { m_outputStatus = status; }
    void failInput(SoundStatus status) { m_inputStatus = status; }
    void failRate(quint32 id, SoundStatus status) { m_rateStatus.insert(id, status); }

private:
    QList<SoundDevice> m_devices;
    std::optional<quint32> m_defaultOutput;
    std::optional<quint32> m_defaultInput;
    SoundStatus m_outputStatus = soundstatus::ok;
    SoundStatus m_inputStatus = soundstatus::ok;
    QHash<quint32, SoundStatus> m_rateStatus;
    QStringList m_calls;
};

} // namespace tovik::platform
