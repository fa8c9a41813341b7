/*
 * Table-driven tests of StepEditor, which edits one Step's kind payload through setters that
 * return whether anything changed. setters runs each row's edit on a step from stepOf and compares
 * the result with the expected kind. It also checks that every field other than the kind stays as
 * stepOf set it. The other tests cover splitting argument text on line separators, storing an
 * explicit close choice even when it equals the default, and which kinds offer a close picker. The
 * last one covers parsing seconds by locale, with a round trip through formatSeconds.
 */
#include "app/settings/steps/StepEditor.h"
#include "core/model/WorkspaceJson.h"
#include "core/model/WorkspaceQueries.h"

#include <QJsonObject>
#include <QTest>

#include <functional>
#include <limits>

using namespace tovik;

namespace {

FileUrl folderUrl(const QString& path) {
    // The second argument marks the URL as a folder; fileUrl passes false for a file.
    return FileUrl::fromLocalPath(path, true);
}
FileUrl fileUrl(const QString& path) {
    return FileUrl::fromLocalPath(path, false);
}

// A step with everything outside the payload set, so a test sees any setter touching it.
Step stepOf(const StepKind& kind) {
    // Each field here has a value other than its default: disabled, guarded by a port condition,
    // with a window frame. A setter that resets any of them fails the comparison at the end of
    // setters.
    Step step;
    step.id = QUuid::createUuid();
    step.enabled = false;
    step.kind = kind;
    step.onlyIf = Condition{Condition::PortFree{8080}};
    step.windowFrame = WindowFrame{};
    return step;
}

using Edit = std::function<bool(StepEditor&)>;

} // namespace

// Needed so StepKind and Edit can be data columns and QFETCH can read them.
Q_DECLARE_METATYPE(tovik::StepKind)
Q_DECLARE_METATYPE(Edit)

class StepEditorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void setters_data();
    void setters();
    void arguments_data();
    void arguments();
    void closeChoiceIsStoredEvenWhenItIsTheDefault();
    void closePickerOnlyForKindsThatOpenSomething();
    void seconds_data();
    void seconds();
};

