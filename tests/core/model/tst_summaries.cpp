/*
 * Checks the read-only queries over workspaces and steps: the one-line summary of each step kind
 * and wait condition, the close action a step gets when it sets none, the default editor, the
 * folder a workspace opens in, whether it opens windows, which of its local paths are missing, and
 * how duplicate copies a workspace. Inputs are written as stored JSON and turned into model values
 * through the coding decoders, so each row also depends on that decoding. initTestCase installs a
 * shared application registry with two entries that summaries consult to name apps by identifier,
 * and cleanupTestCase swaps it back out. Data-driven slots pair a _data function that declares
 * columns with a body that reads them through QFETCH.
 */
#include "core/common/Json.h"
#include "core/model/WorkspaceJson.h"
#include "core/model/WorkspaceQueries.h"
#include "platform/applications/ApplicationsFake.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace tovik;

// Registers Step::CloseAction with the meta-type system; without it effectiveCloseAction_data
// could not declare a column of that type, nor could QFETCH read it back.
Q_DECLARE_METATYPE(tovik::Step::CloseAction)

namespace {

// Parses the JSON text and decodes it as a step kind, so rows can state kinds in their stored
// form.
StepKind kindFrom(const QByteArray& text) {
    return coding::decodeKind(json::parse(text));
}

// Wraps a decoded kind in a Step with a new random id and the given enabled flag; every other Step
// member keeps its default.
Step stepFrom(const QByteArray& kindText, bool enabled = true) {
    Step step;
    step.id = QUuid::createUuid();
    step.enabled = enabled;
    step.kind = kindFrom(kindText);
    return step;
}

// Decodes a whole workspace from JSON text in the stored form, as used by folder_data and
// duplicateGetsFreshIdentity.
Workspace workspaceFrom(const QByteArray& text) {
    return coding::decodeWorkspace(json::parse(text));
}

} // namespace

// The slots are defined below the class: moc skips inline bodies with a lexer that reads
// the "//" inside raw JSON strings as a comment.
class TestSummaries : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void kindSummary_data();
    void kindSummary();
    void conditionSummary_data();
    void conditionSummary();
    void summaryOfUnrepresentableNumbers_data();
    void summaryOfUnrepresentableNumbers();
    void effectiveCloseAction_data();
    void effectiveCloseAction();
    void defaultEditorIsSharedIdentifier();
    void folder_data();
    void folder();
    void hasWindowSteps_data();
    void hasWindowSteps();
    void missingPaths();
    void duplicateGetsFreshIdentity();
};

// Registers two applications, each with an identifier, a display name and a desktop file path, and
// makes them the process-wide registry. kindSummary relies on this: an identifier found here is
// shown by its entry's name, as in "Quit Slack, Text Editor", while one not found,
// com.example.Gone, is shown as written.
void TestSummaries::initTestCase() {
    auto apps = std::make_shared<platform::FakeApplications>();
    apps->addEntry({QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"),
                    QStringLiteral("/usr/share/applications/org.gnome.TextEditor.desktop")});
    apps->addEntry({QStringLiteral("firefox"), QStringLiteral("Firefox"),
                    QStringLiteral("/usr/share/applications/firefox.desktop")});
    // setShared replaces global state, so every later slot in this run sees these two entries
    // until cleanupTestCase runs.
    platform::Applications::setShared(apps);
}

// Puts back an empty NoApplications registry so nothing registered here carries past this test
// object.
void TestSummaries::cleanupTestCase() {
    platform::Applications::setShared(std::make_shared<platform::NoApplications>());
}

