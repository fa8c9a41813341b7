/*
 * Tests PulseSound against the sound server the run is expected to provide, against unreachable
 * and silent addresses, and against a private pulseaudio process that one test starts, stops and
 * starts again. Tests that need the session's server call requireServer first and skip when none
 * answers. Devices are found by display name with named, and their ids then drive the default and
 * sample-rate calls, whose SoundResult is compared with QCOMPARE. forcePipeWireClockRate is tested
 * on its own by putting a shell script named pw-metadata alone on PATH and reading back the
 * arguments it recorded.
 */
#include "platform/sound/SoundLinux.h"
#include "support/SoundServer.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <QTest>

#include <cmath>

using namespace tovik::platform;
using tovik::test::ScopedEnv;

namespace tovik::platform {

// Says which failure a result is when a comparison fails.
char* toString(const SoundResult& result) {
    // QCOMPARE finds this overload through the namespace of SoundResult when it prints a mismatch;
    // a failure prints as its enum value followed by the result's code in parentheses.
    return QTest::toString(result.succeeded()
                               ? QStringLiteral("success")
                               : QStringLiteral("%1 (%2)").arg(int(*result.failure())).arg(result.code()));
}

} // namespace tovik::platform

namespace {

// Returns the first device whose display name matches exactly; these are descriptions such as
// "Speakers", not the server's own names such as "speakers".
std::optional<SoundDevice> named(const QList<SoundDevice>& devices, const QString& name) {
    for (const SoundDevice& device : devices) {
        if (device.name == name)
            return device;
    }
    return std::nullopt;
}

} // namespace

class SoundTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsOutputsThenInputsWithoutMonitors_data();
    void listsOutputsThenInputsWithoutMonitors();
    void switchesDefaultsOnTheServer_data();
    void switchesDefaultsOnTheServer();
    void refusesIdsOfTheWrongKind_data();
    void refusesIdsOfTheWrongKind();
    void sampleRateOnPulseAudio_data();
    void sampleRateOnPulseAudio();
    void noServerMeansNoDevicesAndRefusedChanges();
    void silentServerCannotHoldUpACaller();
    void reconnectsAfterTheServerRestarts();
    void pipeWireClockRate_data();
    void pipeWireClockRate();

private:
    // Skips the calling test when no PulseAudio server answers.
    void requireServer() {
        if (!tovik::test::soundServerRuns())
            QSKIP("No PulseAudio server (run the tests under scripts/with-desktop.sh)");
    }
};

// Each row names a device the test server is expected to offer, with its direction and sample
// rate.
void SoundTest::listsOutputsThenInputsWithoutMonitors_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hasOutput");
    QTest::addColumn<bool>("hasInput");
    QTest::addColumn<double>("sampleRate");
    QTest::newRow("null sink at 48 kHz") << "Speakers" << true << false << 48000.0;
    QTest::newRow("null sink at 44.1 kHz") << "Headphones" << true << false << 44100.0;
    QTest::newRow("null source at 16 kHz") << "Microphone" << false << true << 16000.0;
}

void SoundTest::listsOutputsThenInputsWithoutMonitors() {
    requireServer();
    QFETCH(QString, name);
    QFETCH(bool, hasOutput);
    QFETCH(bool, hasInput);
    QFETCH(double, sampleRate);

    PulseSound sound;
    const QList<SoundDevice> devices = sound.devices();
    const std::optional<SoundDevice> device = named(devices, name);
    QVERIFY2(device, qPrintable(name + QStringLiteral(" is not listed")));
    QCOMPARE(device->hasOutput, hasOutput);
    QCOMPARE(device->hasInput, hasInput);
    QCOMPARE(device->sampleRate, std::optional<double>(sampleRate));

    // Over the whole list: no monitor sources, no repeated id, each device exactly one of output
    // or input, and no output once an input has appeared.
    QSet<quint32> ids;
    bool inputSeen = false;
    for (const SoundDevice& each : devices) {
        QVERIFY2(!each.name.startsWith(QStringLiteral("Monitor of")), qPrintable(each.name));
        QVERIFY2(!ids.contains(each.id), qPrintable(QStringLiteral("id %1 twice").arg(each.id)));
        ids.insert(each.id);
        QVERIFY2(each.hasOutput != each.hasInput, qPrintable(each.name));
        QVERIFY2(!(inputSeen && each.hasOutput), "an output after an input");
        inputSeen = inputSeen || each.hasInput;
    }
}

