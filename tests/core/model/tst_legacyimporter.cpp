/*
 * Tests LegacyImporter, which reads project and settings property lists and turns each usable
 * project into a Workspace with an ordered list of Steps. The helpers build libplist nodes from
 * QVariant values (nodeFor), write them as XML or binary files (writePlist) and compare the
 * produced steps without their generated ids (compareSteps). Small table-driven slots check the
 * value readers flag and text, the parsing of "open -a" commands, and the single open step.
 * Scenario slots write whole places into temporary folders and check the resulting workspace
 * names, their order and their steps, the fallback when settings are unusable, which of several
 * places is used, and how the data folder is found from HOME and XDG_DATA_HOME.
 */
#include "core/common/Text.h"
#include "core/model/LegacyImporter.h"
#include "core/model/WorkspaceQueries.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace tovik;

// Registered so QList<Step> can serve as a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(QList<tovik::Step>)

namespace {

// Lets a Node free the tree's root with plist_free when it leaves scope. Items that nodeFor
// appends to arrays or sets in dictionaries are owned by their container and are freed with it.
struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Node = std::unique_ptr<void, PlistDeleter>;

// A property-list node for a test value; an invalid QVariant stands for a missing value.
plist_t nodeFor(const QVariant& value) {
    // A QVariant type not listed below, including an invalid QVariant, gives nullptr, which the
    // tests use as a missing value.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool());
    case QMetaType::ULongLong:
        return plist_new_uint(value.toULongLong());
    case QMetaType::LongLong:
        // The cast keeps all 64 bits, so -1 is stored as the unsigned 18446744073709551615 and the
        // lowest qlonglong as 9223372036854775808.
        return plist_new_uint(static_cast<uint64_t>(value.toLongLong()));
    case QMetaType::Double:
        return plist_new_real(value.toDouble());
    case QMetaType::QString:
        // libplist takes UTF-8, so non-ASCII keys and values survive the round trip.
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::QVariantList: {
        plist_t array = plist_new_array();
        for (const QVariant& item : value.toList())
            plist_array_append_item(array, nodeFor(item));
        return array;
    }
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            plist_dict_set_item(dict, it.key().toUtf8().constData(), nodeFor(it.value()));
        return dict;
    }
    default:
        return nullptr;
    }
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // Parent folders are created first. The write must store every byte, or the test fails.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Serialises the tree in the chosen format. Each format's buffer must be released with that
// format's own free function, so the same flag selects both calls.
void writePlist(const QString& path, const QVariant& value, bool binary) {
    const Node root(nodeFor(value));
    char* data = nullptr;
    uint32_t length = 0;
    if (binary)
        plist_to_bin(root.get(), &data, &length);
    else
        plist_to_xml(root.get(), &data, &length);
    // data stays null if serialisation gave nothing, which would happen for a null root.
    QVERIFY(data);
    const QByteArray bytes(data, length);
    if (binary)
        plist_to_bin_free(data);
    else
        plist_to_xml_free(data);
    writeFile(path, bytes);
}

LegacyImporter::Sources placeIn(const QString& folder) {
    // One place holds two files: projects.plist first and settings.plist second. Both are given as
    // plain file URLs.
    return {FileUrl::fromLocalPath(folder + QStringLiteral("/projects.plist"), false),
            FileUrl::fromLocalPath(folder + QStringLiteral("/settings.plist"), false)};
}

QVariantMap project(const QString& filePath, const QVariantMap& more = {}) {
    QVariantMap p = more;
    // filePath is inserted last, so it always overrides a filePath key in more.
    p.insert(QStringLiteral("filePath"), filePath);
    return p;
}

Step step(StepKind kind) {
    // The id stays null here. This is fine for expected steps, because compareSteps clears the
    // actual ids before comparing.
    Step s;
    s.kind = std::move(kind);
    return s;
}

QString quoted(const QString& path) {
    // The product's own shell quoting is used. The openStep rows show its form: a path in single
    // quotes, with a single quote inside written as '\''.
    return tovik::text::shellQuoted(path);
}

