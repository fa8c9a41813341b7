/*
 * Checks the JSON coding of workspaces, steps, step kinds, conditions, key combos and application
 * references. Text is read through json::parse and the coding::decode functions, written back
 * through coding::encode and json::write, and the results are compared. The round-trip tests
 * require a decoded workspace to compare equal, hash equally and write identical bytes when read
 * again. Data-driven cases pin down defaults, which optional keys are written, how unrecognized
 * keys are kept, the accepted UUID text forms, and the kind and coding path of each decoding
 * error. The display-name test installs a fake applications registry as the shared instance and
 * clears it afterwards.
 */
#include "core/common/Json.h"
#include "core/common/Uuid.h"
#include "core/model/WorkspaceJson.h"
#include "platform/applications/ApplicationsFake.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QTest>

using namespace tovik;
using Kind = json::DecodingError::Kind;

// Registers the error kind with Qt's meta-type system so that readingErrors_data can use it as a
// column type and readingErrors can QFETCH it.
Q_DECLARE_METATYPE(tovik::json::DecodingError::Kind)

namespace {

// Parses text and decodes it as one workspace object, so any parse or decode error propagates
// straight into the calling test.
Workspace readWorkspace(const QByteArray& text) {
    return coding::decodeWorkspace(json::parse(text));
}

// Encodes and writes to bytes; the byte checks below depend on this output format, such as a space
// on each side of the colon and slashes escaped as \/.
QByteArray writeWorkspace(const Workspace& w) {
    return json::write(coding::encode(w));
}

// The path of an error as "a.0.b" text, the missing key appended for key-not-found.
QString pathText(const json::DecodingError& e) {
    // For example, a coding path of index 0, key steps, index 0, key kind, with the missing key
    // type, joins to "0.steps.0.kind.type"; an error at the top level gives an empty string.
    QStringList parts;
    for (const auto& c : e.codingPath())
        parts.append(c.isIndex() ? QString::number(c.indexValue()) : c.keyName());
    // For KeyNotFound the path stops at the enclosing object, so the missing key is appended to
    // make the expected paths name the absent key itself.
    if (e.kind() == Kind::KeyNotFound)
        parts.append(e.missingKey());
    return parts.join(QLatin1Char('.'));
}

// One workspace holding every step kind, condition and application reference.
QByteArray everyKindWorkspace() {
    // qFatal aborts the whole test run instead of failing one case, because every test that reads
    // this fixture would be meaningless without it.
    QFile file(test::sourcePath(QStringLiteral("tests/core/model/fixtures/every-kind-workspace.json")));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture missing");
    return file.readAll();
}

} // namespace