// before is the server-side name set first with pactl, device the display name picked through
// PulseSound, and after the server-side name expected at the end.
void SoundTest::switchesDefaultsOnTheServer_data() {
    QTest::addColumn<bool>("input");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("after");
    QTest::newRow("output to headphones") << false << "speakers"
                                          << "Headphones"
                                          << "headphones";
    QTest::newRow("output to speakers") << false << "headphones"
                                        << "Speakers"
                                        << "speakers";
    QTest::newRow("input from a monitor to the microphone") << true << "speakers.monitor"
                                                            << "Microphone"
                                                            << "mic";
}

void SoundTest::switchesDefaultsOnTheServer() {
    requireServer();
    QFETCH(bool, input);
    QFETCH(QString, before);
    QFETCH(QString, device);
    QFETCH(QString, after);
    // pactl's set-default and get-default commands take sink or source as part of their name.
    const QString which = input ? QStringLiteral("source") : QStringLiteral("sink");

    tovik::test::SoundDefaultsGuard guard;
    // The set-default command is expected to print nothing.
    QCOMPARE(tovik::test::pactl({QStringLiteral("set-default-") + which, before}), QString());
    PulseSound sound;
    const std::optional<SoundDevice> target = named(sound.devices(), device);
    QVERIFY(target);
    if (input)
        QCOMPARE(sound.defaultInput(), std::nullopt); // a monitor is no input of ours
    else
        QVERIFY(sound.defaultOutput() != target->id);

    const SoundResult status = input ? sound.setDefaultInput(target->id) : sound.setDefaultOutput(target->id);
    QCOMPARE(status, SoundResult::success());
    // The switch is checked on the server through pactl, then once more through PulseSound.
    QCOMPARE(tovik::test::pactl({QStringLiteral("get-default-") + which}), after);
    QCOMPARE(input ? sound.defaultInput() : sound.defaultOutput(), std::optional<quint32>(target->id));
}

void SoundTest::refusesIdsOfTheWrongKind_data() {
    QTest::addColumn<bool>("input");
    QTest::addColumn<QString>("device");
    QTest::newRow("an input as output") << false << "Microphone";
    QTest::newRow("an output as input") << true << "Speakers";
    QTest::newRow("an output that does not exist") << false << QString();
    QTest::newRow("an input that does not exist") << true << QString();
}

void SoundTest::refusesIdsOfTheWrongKind() {
    requireServer();
    QFETCH(bool, input);
    QFETCH(QString, device);

    tovik::test::SoundDefaultsGuard guard;
    PulseSound sound;
    // Rows with a null device name use a fixed id that no listed device is expected to carry.
    quint32 id = input ? 0x8000'7000u : 0x7000u;
    if (!device.isNull()) {
        const std::optional<SoundDevice> known = named(sound.devices(), device);
        QVERIFY(known);
        id = known->id;
    }
    const QString which = input ? QStringLiteral("get-default-source") : QStringLiteral("get-default-sink");
    // The server's default is read before and after, so a refused call must leave it unchanged.
    const QString before = tovik::test::pactl({which});

    QCOMPARE(input ? sound.setDefaultInput(id) : sound.setDefaultOutput(id),
             SoundResult::failed(SoundFailure::noDevice));
    QCOMPARE(tovik::test::pactl({which}), before);
}

// Only a device's own current rate succeeds; Headphones runs at 44.1 kHz, so asking 48000 of it is
// notSupported. Zero, negative, NaN and 1e12, which is above what 32 bits can hold, are
// invalidRequest.
void SoundTest::sampleRateOnPulseAudio_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<double>("rate");
    QTest::addColumn<SoundResult>("status");
    QTest::newRow("the output's own rate") << "Speakers" << 48000.0 << SoundResult::success();
    QTest::newRow("the input's own rate") << "Microphone" << 16000.0 << SoundResult::success();
    QTest::newRow("another rate cannot be set")
        << "Headphones" << 48000.0 << SoundResult::failed(SoundFailure::notSupported);
    QTest::newRow("zero") << "Speakers" << 0.0 << SoundResult::failed(SoundFailure::invalidRequest);
    QTest::newRow("negative") << "Speakers" << -48000.0 << SoundResult::failed(SoundFailure::invalidRequest);
    QTest::newRow("not a number") << "Speakers" << std::nan("")
                                  << SoundResult::failed(SoundFailure::invalidRequest);
    QTest::newRow("beyond 32 bits") << "Speakers" << 1e12
                                    << SoundResult::failed(SoundFailure::invalidRequest);
    QTest::newRow("a device that does not exist")
        << QString() << 48000.0 << SoundResult::failed(SoundFailure::noDevice);
}