FileUrl file(const QString& path) {
    return FileUrl::fromLocalPath(path, false);
}
FileUrl dir(const QString& path) {
    return FileUrl::fromLocalPath(path, true);
}

// Compares steps ignoring their ids, which must be set and distinct.
void compareSteps(const QList<Step>& actual, const QList<Step>& expected) {
    // Each actual id must be non-null, and the set must be as large as the list, which proves the
    // ids are distinct.
    QSet<QUuid> ids;
    for (const Step& s : actual) {
        QVERIFY(!s.id.isNull());
        ids.insert(s.id);
    }
    QCOMPARE(ids.size(), actual.size());
    // The readable summaries are compared first, so a mismatch shows both step lists as text. That
    // QCOMPARE also returns on unequal lengths, which makes expected.at(i) below stay in range.
    QStringList actualText, expectedText;
    for (const Step& s : actual)
        actualText.append(summary(s.kind));
    for (const Step& s : expected)
        expectedText.append(summary(s.kind));
    QCOMPARE(actualText, expectedText);
    for (qsizetype i = 0; i < actual.size(); ++i) {
        Step withoutId = actual.at(i);
        // The id is cleared so that full equality checks every other field.
        withoutId.id = QUuid();
        QVERIFY2(withoutId == expected.at(i),
                 qPrintable(QStringLiteral("step %1: %2").arg(i).arg(actualText.at(i))));
    }
}

QStringList names(const QList<Workspace>& workspaces) {
    QStringList result;
    for (const Workspace& w : workspaces)
        result.append(w.name);
    return result;
}

} // namespace

