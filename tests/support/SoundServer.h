#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>

// The sound server that the test desktop runs, seen through pactl.
namespace tovik::test {

// pactl's answer, trimmed, or "(pactl failed)".
QString pactl(const QStringList& arguments);
bool soundServerRuns();

// Tests that switch the server's defaults take this lock, so they do not switch under each other,
// and put the defaults back when they end.
class SoundDefaultsGuard final {
public:
    SoundDefaultsGuard();
    ~SoundDefaultsGuard();
    SoundDefaultsGuard(const SoundDefaultsGuard&) = delete;
    SoundDefaultsGuard& operator=(const SoundDefaultsGuard&) = delete;

private:
    QLockFile m_lock;
    QString m_sink;
    QString m_source;
};

} // namespace tovik::test