void SoundTest::sampleRateOnPulseAudio() {
    requireServer();
    QFETCH(QString, device);
    QFETCH(double, rate);
    QFETCH(SoundResult, status);

    PulseSound sound;
    // A null device name keeps this fixed id, which no listed device is expected to carry.
    quint32 id = 0x7000u;
    if (!device.isNull()) {
        const std::optional<SoundDevice> known = named(sound.devices(), device);
        QVERIFY(known);
        id = known->id;
    }
    QCOMPARE(sound.setSampleRate(id, rate), status);
}

void SoundTest::noServerMeansNoDevicesAndRefusedChanges() {
    // PULSE_SERVER points at a socket path that does not exist, so lists come back empty, defaults
    // come back nullopt and every change is noServer.
    ScopedEnv server("PULSE_SERVER", QByteArray("unix:/nonexistent"));
    PulseSound sound;
    QCOMPARE(sound.devices(), QList<SoundDevice>());
    QCOMPARE(sound.defaultOutput(), std::nullopt);
    QCOMPARE(sound.defaultInput(), std::nullopt);
    QCOMPARE(sound.setDefaultOutput(0), SoundResult::failed(SoundFailure::noServer));
    QCOMPARE(sound.setDefaultInput(0x8000'0000u), SoundResult::failed(SoundFailure::noServer));
    QCOMPARE(sound.setSampleRate(0, 48000), SoundResult::failed(SoundFailure::noServer));
}

void SoundTest::silentServerCannotHoldUpACaller() {
    // The kernel accepts the connection, but nobody ever answers the client's greeting.
    QTcpServer silent;
    // This thread runs no event loop, so the connection is never served and the greeting is never
    // answered.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    // The 200 ms limit bounds each call, so devices() answers an empty list and a change answers
    // timedOut instead of blocking.
    PulseSound sound(QByteArrayLiteral("tcp:127.0.0.1:") + QByteArray::number(silent.serverPort()),
                     std::chrono::milliseconds(200));
    QCOMPARE(sound.devices(), QList<SoundDevice>());
    QCOMPARE(sound.setDefaultOutput(0), SoundResult::failed(SoundFailure::timedOut));
}

namespace {

// A sound server of the test's own on a socket in a temporary folder, with one null sink.
class PrivateServer final {
public:
    // XDG_RUNTIME_DIR points at the temporary folder, so the private server keeps its runtime
    // files there.
    explicit PrivateServer(const QString& folder)
        : m_socket(QDir(folder).filePath(QStringLiteral("native"))) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
        // Away from the session bus, where the wrapper's server already holds the sound
        // server's name, and from the display, through which a bus would be started.
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.remove(QStringLiteral("DISPLAY"));
        m_process.setProcessEnvironment(environment);
        // Output and errors share server.log, opened for appending so a restart keeps the log of
        // the first run.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(QDir(folder).filePath(QStringLiteral("server.log")),
                                        QIODevice::Append);
    }
    ~PrivateServer() { stop(); }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // The unix: address form that PulseSound is given here, the same form as the PULSE_SERVER
    // value above.
    QByteArray address() const { return QByteArrayLiteral("unix:") + m_socket.toUtf8(); }

    bool start() {
        // A socket file left by an earlier run is removed first, so finding the file below means
        // this run's server created it.
        QFile::remove(m_socket);
        // -n skips the default configuration script, so only the two modules loaded with -L run:
        // the native protocol on m_socket and a null sink described as Studio. --exit-idle-time=-1
        // keeps the server from exiting while no client is connected.
        m_process.start(
            QStringLiteral("pulseaudio"),
            {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
             QStringLiteral("--use-pid-file=no"), QStringLiteral("-L"),
             QStringLiteral("module-native-protocol-unix socket=") + m_socket, QStringLiteral("-L"),
             QStringLiteral("module-null-sink sink_name=studio sink_properties=device.description=Studio")});
        if (!m_process.waitForStarted(5000))
            return false;
        // Polls every 20 ms for up to 10 s and stops early if the process exits; the server counts
        // as ready once the socket exists and a fresh PulseSound lists at least one device.
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            if (QFile::exists(m_socket) && !PulseSound(address()).devices().isEmpty())
                return true;
            QThread::msleep(20);
        }
        // On failure the server's log is printed, so the run shows why it did not come up.
        QFile log(QDir(QFileInfo(m_socket).path()).filePath(QStringLiteral("server.log")));
        if (log.open(QIODevice::ReadOnly))
            qWarning().noquote() << log.readAll();
        return false;
    }

    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        // terminate asks the server to end; kill follows only if it has not finished within 5 s.
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QString m_socket;
    QProcess m_process;
};

} // namespace

