/*
 * Tests VoiceListener, mostly against a FakeSpeechRecognizer that records the calls made to it and
 * can "say" texts, and then against PocketSphinxRecognizer with a missing model, a missing sound
 * server, a server with no input, and a real spoken phrase fed through a private sound server.
 * start passes partial texts to its callback on the main thread's loop. finish passes the final
 * text to its own callback, either at once or after a wait, and stop during that wait passes on
 * the latest text. Start failures are thrown as Failure, and separate tests check commandGrammar's
 * JSGF text and each Failure message.
 */
#include "core/model/VoiceCommand.h"
#include "platform/desktop/speech/PocketSphinxRecognizer.h"
#include "platform/desktop/speech/SpeechGrammar.h"
#include "platform/desktop/speech/SpeechRecognizerFake.h"
#include "platform/desktop/speech/VoiceListener.h"
#include "support/SoundServer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTest>

using tovik::platform::commandGrammar;
using tovik::platform::FakeSpeechRecognizer;
using tovik::platform::PocketSphinxRecognizer;
using tovik::platform::SpeechVocabulary;
using tovik::platform::VoiceListener;
using tovik::test::spokenPhrase;
using Failure = VoiceListener::Failure;

namespace {

// The text finish() hands over, waiting for it as the model would.
QString finishAndWait(VoiceListener& listener, int* waitedMs = nullptr) {
    // Times the span from finish() to its answer, which the tests use to tell an immediate answer
    // from a wait.
    QElapsedTimer clock;
    clock.start();
    std::optional<QString> result;
    QEventLoop loop;
    listener.finish([&](const QString& text) {
        result = text;
        loop.quit();
    });
    // The loop is entered only when finish did not answer at once. A quit() called before exec()
    // would not end that later exec(), so without this check the loop would run until its timeout.
    if (!result) {
        // Gives up after 10 s; the function then returns "(no answer)", which fails any
        // comparison.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (waitedMs)
        *waitedMs = int(clock.elapsed());
    return result.value_or(QStringLiteral("(no answer)"));
}

// Returns the Failure that start() throws, or nullopt when start() returned normally.
std::optional<Failure> startFailure(VoiceListener& listener) {
    try {
        listener.start([](const QString&) {});
    } catch (const Failure& failure) {
        return failure;
    }
    return std::nullopt;
}

// The real command vocabulary (leading words, verbs, ignored words), with the test's own workspace
// names in place of the names.
SpeechVocabulary commandsAnd(const QStringList& names) {
    const tovik::VoiceCommand::Vocabulary words = tovik::VoiceCommand::vocabulary();
    return SpeechVocabulary{words.leading, words.verbs, words.ignored, names};
}

} // namespace

class VoiceListenerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void grammar_data();
    void grammar();
    void failureTexts_data();
    void failureTexts();

    void finishWithoutStartReturnsAtOnce();
    void partialAndFinalTexts();
    void failedStartLeavesTheListenerIdle();
    void restartDropsTheEarlierRun();
    void stopDuringTheWaitHandsOverTheTextSoFar();

    void noModel();
    void noSoundServer();
    void noCaptureSource();
    void recognisesASpokenCommand();
};