void StepEditorTest::setters_data() {
    QTest::addColumn<StepKind>("before");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<StepKind>("after"); // equal to before: the step is unchanged

    const ApplicationRef editor = ApplicationRef::bundleIdentifier(QStringLiteral("org.example.Editor"));
    const ApplicationRef other = ApplicationRef::name(QStringLiteral("Other"));
    const FileUrl site = folderUrl(QStringLiteral("/home/me/Site"));
    const FileUrl notes = fileUrl(QStringLiteral("/home/me/notes.txt"));
    // Dereferenced because fromText returns an optional; this literal is expected to parse.
    const FileUrl address = *FileUrl::fromText(QStringLiteral("https://example.org/"));
    const QStringList args{QStringLiteral("--new")};

    const kind::OpenApp app{editor, notes, args};
    QTest::newRow("openApp: application replaced, target and arguments kept")
        << StepKind(app) << Edit([other](StepEditor& e) { return e.setApplication(other); })
        << StepKind(kind::OpenApp{other, notes, args});
    // Setting or clearing the application depends on the kind: ignored for OpenApp here, yet it
    // removes the application for OpenLatest below.
    QTest::newRow("openApp: clearing the application is ignored")
        << StepKind(app) << Edit([](StepEditor& e) { return e.setApplication(std::nullopt); })
        << StepKind(app);
    QTest::newRow("openApp: clearing the target removes it")
        << StepKind(app) << Edit([](StepEditor& e) { return e.setTarget(std::nullopt); })
        << StepKind(kind::OpenApp{editor, std::nullopt, args});

    QTest::newRow("openPath: new location")
        << StepKind(kind::OpenPath{site}) << Edit([notes](StepEditor& e) { return e.setLocation(notes); })
        << StepKind(kind::OpenPath{notes});
    QTest::newRow("openPath: clearing the location is ignored")
        << StepKind(kind::OpenPath{site}) << Edit([](StepEditor& e) { return e.setLocation(std::nullopt); })
        << StepKind(kind::OpenPath{site});
    // An empty FileUrl is ignored just like an absent location.
    QTest::newRow("revealInFinder: clearing the location is ignored")
        << StepKind(kind::RevealInFinder{site})
        << Edit([](StepEditor& e) { return e.setLocation(FileUrl()); })
        << StepKind(kind::RevealInFinder{site});

    const kind::OpenURL url{address, other};
    QTest::newRow("openURL: a parsing address replaces it, browser kept")
        << StepKind(url)
        << Edit([](StepEditor& e) { return e.setAddressText(QStringLiteral("https://a.test/x")); })
        << StepKind(kind::OpenURL{*FileUrl::fromText(QStringLiteral("https://a.test/x")), other});
    QTest::newRow("openURL: an empty address keeps the old one")
        << StepKind(url) << Edit([](StepEditor& e) { return e.setAddressText(QString()); }) << StepKind(url);
    // Text that does not parse leaves the old address and reports no change.
    QTest::newRow("openURL: text that is no URL keeps the old one")
        << StepKind(url) << Edit([](StepEditor& e) { return e.setAddressText(QStringLiteral("not a url")); })
        << StepKind(url);
    QTest::newRow("openURL: clearing the browser removes it")
        << StepKind(url) << Edit([](StepEditor& e) { return e.setBrowser(std::nullopt); })
        << StepKind(kind::OpenURL{address, std::nullopt});

    const kind::RunInTerminal terminal{QStringLiteral("make"), site, other};
    QTest::newRow("runInTerminal: script replaced, folder and terminal kept")
        << StepKind(terminal) << Edit([](StepEditor& e) { return e.setScript(QStringLiteral("make -j3")); })
        << StepKind(kind::RunInTerminal{QStringLiteral("make -j3"), site, other});
    QTest::newRow("runInTerminal: clearing the folder removes it")
        << StepKind(terminal) << Edit([](StepEditor& e) { return e.setWorkingFolder(std::nullopt); })
        << StepKind(kind::RunInTerminal{QStringLiteral("make"), std::nullopt, other});
    QTest::newRow("runCommand: clearing the folder removes it")
        << StepKind(kind::RunCommand{QStringLiteral("ls"), site})
        << Edit([](StepEditor& e) { return e.setWorkingFolder(std::nullopt); })
        << StepKind(kind::RunCommand{QStringLiteral("ls"), std::nullopt});

    const kind::OpenLatest latest{site, QStringLiteral("*.txt"), editor};
    QTest::newRow("openLatest: clearing the folder is ignored")
        << StepKind(latest) << Edit([](StepEditor& e) { return e.setFolder(std::nullopt); })
        << StepKind(latest);
    QTest::newRow("openLatest: clearing the application removes it")
        << StepKind(latest) << Edit([](StepEditor& e) { return e.setApplication(std::nullopt); })
        << StepKind(kind::OpenLatest{site, QStringLiteral("*.txt"), std::nullopt});
    QTest::newRow("openLatest: pattern replaced, folder kept")
        << StepKind(latest) << Edit([](StepEditor& e) { return e.setPattern(QStringLiteral("*.md")); })
        << StepKind(kind::OpenLatest{site, QStringLiteral("*.md"), editor});

    // Timeouts are clamped to at least 1 second, while delays below are clamped to at least 0;
    // non-finite values are refused outright.
    QTest::newRow("waitFor: 0 seconds becomes 1, condition kept")
        << StepKind(kind::WaitFor{Condition{Condition::Port{3000}}, 60})
        << Edit([](StepEditor& e) { return e.setTimeout(0); })
        << StepKind(kind::WaitFor{Condition{Condition::Port{3000}}, 1});
    QTest::newRow("waitFor: a non-finite limit is refused")
        << StepKind(kind::WaitFor{Condition{Condition::Port{3000}}, 60})
        << Edit([](StepEditor& e) { return e.setTimeout(std::numeric_limits<double>::infinity()); })
        << StepKind(kind::WaitFor{Condition{Condition::Port{3000}}, 60});
    QTest::newRow("delay: -5 becomes 0")
        << StepKind(kind::Delay{3}) << Edit([](StepEditor& e) { return e.setDelay(-5); })
        << StepKind(kind::Delay{0});
    QTest::newRow("delay: nan is refused") << StepKind(kind::Delay{3}) << Edit([](StepEditor& e) {
        return e.setDelay(std::numeric_limits<double>::quiet_NaN());
    }) << StepKind(kind::Delay{3});

    QTest::newRow("setAudio: the three values replace the old ones")
        << StepKind(kind::SetAudio{QStringLiteral("a"), QStringLiteral("b"), 48000.0})
        << Edit([](StepEditor& e) { return e.setAudio(QStringLiteral("c"), std::nullopt, 44100.0); })
        << StepKind(kind::SetAudio{QStringLiteral("c"), std::nullopt, 44100.0});
    // A setter for a field the kind lacks returns false and changes nothing.
    QTest::newRow("a setter of another kind leaves the step alone")
        << StepKind(kind::Delay{3}) << Edit([](StepEditor& e) { return e.setScript(QStringLiteral("ls")); })
        << StepKind(kind::Delay{3});
}

