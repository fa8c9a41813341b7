/*
 * Checks the single-workspace export file and its import. An export wraps a workspace with the
 * exporting home folder, a format name and a version; import refuses anything else with an
 * ImportError message, moves file locations under the old home to the new one, and hands back a
 * workspace with new ids, no hot key and a name kept distinct from existing ones. Files are built
 * either through WorkspaceExport or by the envelope helper, which splices raw JSON so malformed
 * shapes can be written.
 */
#include "core/common/Json.h"
#include "core/model/WorkspaceExport.h"
#include "core/model/WorkspaceJson.h"

#include <QTest>

using namespace tovik;

namespace {

// The two homes differ only in their last letter, and "/home/ab" in later rows checks that moving
// works on whole path components, not string prefixes.
const QString oldHome = QStringLiteral("/home/a");
const QString newHome = QStringLiteral("/home/b");

// Decodes one step from stored JSON; the texts here carry no id, and reRootingByStep copies the
// imported id onto the expected step before comparing.
Step stepFrom(const QByteArray& text) {
    return coding::decodeStep(json::parse(text));
}

// An export file holding one workspace with the given steps.
QByteArray exportFile(const QList<Step>& steps, const QString& fromHome) {
    // A fresh id and a fixed name, so only the steps and the home vary between rows.
    Workspace w;
    w.id = QUuid::createUuid();
    w.name = QStringLiteral("Shared");
    w.steps = steps;
    return WorkspaceExport(w, fromHome).encoded();
}

// Writes the envelope as raw text, keys in the order home, format, version, workspace. format and
// version are spliced unquoted, so callers pass a quoted string or a bare number to test types;
// the home argument carries its own trailing comma, so an empty string drops the field and still
// leaves valid JSON.
QByteArray envelope(const QByteArray& format, const QByteArray& version, const QByteArray& workspace,
                    const QByteArray& home = R"("exportedFromHome":"/home/a",)") {
    return "{" + home + R"("format":)" + format + R"(,"version":)" + version + R"(,"workspace":)" +
           workspace + "}";
}

} // namespace

// The slots are defined below the class: moc skips inline bodies with a lexer that reads
// the "//" inside raw JSON strings as a comment.
class TestWorkspaceExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exportFileForm();
    void refusedFiles_data();
    void refusedFiles();
    void olderVersionsAreRead();
    void reRootingByStep_data();
    void reRootingByStep();
    void homesThatMoveNothing_data();
    void homesThatMoveNothing();
    void uniqueName_data();
    void uniqueName();
    void suggestedFileName_data();
    void suggestedFileName();
    void importGivesFreshIdentity();
};

// Exports a decoded workspace from oldHome and checks the constants, the key order in the bytes
// and the exact bytes. The search strings follow json::write's form, with a space on each side of
// the colon and slashes written as \/; each position must exceed the one before, and home > 0 also
// fails when the key is absent, since indexOf then gives -1.
void TestWorkspaceExport::exportFileForm() {
    Workspace w = coding::decodeWorkspace(json::parse(R"({
        "id": "5C3A1C52-8F0E-4A43-9B0E-2D3F4E5A6B7C", "name": "Site", "hotKey": {"keyCode": 1, "modifiers": 256},
        "steps": [{"id": "11111111-1111-1111-1111-111111111111",
                   "kind": {"type": "openPath", "path": "file:///home/a/Site/"}}]})"));
    const WorkspaceExport exported(w, oldHome);
    QCOMPARE(exported.format, QStringLiteral("tovik-workspace"));
    QCOMPARE(exported.version, qint64(1));
    QCOMPARE(QString::fromLatin1(WorkspaceExport::fileExtension), QStringLiteral("tovik"));

    const QByteArray bytes = exported.encoded();
    const qsizetype home = bytes.indexOf("\"exportedFromHome\" : \"\\/home\\/a\"");
    const qsizetype format = bytes.indexOf("\"format\" : \"tovik-workspace\"");
    const qsizetype version = bytes.indexOf("\"version\" : 1,");
    const qsizetype workspace = bytes.indexOf("\"workspace\" : {");
    QVERIFY2(home > 0 && home < format && format < version && version < workspace, bytes.constData());
    // The file carries the workspace complete: its id, step ids and hot key.
    QVERIFY(bytes.contains("5C3A1C52-8F0E-4A43-9B0E-2D3F4E5A6B7C"));
    QVERIFY(bytes.contains("11111111-1111-1111-1111-111111111111"));
    QVERIFY(bytes.contains("\"hotKey\""));
    // Pins the file to json::write of an object holding just the four fields, with the workspace
    // in its normal encoding, so export adds nothing else and alters nothing inside the workspace.
    QCOMPARE(bytes, json::write(QJsonObject{{"exportedFromHome", oldHome},
                                            {"format", "tovik-workspace"},
                                            {"version", 1},
                                            {"workspace", coding::encode(w)}}));
}

