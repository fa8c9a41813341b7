#pragma once

#include <QString>

#include <optional>

namespace tovik::platform {

// Keeps the computer from sleeping while it is idle. Every holder gets an id of its own; the
// system is asked once, however many hold it, and let go when the last holder releases.
// Asking may block for as long as the desktop's services take to answer, so callers ask from a
// thread of their own; the calls may come from several threads at once.
class KeepAwake {
public:
    virtual ~KeepAwake() = default;

    // reason: shown by the desktop where it lists what keeps the computer awake. None when no
    // way to keep it awake worked; the next request tries every way again.
    virtual std::optional<quint32> hold(const QString& reason) = 0;
    // Ids that are not held are ignored.
    virtual void release(quint32 id) = 0;
};

// Where the computer cannot be kept awake: every request fails.
class NoKeepAwake final : public KeepAwake {
public:
    std::optional<quint32> hold(const QString&) override { return std::nullopt; }
    void release(quint32) override {}
};

} // namespace tovik::platform