void VoiceListenerTest::grammar_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("verbs");
    QTest::addColumn<QByteArray>("expected");

    const QStringList verbs{QStringLiteral("launch"), QStringLiteral("switch to")};
    // "Website" and "Web-App" become "website | web app". "tovik" is dropped from <leading>
    // because the known test rejects it.
    QTest::newRow("names and verbs") << QStringList{QStringLiteral("Website"), QStringLiteral("Web-App")}
                                     << verbs
                                     << QByteArray(
                                            "#JSGF V1.0;\ngrammar commands;\n"
                                            "public <command> = [<leading>] ([<verb>] [<ignored>] <name> "
                                            "[<ignored>] | <verb>);\n"
                                            "<leading> = hey;\n<verb> = launch | switch to;\n"
                                            "<ignored> = the;\n<name> = website | web app;\n");
    // "Xyzzy Mail" loses its unknown word and becomes "mail", "Xyzzy" is left empty and is
    // dropped, and the two results of "mail" appear once.
    QTest::newRow("unknown words leave the name, a name of unknown words goes")
        << QStringList{QStringLiteral("Xyzzy Mail"), QStringLiteral("Xyzzy"), QStringLiteral("mail")} << verbs
        << QByteArray("#JSGF V1.0;\ngrammar commands;\n"
                      "public <command> = [<leading>] ([<verb>] [<ignored>] <name> [<ignored>] | <verb>);\n"
                      "<leading> = hey;\n<verb> = launch | switch to;\n<ignored> = the;\n<name> = mail;\n");
    // With no names there is no <name> rule, and <command> falls back to a verb alone; <ignored>
    // is still written.
    QTest::newRow("no workspaces: verbs alone")
        << QStringList{} << verbs
        << QByteArray("#JSGF V1.0;\ngrammar commands;\n"
                      "public <command> = [<leading>] (<verb>);\n"
                      "<leading> = hey;\n<verb> = launch | switch to;\n"
                      "<ignored> = the;\n");
    // No verbs and no usable name leave nothing to recognise, so the grammar is an empty
    // QByteArray.
    QTest::newRow("nothing to listen for")
        << QStringList{QStringLiteral("Xyzzy")} << QStringList{} << QByteArray();
}

void VoiceListenerTest::grammar() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, verbs);
    QFETCH(QByteArray, expected);
    const SpeechVocabulary vocabulary{
        {QStringLiteral("hey"), QStringLiteral("tovik")}, verbs, {QStringLiteral("the")}, names};
    // Stands in for the model's dictionary: every word is known except "tovik" and "xyzzy".
    const auto known = [](const QString& word) {
        return word != QLatin1String("tovik") && word != QLatin1String("xyzzy");
    };
    QCOMPARE(commandGrammar(vocabulary, known), expected);
}

void VoiceListenerTest::failureTexts_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("audio") << int(Failure::Kind::Audio)
                           << QStringLiteral("Couldn't start the microphone: Connection refused");
    QTest::newRow("not authorised")
        << int(Failure::Kind::NotAuthorized)
        << QStringLiteral(
               "Allow Microphone and Speech Recognition for Tovik Launcher 2. Check that a microphone is "
               "connected and the sound server runs.");
    QTest::newRow("no model") << int(Failure::Kind::NoOnDeviceModel)
                              << QStringLiteral(
                                     "On-device speech recognition isn't available for your language. "
                                     "Install the pocketsphinx-en-us package.");
}

void VoiceListenerTest::failureTexts() {
    QFETCH(int, kind);
    QFETCH(QString, expected);
    const Failure failure = kind == int(Failure::Kind::Audio)
                                ? Failure::audio(QStringLiteral("Connection refused"))
                            : kind == int(Failure::Kind::NotAuthorized) ? Failure::notAuthorized()
                                                                        : Failure::noOnDeviceModel();
    QCOMPARE(failure.errorDescription(), expected);
    // what() carries the same text as errorDescription(), in UTF-8.
    QCOMPARE(QString::fromUtf8(failure.what()), expected);
}

void VoiceListenerTest::finishWithoutStartReturnsAtOnce() {
    auto recognizer = std::make_shared<FakeSpeechRecognizer>();
    VoiceListener listener(recognizer);
    int waited = 0;
    QCOMPARE(finishAndWait(listener, &waited), QString());
    // An answer within 100 ms, with the recogniser untouched, shows that finish did not wait.
    QVERIFY(waited < 100);
    QVERIFY(recognizer->calls().isEmpty());
}

