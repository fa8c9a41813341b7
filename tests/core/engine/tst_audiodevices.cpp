/*
 * Tests AudioDevices in three areas: finding a device by name in a list, applying chosen output,
 * input and rate through a platform::Sound, and writing a rate as text. The apply tests first use
 * FakeSound, which records each call as text and can be told to fail a direction or a device's
 * rate. Later tests use a PulseAudio server driven through test::pactl; they skip when no server
 * runs, and each row sets the default sink and source it starts from. Helpers turn a null QString
 * or an invalid QVariant into std::nullopt, so a data row can leave a choice out.
 */
#include "core/engine/AudioDevices.h"
#include "platform/sound/SoundFake.h"
#include "platform/sound/SoundLinux.h"
#include "support/TestSupport.h"

#include "support/SoundServer.h"
#include <QDir>
#include <QLockFile>
#include <QProcess>

#include <QTest>

#include <cmath>
#include <limits>

using namespace tovik;
using AudioDevices::Device;
using AudioDevices::Failure;
using platform::SoundDevice;
using platform::SoundFailure;
using platform::SoundResult;

namespace {

// A null sink loaded for one test and unloaded after it.
class TemporarySink final {
public:
    // Keeps what test::pactl printed for load-module; unless it is the failure text checked in
    // isLoaded, it is used as the module to unload in the destructor.
    TemporarySink(const QString& name, const QString& description)
        : m_module(test::pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                QStringLiteral("sink_name=") + name,
                                QStringLiteral("sink_properties=device.description=") + description})) {}
    ~TemporarySink() {
        if (isLoaded())
            test::pactl({QStringLiteral("unload-module"), m_module});
    }
    // Copying is deleted so the module is unloaded by one owner only.
    TemporarySink(const TemporarySink&) = delete;
    TemporarySink& operator=(const TemporarySink&) = delete;
    bool isLoaded() const { return m_module != QStringLiteral("(pactl failed)"); }

private:
    QString m_module;
};

// Only a null QString becomes nullopt. An empty one such as "" reaches apply as a given value,
// which the "empty names count as not given" row covers.
std::optional<QString> given(const QString& name) {
    return name.isNull() ? std::nullopt : std::optional<QString>(name);
}

// Runs apply and gives its failure's message, or an empty text when it succeeded.
QString applied(const QString& output, const QString& input, const QVariant& rate, platform::Sound& sound) {
    try {
        AudioDevices::apply(given(output), given(input),
                            rate.isValid() ? std::optional<double>(rate.toDouble()) : std::nullopt, sound);
    } catch (const Failure& failure) {
        return failure.message();
    }
    return {};
}

// Each device is {id, name, output flag, input flag, rate}; "Speakers" appears both alone and
// inside "Studio Display Speakers" to test exact-before-containing. withUnnamed adds id 9 with a
// null name for the spaces-only rows.
QList<Device> fixture(bool withUnnamed) {
    QList<Device> devices{
        {1, QStringLiteral("USB Audio Interface"), true, false, 48000},
        {2, QStringLiteral("Studio Display Speakers"), true, false, 48000},
        {3, QStringLiteral("Speakers"), true, false, 44100},
        {4, QStringLiteral("Laptop Microphone"), false, true, 48000},
        {5, QStringLiteral("Äußeres Mikrofon"), false, true, std::nullopt},
    };
    if (withUnnamed)
        devices.append({9, QString(), true, false, std::nullopt});
    return devices;
}

} // namespace

class AudioDevicesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsExactBeforeContaining_data();
    void findsExactBeforeContaining();
    void appliesInOrderAndStopsAtTheFirstFailure_data();
    void appliesInOrderAndStopsAtTheFirstFailure();
    void writesTheWholePartOfARate_data();
    void writesTheWholePartOfARate();
    void noServerMeansNothingIsFound();
    void realServerListsDevicesByDescription();
    void realServerSwitches_data();
    void realServerSwitches();
    void realServerPrefersAnExactNameListedLater();

private:
    void requireServer() {
        if (!test::soundServerRuns())
            QSKIP("No PulseAudio server (run the tests under scripts/with-desktop.sh)");
    }
};