// Each row gives a kind as JSON and the exact summary line expected. The rows pin how parts are
// shown: a path target by its last component, decoded from percent escapes and without a trailing
// slash; a URL in full; and an app by its stored name, by its registered entry's name, by its raw
// identifier when unregistered, or by its file name without extension when given as a path.
void TestSummaries::kindSummary_data() {
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("expected");

    QTest::newRow("openApp by name with a folder target")
        << QByteArray(R"({"type":"openApp","application":{"type":"name","value":"Visual Studio Code"},)"
                      R"("target":"file:///home/me/Projects/Site/","args":["--new-window"]})")
        << "Open Site in Visual Studio Code";
    QTest::newRow("openApp by name without a target")
        << QByteArray(R"({"type":"openApp","application":{"type":"name","value":"Visual Studio Code"}})")
        << "Open Visual Studio Code";
    // The %20 escapes come back as spaces, and the registered identifier is shown as its entry's
    // name "Text Editor".
    QTest::newRow("openApp by installed identifier uses the entry's name")
        << QByteArray(
               R"({"type":"openApp","application":{"type":"bundleIdentifier","value":"org.gnome.TextEditor"},)"
               R"("target":"file:///home/me/notes%20and%20todo.txt"})")
        << "Open notes and todo.txt in Text Editor";
    QTest::newRow("openApp by unknown identifier shows the identifier")
        << QByteArray(
               R"({"type":"openApp","application":{"type":"bundleIdentifier","value":"com.example.Gone"}})")
        << "Open com.example.Gone";
    QTest::newRow("openApp by path shows the file name without extension")
        << QByteArray(
               R"({"type":"openApp","application":{"type":"path","value":"file:///opt/apps/Blender.desktop"}})")
        << "Open Blender";
    QTest::newRow("openPath on a file")
        << QByteArray(R"({"type":"openPath","path":"file:///home/me/plan.md"})") << "Open plan.md";
    QTest::newRow("openPath on a folder")
        << QByteArray(R"({"type":"openPath","path":"file:///home/me/Site/"})") << "Open Site";
    QTest::newRow("revealInFinder names the file manager")
        << QByteArray(R"({"type":"revealInFinder","path":"file:///home/me/Downloads/"})")
        << "Reveal Downloads in the file manager";
    // With no browser the address is kept whole, port, query and fragment included, rather than
    // cut down to its host.
    QTest::newRow("openURL without a browser shows the whole address")
        << QByteArray(R"({"type":"openURL","url":"http://localhost:5173/admin?tab=1#top"})")
        << "Open http://localhost:5173/admin?tab=1#top";
    QTest::newRow("openURL with a browser")
        << QByteArray(
               R"({"type":"openURL","url":"https://example.com/","browser":{"type":"bundleIdentifier","value":"firefox"}})")
        << "Open https://example.com/ in Firefox";
    // The name sits between curly quotation marks, so its straight apostrophes are left as they
    // are.
    QTest::newRow("runShortcut quotes the name")
        << QByteArray(R"({"type":"runShortcut","name":"Start 'Deep' Focus"})")
        << QStringLiteral("Run Shortcut \u201CStart 'Deep' Focus\u201D");
    // The working folder is left out of the line; the whole script, operators included, follows
    // "Run".
    QTest::newRow("runCommand shows the script, not the folder")
        << QByteArray(
               R"({"type":"runCommand","script":"npm install && npm run build","cwd":"file:///home/me/Site/"})")
        << "Run npm install && npm run build";
    QTest::newRow("runInTerminal leaves out folder and terminal")
        << QByteArray(R"({"type":"runInTerminal","script":"npm run dev","cwd":"file:///home/me/Site/",)"
                      R"("terminal":{"type":"name","value":"Kitty"}})")
        << "Run npm run dev in terminal";
    QTest::newRow("waitFor leaves out the timeout")
        << QByteArray(R"({"type":"waitFor","condition":{"type":"port","port":5174},"timeout":30})")
        << "Wait until localhost:5174 responds";
    // The seconds are cut toward zero, not rounded: 2.5 gives 2 and, in the next rows, 0.4 gives 0
    // and -1.7 gives -1 rather than -2.
    QTest::newRow("delay is cut toward zero") << QByteArray(R"({"type":"delay","seconds":2.5})") << "Wait 2s";
    QTest::newRow("delay below one second") << QByteArray(R"({"type":"delay","seconds":0.4})") << "Wait 0s";
    QTest::newRow("negative delay is cut toward zero")
        << QByteArray(R"({"type":"delay","seconds":-1.7})") << "Wait -1s";
    QTest::newRow("openLatest without an application")
        << QByteArray(R"({"type":"openLatest","folder":"file:///home/me/Renders/","pattern":"*.blend"})")
        << "Open latest *.blend in Renders";
    QTest::newRow("openLatest with an application")
        << QByteArray(R"({"type":"openLatest","folder":"file:///home/me/Renders/","pattern":"*.blend",)"
                      R"("application":{"type":"name","value":"Blender"}})")
        << "Open latest *.blend in Renders with Blender";
    // An empty list still gives a line, "Quit apps", rather than a verb followed by nothing.
    QTest::newRow("quitApps with no application")
        << QByteArray(R"({"type":"quitApps","applications":[]})") << "Quit apps";
    // Names follow the list order and are joined with a comma and a space; the second is resolved
    // through the registry to its entry's name.
    QTest::newRow("quitApps in list order")
        << QByteArray(R"({"type":"quitApps","applications":[{"type":"name","value":"Slack"},)"
                      R"({"type":"bundleIdentifier","value":"org.gnome.TextEditor"}]})")
        << "Quit Slack, Text Editor";
    // Parts appear as output, input, then rate, each arrow written as U+2192, and the fractional
    // rate 44100.9 is cut to 44100 the same way delay seconds are.
    QTest::newRow("setAudio with every part")
        << QByteArray(R"({"type":"setAudio","output":"Headphones","input":"Mic","sampleRate":44100.9})")
        << QStringLiteral("Sound: output \u2192 Headphones, input \u2192 Mic, 44100 Hz");
    QTest::newRow("setAudio with only a sample rate")
        << QByteArray(R"({"type":"setAudio","sampleRate":48000})") << "Sound: 48000 Hz";
    QTest::newRow("setAudio with only an input")
        << QByteArray(R"({"type":"setAudio","input":"Mic"})") << QStringLiteral("Sound: input \u2192 Mic");
    // With no part set the line says "no change" instead of ending after the colon.
    QTest::newRow("setAudio with nothing set") << QByteArray(R"({"type":"setAudio"})") << "Sound: no change";
}

// Decodes the row's kind and compares its summary with the expected line exactly.
void TestSummaries::kindSummary() {
    QFETCH(QByteArray, kind);
    QFETCH(QString, expected);
    QCOMPARE(summary(kindFrom(kind)), expected);
}

// Summaries of wait conditions on their own; the same text follows "Wait until " in a waitFor
// step's line, as the kindSummary row for port 5174 shows.
void TestSummaries::conditionSummary_data() {
    QTest::addColumn<QByteArray>("condition");
    QTest::addColumn<QString>("expected");
    QTest::newRow("port") << QByteArray(R"({"type":"port","port":3000})") << "localhost:3000 responds";
    // The command is wrapped in backticks and shown unchanged.
    QTest::newRow("commandSucceeds") << QByteArray(R"({"type":"commandSucceeds","command":"test -d .git"})")
                                     << "`test -d .git` succeeds";
    // Unlike an application reference in a step kind, this identifier is not looked up in the
    // registry, even though this one is registered.
    QTest::newRow("appRunning shows the identifier as stored")
        << QByteArray(R"({"type":"appRunning","bundleIdentifier":"org.gnome.TextEditor"})")
        << "org.gnome.TextEditor is running";
    QTest::newRow("portFree") << QByteArray(R"({"type":"portFree","port":5432})") << "port 5432 is free";
    QTest::newRow("appNotRunning") << QByteArray(R"({"type":"appNotRunning","bundleIdentifier":"firefox"})")
                                   << "firefox isn't running";
    QTest::newRow("pathExists") << QByteArray(R"({"type":"pathExists","path":"file:///home/me/.env"})")
                                << ".env exists";
    // As with openPath, a folder is named by its last component without the trailing slash.
    QTest::newRow("pathMissing on a folder")
        << QByteArray(R"({"type":"pathMissing","path":"file:///home/me/node_modules/"})")
        << "node_modules is missing";
    QTest::newRow("repoClean") << QByteArray(R"({"type":"repoClean","path":"file:///home/me/Site/"})")
                               << "Site has no uncommitted changes";
}

// Decodes the condition with coding::decodeCondition and compares its summary with the expected
// text.
void TestSummaries::conditionSummary() {
    QFETCH(QByteArray, condition);
    QFETCH(QString, expected);
    QCOMPARE(summary(coding::decodeCondition(json::parse(condition))), expected);
}

// Hand-edited or programmatic values outside any integer's range must still give a line.
void TestSummaries::summaryOfUnrepresentableNumbers_data() {
    // Each value is fed to both a delay and a sample rate; 2^63 is one past the largest qint64, so
    // a plain conversion to that type would not be defined.
    QTest::addColumn<double>("value");
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
    QTest::newRow("beyond 64 bits") << 1e300;
    QTest::newRow("exactly 2^63") << 9223372036854775808.0;
}

// Only the shape of each line is checked, its prefix and unit suffix, because the text for NaN or
// infinity is not pinned. The kinds are built directly since JSON text has no way to write NaN or
// infinity.
void TestSummaries::summaryOfUnrepresentableNumbers() {
    QFETCH(double, value);
    const QString delay = summary(StepKind{kind::Delay{value}});
    QVERIFY2(delay.startsWith(QLatin1String("Wait ")) && delay.endsWith(QLatin1Char('s')), qPrintable(delay));
    // Output and input are left empty so the line holds only the rate part and must end in " Hz".
    const QString audio = summary(StepKind{kind::SetAudio{std::nullopt, std::nullopt, value}});
    QVERIFY2(audio.startsWith(QLatin1String("Sound: ")) && audio.endsWith(QLatin1String(" Hz")),
             qPrintable(audio));
}

// An empty onClose cell means the step keeps no choice of its own, so the expected value is the
// default for its kind. Rows show that an app with a target, an openPath whose URL ends in a
// slash, revealInFinder and openLatest close their windows, an app without a target is quit, and
// openURL, runInTerminal and delay leave things as they are.
void TestSummaries::effectiveCloseAction_data() {
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("onClose");
    QTest::addColumn<Step::CloseAction>("expected");
    using A = Step::CloseAction;
    const QByteArray app = R"({"type":"openApp","application":{"type":"name","value":"Code"}})";
    const QByteArray appOnFolder =
        R"({"type":"openApp","application":{"type":"name","value":"Code"},"target":"file:///home/me/Site/"})";
    QTest::newRow("openApp without a target quits") << app << QString() << A::Quit;
    QTest::newRow("openApp with a target closes its windows") << appOnFolder << QString() << A::CloseWindows;
    QTest::newRow("openPath on a folder URL")
        << QByteArray(R"({"type":"openPath","path":"file:///home/me/Site/"})") << QString()
        << A::CloseWindows;
    // The folder test goes by the URL's trailing slash, not by the disk: the same folder written
    // without it falls to Leave.
    QTest::newRow("openPath on the same folder without the slash")
        << QByteArray(R"({"type":"openPath","path":"file:///home/me/Site"})") << QString() << A::Leave;
    QTest::newRow("revealInFinder") << QByteArray(
                                           R"({"type":"revealInFinder","path":"file:///home/me/a.txt"})")
                                    << QString() << A::CloseWindows;
    QTest::newRow("openLatest") << QByteArray(
                                       R"({"type":"openLatest","folder":"file:///home/me/R/","pattern":"*"})")
                                << QString() << A::CloseWindows;
    QTest::newRow("openURL") << QByteArray(R"({"type":"openURL","url":"https://example.com"})") << QString()
                             << A::Leave;
    QTest::newRow("runInTerminal") << QByteArray(R"({"type":"runInTerminal","script":"x"})") << QString()
                                   << A::Leave;
    QTest::newRow("delay") << QByteArray(R"({"type":"delay","seconds":1})") << QString() << A::Leave;
    // A stored "leave" overrides the Quit that this untargeted app would get by default.
    QTest::newRow("the step's own choice wins") << app << "leave" << A::Leave;
    QTest::newRow("own choice on a kind that leaves by default")
        << QByteArray(R"({"type":"runCommand","script":"x"})") << "quit" << A::Quit;
}

// Builds an enabled step with a fresh id, sets onClose through closeActionFromRaw only for
// non-empty cells, and calls tovik::effectiveCloseAction, qualified because inside this slot the
// bare name would find the slot itself.
void TestSummaries::effectiveCloseAction() {
    QFETCH(QByteArray, kind);
    QFETCH(QString, onClose);
    QFETCH(Step::CloseAction, expected);
    Step step = stepFrom(kind);
    if (!onClose.isEmpty())
        step.onClose = Step::closeActionFromRaw(onClose);
    QCOMPARE(tovik::effectiveCloseAction(step), expected);
}

// Besides the value, the second comparison takes addresses: defaultEditor() must hand back a
// reference to one shared object on every call, not a fresh temporary.
void TestSummaries::defaultEditorIsSharedIdentifier() {
    QCOMPARE(defaultEditor(), ApplicationRef::bundleIdentifier(QStringLiteral("com.microsoft.VSCode")));
    QCOMPARE(&defaultEditor(), &defaultEditor());
}

// Each row decodes a workspace and names the URL folder() should return. The first step in list
// order with a location wins, enabled or not; an openApp target, a command's working folder and
// openLatest's folder count; a file is returned as stored rather than as its parent; an app
// without a target, a command without cwd, openURL even on a file URL, and a waitFor on a path do
// not count.
void TestSummaries::folder_data() {
    QTest::addColumn<QByteArray>("workspace");
    QTest::addColumn<QString>("expected"); // empty: none
    QTest::newRow("no steps") << QByteArray(R"({"name":"w"})") << QString();
    QTest::newRow("steps without locations")
        << QByteArray(
               R"({"name":"w","steps":[)"
               R"({"kind":{"type":"openApp","application":{"type":"name","value":"Code"}}},)"
               R"({"kind":{"type":"runCommand","script":"make"}},)"
               R"({"kind":{"type":"openURL","url":"file:///home/me/page.html"}},)"
               R"({"kind":{"type":"waitFor","condition":{"type":"pathExists","path":"file:///home/me/x/"}}}]})")
        << QString();
    QTest::newRow("a disabled first step still counts")
        << QByteArray(R"({"name":"w","steps":[)"
                      R"({"enabled":false,"kind":{"type":"openPath","path":"file:///home/me/Old/"}},)"
                      R"({"kind":{"type":"openPath","path":"file:///home/me/New/"}}]})")
        << "file:///home/me/Old/";
    QTest::newRow("a file is returned as stored")
        << QByteArray(R"({"name":"w","steps":[)"
                      R"({"kind":{"type":"delay","seconds":1}},)"
                      R"({"kind":{"type":"revealInFinder","path":"file:///home/me/a.txt"}}]})")
        << "file:///home/me/a.txt";
    QTest::newRow("working folder of a command")
        << QByteArray(R"({"name":"w","steps":[)"
                      R"({"kind":{"type":"runCommand","script":"make"}},)"
                      R"({"kind":{"type":"runInTerminal","script":"make","cwd":"file:///home/me/Build/"}}]})")
        << "file:///home/me/Build/";
    QTest::newRow("an app's target")
        << QByteArray(
               R"({"name":"w","steps":[)"
               R"({"kind":{"type":"openApp","application":{"type":"name","value":"Code"},"target":"file:///srv/x/"}},)"
               R"({"kind":{"type":"openLatest","folder":"file:///home/me/R/","pattern":"*"}}]})")
        << "file:///srv/x/";
    QTest::newRow("openLatest's folder")
        << QByteArray(R"({"name":"w","steps":[)"
                      R"({"kind":{"type":"openLatest","folder":"file:///home/me/R/","pattern":"*"}}]})")
        << "file:///home/me/R/";
}

// folder() gives something that tests false when there is no folder; that case is mapped to an
// empty QString to meet the empty expected cells.
void TestSummaries::folder() {
    QFETCH(QByteArray, workspace);
    QFETCH(QString, expected);
    const auto url = tovik::folder(workspaceFrom(workspace));
    QCOMPARE(url ? url->text() : QString(), expected);
}

// Each row names one step and whether a workspace holding it opens windows. Opening a path,
// revealing one, openLatest and an app with a target do; an app without a target, openURL,
// runInTerminal even with a folder, and the disabled openPath do not.
void TestSummaries::hasWindowSteps_data() {
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("expected");
    QTest::newRow("app with a target")
        << QByteArray(
               R"({"type":"openApp","application":{"type":"name","value":"Code"},"target":"file:///x/"})")
        << true << true;
    QTest::newRow("app without a target")
        << QByteArray(R"({"type":"openApp","application":{"type":"name","value":"Code"}})") << true << false;
    QTest::newRow("openPath") << QByteArray(R"({"type":"openPath","path":"file:///x"})") << true << true;
    QTest::newRow("revealInFinder") << QByteArray(R"({"type":"revealInFinder","path":"file:///x"})") << true
                                    << true;
    QTest::newRow("openLatest") << QByteArray(R"({"type":"openLatest","folder":"file:///x/","pattern":"*"})")
                                << true << true;
    QTest::newRow("disabled openPath")
        << QByteArray(R"({"type":"openPath","path":"file:///x"})") << false << false;
    QTest::newRow("openURL") << QByteArray(R"({"type":"openURL","url":"https://example.com"})") << true
                             << false;
    QTest::newRow("runInTerminal") << QByteArray(
                                          R"({"type":"runInTerminal","script":"x","cwd":"file:///x/"})")
                                   << true << false;
}

// First checks that a workspace with no steps has no window steps, then puts a delay before the
// step under test so the answer cannot come from the first step alone; rows expecting false show
// the delay itself counts for nothing.
void TestSummaries::hasWindowSteps() {
    QFETCH(QByteArray, kind);
    QFETCH(bool, enabled);
    QFETCH(bool, expected);
    Workspace w;
    w.name = QStringLiteral("w");
    QVERIFY(!tovik::hasWindowSteps(w));
    w.steps = {stepFrom(R"({"type":"delay","seconds":1})"), stepFrom(kind, enabled)};
    QCOMPARE(tovik::hasWindowSteps(w), expected);
}

// Builds a real temporary tree holding Here/Sub and a file whose name has a space, then a
// workspace mixing present, missing, repeated, disabled and non-file locations. The expected list
// holds each missing local path once, in the order of the first step naming it, and only from
// enabled steps; QTemporaryDir removes the tree when the slot returns.
void TestSummaries::missingPaths() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    QVERIFY(QDir(root).mkpath(QStringLiteral("Here/Sub")));
    QFile file(root + QStringLiteral("/notes file.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // Makes a local file URL under the temporary root; the flag asks for the folder form, and the
    // repeated Missing rows below show both forms count as one location.
    auto url = [&](const QString& relative, bool folder) {
        return FileUrl::fromLocalPath(root + QLatin1Char('/') + relative, folder);
    };
    // Only the openPath steps get an id and an explicit flag; command, app, latest and web are
    // default-constructed, and Gone/Build in the expected list shows their default counts as
    // enabled.
    auto openPath = [](const FileUrl& u, bool enabled = true) {
        Step s;
        s.id = QUuid::createUuid();
        s.enabled = enabled;
        s.kind = kind::OpenPath{u};
        return s;
    };
    Workspace w;
    w.name = QStringLiteral("w");
    Step command;
    command.kind = kind::RunCommand{QStringLiteral("make"), url(QStringLiteral("Gone/Build"), true)};
    Step app;
    app.kind =
        kind::OpenApp{ApplicationRef::name(QStringLiteral("Code")), url(QStringLiteral("Missing"), true), {}};
    Step latest;
    // Here/Sub exists on disk, so this openLatest adds nothing.
    latest.kind = kind::OpenLatest{url(QStringLiteral("Here/Sub"), true), QStringLiteral("*"), std::nullopt};
    Step web;
    // An https address is not a local path, and the expected list leaves it out.
    web.kind = kind::OpenURL{*FileUrl::fromText(QStringLiteral("https://example.com/nothing")), std::nullopt};
    w.steps = {
        openPath(url(QStringLiteral("Here"), true)),
        app,
        // The same missing folder again without its slash, and through "..": one entry.
        openPath(url(QStringLiteral("Missing"), false)),
        openPath(url(QStringLiteral("Here/../Missing"), true)),
        openPath(url(QStringLiteral("notes file.txt"), false)),
        openPath(url(QStringLiteral("Disabled/Missing"), false), false),
        command,
        latest,
        web,
    };
    // Missing appears in the folder form the app step gave, its first mention, and ahead of
    // Gone/Build because the app step comes first; Here, the existing file and the disabled step's
    // path are absent.
    const QList<FileUrl> expected{url(QStringLiteral("Missing"), true),
                                  url(QStringLiteral("Gone/Build"), true)};
    QCOMPARE(tovik::missingPaths(w), expected);

    Workspace empty;
    // A workspace with no steps gives an empty list.
    QVERIFY(tovik::missingPaths(empty).isEmpty());
}

// Decodes a workspace with every field set and checks that duplicate leaves the source untouched,
// takes the given name, gets a new non-null id, drops the hot key, and keeps symbol, close
// command, keep-awake flag and colour.
void TestSummaries::duplicateGetsFreshIdentity() {
    const Workspace source = workspaceFrom(R"({
        "id": "5C3A1C52-8F0E-4A43-9B0E-2D3F4E5A6B7C", "name": "Site", "symbol": "globe",
        "closeCommand": "docker compose down", "keepAwake": true, "color": "blue",
        "hotKey": {"keyCode": 1, "modifiers": 256},
        "steps": [
            {"id": "11111111-1111-1111-1111-111111111111", "enabled": false, "onClose": "quit",
             "onlyIf": {"type": "portFree", "port": 3000},
             "windowFrame": {"x": 1, "y": 2, "width": 3, "height": 4},
             "kind": {"type": "openPath", "path": "file:///home/me/Site/"}},
            {"id": "22222222-2222-2222-2222-222222222222", "kind": {"type": "delay", "seconds": 1}}
        ]})");
    // Taken before the call, so the later comparison proves duplicate changed nothing in source.
    const Workspace before = source;
    const Workspace copy = duplicate(source, QStringLiteral("Site copy"));

    QCOMPARE(source, before);
    QCOMPARE(copy.name, QStringLiteral("Site copy"));
    QVERIFY(!copy.id.isNull() && copy.id != source.id);
    QVERIFY(!copy.hotKey);
    QCOMPARE(copy.symbol, source.symbol);
    QCOMPARE(copy.closeCommand, source.closeCommand);
    QCOMPARE(copy.keepAwake, source.keepAwake);
    QCOMPARE(copy.color, source.color);
    // The loop pairs copy and source steps by index, so the count and the order must both be kept.
    QCOMPARE(copy.steps.size(), source.steps.size());
    QSet<QUuid> sourceIds;
    for (const Step& s : source.steps)
        sourceIds.insert(s.id);
    QSet<QUuid> copyIds;
    for (qsizetype i = 0; i < copy.steps.size(); ++i) {
        // No copied step may reuse any source step id, not only the one at its own position.
        QVERIFY(!sourceIds.contains(copy.steps[i].id));
        copyIds.insert(copy.steps[i].id);
        // Apart from its id, each step is the source's step unchanged.
        Step sameIdentity = copy.steps[i];
        sameIdentity.id = source.steps[i].id;
        QCOMPARE(sameIdentity, source.steps[i]);
    }
    // A set as large as the step list shows that no two copied steps share an id.
    QCOMPARE(copyIds.size(), copy.steps.size());
}

// Runs the slots under a QCoreApplication with no GUI; the .moc include supplies the meta-object
// code that Q_OBJECT needs for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSummaries)
#include "tst_summaries.moc"