void StepEditorTest::setters() {
    QFETCH(StepKind, before);
    QFETCH(Edit, edit);
    QFETCH(StepKind, after);

    const Step original = stepOf(before);
    StepEditor editor(original);
    const bool changed = edit(editor);

    // true exactly when the kind moved, so a setter that reports a change it did not make, or the
    // reverse, fails.
    QCOMPARE(changed, after != before);
    QVERIFY(editor.step().kind == after);
    // Only the payload ever moves.
    Step rest = editor.step();
    rest.kind = original.kind;
    QVERIFY(rest == original);
}

void StepEditorTest::arguments_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("args");

    // Blank lines are dropped; CR, LF, CRLF, VT, FF, NEL and the Unicode line and paragraph
    // separators all end a line.
    QTest::newRow("middle line blank") << QStringLiteral("-a\n\n-b") << QStringList{"-a", "-b"};
    QTest::newRow("trailing line break") << QStringLiteral("-a\n") << QStringList{"-a"};
    QTest::newRow("CRLF") << QStringLiteral("-a\r\n-b\r\n") << QStringList{"-a", "-b"};
    QTest::newRow("lone CR, VT, FF") << QStringLiteral("a\rb\vc\fd") << QStringList{"a", "b", "c", "d"};
    QTest::newRow("NEL, line and paragraph separators")
        << QStringLiteral("a\u0085b\u2028c\u2029d") << QStringList{"a", "b", "c", "d"};
    // Spaces are kept as typed, not trimmed.
    QTest::newRow("spaces kept") << QStringLiteral("  two words \n x") << QStringList{"  two words ", " x"};
    QTest::newRow("only blank lines") << QStringLiteral("\n\r\n") << QStringList{};
}

void StepEditorTest::arguments() {
    QFETCH(QString, text);
    QFETCH(QStringList, args);

    // Starts with the argument "old", so the row of only blank lines shows that the arguments are
    // cleared.
    StepEditor editor(stepOf(kind::OpenApp{ApplicationRef::name(QStringLiteral("App")), {}, {"old"}}));
    editor.setArgumentsText(text);
    QCOMPARE(std::get<kind::OpenApp>(editor.step().kind).args, args);
    // An empty list is left out of the encoded JSON; a non-empty one survives argumentsText
    // followed by splitArguments.
    if (args.isEmpty())
        QVERIFY(!coding::encode(editor.step().kind).contains(QStringLiteral("args")));
    else
        QCOMPARE(StepEditor::splitArguments(StepEditor::argumentsText(args)), args);
}