// Each row gives bytes that import must refuse and the exact message. Anything not a well-formed
// envelope gets one message: a missing home, a version that is not an integer, a format differing
// even only in case, a missing or undecodable workspace. A version above 1 gets the newer-version
// message naming it, and the last rows show this wins over an undecodable workspace or a missing
// home.
void TestWorkspaceExport::refusedFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QString notOurs = QStringLiteral("That isn't a Tovik Launcher workspace file.");
    const QByteArray ws = R"({"name":"Site"})";
    QTest::newRow("not JSON") << QByteArray("PK\x03\x04 a zip file") << notOurs;
    QTest::newRow("an array") << QByteArray("[" + ws + "]") << notOurs;
    // A bare workspace object, as stored in the workspace list, is not accepted without its
    // envelope.
    QTest::newRow("a workspaces.json entry on its own") << ws << notOurs;
    QTest::newRow("no exportedFromHome") << envelope(R"("tovik-workspace")", "1", ws, "") << notOurs;
    QTest::newRow("version as a string") << envelope(R"("tovik-workspace")", R"("1")", ws) << notOurs;
    // 1.5 is a number but not an integer, and is refused as a shape error rather than read as
    // version 1.
    QTest::newRow("fractional version") << envelope(R"("tovik-workspace")", "1.5", ws) << notOurs;
    QTest::newRow("format in other letter case") << envelope(R"("Tovik-Workspace")", "1", ws) << notOurs;
    QTest::newRow("another format") << envelope(R"("tovik-sessions")", "1", ws) << notOurs;
    QTest::newRow("workspace that does not decode")
        << envelope(R"("tovik-workspace")", "1", R"({"name":"Site","steps":[{"kind":{"type":"teleport"}}]})")
        << notOurs;
    QTest::newRow("no workspace")
        << QByteArray(R"({"exportedFromHome":"/home/a","format":"tovik-workspace","version":1})") << notOurs;
    // Version 1 is read and 2 is refused as too new; the message names the version found.
    QTest::newRow("version 2") << envelope(R"("tovik-workspace")", "2", ws)
                               << QStringLiteral("That file needs a newer Tovik Launcher (format 2).");
    // A newer file may hold steps this version cannot read; it must still be told it is newer.
    QTest::newRow("version 3 with a step this version cannot read")
        << envelope(R"("tovik-workspace")", "3", R"({"name":"Site","steps":[{"kind":{"type":"teleport"}}]})")
        << QStringLiteral("That file needs a newer Tovik Launcher (format 3).");
    QTest::newRow("version 7 without a home")
        << envelope(R"("tovik-workspace")", "7", ws, "")
        << QStringLiteral("That file needs a newer Tovik Launcher (format 7).");
}

// importWorkspace must throw; ImportError gives the same text from message() and, as UTF-8, from
// what(). No existing names are passed, so naming plays no part.
void TestWorkspaceExport::refusedFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    try {
        WorkspaceExport::importWorkspace(bytes, {}, newHome);
        QFAIL("the file was imported");
    } catch (const WorkspaceExport::ImportError& error) {
        QCOMPARE(error.message(), message);
        QCOMPARE(QString::fromUtf8(error.what()), message);
    }
}

// Any integer version up to 1 is read, including 0 and a negative one.
void TestWorkspaceExport::olderVersionsAreRead() {
    for (const QByteArray& version : {QByteArray("0"), QByteArray("1"), QByteArray("-4")}) {
        const Workspace w = WorkspaceExport::importWorkspace(
            envelope(R"("tovik-workspace")", version, R"({"name":"Site"})"), {}, newHome);
        QCOMPARE(w.name, QStringLiteral("Site"));
    }
}

