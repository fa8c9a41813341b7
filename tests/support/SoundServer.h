#pragma once

#include <QLockFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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

namespace tovik::test {

// Raw 16 kHz mono samples of a phrase, spoken by the speech synthesiser, written into the folder;
// empty when the synthesiser or the converter is missing.
QString spokenPhrase(const QString& folder, const QString& phrase);

// A sound server of the test's own, with only the modules given (module-native-protocol-unix
// is added), so a test can shape its devices without touching the desktop's server. Stopped
// by its process id when the object goes.
class PrivateSoundServer final {
public:
    // modules: "module-name arg=value ..." each.
    explicit PrivateSoundServer(const QStringList& modules);
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    bool runs() const { return m_runs; }
    // The address for clients: "unix:<socket>".
    QByteArray address() const;
    // A path inside the server's private folder, for pipes and files its modules use.
    QString path(const QString& name) const;

private:
    QTemporaryDir m_folder;
    QProcess m_server;
    bool m_runs = false;
};

} // namespace tovik::test