class TestLegacyImporter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Only these count as true: Boolean true, an integer of exactly 1, a real whose integer part
    // is 1 (1.9 passes, 0.99 does not), and the text "1" or "true" in any letter case. NaN,
    // infinity, values beyond the integer range, other texts such as "YES" or " 1", arrays and
    // missing values all give false.
    void flag_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("expected");

        QTest::newRow("missing") << QVariant() << false;
        QTest::newRow("Boolean true") << QVariant(true) << true;
        QTest::newRow("Boolean false") << QVariant(false) << false;
        QTest::newRow("number 1") << QVariant(qulonglong(1)) << true;
        QTest::newRow("number 0") << QVariant(qulonglong(0)) << false;
        QTest::newRow("number 2") << QVariant(qulonglong(2)) << false;
        QTest::newRow("negative number") << QVariant(qlonglong(-1)) << false;
        QTest::newRow("largest negative number") << QVariant(std::numeric_limits<qlonglong>::min()) << false;
        QTest::newRow("real 1.9 drops its fraction") << QVariant(1.9) << true;
        QTest::newRow("real 0.99") << QVariant(0.99) << false;
        QTest::newRow("real -0.5") << QVariant(-0.5) << false;
        QTest::newRow("real NaN") << QVariant(std::nan("")) << false;
        QTest::newRow("real infinity") << QVariant(std::numeric_limits<double>::infinity()) << false;
        QTest::newRow("real beyond any integer") << QVariant(1e300) << false;
        QTest::newRow("text 1") << QVariant(QStringLiteral("1")) << true;
        QTest::newRow("text TRUE") << QVariant(QStringLiteral("TRUE")) << true;
        QTest::newRow("text true") << QVariant(QStringLiteral("true")) << true;
        QTest::newRow("text YES") << QVariant(QStringLiteral("YES")) << false;
        QTest::newRow("text with a space") << QVariant(QStringLiteral(" 1")) << false;
        QTest::newRow("array") << QVariant(QVariantList{true}) << false;
    }
    void flag() {
        QFETCH(QVariant, value);
        QFETCH(bool, expected);
        const Node node(nodeFor(value));
        // For the "missing" row, node.get() is nullptr.
        QCOMPARE(LegacyImporter::flag(node.get()), expected);
    }

    // Only string nodes give a value, and the empty string counts as present. The exact lower-case
    // text "(null)" is read as missing, while "(NULL)" is kept as ordinary text.
    void text_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("expected");

        QTest::newRow("missing") << QVariant() << false << "";
        QTest::newRow("text") << QVariant(QStringLiteral("npm start")) << true << "npm start";
        QTest::newRow("empty text") << QVariant(QString()) << true << "";
        QTest::newRow("(null)") << QVariant(QStringLiteral("(null)")) << false << "";
        QTest::newRow("(NULL) is a text") << QVariant(QStringLiteral("(NULL)")) << true << "(NULL)";
        QTest::newRow("non-ASCII text") << QVariant(QString::fromUtf8("caf\u00e9 \u2192")) << true
                                        << QString::fromUtf8("caf\u00e9 \u2192");
        QTest::newRow("number") << QVariant(qulonglong(1)) << false << "";
        QTest::newRow("Boolean") << QVariant(true) << false << "";
    }
    void text() {
        QFETCH(QVariant, value);
        QFETCH(bool, present);
        QFETCH(QString, expected);
        const Node node(nodeFor(value));
        const std::optional<QString> result = LegacyImporter::text(node.get());
        QCOMPARE(result.has_value(), present);
        if (present)
            QCOMPARE(*result, expected);
    }

    // The accepted form is the word "open" (case-sensitive), then "-a", then one application name,
    // with optional whitespace around and between them. The name may be in single or double
    // quotes, which may then hold spaces and the other quote mark, or it may be bare, with no
    // spaces. An unclosed quote, a missing name or any word after the name gives no result.
    void openApplicationName_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("name");

        QTest::newRow("single-quoted name with spaces")
            << "open -a 'Visual Studio Code'" << true << "Visual Studio Code";
        QTest::newRow("double-quoted name") << "open -a \"Sublime Text\"" << true << "Sublime Text";
        QTest::newRow("bare name") << "open -a Xcode" << true << "Xcode";
        QTest::newRow("spaces and tabs around") << " \topen  -a\t Xcode \t" << true << "Xcode";
        QTest::newRow("no space after -a") << "open -aXcode" << true << "Xcode";
        QTest::newRow("other quote inside the name") << "open -a 'Bob\"s Editor'" << true << "Bob\"s Editor";
        QTest::newRow("spaces after the closing quote") << "open -a 'Code'  " << true << "Code";
        QTest::newRow("unquoted name with spaces") << "open -a Visual Studio Code" << false << "";
        QTest::newRow("bundle identifier") << "open -b com.microsoft.VSCode" << false << "";
        QTest::newRow("editor command") << "code" << false << "";
        QTest::newRow("Open is case-sensitive") << "Open -a Xcode" << false << "";
        QTest::newRow("no application") << "open -a" << false << "";
        QTest::newRow("no closing quote") << "open -a 'Visual Studio Code" << false << "";
        QTest::newRow("arguments after the name") << "open -a 'Code' --args -n" << false << "";
        QTest::newRow("open alone") << "open" << false << "";
    }
    void openApplicationName() {
        QFETCH(QString, command);
        QFETCH(bool, found);
        QFETCH(QString, name);
        const std::optional<QString> result = LegacyImporter::openApplicationName(command);
        QCOMPARE(result.has_value(), found);
        if (found)
            QCOMPARE(*result, name);
    }

    // If openApplicationName finds a name, the step opens that application on the target.
    // Otherwise the command runs with the quoted target path added, in the folder given as the
    // third argument. Example: "subl -n" with "/home/me/Bob's App" becomes "subl -n
    // '/home/me/Bob'\''s App'", run in "/home/me".
    void openStep_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QList<Step>>("expected");

        const FileUrl myProject = dir(QStringLiteral("/home/me/My Project"));
        const FileUrl bobs = dir(QStringLiteral("/home/me/Bob's App"));
        const FileUrl home = dir(QStringLiteral("/home/me"));
        QTest::newRow("open -a opens the application on the path")
            << "open -a 'Visual Studio Code'" << myProject.path()
            << QList<Step>{step(
                   kind::OpenApp{ApplicationRef::name(QStringLiteral("Visual Studio Code")), myProject, {}})};
        QTest::newRow("editor command runs with the quoted path")
            << "code" << myProject.path()
            << QList<Step>{step(kind::RunCommand{QStringLiteral("code '/home/me/My Project'"), home})};
        QTest::newRow("single quote in the path")
            << "subl -n" << bobs.path()
            << QList<Step>{step(kind::RunCommand{QStringLiteral("subl -n '/home/me/Bob'\\''s App'"), home})};
        QTest::newRow("unquoted name with spaces is a command")
            << "open -a Visual Studio Code" << myProject.path()
            << QList<Step>{step(kind::RunCommand{
                   QStringLiteral("open -a Visual Studio Code '/home/me/My Project'"), home})};
    }
    void openStep() {
        QFETCH(QString, command);
        QFETCH(QString, path);
        QFETCH(QList<Step>, expected);
        const FileUrl target = dir(path);
        // The working folder passed is the target's parent, so "/home/me/My Project" runs its
        // commands in "/home/me".
        compareSteps({LegacyImporter::openStep(command, target, target.deletingLastPathComponent())},
                     expected);
    }

    // The same scenario runs with XML and with binary files, so reading must not depend on the
    // format.
    void workspacesOfOnePlace_data() {
        QTest::addColumn<bool>("binary");
        QTest::newRow("XML property lists") << false;
        QTest::newRow("binary property lists") << true;
    }
    void workspacesOfOnePlace() {
        QFETCH(bool, binary);
        QTemporaryDir root;
        const QString r = root.path();
        QVERIFY(QDir().mkpath(r + "/beta-folder"));
        QVERIFY(QDir().mkpath(r + "/App.xcodeproj"));
        QVERIFY(QDir().mkpath(r + "/Bob's App"));
        writeFile(r + "/notes/todo.txt", "- call\n");

        QVariantMap projects;
        projects.insert("beta", project(r + "/beta-folder", {{"openFinder", true},
                                                             {"doPull", qulonglong(1)},
                                                             {"commands", "npm start"},
                                                             {"customOpen", ""}}));
        projects.insert("Alpha", project(r + "/App.xcodeproj", {{"customOpen", "open -a Xcode"}}));
        projects.insert("alpha",
                        project(r + "/missing/thing.txt", {{"openFinder", "1"}, {"commands", "(null)"}}));
        projects.insert("notes", project(r + "/notes/todo.txt", {{"doPull", "YES"}, {"unknown", 3.5}}));
        projects.insert(QString::fromUtf8("\u00c9mile"),
                        project(r + "/Bob's App", {{"customOpen", "open -a 'Visual Studio Code'"}}));
        // The four entries from here on are dropped: a project needs to be a dictionary whose
        // filePath is non-empty text.
        projects.insert("no path", QVariantMap{{"openFinder", true}});
        projects.insert("empty path", project(""));
        projects.insert("path not text", QVariantMap{{"filePath", qulonglong(7)}});
        projects.insert("not a project", "just text");
        writePlist(r + "/place/projects.plist", projects, binary);
        writePlist(r + "/place/settings.plist",
                   QVariantMap{{"Editor Command", "code"}, {"Terminal", "kitty"}}, binary);

        // The expected names follow ascending UTF-16 code-unit order, with "Alpha" before "alpha"
        // and "Émile" after the ASCII names. This is also the key order in which QVariantMap wrote
        // the dictionary.
        const QList<Workspace> result = LegacyImporter::workspaces(placeIn(r + "/place"));
        QCOMPARE(names(result),
                 (QStringList{"Alpha", "alpha", "beta", "notes", QString::fromUtf8("\u00c9mile")}));

        const ApplicationRef kitty = ApplicationRef::name(QStringLiteral("kitty"));
        // Within a project, the steps come in this order: reveal (openFinder), "git pull"
        // (doPull), the terminal command in the Terminal setting's app, and then the open step. A
        // customOpen replaces the Editor Command, but an empty one ("beta") falls back to it.
        // "(null)" commands and the text "YES" for doPull add nothing. An existing folder becomes
        // a folder URL and is its own working folder. Any other path becomes a file URL that works
        // in its parent folder.
        const QList<QList<Step>> expected = {
            {step(kind::OpenApp{ApplicationRef::name("Xcode"), dir(r + "/App.xcodeproj"), {}})},
            {step(kind::RevealInFinder{file(r + "/missing/thing.txt")}),
             step(kind::RunCommand{"code " + quoted(r + "/missing/thing.txt"), dir(r + "/missing")})},
            {step(kind::RevealInFinder{dir(r + "/beta-folder")}),
             step(kind::RunCommand{"git pull", dir(r + "/beta-folder")}),
             step(kind::RunInTerminal{"npm start", dir(r + "/beta-folder"), kitty}),
             step(kind::RunCommand{"code " + quoted(r + "/beta-folder"), dir(r + "/beta-folder")})},
            {step(kind::RunCommand{"code " + quoted(r + "/notes/todo.txt"), dir(r + "/notes")})},
            {step(kind::OpenApp{ApplicationRef::name("Visual Studio Code"), dir(r + "/Bob's App"), {}})},
        };
        // Each workspace needs its own non-null id, and the import leaves all the optional fields
        // unset.
        QSet<QUuid> ids;
        for (qsizetype i = 0; i < result.size(); ++i) {
            const Workspace& w = result.at(i);
            compareSteps(w.steps, expected.at(i));
            ids.insert(w.id);
            QCOMPARE(w.symbol, std::nullopt);
            QCOMPARE(w.keepAwake, std::nullopt);
            QCOMPARE(w.closeCommand, std::nullopt);
            QCOMPARE(w.hotKey, std::nullopt);
            QCOMPARE(w.color, std::nullopt);
        }
        QCOMPARE(ids.size(), result.size());
        QVERIFY(!ids.contains(QUuid()));
    }

    void withoutSettingsOnlyCustomOpenOpens_data() {
        QTest::addColumn<QString>("settings"); // "missing", "garbage" or "wrong types"
        QTest::newRow("no settings file") << "missing";
        QTest::newRow("settings file not a property list") << "garbage";
        QTest::newRow("settings values not text") << "wrong types";
    }
    // None of the three settings cases yields an Editor Command or a Terminal. So "Site" gets only
    // its terminal command, with no terminal application and no open step, while "Tool" still
    // opens through its own customOpen command.
    void withoutSettingsOnlyCustomOpenOpens() {
        QFETCH(QString, settings);
        QTemporaryDir root;
        const QString r = root.path();
        QVERIFY(QDir().mkpath(r + "/Site"));
        writePlist(r + "/projects.plist",
                   QVariantMap{{"Site", project(r + "/Site", {{"commands", "make"}})},
                               {"Tool", project(r + "/Site", {{"customOpen", "vim"}})}},
                   false);
        if (settings == QLatin1String("garbage"))
            writeFile(r + "/settings.plist", "Editor Command = code\n");
        else if (settings == QLatin1String("wrong types"))
            writePlist(r + "/settings.plist",
                       QVariantMap{{"Editor Command", true}, {"Terminal", qulonglong(1)}}, false);

        const QList<Workspace> result = LegacyImporter::workspaces(placeIn(r));
        QCOMPARE(names(result), (QStringList{"Site", "Tool"}));
        compareSteps(result.at(0).steps, {step(kind::RunInTerminal{"make", dir(r + "/Site"), std::nullopt})});
        compareSteps(result.at(1).steps,
                     {step(kind::RunCommand{"vim " + quoted(r + "/Site"), dir(r + "/Site")})});
    }

    void projectWithOnlyAPathHasNoSteps() {
        QTemporaryDir root;
        writePlist(root.filePath("projects.plist"), QVariantMap{{"Old", project("/home/me/Old")}}, true);
        const QList<Workspace> result =
            LegacyImporter::workspaces({file(root.filePath("projects.plist")), std::nullopt});
        QCOMPARE(names(result), QStringList{"Old"});
        QVERIFY(result.first().steps.isEmpty());
    }

    void firstPlaceWithProjectsWins_data() {
        // Each place: "missing", "garbage", "array", "no path" or the name of its one project.
        QTest::addColumn<QStringList>("places");
        // importWorkspaces takes the first place whose projects file yields at least one workspace
        // and ignores the later places. A missing file, a file that is not a property list, an
        // array root and projects without a path all count as nothing.
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("only the third place has projects")
            << QStringList{"missing", "missing", "Third"} << QStringList{"Third"};
        QTest::newRow("first place without a project with a path")
            << QStringList{"no path", "Second", "Third"} << QStringList{"Second"};
        QTest::newRow("array and non-property-list files give nothing")
            << QStringList{"array", "garbage", "Third"} << QStringList{"Third"};
        QTest::newRow("first place wins") << QStringList{"First", "Second", "Third"} << QStringList{"First"};
        QTest::newRow("nothing anywhere") << QStringList{"missing", "array", "no path"} << QStringList{};
    }
    void firstPlaceWithProjectsWins() {
        QFETCH(QStringList, places);
        QFETCH(QStringList, expected);
        QTemporaryDir root;
        QList<LegacyImporter::Sources> sources;
        for (qsizetype i = 0; i < places.size(); ++i) {
            // Each place gets a folder named by its index, so the places never share files. No
            // settings files are written for them.
            const QString folder = root.filePath(QString::number(i));
            const QString projects = folder + "/projects.plist";
            const QString& kind = places.at(i);
            if (kind == QLatin1String("garbage"))
                writeFile(projects, "projects: none\n");
            else if (kind == QLatin1String("array"))
                writePlist(projects, QVariantList{project("/home/me/Site")}, i % 2);
            else if (kind == QLatin1String("no path"))
                writePlist(projects, QVariantMap{{"Site", QVariantMap{{"doPull", true}}}}, i % 2);
            else if (kind != QLatin1String("missing"))
                writePlist(projects, QVariantMap{{kind, project("/home/me/" + kind)}}, i % 2);
            sources.append(placeIn(folder));
        }
        QCOMPARE(names(LegacyImporter::importWorkspaces(sources)), expected);
    }

    void locatesTheDataFolder_data() {
        QTest::addColumn<bool>("absoluteDataHome");
        QTest::newRow("XDG_DATA_HOME") << true;
        QTest::newRow("relative XDG_DATA_HOME falls back to the home folder") << false;
    }
    void locatesTheDataFolder() {
        QFETCH(bool, absoluteDataHome);
        QTemporaryDir root;
        // Both variables are set before locate and importWorkspaces run, and these tests show that
        // both read them at call time.
        const test::ScopedEnv home("HOME", QFile::encodeName(root.filePath("home")));
        const QString dataHome =
            absoluteDataHome ? root.filePath("data") : root.filePath("home/.local/share");
        const test::ScopedEnv xdg("XDG_DATA_HOME", absoluteDataHome ? QFile::encodeName(dataHome)
                                                                    : QByteArray("relative/share"));

        const QString folder = dataHome + "/Tovik Launcher";
        // locate gives exactly one place: the product's folder inside the data home.
        QCOMPARE(LegacyImporter::Sources::locate(), QList<LegacyImporter::Sources>{placeIn(folder)});

        QVERIFY(QDir().mkpath(root.filePath("Site")));
        writePlist(folder + "/projects.plist", QVariantMap{{"Site", project(root.filePath("Site"))}}, true);
        writePlist(folder + "/settings.plist", QVariantMap{{"Editor Command", "code"}}, false);
        // Called without sources, the import reads the located place, which the projects and
        // settings written just above prove.
        const QList<Workspace> result = LegacyImporter::importWorkspaces();
        QCOMPARE(names(result), QStringList{"Site"});
        compareSteps(result.first().steps, {step(kind::RunCommand{"code " + quoted(root.filePath("Site")),
                                                                  dir(root.filePath("Site"))})});
    }
};

QTEST_GUILESS_MAIN(TestLegacyImporter)
#include "tst_legacyimporter.moc"