// Each row exports one step from /home/a and gives the step expected after import into /home/b.
// File URLs under the old home move: app and terminal paths, targets, working folders, openLatest
// folders and path conditions, in onlyIf too. Script and command text, openLatest's pattern,
// shortcut and audio names, openURL with its browser, and quitApps entries stay as written.
void TestWorkspaceExport::reRootingByStep_data() {
    QTest::addColumn<QByteArray>("step");
    QTest::addColumn<QByteArray>("expected");

    // Of the arguments only a plain path strictly below the home moves: the bare home, a flag with
    // the path joined on, and /home/ab/y stay.
    QTest::newRow("app target, app by path, and arguments")
        << QByteArray(
               R"({"kind":{"type":"openApp","application":{"type":"path","value":"file:///home/a/Apps/Code.desktop"},)"
               R"("target":"file:///home/a/Code/x","args":["/home/a/notes.txt","/home/a","-I/home/a/inc","--new","/home/ab/y"]}})")
        << QByteArray(
               R"({"kind":{"type":"openApp","application":{"type":"path","value":"file:///home/b/Apps/Code.desktop"},)"
               R"("target":"file:///home/b/Code/x","args":["/home/b/notes.txt","/home/a","-I/home/a/inc","--new","/home/ab/y"]}})");
    QTest::newRow("app by name, target the home folder itself")
        << QByteArray(
               R"({"kind":{"type":"openApp","application":{"type":"name","value":"Code"},"target":"file:///home/a/"}})")
        << QByteArray(
               R"({"kind":{"type":"openApp","application":{"type":"name","value":"Code"},"target":"file:///home/b/"}})");
    // A home URL without its slash moves to the new home, also without one.
    QTest::newRow("the home folder without its slash stays a file URL")
        << QByteArray(R"({"kind":{"type":"openPath","path":"file:///home/a"}})")
        << QByteArray(R"({"kind":{"type":"openPath","path":"file:///home/b"}})");
    QTest::newRow("a folder whose name only begins with the home's name")
        << QByteArray(R"({"kind":{"type":"openPath","path":"file:///home/ab/x"}})")
        << QByteArray(R"({"kind":{"type":"openPath","path":"file:///home/ab/x"}})");
    QTest::newRow("a path outside the home")
        << QByteArray(R"({"kind":{"type":"openPath","path":"file:///srv/a/"}})")
        << QByteArray(R"({"kind":{"type":"openPath","path":"file:///srv/a/"}})");
    // The escape sequences pass through unchanged on both sides; only the home part of the path
    // differs.
    QTest::newRow("encoded characters survive")
        << QByteArray(R"({"kind":{"type":"revealInFinder","path":"file:///home/a/My%20Notes/caf%C3%A9.md"}})")
        << QByteArray(
               R"({"kind":{"type":"revealInFinder","path":"file:///home/b/My%20Notes/caf%C3%A9.md"}})");
    // openURL is left whole, even a file address under the home and a browser given by a path
    // there.
    QTest::newRow("openURL keeps address and browser")
        << QByteArray(R"({"kind":{"type":"openURL","url":"file:///home/a/page.html",)"
                      R"("browser":{"type":"path","value":"file:///home/a/Apps/web.desktop"}}})")
        << QByteArray(R"({"kind":{"type":"openURL","url":"file:///home/a/page.html",)"
                      R"("browser":{"type":"path","value":"file:///home/a/Apps/web.desktop"}}})");
    // The working folder moves, but the script is left as written even though it names old-home
    // paths.
    QTest::newRow("runCommand keeps its script, moves its folder")
        << QByteArray(
               R"({"kind":{"type":"runCommand","script":"cp /home/a/x /home/a/y","cwd":"file:///home/a/Site/"}})")
        << QByteArray(
               R"({"kind":{"type":"runCommand","script":"cp /home/a/x /home/a/y","cwd":"file:///home/b/Site/"}})");
    QTest::newRow("runInTerminal moves folder and terminal by path")
        << QByteArray(R"({"kind":{"type":"runInTerminal","script":"cd /home/a","cwd":"file:///home/a/S/",)"
                      R"("terminal":{"type":"path","value":"file:///home/a/t.desktop"}}})")
        << QByteArray(R"({"kind":{"type":"runInTerminal","script":"cd /home/a","cwd":"file:///home/b/S/",)"
                      R"("terminal":{"type":"path","value":"file:///home/b/t.desktop"}}})");
    QTest::newRow("waitFor on a path, timeout kept")
        << QByteArray(
               R"({"kind":{"type":"waitFor","condition":{"type":"pathExists","path":"file:///home/a/.ready"},"timeout":9}})")
        << QByteArray(
               R"({"kind":{"type":"waitFor","condition":{"type":"pathExists","path":"file:///home/b/.ready"},"timeout":9}})");
    QTest::newRow("waitFor on a command is left alone")
        << QByteArray(
               R"({"kind":{"type":"waitFor","condition":{"type":"commandSucceeds","command":"test -f /home/a/x"}}})")
        << QByteArray(
               R"({"kind":{"type":"waitFor","condition":{"type":"commandSucceeds","command":"test -f /home/a/x"}}})");
    QTest::newRow("openLatest moves folder and application by path")
        << QByteArray(R"({"kind":{"type":"openLatest","folder":"file:///home/a/R/","pattern":"/home/a/*",)"
                      R"("application":{"type":"path","value":"file:///home/a/b.desktop"}}})")
        << QByteArray(R"({"kind":{"type":"openLatest","folder":"file:///home/b/R/","pattern":"/home/a/*",)"
                      R"("application":{"type":"path","value":"file:///home/b/b.desktop"}}})");
    // Unlike other application references, those in quitApps stay put even when given by a path
    // under the home.
    QTest::newRow("quitApps keeps applications named by path")
        << QByteArray(
               R"({"kind":{"type":"quitApps","applications":[{"type":"path","value":"file:///home/a/x.desktop"}]}})")
        << QByteArray(
               R"({"kind":{"type":"quitApps","applications":[{"type":"path","value":"file:///home/a/x.desktop"}]}})");
    // A path condition under onlyIf moves the same way as in waitFor, while the delay itself has
    // nothing to move.
    QTest::newRow("onlyIf conditions with a path move, others stay")
        << QByteArray(
               R"({"kind":{"type":"delay","seconds":1},"onlyIf":{"type":"repoClean","path":"file:///home/a/S/"}})")
        << QByteArray(
               R"({"kind":{"type":"delay","seconds":1},"onlyIf":{"type":"repoClean","path":"file:///home/b/S/"}})");
    QTest::newRow("pathMissing guard")
        << QByteArray(
               R"({"kind":{"type":"runShortcut","name":"/home/a"},"onlyIf":{"type":"pathMissing","path":"file:///home/a/x"}})")
        << QByteArray(
               R"({"kind":{"type":"runShortcut","name":"/home/a"},"onlyIf":{"type":"pathMissing","path":"file:///home/b/x"}})");
    // Only locations move: the enabled flag, close choice, window frame, a non-path condition and
    // a setAudio output that reads like the home path are all kept.
    QTest::newRow("step fields other than the kind stay")
        << QByteArray(
               R"({"enabled":false,"onClose":"quit","windowFrame":{"x":1,"y":2,"width":3,"height":4},)"
               R"("kind":{"type":"setAudio","output":"/home/a"},"onlyIf":{"type":"appRunning","bundleIdentifier":"x"}})")
        << QByteArray(
               R"({"enabled":false,"onClose":"quit","windowFrame":{"x":1,"y":2,"width":3,"height":4},)"
               R"("kind":{"type":"setAudio","output":"/home/a"},"onlyIf":{"type":"appRunning","bundleIdentifier":"x"}})");
}

// Exports the one step from oldHome, imports into newHome, and compares the encoded JSON of the
// imported step with the expected one after giving the expected step the imported id, because
// import assigns new step ids. Comparing encoded bytes checks every field the encoder writes.
void TestWorkspaceExport::reRootingByStep() {
    QFETCH(QByteArray, step);
    QFETCH(QByteArray, expected);
    const QByteArray file = exportFile({stepFrom(step)}, oldHome);
    const Workspace imported = WorkspaceExport::importWorkspace(file, {}, newHome);
    QCOMPARE(imported.steps.size(), 1);
    Step want = stepFrom(expected);
    want.id = imported.steps[0].id;
    QCOMPARE(json::write(coding::encode(imported.steps[0])), json::write(coding::encode(want)));
}

// Pairs of homes for which import must leave every path as it was.
void TestWorkspaceExport::homesThatMoveNothing_data() {
    QTest::addColumn<QString>("fromHome");
    QTest::addColumn<QString>("toHome");
    QTest::newRow("same home") << newHome << newHome;
    // A trailing slash on the exporting home still makes it the same home.
    QTest::newRow("same home with a trailing slash") << newHome + "/" << newHome;
    // An empty exporting home gives nothing to move from.
    QTest::newRow("empty exporting home") << QString() << newHome;
    // Taking the root as the old home would move every absolute path below the new home.
    QTest::newRow("root as exporting home") << QStringLiteral("/") << newHome;
}

// The steps hold paths under /home/b, outside any home and in arguments; for each pair of homes
// the imported kinds must equal the originals, both by == and as encoded JSON.
void TestWorkspaceExport::homesThatMoveNothing() {
    QFETCH(QString, fromHome);
    QFETCH(QString, toHome);
    const QList<Step> steps{
        stepFrom(R"({"kind":{"type":"openPath","path":"file:///home/b/Site/"}})"),
        stepFrom(R"({"kind":{"type":"openApp","application":{"type":"path","value":"file:///opt/x.desktop"},)"
                 R"("target":"file:///srv/data","args":["/home/b/x","/etc/hosts"]}})"),
        stepFrom(R"({"kind":{"type":"runCommand","script":"make","cwd":"file:///home/b/"}})"),
    };
    const Workspace imported = WorkspaceExport::importWorkspace(exportFile(steps, fromHome), {}, toHome);
    QCOMPARE(imported.steps.size(), steps.size());
    for (qsizetype i = 0; i < steps.size(); ++i) {
        QCOMPARE(imported.steps[i].kind, steps[i].kind);
        QCOMPARE(json::write(coding::encode(imported.steps[i].kind)),
                 json::write(coding::encode(steps[i].kind)));
    }
}

// Rows give a requested name, existing names and the name uniqueName should pick. Names compare
// after trimming spaces and tabs and without case, non-ASCII letters included; a taken name gets
// the lowest free number from 2 up, appended to the trimmed request in its own case. A line break
// is not trimmed, so "Notes" followed by a newline differs from "Notes" and is kept.
void TestWorkspaceExport::uniqueName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");
    QTest::newRow("taken regardless of case and blanks")
        << " MUSIC " << QStringList{"Music", "music 2"} << "MUSIC 3";
    QTest::newRow("a free name, trimmed") << "\tPodcast  " << QStringList{"Music", "music 2"} << "Podcast";
    QTest::newRow("existing names are trimmed too") << "Site" << QStringList{" site\t"} << "Site 2";
    QTest::newRow("numbers count on past gaps")
        << "site" << QStringList{"Site", "SITE 2", "site 3", "site 5"} << "site 4";
    QTest::newRow("line breaks are not blanks") << "Notes\n" << QStringList{"Notes"} << "Notes\n";
    QTest::newRow("letters beyond ASCII compare without case")
        << QStringLiteral("\u00E9t\u00E9") << QStringList{QStringLiteral("\u00C9T\u00C9")}
        << QStringLiteral("\u00E9t\u00E9 2");
    QTest::newRow("no existing workspaces") << "Site" << QStringList{} << "Site";
}

// Checks the function directly, then that importing an exported workspace with that name applies
// the same rule against the same existing names.
void TestWorkspaceExport::uniqueName() {
    QFETCH(QString, name);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    QCOMPARE(WorkspaceExport::uniqueName(name, existing), expected);

    Workspace w;
    w.id = QUuid::createUuid();
    w.name = name;
    QCOMPARE(WorkspaceExport::importWorkspace(WorkspaceExport(w, oldHome).encoded(), existing, newHome).name,
             expected);
}

// Rows give a workspace name and the file name suggested for saving it. Slashes, line breaks and
// the right-to-left override each become a hyphen, blanks at both ends go, ". hidden" loses its
// leading dot and blank so the file is not hidden, and a name left empty or equal to .. becomes
// Workspace; other characters, beyond ASCII too, stay.
void TestWorkspaceExport::suggestedFileName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain name") << "Site"
                                << "Site.tovik";
    QTest::newRow("a slash is no folder") << "Frontend/Backend"
                                          << "Frontend-Backend.tovik";
    QTest::newRow("a leading slash") << "/etc/passwd"
                                     << "-etc-passwd.tovik";
    QTest::newRow("empty name") << ""
                                << "Workspace.tovik";
    QTest::newRow("blanks only") << " \t "
                                 << "Workspace.tovik";
    QTest::newRow("dot dot") << ".."
                             << "Workspace.tovik";
    QTest::newRow("never hidden") << ". hidden"
                                  << "hidden.tovik";
    QTest::newRow("trimmed") << "  Site\t"
                             << "Site.tovik";
    QTest::newRow("a line break") << "Two\nLines"
                                  << "Two-Lines.tovik";
    QTest::newRow("a right-to-left override") << QStringLiteral("exe\u202Egnp") << "exe-gnp.tovik";
    QTest::newRow("letters beyond ASCII kept")
        << QStringLiteral("\u00C9t\u00E9 \U0001F680") << QStringLiteral("\u00C9t\u00E9 \U0001F680.tovik");
    // A file name holds 255 bytes: whole two-byte letters go from the end until the name fits.
    QTest::newRow("too long for a file name")
        << QString(200, QChar(0x00E9)) << QString(124, QChar(0x00E9)) + QStringLiteral(".tovik");
}

// For the long row: each é is two bytes in UTF-8, so 124 of them take 248 bytes and with the six
// of ".tovik" make 254, while 125 would reach 256, over the limit of 255.
void TestWorkspaceExport::suggestedFileName() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(WorkspaceExport::suggestedFileName(name), expected);
}

// Imports one export twice, the second time with the first result's name already taken. Each
// import must get its own new workspace id and step ids not in the source, no hot key, the other
// workspace fields unchanged and the step kinds equal, and the second gets the name Site 2.
void TestWorkspaceExport::importGivesFreshIdentity() {
    const Workspace source = coding::decodeWorkspace(json::parse(R"({
        "id": "5C3A1C52-8F0E-4A43-9B0E-2D3F4E5A6B7C", "name": "Site", "symbol": "globe",
        "closeCommand": "rm -rf /home/a/tmp", "keepAwake": true, "color": "teal",
        "hotKey": {"keyCode": 1, "modifiers": 256},
        "steps": [{"id": "11111111-1111-1111-1111-111111111111", "kind": {"type": "delay", "seconds": 1}},
                  {"id": "22222222-2222-2222-2222-222222222222", "kind": {"type": "delay", "seconds": 2}}]})"));
    const QByteArray bytes = WorkspaceExport(source, oldHome).encoded();
    const Workspace first = WorkspaceExport::importWorkspace(bytes, {}, newHome);
    // Passing first.name as an existing name forces the second import to be renamed.
    const Workspace second = WorkspaceExport::importWorkspace(bytes, {first.name}, newHome);

    QVERIFY(first.id != source.id && second.id != first.id);
    QVERIFY(!first.hotKey);
    QCOMPARE(first.symbol, source.symbol);
    QCOMPARE(first.closeCommand, source.closeCommand); // commands are never rewritten
    QCOMPARE(first.keepAwake, source.keepAwake);
    QCOMPARE(first.color, source.color);
    QCOMPARE(second.name, QStringLiteral("Site 2"));
    QCOMPARE(first.steps.size(), 2);
    // Every imported step id is checked against every source id, not only the one in the same
    // place.
    for (const Step& step : first.steps)
        for (const Step& original : source.steps)
            QVERIFY(step.id != original.id);
    QCOMPARE(first.steps[0].kind, source.steps[0].kind);
    QCOMPARE(first.steps[1].kind, source.steps[1].kind);
}

// Runs without a GUI; the .moc include supplies meta-object code for the Q_OBJECT class defined
// here.
QTEST_GUILESS_MAIN(TestWorkspaceExport)
#include "tst_workspaceexport.moc"
