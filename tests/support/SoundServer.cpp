/*
 * Drives pulseaudio through pactl: a query helper that turns every failure into one fixed string,
 * a guard that lets one test at a time switch the desktop server's default sink and source and
 * puts them back, a pulseaudio of the test's own in a temporary folder, counted as running only
 * once pactl reaches it, and a helper that makes raw speech samples with espeak-ng and sox. The
 * private server shares nothing with the guard: its clients reach it only through address().
 */
#include "support/SoundServer.h"

#include <QDir>
#include <QProcess>
#include <QThread>

namespace tovik::test {

QString pactl(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    // Not ending within 10 s, a crash and a nonzero exit all give the same "(pactl failed)", which
    // soundServerRuns compares against.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QStringLiteral("(pactl failed)");
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool soundServerRuns() {
    return pactl({QStringLiteral("info")}) != QStringLiteral("(pactl failed)");
}

SoundDefaultsGuard::SoundDefaultsGuard()
    : m_lock(QDir(qEnvironmentVariable("XDG_RUNTIME_DIR", QDir::tempPath()))
                 .filePath(QStringLiteral("tovik-sound-defaults.lock"))) {
    // With a stale time of 0 the lock is never taken over for its age, so a slow test keeps it for
    // as long as it runs.
    m_lock.setStaleLockTime(0);
    // lock() waits with no limit, and the defaults are read only after it returns, so a guard
    // never records values another test has switched.
    m_lock.lock();
    m_sink = pactl({QStringLiteral("get-default-sink")});
    m_source = pactl({QStringLiteral("get-default-source")});
}

SoundDefaultsGuard::~SoundDefaultsGuard() {
    pactl({QStringLiteral("set-default-sink"), m_sink});
    pactl({QStringLiteral("set-default-source"), m_source});
}

} // namespace tovik::test

namespace tovik::test {

PrivateSoundServer::PrivateSoundServer(const QStringList& modules) {
    if (!m_folder.isValid())
        return;
    // -n skips the default configuration, so only the listed modules load; an idle time of -1
    // keeps the server from ending when no client is connected.
    QStringList arguments{
        QStringLiteral("-n"),
        QStringLiteral("--daemonize=no"),
        QStringLiteral("--exit-idle-time=-1"),
        QStringLiteral("--use-pid-file=no"),
        QStringLiteral("--log-target=stderr"),
        QStringLiteral("-L"),
        QStringLiteral("module-native-protocol-unix socket=%1").arg(path(QStringLiteral("native")))};
    for (const QString& module : modules)
        arguments << QStringLiteral("-L") << module;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Its runtime folder and home are its own, so it never meets the desktop's server.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path());
    environment.insert(QStringLiteral("HOME"), m_folder.path());
    // Nor the session bus, where the desktop's server holds the sound server's name already.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.remove(QStringLiteral("DISPLAY"));
    m_server.setProcessEnvironment(environment);
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.setStandardOutputFile(QProcess::nullDevice());
    m_server.start(QStringLiteral("pulseaudio"), arguments);
    if (!m_server.waitForStarted(30000))
        return;
    // Polls pactl up to 200 times, 25 ms apart, stopping early if the server ends; m_runs stays
    // false when no probe succeeds.
    for (int attempt = 0; attempt < 200 && m_server.state() == QProcess::Running; ++attempt) {
        QProcess probe;
        probe.start(QStringLiteral("pactl"),
                    {QStringLiteral("--server=") + QString::fromUtf8(address()), QStringLiteral("info")});
        if (probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0) {
            m_runs = true;
            return;
        }
        QThread::msleep(25);
    }
}

PrivateSoundServer::~PrivateSoundServer() {
    if (m_server.state() != QProcess::NotRunning) {
        // Asks the server to end first and kills it only if it has not ended after 5 s.
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
}

QByteArray PrivateSoundServer::address() const {
    // For a folder /tmp/x this gives "unix:/tmp/x/native", the same socket the constructor passes
    // to module-native-protocol-unix.
    return "unix:" + path(QStringLiteral("native")).toUtf8();
}

QString PrivateSoundServer::path(const QString& name) const {
    return QDir(m_folder.path()).filePath(name);
}

QString spokenPhrase(const QString& folder, const QString& phrase) {
    // One pair of files per phrase, so a test can keep several.
    const QString stem = QDir(folder).filePath(QString(phrase).replace(QLatin1Char(' '), QLatin1Char('-')));
    const QString wave = stem + QStringLiteral(".wav");
    const QString raw = stem + QStringLiteral(".raw");
    // QProcess::execute returns a nonzero value when the program cannot be started, so a missing
    // espeak-ng or sox also yields the empty result.
    if (QProcess::execute(QStringLiteral("espeak-ng"),
                          {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-s"),
                           QStringLiteral("130"), QStringLiteral("-w"), wave, phrase}) != 0)
        return {};
    // Converts to 16 kHz mono 16-bit signed raw samples, with 0.3 s of silence before the speech
    // and 0.5 s after it.
    if (QProcess::execute(QStringLiteral("sox"),
                          {wave, QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
                           QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"),
                           QStringLiteral("-e"), QStringLiteral("signed-integer"), QStringLiteral("-t"),
                           QStringLiteral("raw"), raw, QStringLiteral("pad"), QStringLiteral("0.3"),
                           QStringLiteral("0.5")}) != 0)
        return {};
    return raw;
}

} // namespace tovik::test