void VoiceListenerTest::partialAndFinalTexts() {
    auto recognizer = std::make_shared<FakeSpeechRecognizer>();
    VoiceListener listener(recognizer);
    listener.setVocabulary(commandsAnd({QStringLiteral("Website")}));
    QStringList seen;
    listener.start([&](const QString& text) { seen.append(text); });
    QCOMPARE(recognizer->vocabulary().names, QStringList{QStringLiteral("Website")});
    recognizer->say(QStringLiteral("launch"));
    // Texts reach the caller on the main thread's loop, never inside the recogniser's call.
    QVERIFY(seen.isEmpty());
    QTRY_COMPARE(seen, QStringList{QStringLiteral("launch")});

    // The final text arrives during the wait and is the one handed over.
    recognizer->setFinalText(QStringLiteral("launch website"));
    int waited = 0;
    QCOMPARE(finishAndWait(listener, &waited), QStringLiteral("launch website"));
    // finish waited at least 390 ms before it handed over the final text that the fake had set.
    QVERIFY2(waited >= 390, qPrintable(QString::number(waited)));
    // A finish ends the audio first and then cancels the recogniser, after which the listener is
    // idle.
    QCOMPARE(recognizer->calls(),
             (QStringList{QStringLiteral("start"), QStringLiteral("end audio"), QStringLiteral("cancel")}));
    QVERIFY(!listener.isListening());
    // The text stays until the next start.
    QCOMPARE(finishAndWait(listener), QStringLiteral("launch website"));
}

void VoiceListenerTest::failedStartLeavesTheListenerIdle() {
    auto recognizer = std::make_shared<FakeSpeechRecognizer>();
    VoiceListener listener(recognizer);
    // An unavailable recogniser is refused with NoOnDeviceModel before any call reaches it.
    recognizer->setAvailable(false);
    std::optional<Failure> failure = startFailure(listener);
    QVERIFY(failure);
    QCOMPARE(failure->kind(), Failure::Kind::NoOnDeviceModel);
    // Refused before anything is touched.
    QVERIFY(recognizer->calls().isEmpty());

    recognizer->setAvailable(true);
    // A failing start becomes an Audio failure whose message carries the recogniser's reason. The
    // listener stays idle, and finish answers with an empty text.
    recognizer->failStart(QStringLiteral("Connection refused"));
    failure = startFailure(listener);
    QVERIFY(failure);
    QCOMPARE(failure->errorDescription(),
             QStringLiteral("Couldn't start the microphone: Connection refused"));
    QVERIFY(!listener.isListening());
    QCOMPARE(finishAndWait(listener), QString());
}

void VoiceListenerTest::restartDropsTheEarlierRun() {
    auto recognizer = std::make_shared<FakeSpeechRecognizer>();
    VoiceListener listener(recognizer);
    QStringList first;
    QStringList second;
    listener.start([&](const QString& text) { first.append(text); });
    // Said just before the restart and still on its way to the main thread.
    recognizer->say(QStringLiteral("close mail"));
    // Restarting cancels the earlier run first (start, cancel, start). The "close mail" still in
    // transit never reaches the first callback, and only the new run's text becomes latest().
    listener.start([&](const QString& text) { second.append(text); });
    QCOMPARE(recognizer->calls(),
             (QStringList{QStringLiteral("start"), QStringLiteral("cancel"), QStringLiteral("start")}));
    recognizer->say(QStringLiteral("website"));
    QTRY_COMPARE(second, QStringList{QStringLiteral("website")});
    QVERIFY(first.isEmpty());
    QCOMPARE(listener.latest(), QStringLiteral("website"));
}

void VoiceListenerTest::stopDuringTheWaitHandsOverTheTextSoFar() {
    auto recognizer = std::make_shared<FakeSpeechRecognizer>();
    VoiceListener listener(recognizer);
    // Started with an empty callback, so the texts are seen only through latest().
    listener.start({});
    recognizer->say(QStringLiteral("launch"));
    QTRY_COMPARE(listener.latest(), QStringLiteral("launch"));
    std::optional<QString> handed;
    listener.finish([&](const QString& text) { handed = text; });
    // finish does not answer at once while a run is still listening. stop() then answers it
    // straight away with the text so far.
    QVERIFY(!handed);
    listener.stop();
    QCOMPARE(handed, QStringLiteral("launch"));
}