// One PulseSound object is kept across the restart: while the server is down it lists nothing and
// changes fail, and after the second start it must reach the new server on the same socket.
void SoundTest::reconnectsAfterTheServerRestarts() {
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
        QSKIP("pulseaudio is not installed");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    PrivateServer server(folder.path());
    QVERIFY2(server.start(), "the private sound server did not start");

    PulseSound sound(server.address());
    QVERIFY(named(sound.devices(), QStringLiteral("Studio")));

    server.stop();
    QCOMPARE(sound.devices(), QList<SoundDevice>());
    QVERIFY(!sound.setDefaultOutput(0).succeeded());

    QVERIFY2(server.start(), "the private sound server did not start again");
    const std::optional<SoundDevice> studio = named(sound.devices(), QStringLiteral("Studio"));
    QVERIFY(studio);
    QCOMPARE(sound.setDefaultOutput(studio->id), SoundResult::success());
}

// The script runs after its recording line; its exit status, signal or hang decides the row's
// expected result.
void SoundTest::pipeWireClockRate_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<SoundResult>("status");
    QTest::addColumn<QString>("arguments");
    QTest::newRow("the program sets the rate")
        << "exit 0" << SoundResult::success() << "-n settings 0 clock.force-rate 96000";
    // A nonzero exit becomes helperExited with the program's name and status.
    QTest::newRow("the program fails")
        << "exit 2" << SoundResult::helperExited("pw-metadata", 2) << "-n settings 0 clock.force-rate 96000";
    // The server's code for "connection refused" is 6: an exit status of 6 must not read as it.
    QTest::newRow("the program fails with a status that is also a server's code")
        << "exit 6" << SoundResult::helperExited("pw-metadata", 6) << "-n settings 0 clock.force-rate 96000";
    // Death by a signal, like a hang longer than the 500 ms limit, comes back as notSupported.
    QTest::newRow("the program is killed")
        << "kill -KILL $$" << SoundResult::failed(SoundFailure::notSupported)
        << "-n settings 0 clock.force-rate 96000";
    // /bin/sleep is named by its full path because PATH holds only the temporary folder.
    QTest::newRow("the program hangs")
        << "exec /bin/sleep 30" << SoundResult::failed(SoundFailure::notSupported)
        << "-n settings 0 clock.force-rate 96000";
    // With no script, nothing named pw-metadata is on PATH, the result is notSupported and no
    // arguments file appears.
    QTest::newRow("no program") << QString() << SoundResult::failed(SoundFailure::notSupported) << QString();
}

void SoundTest::pipeWireClockRate() {
    QFETCH(QString, script);
    QFETCH(SoundResult, status);
    QFETCH(QString, arguments);

    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    const QString record = bin.filePath(QStringLiteral("arguments"));
    if (!script.isNull()) {
        QFile program(bin.filePath(QStringLiteral("pw-metadata")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        // The script records all its arguments, joined by spaces, in the arguments file before it
        // runs the row's line; the path is quoted in case it holds spaces.
        program.write(QStringLiteral("#!/bin/sh\necho \"$*\" > '%1'\n%2\n").arg(record, script).toUtf8());
        program.close();
        QVERIFY(
            program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    // PATH holds only this folder, so the fake pw-metadata is the only one that can be found.
    ScopedEnv path("PATH", bin.path().toUtf8());

    QCOMPARE(forcePipeWireClockRate(96000, std::chrono::milliseconds(500)), status);
    QFile recorded(record);
    if (arguments.isNull()) {
        // Nothing was run, so no arguments were recorded.
        QVERIFY(!recorded.exists());
    } else {
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(recorded.readAll()).trimmed(), arguments);
    }
}

QTEST_GUILESS_MAIN(SoundTest)
#include "tst_sound.moc"
