#pragma once

#include "platform/applications/Applications.h"

#include <QHash>

namespace tovik::platform {

// An in-memory application layer for unit tests.
class FakeApplications final : public Applications {
public:
    void addEntry(const DesktopEntry& entry) { m_entries.insert(entry.id, entry); }

    std::optional<DesktopEntry> entryForId(const QString& id) const override {
        auto it = m_entries.constFind(id);
        if (it == m_entries.constEnd())
            return std::nullopt;
        return *it;
    }

private:
    QHash<QString, DesktopEntry> m_entries;
};

} // namespace tovik::platform