void AudioDevicesTest::findsExactBeforeContaining_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("withUnnamed");
    QTest::addColumn<int>("expected"); // the device id, 0 for none
    // The query is trimmed and compared ignoring case, so " \tSPEAKERS  " matches id 3 exactly.
    QTest::newRow("other case and spaces around") << " \tSPEAKERS  " << false << 3;
    QTest::newRow("part of a name") << "audio" << false << 1;
    // "speak" is inside ids 2 and 3; with no exact match, the earlier one in the list, 2, is
    // chosen.
    QTest::newRow("part of several names picks the first") << "speak" << false << 2;
    // "Studio Display Speakers" (2) contains the query and comes first, but the exact name of id 3
    // wins.
    QTest::newRow("exact name wins over an earlier containing one") << "speakers" << false << 3;
    QTest::newRow("non-ASCII letters in other case") << "ÄUßERES" << false << 5;
    QTest::newRow("no such device") << "Headphones" << false << 0;
    // "   " trims to empty, which counts as contained in no name; it matches only an empty name
    // exactly, as in the next row.
    QTest::newRow("spaces only are contained in no name") << "   " << false << 0;
    QTest::newRow("spaces only match an empty name") << "   " << true << 9;
}

void AudioDevicesTest::findsExactBeforeContaining() {
    QFETCH(QString, query);
    QFETCH(bool, withUnnamed);
    QFETCH(int, expected);
    const std::optional<Device> found = AudioDevices::find(query, fixture(withUnnamed));
    // 0 stands for "none found", since no fixture device has id 0.
    QCOMPARE(found ? int(found->id) : 0, expected);
}

void AudioDevicesTest::appliesInOrderAndStopsAtTheFirstFailure_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QVariant>("rate");
    QTest::addColumn<SoundResult>("outputStatus");
    QTest::addColumn<SoundResult>("inputStatus");
    QTest::addColumn<int>("refusedRateDevice");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("message");

    const QString none;
    const QVariant noRate;
    const SoundResult ok = SoundResult::success();
    // calls lists what the fake recorded in order: "output N", "input N", then "rate N R" for each
    // chosen device.
    QTest::newRow("output only") << "Speakers" << none << noRate << ok << ok << 0 << QStringList{"output 1"}
                                 << QString();
    QTest::newRow("output and input by parts of their names")
        << "phones"
        << "micro" << noRate << ok << ok << 0 << QStringList{"output 2", "input 5"} << QString();
    // Both ids 3 and 4 are named "USB Interface"; the output search considers only outputs and the
    // input search only inputs. The rate goes to 3 and then 4, after both switches.
    QTest::newRow("one name picks the output for output and the input for input")
        << "USB Interface"
        << "USB Interface" << QVariant(96000.0) << ok << ok << 0
        << QStringList{"output 3", "input 4", "rate 3 96000.0", "rate 4 96000.0"} << QString();
    // Id 6 is both output and input, so it is switched twice but receives the rate once.
    QTest::newRow("a device chosen for both directions gets the rate once")
        << "Combo"
        << "combo" << QVariant(48000.0) << ok << ok << 0
        << QStringList{"output 6", "input 6", "rate 6 48000.0"} << QString();
    QTest::newRow("a rate without devices changes nothing")
        << none << none << QVariant(48000.0) << ok << ok << 0 << QStringList{} << QString();
    QTest::newRow("empty names count as not given")
        << ""
        << "" << QVariant(48000.0) << ok << ok << 0 << QStringList{} << QString();
    // "Microphone" is input only, so no output matches and nothing is called.
    QTest::newRow("an input's name asked as output")
        << "Microphone" << none << noRate << ok << ok << 0 << QStringList{}
        << "No sound device called “Microphone” is connected";
    QTest::newRow("an output's name asked as input")
        << none << "Speakers" << noRate << ok << ok << 0 << QStringList{}
        << "No sound device called “Speakers” is connected";
    // The output switch stays done; the failed input lookup stops before any rate call.
    QTest::newRow("an unknown input after a good output keeps the output")
        << "Speakers"
        << "Line In" << QVariant(48000.0) << ok << ok << 0 << QStringList{"output 1"}
        << "No sound device called “Line In” is connected";
    QTest::newRow("a name of spaces is given and is no device")
        << "   " << none << noRate << ok << ok << 0 << QStringList{}
        << "No sound device called “   ” is connected";
    // The output call fails with a server error, so the input is never switched and the message
    // shows the error number.
    QTest::newRow("a refused output stops before the input")
        << "Speakers"
        << "Microphone" << noRate << SoundResult::serverError(5) << ok << 0 << QStringList{"output 1"}
        << "Couldn't set the output (error 5)";
    QTest::newRow("a refused input keeps the output")
        << "Speakers"
        << "Microphone" << noRate << ok << SoundResult::serverError(-10851) << 0
        << QStringList{"output 1", "input 5"} << "Couldn't set the input (error -10851)";
    // For a helper program that exited, the message shows its exit status, 6, where a server error
    // number would go.
    QTest::newRow("a helper's failure shows its exit status")
        << "Speakers" << none << noRate << SoundResult::helperExited("pw-metadata", 6) << ok << 0
        << QStringList{"output 1"} << "Couldn't set the output (error 6)";
    // The call gets the rate unchanged, 96000.7; the message writes only its whole part, 96000.
    QTest::newRow("a refused rate names the whole rate")
        << "Speakers" << none << QVariant(96000.7) << ok << ok << 1
        << QStringList{"output 1", "rate 1 96000.7"} << "Couldn't set 96000 Hz (error 19)";
    // The rate goes to output 3 first; once that is refused, input 5 never gets a rate call.
    QTest::newRow("the first refused rate stops the others")
        << "USB Interface"
        << "Microphone" << QVariant(88200.0) << ok << ok << 3
        << QStringList{"output 3", "input 5", "rate 3 88200.0"} << "Couldn't set 88200 Hz (error 19)";
}