void VoiceListenerTest::noModel() {
    PocketSphinxRecognizer::Options options;
    options.modelFolder = QStringLiteral("/nonexistent/pocketsphinx-model");
    VoiceListener listener(std::make_shared<PocketSphinxRecognizer>(options));
    const std::optional<Failure> failure = startFailure(listener);
    QVERIFY(failure);
    QCOMPARE(failure->kind(), Failure::Kind::NoOnDeviceModel);
}

void VoiceListenerTest::noSoundServer() {
    QTemporaryDir folder;
    PocketSphinxRecognizer::Options options;
    // A socket path in an empty temporary folder, so connecting to it is refused.
    options.server = "unix:" + QDir(folder.path()).filePath(QStringLiteral("no-server")).toUtf8();
    VoiceListener listener(std::make_shared<PocketSphinxRecognizer>(options));
    const std::optional<Failure> failure = startFailure(listener);
    QVERIFY(failure);
    QCOMPARE(failure->errorDescription(),
             QStringLiteral("Couldn't start the microphone: Connection refused"));
    QVERIFY(!listener.isListening());
    QCOMPARE(finishAndWait(listener), QString());
}

// A server with an output only offers that output's monitor as its default input.
void VoiceListenerTest::noCaptureSource() {
    const tovik::test::PrivateSoundServer server({QStringLiteral("module-null-sink sink_name=speakers")});
    QVERIFY(server.runs());
    PocketSphinxRecognizer::Options options;
    options.server = server.address();
    VoiceListener listener(std::make_shared<PocketSphinxRecognizer>(options));
    const std::optional<Failure> failure = startFailure(listener);
    QVERIFY(failure);
    QCOMPARE(failure->errorDescription(), QStringLiteral("Couldn't start the microphone: No input device"));
}

void VoiceListenerTest::recognisesASpokenCommand() {
    QTemporaryDir folder;
    // Writes an audio file of the spoken phrase into the folder; an empty result means it could
    // not be made.
    const QString phrase = spokenPhrase(folder.path(), QStringLiteral("launch website"));
    QVERIFY(!phrase.isEmpty());
    const QString pipe = QDir(folder.path()).filePath(QStringLiteral("microphone"));
    // A pipe source that reads raw 16-bit little-endian mono audio at 16 kHz from the file
    // "microphone", so whatever is written there becomes the recogniser's input.
    const tovik::test::PrivateSoundServer server(
        {QStringLiteral(
             "module-pipe-source source_name=microphone file=%1 format=s16le rate=16000 channels=1")
             .arg(pipe)});
    QVERIFY(server.runs());

    PocketSphinxRecognizer::Options options;
    options.server = server.address();
    VoiceListener listener(std::make_shared<PocketSphinxRecognizer>(options));
    listener.setVocabulary(
        commandsAnd({QStringLiteral("Website"), QStringLiteral("Mail"), QStringLiteral("Web App")}));
    QStringList partials;
    listener.start([&](const QString& text) { partials.append(text); });

    QProcess speaker;
    // The phrase and the pipe arrive as $0 and $1, the arguments after the -c script, so the shell
    // copies the audio into the pipe without any quoting problems.
    speaker.start(QStringLiteral("sh"),
                  {QStringLiteral("-c"), QStringLiteral("cat \"$0\" > \"$1\""), phrase, pipe});
    QVERIFY(speaker.waitForFinished(10000));
    QCOMPARE(speaker.exitCode(), 0);
    // Waits up to 10 s for the first partial text, then 300 ms more so that the rest of the audio
    // is decoded before finish.
    QTRY_VERIFY_WITH_TIMEOUT(!partials.isEmpty(), 10000);
    QTest::qWait(300);

    const QString text = finishAndWait(listener);
    // Only "website" has to be heard. On failure, the message shows the final text and every
    // partial text.
    QVERIFY2(text.contains(QStringLiteral("website")),
             qPrintable(text + QStringLiteral(" / ") + partials.join('|')));
    QVERIFY(!listener.isListening());
}

QTEST_MAIN(VoiceListenerTest)
#include "tst_voicelistener.moc"