void StepEditorTest::closeChoiceIsStoredEvenWhenItIsTheDefault() {
    Step step =
        stepOf(kind::OpenApp{ApplicationRef::name(QStringLiteral("App")), fileUrl("/home/me/a.txt"), {}});
    // With no stored choice, the effective close action falls back to CloseWindows.
    step.onClose.reset();
    QCOMPARE(effectiveCloseAction(step), Step::CloseAction::CloseWindows);

    StepEditor editor(step);
    // Both calls report a change: the second moves Leave back to CloseWindows, and that value is
    // stored explicitly.
    QVERIFY(editor.setOnClose(Step::CloseAction::Leave));
    QVERIFY(editor.setOnClose(Step::CloseAction::CloseWindows));
    QCOMPARE(editor.step().onClose, std::optional(Step::CloseAction::CloseWindows));
    QVERIFY(coding::encode(editor.step()).contains(QStringLiteral("onClose")));

    // Even on an unset step, choosing the default reports a change and stores it, so onClose is
    // encoded.
    StepEditor fresh(step);
    QVERIFY(fresh.setOnClose(Step::CloseAction::CloseWindows));
    QCOMPARE(fresh.step().onClose, std::optional(Step::CloseAction::CloseWindows));
}

void StepEditorTest::closePickerOnlyForKindsThatOpenSomething() {
    QStringList withPicker;
    const QList<StepKind> kinds{kind::OpenApp{},       kind::OpenPath{},    kind::RevealInFinder{},
                                kind::OpenURL{},       kind::RunShortcut{}, kind::RunCommand{},
                                kind::RunInTerminal{}, kind::WaitFor{},     kind::Delay{},
                                kind::OpenLatest{},    kind::QuitApps{},    kind::SetAudio{}};
    // Each kind is default-constructed; setOnClose(Quit) must return true exactly for the kinds
    // that have a picker.
    for (const StepKind& kind : kinds) {
        if (StepEditor::hasCloseAction(kind))
            withPicker << StepEditor::title(kind);
        StepEditor editor(stepOf(kind));
        QCOMPARE(editor.setOnClose(Step::CloseAction::Quit), StepEditor::hasCloseAction(kind));
    }
    // The four kinds with a picker, in the order of the list above.
    QCOMPARE(withPicker,
             (QStringList{"Open App", "Open File or Folder", "Reveal in File Manager", "Open Latest File"}));
}

void StepEditorTest::seconds_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("stored"); // -1: refused, the old value stays

    // "2,5" in de_DE and "2.5" in en_US both read as 2.5.
    QTest::newRow("decimal comma") << "de_DE"
                                   << "2,5" << 2.5;
    QTest::newRow("decimal point") << "en_US"
                                   << "2.5" << 2.5;
    // In de_DE the point is the group separator, so "1.000" reads as 1000.
    QTest::newRow("grouped in the locale") << "de_DE"
                                           << "1.000" << 1000.0;
    // Infinity, NaN, words and empty text are all refused.
    QTest::newRow("inf") << "en_US"
                         << "inf" << -1.0;
    QTest::newRow("nan") << "de_DE"
                         << "nan" << -1.0;
    QTest::newRow("not a number") << "en_US"
                                  << "soon" << -1.0;
    QTest::newRow("empty") << "en_US"
                           << "" << -1.0;
}

void StepEditorTest::seconds() {
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(double, stored);

    const std::optional<double> parsed = StepEditor::parseSeconds(text, QLocale(locale));
    if (stored < 0) {
        QVERIFY(!parsed);
        return;
    }
    QVERIFY(parsed);
    QCOMPARE(*parsed, stored);
    // Formatting in the same locale and parsing back yields the same value.
    QCOMPARE(StepEditor::parseSeconds(StepEditor::formatSeconds(stored, QLocale(locale)), QLocale(locale)),
             parsed);
}

QTEST_GUILESS_MAIN(StepEditorTest)
#include "tst_stepeditor.moc"