class TestWorkspaceJson : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Decodes the fixture, writes it, decodes the output again, and requires equality, equal
    // hashes and byte-identical rewriting, so writing must be deterministic.
    void everyKindRoundTrips() {
        const Workspace first = readWorkspace(everyKindWorkspace());
        // The count ties the test to the fixture's contents; adding or removing a step there means
        // updating this number.
        QCOMPARE(first.steps.size(), 18);
        const QByteArray written = writeWorkspace(first);
        const Workspace second = readWorkspace(written);
        QCOMPARE(second, first);
        QCOMPARE(qHash(second), qHash(first));
        QCOMPARE(writeWorkspace(second), written);

        // Workspace ids are written in upper case, matching uuidText in the UUID test below.
        QVERIFY(written.contains(R"("id" : "5C3A1C52-8F0E-4A43-9B0E-2D3F4E5A6B7C")"));
        QVERIFY(written.contains(R"("name" : "Everything \/ all")"));
        // Slashes inside strings come out escaped as \/, so URL checks must look for the escaped
        // form.
        QVERIFY(written.contains(R"("target" : "file:\/\/\/home\/me\/Projects\/Site\/")"));
        // Absent optionals are left out of the output rather than written as null.
        QVERIFY(!written.contains("null"));
        // Keys of every object come out in ascending order.
        const qsizetype closeCommand = written.indexOf("\"closeCommand\"");
        const qsizetype color = written.indexOf("\"color\"");
        const qsizetype steps = written.indexOf("\"steps\"");
        const qsizetype symbol = written.indexOf("\"symbol\"");
        // Only the positions of a few keys are compared; the top-level keys are sampled across the
        // alphabet, and one nested pair inside a step kind is also checked.
        QVERIFY(closeCommand < color && color < steps && steps < symbol);
        QVERIFY(written.indexOf("\"application\"") < written.indexOf("\"args\""));
    }

    // Only the name is required; everything else takes a default.
    void minimalWorkspaceGetsDefaults() {
        const Workspace w = readWorkspace(R"({"name": "Site"})");
        // A missing id is replaced by a newly generated one instead of staying null.
        QVERIFY(!w.id.isNull());
        QCOMPARE(w.name, QStringLiteral("Site"));
        QVERIFY(!w.symbol && !w.closeCommand && !w.hotKey && !w.keepAwake && !w.color);
        QVERIFY(w.steps.isEmpty());

        const QJsonObject o = coding::encode(w);
        // The encoded object holds id, name and steps even when steps is empty, while the empty
        // optionals add no keys.
        QCOMPARE(o.keys(), (QStringList{"id", "name", "steps"}));
        QCOMPARE(o.value("steps").toArray().size(), 0);
        // Each read generates its own id, so two reads of the same id-less text differ.
        QCOMPARE(readWorkspace(R"({"name": "Site"})").id == w.id, false);
    }

    // The expected output is compared as a parsed object, so its spacing and key order do not
    // matter; only the set of keys and their values count.
    void optionalValuesKeepTheirShape_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        // A missing timeout defaults to 60.
        QTest::newRow("waitFor without timeout gets 60")
            << QByteArray(R"({"type": "waitFor", "condition": {"type": "port", "port": 3000}})")
            << QByteArray(R"({"condition":{"port":3000,"type":"port"},"timeout":60,"type":"waitFor"})");
        // A null timeout is treated like a missing one and also becomes 60.
        QTest::newRow("waitFor with null timeout gets 60")
            << QByteArray(
                   R"({"type": "waitFor", "condition": {"type": "port", "port": 3000}, "timeout": null})")
            << QByteArray(R"({"condition":{"port":3000,"type":"port"},"timeout":60,"type":"waitFor"})");
        // Zero is a real value and is not replaced by the default.
        QTest::newRow("timeout zero stays zero")
            << QByteArray(R"({"type": "waitFor", "condition": {"type": "port", "port": 1}, "timeout": 0})")
            << QByteArray(R"({"condition":{"port":1,"type":"port"},"timeout":0,"type":"waitFor"})");
        // An empty args list is omitted on writing, so a missing args key and an empty one encode
        // alike.
        QTest::newRow("empty args are left out")
            << QByteArray(
                   R"({"type": "openApp", "application": {"type": "name", "value": "Safari"}, "args": []})")
            << QByteArray(R"({"application":{"type":"name","value":"Safari"},"type":"openApp"})");
        QTest::newRow("args keep their order")
            << QByteArray(
                   R"({"type": "openApp", "application": {"type": "name", "value": "X"}, "args": ["b", "a"]})")
            << QByteArray(R"({"application":{"type":"name","value":"X"},"args":["b","a"],"type":"openApp"})");
        // Unlike args, an empty applications list is written out.
        QTest::newRow("empty quitApps keeps its list")
            << QByteArray(R"({"type": "quitApps", "applications": []})")
            << QByteArray(R"({"applications":[],"type":"quitApps"})");
        QTest::newRow("empty setAudio is the tag alone")
            << QByteArray(R"({"type": "setAudio"})") << QByteArray(R"({"type":"setAudio"})");
        // At the step-kind level, keys that belong to other kinds are discarded, not kept as
        // unknown keys.
        QTest::newRow("keys of another kind are dropped")
            << QByteArray(
                   R"({"type": "openPath", "path": "file:\/\/\/a/", "cwd": "file:\/\/\/b/", "args": ["x"]})")
            << QByteArray(R"({"path":"file:\/\/\/a/","type":"openPath"})");
        QTest::newRow("condition drops foreign keys")
            << QByteArray(R"({"type": "waitFor", "timeout": 5,
                 "condition": {"type": "repoClean", "path": "file:\/\/\/s/", "command": "git status"}})")
            << QByteArray(
                   R"({"condition":{"path":"file:\/\/\/s/","type":"repoClean"},"timeout":5,"type":"waitFor"})");
        // Numbers are not rounded to integers when the field allows fractions.
        QTest::newRow("fractional numbers stay fractional")
            << QByteArray(R"({"type": "delay", "seconds": 2.5})")
            << QByteArray(R"({"seconds":2.5,"type":"delay"})");
    }
    void optionalValuesKeepTheirShape() {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        // Decodes just the step kind, without a surrounding step or workspace.
        const StepKind kind = coding::decodeKind(json::parse(input));
        QCOMPARE(coding::encode(kind), QJsonDocument::fromJson(expected).object());
    }

    // Keys this version does not know (a person's notes, a newer version's fields) survive a
    // read and a write on workspaces and on steps, as they stand; a known key is never taken
    // for one of them.
    void unknownKeysRoundTrip_data() {
        // The workspace text and the sorted names of the keys that should be reported as unknown
        // at the workspace level and on the first step.
        QTest::addColumn<QByteArray>("workspace");
        QTest::addColumn<QStringList>("workspaceExtras");
        QTest::addColumn<QStringList>("stepExtras");

        QTest::newRow("none")
            << QByteArray(R"({"name": "Site", "steps": [{"kind": {"type": "delay", "seconds": 1}}]})")
            << QStringList{} << QStringList{};
        // Covers every JSON value type as an unknown value, including nested lists and objects.
        QTest::newRow("text, number, Boolean, null, list and object")
            << QByteArray(
                   R"({"name": "Site", "notes": "call Ann", "priority": 2, "pinned": true, "later": null,
                             "tags": ["a", 1], "meta": {"by": "agent", "at": [1.5]},
                             "steps": [{"kind": {"type": "delay", "seconds": 1}, "owner": "ops"}]})")
            << QStringList{"later", "meta", "notes", "pinned", "priority", "tags"} << QStringList{"owner"};
        // This integer is above the range a double holds exactly, so the check at the end of the
        // test looks for its exact digits in the written text.
        QTest::newRow("a whole number beyond a double's exact range")
            << QByteArray(R"({"name": "Site", "ticket": 9007199254740993, "steps": []})")
            << QStringList{"ticket"} << QStringList{};
        // Known keys set to null, such as symbol, color and onlyIf, must not be mistaken for
        // unknown keys; only x is unknown here.
        QTest::newRow("known keys with null stay known")
            << QByteArray(R"({"name": "Site", "symbol": null, "color": null,
                             "steps": [{"kind": {"type": "delay", "seconds": 1}, "onlyIf": null, "x": 1}]})")
            << QStringList{} << QStringList{"x"};
    }
    void unknownKeysRoundTrip() {
        QFETCH(QByteArray, workspace);
        QFETCH(QStringList, workspaceExtras);
        QFETCH(QStringList, stepExtras);
        // Keeps the input as a plain JSON object so that each unknown value can be compared with
        // what the writer produced.
        const QJsonObject given = QJsonDocument::fromJson(workspace).object();
        const Workspace read = readWorkspace(workspace);
        // The expected lists are given in ascending order to match the order keys() returns.
        QCOMPARE(read.unknownKeys.keys(), workspaceExtras);
        const QByteArray written = json::write(coding::encode(read));
        const QJsonObject back = json::parse(written).toJsonValue().toObject();
        // Each unknown key must come back with the same value it was given, whatever its type.
        for (const QString& key : workspaceExtras)
            QCOMPARE(back.value(key), given.value(key));
        // The ticket row has an empty step list, so step-level checks run only where a step
        // exists.
        if (!read.steps.isEmpty()) {
            QCOMPARE(read.steps.first().unknownKeys.keys(), stepExtras);
            const QJsonObject step = back.value("steps").toArray().first().toObject();
            for (const QString& key : stepExtras)
                QCOMPARE(step.value(key), given.value("steps").toArray().first().toObject().value(key));
        }
        // Read again, the same workspace: nothing gained or lost on the way.
        QCOMPARE(coding::decodeWorkspace(json::parse(written)), read);
        if (workspaceExtras.contains("ticket"))
            QVERIFY2(written.contains("\"ticket\" : 9007199254740993"), written.constData());
    }

    // A change to a key this version does not know is a change of the workspace: a file edited
    // only there is taken in, and the difference is kept.
    void unknownKeysTakePartInEquality() {
        // Both texts carry the same fixed id; without it each read would generate its own id, and
        // the two would differ for that reason alone.
        const Workspace a =
            readWorkspace(R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "Site", "notes": 1})");
        const Workspace b =
            readWorkspace(R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "Site", "notes": 2})");
        QVERIFY(a != b);
        QVERIFY(qHash(a) != qHash(b));
    }

    // A step's unknown key, here notes, is kept alongside the defaults.
    void stepDefaultsAndFlags() {
        const Step step =
            coding::decodeStep(json::parse(R"({"kind": {"type": "delay", "seconds": 2}, "notes": 1})"));
        // A missing enabled key defaults to true, and a missing id is generated.
        QVERIFY(step.enabled);
        QVERIFY(!step.id.isNull());
        const QJsonObject o = coding::encode(step);
        // enabled is written even when it holds the default true, unlike the workspace optionals,
        // which are left out when absent.
        QCOMPARE(o.keys(), (QStringList{"enabled", "id", "kind", "notes"}));

        // An empty name is accepted, and an explicit false for keepAwake is kept as a set value.
        const Workspace w = readWorkspace(
            R"({"name": "", "keepAwake": false, "steps": [{"enabled": false, "kind": {"type": "setAudio"}}]})");
        // keepAwake is an optional, so false here is distinct from absent.
        QCOMPARE(w.keepAwake, std::optional<bool>(false));
        QCOMPARE(w.name, QString());
        // A set false is written back as false instead of being dropped.
        QCOMPARE(coding::encode(w).value("keepAwake"), QJsonValue(false));
        QCOMPARE(coding::encode(w.steps.first()).value("enabled"), QJsonValue(false));
        // A null keepAwake reads as absent, and a null steps list is accepted rather than
        // rejected.
        QVERIFY(!readWorkspace(R"({"name": "a", "keepAwake": null, "steps": null})").keepAwake);
    }

    // Copies compare equal, and changing one field, even one nested inside a step, breaks
    // equality.
    void equalityFollowsEveryField() {
        const Workspace a = readWorkspace(everyKindWorkspace());
        Workspace b = a;
        QCOMPARE(a, b);
        b.id = QUuid::createUuid();
        QVERIFY(a != b);
        b = a;
        // This relies on the fixture's first step having a windowFrame, because the optional is
        // dereferenced directly.
        b.steps[0].windowFrame->width += 1;
        QVERIFY(a != b);

        const Condition port = coding::decodeCondition(json::parse(R"({"type": "port", "port": 5174})"));
        const Condition portFree =
            coding::decodeCondition(json::parse(R"({"type": "portFree", "port": 5174})"));
        // Two conditions with the same payload but different tags are unequal, so the tag takes
        // part in equality.
        QVERIFY(!(port == portFree));
    }

    // Only the dashed 8-4-4-4-12 hexadecimal form is accepted, in either case; braces, a missing
    // or shifted dash, a non-hex digit and an empty string are rejected.
    void uuidsAreReadInEitherCaseAndWrittenUpper_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("upper") << "E621E1F8-C36C-495A-93FC-0C247A3E6E5F" << true;
        QTest::newRow("lower") << "e621e1f8-c36c-495a-93fc-0c247a3e6e5f" << true;
        QTest::newRow("braces") << "{e621e1f8-c36c-495a-93fc-0c247a3e6e5f}" << false;
        QTest::newRow("no dashes") << "e621e1f8c36c495a93fc0c247a3e6e5f" << false;
        QTest::newRow("dash moved") << "e621e1f-8c36c-495a-93fc-0c247a3e6e5f" << false;
        QTest::newRow("not hex") << "g621e1f8-c36c-495a-93fc-0c247a3e6e5f" << false;
        QTest::newRow("empty") << "" << false;
    }
    void uuidsAreReadInEitherCaseAndWrittenUpper() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto uuid = parseUuid(text);
        QCOMPARE(uuid.has_value(), valid);
        // Accepted text is always written back in upper case.
        if (valid)
            QCOMPARE(uuidText(*uuid), text.toUpper());
    }

    // Each row gives the error kind, the dotted coding path from pathText, and an optional exact
    // message. KeyNotFound means an absent key, ValueNotFound a null value, TypeMismatch a wrong
    // JSON type, and DataCorrupted a value of the right type that is still invalid.
    void readingErrors_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("description");

        // Wraps extra keys into a one-element array holding a workspace named W, because
        // decodeWorkspaces reads an array; for example, ws with "id": "123" gives [{"name": "W",
        // "id": "123"}], so paths start at 0.
        auto ws = [](const char* inner) { return QByteArray("[{\"name\": \"W\", ") + inner + "}]"; };
        // Further wraps a kind object into a single step, so its paths start at 0.steps.0.kind.
        auto step = [&ws](const char* kind) {
            return ws((QByteArray("\"steps\": [{\"kind\": ") + kind + "}]").constData());
        };

        QTest::newRow("workspace without name")
            << QByteArray(R"([{"id": "5C3A1C52-8F0E-4A43-9B0E-2D3F4E5A6B7C"}])") << Kind::KeyNotFound
            << "0.name"
            << "";
        QTest::newRow("null name") << QByteArray(R"([{"name": null}])") << Kind::ValueNotFound << "0.name"
                                   << "";
        QTest::newRow("array for name") << QByteArray(R"([{"name": []}])") << Kind::TypeMismatch << "0.name"
                                        << "";
        QTest::newRow("bad workspace id") << ws(R"("id": "123")") << Kind::DataCorrupted << "0.id"
                                          << "";
        QTest::newRow("string for enabled")
            << ws(R"("steps": [{"enabled": "yes", "kind": {"type": "setAudio"}}])") << Kind::TypeMismatch
            << "0.steps.0.enabled"
            << "";
        QTest::newRow("step without kind")
            << ws(R"("steps": [{"enabled": true}])") << Kind::KeyNotFound << "0.steps.0.kind"
            << "";
        // Enum-like text values are case-sensitive, so a miscased onClose value is rejected as
        // corrupted rather than as a type error.
        QTest::newRow("onClose in the wrong case")
            << ws(R"("steps": [{"onClose": "Quit", "kind": {"type": "setAudio"}}])") << Kind::DataCorrupted
            << "0.steps.0.onClose"
            << "";
        QTest::newRow("keyCode as a string") << ws(R"("hotKey": {"keyCode": "12", "modifiers": 256})")
                                             << Kind::TypeMismatch << "0.hotKey.keyCode"
                                             << "";
        // A negative number has the right JSON type but is outside the unsigned range, hence
        // DataCorrupted.
        QTest::newRow("keyCode negative") << ws(R"("hotKey": {"keyCode": -1, "modifiers": 256})")
                                          << Kind::DataCorrupted << "0.hotKey.keyCode"
                                          << "";
        QTest::newRow("modifiers beyond 32 bits")
            << ws(R"("hotKey": {"keyCode": 1, "modifiers": 4294967296})") << Kind::DataCorrupted
            << "0.hotKey.modifiers"
            << "";
        // A fractional keyCode is DataCorrupted, while a fractional port further down is a
        // TypeMismatch; the two fields report this case differently.
        QTest::newRow("keyCode fraction") << ws(R"("hotKey": {"keyCode": 1.5, "modifiers": 0})")
                                          << Kind::DataCorrupted << "0.hotKey.keyCode"
                                          << "";
        QTest::newRow("hotKey without modifiers")
            << ws(R"("hotKey": {"keyCode": 1})") << Kind::KeyNotFound << "0.hotKey.modifiers"
            << "";
        QTest::newRow("windowFrame without height")
            << ws(R"("steps": [{"kind": {"type": "setAudio"}, "windowFrame": {"x": 1, "y": 1, "width": 1}}])")
            << Kind::KeyNotFound << "0.steps.0.windowFrame.height"
            << "";
        QTest::newRow("kind without type")
            << step(R"({"seconds": 1})") << Kind::KeyNotFound << "0.steps.0.kind.type"
            << "";
        QTest::newRow("kind tag in the wrong case")
            << step(R"({"type": "openapp"})") << Kind::DataCorrupted << "0.steps.0.kind.type"
            << "Unknown Step.Kind type 'openapp'";
        QTest::newRow("openLatest without pattern")
            << step(R"({"type": "openLatest", "folder": "file:\/\/\/m/"})") << Kind::KeyNotFound
            << "0.steps.0.kind.pattern"
            << "";
        QTest::newRow("null required payload") << step(R"({"type": "runCommand", "script": null})")
                                               << Kind::ValueNotFound << "0.steps.0.kind.script"
                                               << "";
        QTest::newRow("string for seconds")
            << step(R"({"type": "delay", "seconds": "2"})") << Kind::TypeMismatch << "0.steps.0.kind.seconds"
            << "";
        QTest::newRow("object for script") << step(R"({"type": "runCommand", "script": {}})")
                                           << Kind::TypeMismatch << "0.steps.0.kind.script"
                                           << "";
        QTest::newRow("URL that does not parse") << step(R"({"type": "openPath", "path": "not a url"})")
                                                 << Kind::DataCorrupted << "0.steps.0.kind.path"
                                                 << "";
        // The path reaches into arrays, naming the index of the offending element, here 1.
        QTest::newRow("args holding a number")
            << step(R"({"type": "openApp", "application": {"type": "name", "value": "X"}, "args": ["a", 1]})")
            << Kind::TypeMismatch << "0.steps.0.kind.args.1"
            << "";
        QTest::newRow("application tag in the wrong case")
            << step(R"({"type": "openApp", "application": {"type": "Name", "value": "X"}})")
            << Kind::DataCorrupted << "0.steps.0.kind.application.type"
            << "Unknown ApplicationRef type 'Name'";
        QTest::newRow("application without value")
            << step(R"({"type": "openApp", "application": {"type": "name"}})") << Kind::KeyNotFound
            << "0.steps.0.kind.application.value"
            << "";
        QTest::newRow("application path that does not parse")
            << step(R"({"type": "openApp", "application": {"type": "path", "value": "a b"}})")
            << Kind::DataCorrupted << "0.steps.0.kind.application.value"
            << "";
        QTest::newRow("quitApps entry without type")
            << step(
                   R"({"type": "quitApps", "applications": [{"type": "name", "value": "A"}, {"value": "B"}]})")
            << Kind::KeyNotFound << "0.steps.0.kind.applications.1.type"
            << "";
        QTest::newRow("browser with a number value")
            << step(R"({"type": "openURL", "url": "http:\/\/x/", "browser": {"type": "name", "value": 3}})")
            << Kind::TypeMismatch << "0.steps.0.kind.browser.value"
            << "";
        QTest::newRow("port as a string")
            << step(R"({"type": "waitFor", "condition": {"type": "port", "port": "5174"}})")
            << Kind::TypeMismatch << "0.steps.0.kind.condition.port"
            << "";
        QTest::newRow("port as a fraction")
            << step(R"({"type": "waitFor", "condition": {"type": "port", "port": 3000.5}})")
            << Kind::TypeMismatch << "0.steps.0.kind.condition.port"
            << "";
        QTest::newRow("unknown condition")
            << step(R"({"type": "waitFor", "condition": {"type": "Port", "port": 1}})") << Kind::DataCorrupted
            << "0.steps.0.kind.condition.type"
            << "Unknown Condition type 'Port'";
        // A condition under onlyIf sits on the step, so its path has no kind segment.
        QTest::newRow("condition without payload")
            << ws(R"("steps": [{"kind": {"type": "setAudio"}, "onlyIf": {"type": "pathExists"}}])")
            << Kind::KeyNotFound << "0.steps.0.onlyIf.path"
            << "";
        QTest::newRow("waitFor without condition")
            << step(R"({"type": "waitFor", "timeout": 3})") << Kind::KeyNotFound << "0.steps.0.kind.condition"
            << "";
        // A single object at the top is rejected because a list of workspaces is expected; the
        // path is empty.
        QTest::newRow("object at the top") << QByteArray(R"({"name": "W"})") << Kind::TypeMismatch << ""
                                           << "";
        // Text that fails to parse reports an empty path and a fixed message, as does text made
        // only of blanks.
        QTest::newRow("not JSON") << QByteArray("[{") << Kind::DataCorrupted << ""
                                  << "The given data was not valid JSON.";
        QTest::newRow("blanks only") << QByteArray(" \n") << Kind::DataCorrupted << ""
                                     << "The given data was not valid JSON.";
    }
    // Every row must throw json::DecodingError; any other exception is not caught here and escapes
    // the test.
    void readingErrors() {
        QFETCH(QByteArray, input);
        QFETCH(Kind, kind);
        QFETCH(QString, path);
        QFETCH(QString, description);
        try {
            coding::decodeWorkspaces(json::parse(input));
            // Reached only when decoding succeeds, which every row treats as a failure.
            QFAIL("reading should have failed");
        } catch (const json::DecodingError& e) {
            QCOMPARE(e.kind(), kind);
            QCOMPARE(pathText(e), path);
            // An empty description means the message is not checked.
            if (!description.isEmpty())
                QCOMPARE(e.debugDescription(), description);
        }
    }

    // A port written as 3000.0 is accepted because its value is integral.
    void portAcceptsIntegralNumbers() {
        const Condition c = coding::decodeCondition(json::parse(R"({"type": "port", "port": 3000.0})"));
        QCOMPARE(std::get<Condition::Port>(c.value).port, 3000);
        const KeyCombo combo =
            coding::decodeKeyCombo(json::parse(R"({"keyCode": 4294967295, "modifiers": 0})"));
        // The largest unsigned 32-bit value is still accepted for keyCode; one more is rejected,
        // as the modifiers row above shows.
        QCOMPARE(combo.keyCode, 4294967295u);
    }

    void displayNames_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("name");
        // An identifier that the registry knows yields the name of the registry entry.
        QTest::newRow("installed identifier gives the entry's name")
            << QByteArray(R"({"type": "bundleIdentifier", "value": "code"})") << "Visual Studio Code";
        // An identifier that the registry does not know is shown as it is.
        QTest::newRow("unknown identifier gives itself")
            << QByteArray(R"({"type": "bundleIdentifier", "value": "com.microsoft.VSCode"})")
            << "com.microsoft.VSCode";
        // The display name is the last path component with its extension removed; the trailing
        // slash does not produce an empty name.
        QTest::newRow("path gives the file name without extension")
            << QByteArray(R"({"type": "path", "value": "file:\/\/\/Applications/Blender.app/"})")
            << "Blender";
        // Percent-encoding in the path is decoded before the name is taken.
        QTest::newRow("encoded path is decoded")
            << QByteArray(R"({"type": "path", "value": "file:\/\/\/opt/My%20Tool.desktop"})") << "My Tool";
        QTest::newRow("name is itself") << QByteArray(R"({"type": "name", "value": "Slack"})") << "Slack";
    }
    void displayNames() {
        QFETCH(QByteArray, input);
        QFETCH(QString, name);
        // The fake holds one entry with an identifier, a display name and a desktop file path, and
        // it is shared by every row.
        auto fake = std::make_shared<platform::FakeApplications>();
        fake->addEntry({QStringLiteral("code"), QStringLiteral("Visual Studio Code"),
                        QStringLiteral("/usr/share/applications/code.desktop")});
        // The fake becomes the shared registry that displayName resolves identifiers through.
        platform::Applications::setShared(fake);
        QCOMPARE(coding::decodeApplicationRef(json::parse(input)).displayName(), name);
        // Clears the shared registry so that later tests do not see the fake.
        platform::Applications::setShared(nullptr);
    }
};

// Runs the tests without a GUI application; the moc include is needed because the class with
// Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestWorkspaceJson)
#include "tst_workspacejson.moc"