void AudioDevicesTest::appliesInOrderAndStopsAtTheFirstFailure() {
    QFETCH(QString, output);
    QFETCH(QString, input);
    QFETCH(QVariant, rate);
    QFETCH(SoundResult, outputStatus);
    QFETCH(SoundResult, inputStatus);
    QFETCH(int, refusedRateDevice);
    QFETCH(QStringList, calls);
    QFETCH(QString, message);

    // A separate device set from fixture(): ids 3 and 4 share a name in opposite directions, and
    // id 6 works both ways.
    platform::FakeSound sound({
        {1, QStringLiteral("Speakers"), true, false, 48000},
        {2, QStringLiteral("Headphones"), true, false, 44100},
        {3, QStringLiteral("USB Interface"), true, false, 48000},
        {4, QStringLiteral("USB Interface"), false, true, 48000},
        {5, QStringLiteral("Microphone"), false, true, 16000},
        {6, QStringLiteral("Combo"), true, true, 48000},
    });
    sound.failOutput(outputStatus);
    sound.failInput(inputStatus);
    // 0 means no device refuses a rate; every device id here starts at 1.
    if (refusedRateDevice)
        sound.failRate(quint32(refusedRateDevice), SoundResult::failed(SoundFailure::notSupported));

    QCOMPARE(applied(output, input, rate, sound), message);
    QCOMPARE(sound.calls(), calls);
}

void AudioDevicesTest::writesTheWholePartOfARate_data() {
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("text");
    // rateText drops the fraction toward zero, never rounds, does not overflow past 64 bits, and
    // spells nan and inf.
    QTest::newRow("whole") << 44100.0 << "44100";
    QTest::newRow("fraction is cut, not rounded") << 44100.9 << "44100";
    QTest::newRow("negative fraction is cut towards zero") << -5.5 << "-5";
    QTest::newRow("beyond 64 bits") << 1e20 << "100000000000000000000";
    QTest::newRow("not a number") << std::nan("") << "nan";
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "inf";
}

void AudioDevicesTest::writesTheWholePartOfARate() {
    QFETCH(double, rate);
    QFETCH(QString, text);
    QCOMPARE(AudioDevices::rateText(rate), text);
}

void AudioDevicesTest::noServerMeansNothingIsFound() {
    // A server address that cannot be reached: devices lists nothing, so any given name is "not
    // connected", while a rate with no devices still succeeds.
    test::ScopedEnv server("PULSE_SERVER", QByteArray("unix:/nonexistent"));
    platform::PulseSound sound;
    QCOMPARE(AudioDevices::devices(sound), QList<Device>());
    QCOMPARE(applied(QStringLiteral("Speakers"), QStringLiteral("Microphone"), 48000.0, sound),
             QStringLiteral("No sound device called “Speakers” is connected"));
    // With no output given, the message names the input, the first device actually looked for.
    QCOMPARE(applied(QString(), QStringLiteral("Microphone"), QVariant(), sound),
             QStringLiteral("No sound device called “Microphone” is connected"));
    QCOMPARE(applied(QString(), QString(), 48000.0, sound), QString());
}

