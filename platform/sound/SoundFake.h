#pragma once

#include "platform/sound/Sound.h"

#include <QHash>
#include <QStringList>

namespace tovik::platform {

// An in-memory sound layer for unit tests. It records every change it is asked for, and a
// change can be made to fail with a chosen result.
class FakeSound final : public Sound {
public:
    explicit FakeSound(QList<SoundDevice> devices = {}) : m_devices(std::move(devices)) {}

    QList<SoundDevice> devices() override { return m_devices; }
    std::optional<quint32> defaultOutput() override { return m_defaultOutput; }
    std::optional<quint32> defaultInput() override { return m_defaultInput; }

    SoundResult setDefaultOutput(quint32 id) override {
        m_calls.append(QStringLiteral("output %1").arg(id));
        if (m_outputResult.succeeded())
            m_defaultOutput = id;
        return m_outputResult;
    }
    SoundResult setDefaultInput(quint32 id) override {
        m_calls.append(QStringLiteral("input %1").arg(id));
        if (m_inputResult.succeeded())
            m_defaultInput = id;
        return m_inputResult;
    }
    SoundResult setSampleRate(quint32 id, double rate) override {
        m_calls.append(QStringLiteral("rate %1 %2").arg(id).arg(rate, 0, 'f', 1));
        return m_rateResult.value(id, SoundResult::success());
    }

    // Each change made so far, in order: "output <id>", "input <id>", "rate <id> <rate>".
    const QStringList& calls() const { return m_calls; }
    void failOutput(SoundResult result) { m_outputResult = result; }
    void failInput(SoundResult result) { m_inputResult = result; }
    void failRate(quint32 id, SoundResult result) { m_rateResult.insert(id, result); }

private:
    QList<SoundDevice> m_devices;
    std::optional<quint32> m_defaultOutput;
    std::optional<quint32> m_defaultInput;
    SoundResult m_outputResult = SoundResult::success();
    SoundResult m_inputResult = SoundResult::success();
    QHash<quint32, SoundResult> m_rateResult;
    QStringList m_calls;
};

} // namespace tovik::platform
