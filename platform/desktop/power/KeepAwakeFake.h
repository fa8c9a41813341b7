#pragma once

#include "platform/desktop/power/KeepAwake.h"

#include <QSet>
#include <QStringList>

namespace tovik::platform {

// Counts holds in memory; the test decides whether the system grants them.
class FakeKeepAwake final : public KeepAwake {
public:
    std::optional<quint32> hold(const QString& reason) override {
        reasons.append(reason);
        if (!grants)
            return std::nullopt;
        held.insert(++m_lastId);
        return m_lastId;
    }
    void release(quint32 id) override { held.remove(id); }

    bool grants = true;
    QStringList reasons;
    QSet<quint32> held;

private:
    quint32 m_lastId = 0;
};

} // namespace tovik::platform