void AudioDevicesTest::realServerListsDevicesByDescription() {
    requireServer();
    platform::PulseSound sound;
    const QList<Device> devices = AudioDevices::devices(sound);
    const std::optional<Device> speakers = AudioDevices::find(QStringLiteral("Speakers"), devices);
    const std::optional<Device> headphones = AudioDevices::find(QStringLiteral("Headphones"), devices);
    const std::optional<Device> microphone = AudioDevices::find(QStringLiteral("Microphone"), devices);
    QVERIFY(speakers && headphones && microphone);
    // The real devices are matched by their descriptions, and their rates are compared as doubles.
    QCOMPARE(*speakers, (Device{speakers->id, QStringLiteral("Speakers"), true, false, 48000.0}));
    QCOMPARE(*headphones, (Device{headphones->id, QStringLiteral("Headphones"), true, false, 44100.0}));
    QCOMPARE(*microphone, (Device{microphone->id, QStringLiteral("Microphone"), false, true, 16000.0}));
    // The monitors of the two outputs are no inputs.
    QCOMPARE(AudioDevices::find(QStringLiteral("Monitor"), devices), std::nullopt);
}

void AudioDevicesTest::realServerSwitches_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QVariant>("rate");
    QTest::addColumn<QString>("sink");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("message");

    // Every row starts from the output "speakers" and the monitor of the speakers as input.
    const QString none;
    const QVariant noRate;
    // The output name is trimmed and matched ignoring case; "micro" is part of "Microphone". The
    // expected default names are the server's own ("headphones", "mic"), not the descriptions.
    QTest::newRow("output and input switch") << "  HEADPHONES "
                                             << "micro" << noRate << "headphones"
                                             << "mic" << QString();
    // Asking for the rate the devices already run at succeeds with no message.
    QTest::newRow("the rate the devices already run at")
        << "Headphones" << none << QVariant(44100.0) << "headphones"
        << "speakers.monitor" << QString();
    QTest::newRow("an output's name asked as input") << none << "Speakers" << noRate << "speakers"
                                                     << "speakers.monitor"
                                                     << "No sound device called “Speakers” is connected";
    QTest::newRow("a bad input after a good output leaves the output switched")
        << "Headphones"
        << "Line In" << noRate << "headphones"
        << "speakers.monitor"
        << "No sound device called “Line In” is connected";
    // The rate fails only after both defaults changed, and the expected sink and source show those
    // switches are kept.
    QTest::newRow("a rate the server cannot set fails after both switches")
        << "Headphones"
        << "Microphone" << QVariant(44100.0) << "headphones"
        << "mic"
        << "Couldn't set 44100 Hz (error 19)";
}

void AudioDevicesTest::realServerSwitches() {
    requireServer();
    QFETCH(QString, output);
    QFETCH(QString, input);
    QFETCH(QVariant, rate);
    QFETCH(QString, sink);
    QFETCH(QString, source);
    QFETCH(QString, message);

    test::SoundDefaultsGuard guard;
    // An empty pactl output counts as success here.
    QCOMPARE(test::pactl({QStringLiteral("set-default-sink"), QStringLiteral("speakers")}), QString());
    QCOMPARE(test::pactl({QStringLiteral("set-default-source"), QStringLiteral("speakers.monitor")}),
             QString());
    platform::PulseSound sound;

    QCOMPARE(applied(output, input, rate, sound), message);
    QCOMPARE(test::pactl({QStringLiteral("get-default-sink")}), sink);
    QCOMPARE(test::pactl({QStringLiteral("get-default-source")}), source);
}

void AudioDevicesTest::realServerPrefersAnExactNameListedLater() {
    requireServer();
    test::SoundDefaultsGuard guard;
    // "Headphones" comes first in the server's list and contains "phones"; the device named
    // exactly so comes later and must still win.
    TemporarySink phones(QStringLiteral("tovik-test-phones"), QStringLiteral("Phones"));
    QVERIFY(phones.isLoaded());
    QCOMPARE(test::pactl({QStringLiteral("set-default-sink"), QStringLiteral("speakers")}), QString());
    platform::PulseSound sound;

    // "PHONES" matches the description "Phones" exactly, ignoring case, though "Headphones" is
    // listed before it and also contains it.
    QCOMPARE(applied(QStringLiteral("PHONES"), QString(), QVariant(), sound), QString());
    QCOMPARE(test::pactl({QStringLiteral("get-default-sink")}), QStringLiteral("tovik-test-phones"));
    // "phone" is exactly no name, so the first containing one in the server's list, "Headphones",
    // is chosen.
    QCOMPARE(applied(QStringLiteral("phone"), QString(), QVariant(), sound), QString());
    QCOMPARE(test::pactl({QStringLiteral("get-default-sink")}), QStringLiteral("headphones"));
}

QTEST_GUILESS_MAIN(AudioDevicesTest)
#include "tst_audiodevices.moc"
