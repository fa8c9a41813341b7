/*
 * Tests the shared helpers: the JSON writer, the FileUrl type and the text functions used for
 * display, comparison and shell quoting. The writer is checked on exact output text, on reading
 * back through json::parse, on TextWriter building the same bytes call by call, on a given key
 * order, and on numbers under a German locale. FileUrl, trimming, tilde paths, shown text, mark
 * cutting and shell quoting are mostly data-driven: each _data slot adds named columns and rows,
 * and the slot of the same name fetches them, so the column names used in QFETCH and QTEST must
 * match addColumn exactly.
 */
#include "core/common/FileUrl.h"
#include "core/common/Json.h"
#include "core/common/Text.h"
#include "support/GermanLocale.h"

#include <QTest>

using namespace tovik;

class TestCommonHelpers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writerEscapesAndSorts() {
        const QJsonObject o{{"b", "a/b"},
                            {"a", QJsonArray{1, 2.5, true}},
                            {"c", QJsonObject{}},
                            {"d", QJsonArray{}},
                            {"e", "quote \" back \\ tab \t nl \n bell \x07"},
                            {"f", QStringLiteral("caf\u00e9 \u2713/\x01 \U0001F600")}};
        const QByteArray text = json::write(o);
        const QByteArray expected = "{\n"
                                    "  \"a\" : [\n"
                                    "    1,\n"
                                    "    2.5,\n"
                                    "    true\n"
                                    "  ],\n"
                                    "  \"b\" : \"a\\/b\",\n"
                                    "  \"c\" : {},\n"
                                    "  \"d\" : [],\n"
                                    "  \"e\" : \"quote \\\" back \\\\ tab \\t nl \\n bell \\u0007\",\n"
                                    "  \"f\" : \"caf\xc3\xa9 \xe2\x9c\x93\\/\\u0001 \xf0\x9f\x98\x80\"\n"
                                    "}";
        // Comparing whole objects checks every escape above, including the escaped slash and the
        // control characters, against the original strings.
        QCOMPARE(text, expected);
        // What we write reads back as the same value.
        QCOMPARE(json::parse(text).toJsonValue().toObject(), o);
    }

    // The listing is written while walking the workspaces; it must read as write() would put it.
    void textWriterWritesWhatWriteWrites() {
        // The same value as TextWriter calls below; the second object's keys are given to
        // TextWriter as "empty", "n", "none", the sorted order in which write() prints them.
        const QJsonArray value{
            QJsonObject{{"id", "A/B"}, {"steps", QJsonArray{"x", QStringLiteral("\u00e9")}}},
            QJsonObject{{"empty", QJsonArray{}}, {"none", QJsonObject{}}, {"n", 2.5}},
            QJsonArray{true, QJsonValue()}};
        // Every beginArray and beginObject is closed by its end call, innermost first, so the
        // calls form the same nesting as the value above.
        json::TextWriter out;
        out.beginArray();
        out.beginObject();
        out.key(u"id");
        out.string(u"A/B");
        out.key(u"steps");
        out.beginArray();
        out.string(u"x");
        out.string(QStringLiteral("\u00e9"));
        out.endArray();
        out.endObject();
        out.beginObject();
        out.key(u"empty");
        out.beginArray();
        out.endArray();
        // Key "n" comes before "none" because "n" is a prefix of it and so sorts first.
        out.key(u"n");
        out.number(2.5);
        out.key(u"none");
        out.beginObject();
        out.endObject();
        out.endObject();
        out.beginArray();
        out.boolean(true);
        // Writes the QJsonValue() element, which is a JSON null.
        out.null();
        out.endArray();
        out.endArray();
        // TextWriter must match write() byte for byte, indentation and empty containers included.
        QCOMPARE(out.text(), json::write(value));
    }

    // With sortedKeys off, keyOrder decides the order; alphabetically these keys would come out as
    // generated, open, version, so the checks below fail if sorting still happens.
    void writerKeepsGivenOrderWhenAsked() {
        const QJsonObject o{{"version", 1}, {"generated", 2}, {"open", QJsonArray{}}};
        json::WriteOptions options;
        options.sortedKeys = false;
        options.keyOrder = {"version", "generated", "open"};
        const QByteArray text = json::write(o, options);
        // Each key name occurs once in the text, so indexOf finds the key itself.
        QVERIFY(text.indexOf("version") < text.indexOf("generated"));
        QVERIFY(text.indexOf("generated") < text.indexOf("open"));
    }

    // The application sets the person's locale for the whole process, for Qt and for the C
    // library: numbers in files keep their decimal point under one that writes a comma.
    void numbersDoNotFollowTheLocale() {
        // The locale holds only while this object lives, until the end of the slot.
        test::ScopedGermanLocale german;
        // A failure, not a skip: without a comma-writing C locale the check below would pass
        // without testing anything.
        QVERIFY2(test::ScopedGermanLocale::cLibraryWritesComma(),
                 "no German C locale could be made (scripts/install-deps.sh installs the locale sources)");
        // Proves the Qt side of the locale really writes a comma, so a point in the written JSON
        // is the writer's own doing.
        QCOMPARE(QLocale().toString(1.5), QStringLiteral("1,5"));
        // Expected forms: 48000 without a fraction or exponent, 0.1 as written, and -2.25e-7 with
        // the two-digit exponent "e-07".
        QCOMPARE(json::write(QJsonArray{json::number(1.5), json::number(48000), json::number(0.1),
                                        json::number(-2.25e-7)}),
                 QByteArray("[\n  1.5,\n  48000,\n  0.1,\n  -2.25e-07\n]"));
    }

    // Columns: the text given, its decoded path, whether it names a folder (trailing slash), its
    // last component, its extension and the text of its parent URL.
    void fileUrls_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("directory");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("parent");
        QTest::newRow("folder") << "file:///home/me/Site/"
                                << "/home/me/Site/" << true << "Site"
                                << ""
                                << "file:///home/me/";
        QTest::newRow("file with spaces") << "file:///home/me/My%20Notes/a%20b.md"
                                          << "/home/me/My Notes/a b.md" << false << "a b.md"
                                          << "md"
                                          << "file:///home/me/My%20Notes/";
        // A folder can still have an extension: the trailing slash does not stop "app" being taken
        // from the last component.
        QTest::newRow("bundle-like folder") << "file:///Applications/Blender.app/"
                                            << "/Applications/Blender.app/" << true << "Blender.app"
                                            << "app"
                                            << "file:///Applications/";
        QTest::newRow("root") << "file:///"
                              << "/" << true << "/"
                              << ""
                              << "file:///";
        // A plain absolute path is accepted and text() gives it back unchanged, while the parent
        // comes out as a file URL.
        QTest::newRow("plain absolute path") << "/tmp/x.txt"
                                             << "/tmp/x.txt" << false << "x.txt"
                                             << "txt"
                                             << "file:///tmp/";
        // A name that only starts with a dot has no extension.
        QTest::newRow("hidden file has no extension") << "file:///home/me/.zshrc"
                                                      << "/home/me/.zshrc" << false << ".zshrc"
                                                      << ""
                                                      << "file:///home/me/";
    }
    void fileUrls() {
        QFETCH(QString, text);
        QFETCH(QString, path);
        QFETCH(bool, directory);
        QFETCH(QString, last);
        QFETCH(QString, extension);
        QFETCH(QString, parent);
        const auto url = FileUrl::fromText(text);
        QVERIFY(url);
        // text() returns the input exactly, percent escapes included, while path() is the decoded
        // form.
        QCOMPARE(url->text(), text);
        QCOMPARE(url->path(), path);
        QCOMPARE(url->hasDirectoryPath(), directory);
        QCOMPARE(url->lastPathComponent(), last);
        QCOMPARE(url->pathExtension(), extension);
        QCOMPARE(url->deletingLastPathComponent().text(), parent);
    }

    // Each of these texts must give no FileUrl: nothing at all, words, a file URL with a raw
    // space, and a path that is not absolute.
    void urlTextThatIsRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("relative words") << "not a url";
        QTest::newRow("unencoded space") << "file:///a b/";
        QTest::newRow("relative path") << "Projects/Site";
    }
    void urlTextThatIsRefused() {
        QFETCH(QString, text);
        QVERIFY(!FileUrl::fromText(text));
    }

    // fromLocalPath percent-encodes the space, the non-ASCII letter, "#" and "%", and its second
    // argument true adds the trailing slash; standardized() drops "." and resolves ".." against
    // the component before it; appendingPathComponent encodes the new name the same way.
    void urlsFromPathsAndStandardising() {
        QCOMPARE(FileUrl::fromLocalPath("/home/me/a b", true).text(),
                 QStringLiteral("file:///home/me/a%20b/"));
        QCOMPARE(FileUrl::fromLocalPath("/home/me/ä#%.txt", false).text(),
                 QStringLiteral("file:///home/me/%C3%A4%23%25.txt"));
        QCOMPARE(FileUrl::fromText("file:///home/me/x/../y/./z/")->standardized().text(),
                 QStringLiteral("file:///home/me/y/z/"));
        QCOMPARE(FileUrl::fromLocalPath("/home/me", true).appendingPathComponent("a b.txt", false).text(),
                 QStringLiteral("file:///home/me/a%20b.txt"));
    }

    // trimmed() removes spaces, tabs and Unicode space characters such as the no-break and em
    // spaces from both ends, keeps inner spaces ("ab c"), and leaves line breaks at either end in
    // place.
    void trimmingKeepsLineBreaks_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("spaces and tabs") << " \tab c\t "
                                         << "ab c";
        QTest::newRow("line breaks stay") << "\n a \n"
                                          << "\n a \n";
        QTest::newRow("no-break space") << QString::fromUtf8("\u00a0a\u2003") << "a";
        QTest::newRow("only blanks") << " \t "
                                     << "";
    }
    void trimmingKeepsLineBreaks() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(text::trimmed(input), expected);
    }

    // The precomposed and decomposed forms differ as strings but are canonically equal and compare
    // as 0.
    void unicodeRules() {
        const QString precomposed = QString::fromUtf8("Caf\u00e9");
        const QString decomposed = QString::fromUtf8("Cafe\u0301");
        QVERIFY(precomposed != decomposed);
        QVERIFY(text::canonicallyEqual(precomposed, decomposed));
        QCOMPARE(text::compare(precomposed, decomposed), 0);
        // characters() counts user-perceived characters: C, a, f and e with its combining accent
        // make 4, not 5 code units.
        QCOMPARE(text::characters(decomposed).size(), 4);
        QCOMPARE(text::lowercased(QString::fromUtf8("\u0130STANBUL")), QString::fromUtf8("i\u0307stanbul"));
        QVERIFY(text::lessThan("B", "a")); // code points, not a collation
        // U+FFFD sorts before U+1F600 by code point, though UTF-16 units would say otherwise.
        QVERIFY(text::lessThan(QString::fromUtf8("\uFFFD"), QString::fromUtf8("\U0001F600")));
    }

    // Columns: the path, the home folder, and how the path is shown.
    void homeAsTilde_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("shown");
        QTest::newRow("inside") << "/home/me/web"
                                << "/home/me"
                                << "~/web";
        QTest::newRow("home itself") << "/home/me"
                                     << "/home/me"
                                     << "~";
        QTest::newRow("home with a slash") << "/home/me/web"
                                           << "/home/me/"
                                           << "~/web";
        // Only a whole folder name counts: "/home/meme" shares the text "/home/me" but is not
        // inside it, so it stays as it is.
        QTest::newRow("same prefix, other folder") << "/home/meme/x"
                                                   << "/home/me"
                                                   << "/home/meme/x";
        // A home of "/" or an empty home leaves every path as it is.
        QTest::newRow("root home") << "/x"
                                   << "/"
                                   << "/x";
        QTest::newRow("no home") << "/x"
                                 << ""
                                 << "/x";
    }
    void homeAsTilde() {
        QFETCH(QString, path);
        QFETCH(QString, home);
        QTEST(text::withTilde(path, home), "shown");
    }

    // What the tool prints and the views show of data: the characters that would act on a
    // terminal or reorder a line become escapes; a name is cut at a character and isolated.
    void shownText_data() {
        // Columns: the input, visible() of it, and isolated() of it, which also escapes, cuts long
        // names and wraps the result between the first-strong and pop directional isolate marks.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("visible");
        QTest::addColumn<QString>("isolated");
        const QString fsi = QStringLiteral("\u2068");
        const QString pdi = QStringLiteral("\u2069");
        QTest::newRow("plain") << "Site"
                               << "Site" << fsi + "Site" + pdi;
        QTest::newRow("markup is kept as text") << R"(<img src="x">)"
                                                << R"(<img src="x">)" << fsi + R"(<img src="x">)" + pdi;
        // Control characters, including the line break, become \x escapes with two uppercase hex
        // digits; DEL and the C1 control below are escaped the same way.
        QTest::newRow("escape and line break") << "a\x1B[31m\nb"
                                               << "a\\x1B[31m\\x0Ab" << fsi + "a\\x1B[31m\\x0Ab" + pdi;
        QTest::newRow("DEL and a C1 control") << "a\x7F\u0085"
                                              << "a\\x7F\\x85" << fsi + "a\\x7F\\x85" + pdi;
        QTest::newRow("right-to-left override") << "\u202Eexe.txt"
                                                << "\\u202Eexe.txt" << fsi + "\\u202Eexe.txt" + pdi;
        // The escaped pop isolate cannot end the isolate that isolated() opens around the name.
        QTest::newRow("an isolate of its own cannot close ours") << "a\u2069b"
                                                                 << "a\\u2069b" << fsi + "a\\u2069b" + pdi;
        QTest::newRow("right-to-left letters stay")
            << "\u05E9\u05DC\u05D5\u05DD"
            << "\u05E9\u05DC\u05D5\u05DD" << fsi + "\u05E9\u05DC\u05D5\u05DD" + pdi;
        // visible() never cuts; isolated() keeps maxShownNameLength code units and adds an
        // ellipsis.
        QTest::newRow("a name past the limit is cut")
            << QString(text::maxShownNameLength + 5, QLatin1Char('x'))
            << QString(text::maxShownNameLength + 5, QLatin1Char('x'))
            << fsi + QString(text::maxShownNameLength, QLatin1Char('x')) + "\u2026" + pdi;
        // The first rocket takes code units maxShownNameLength - 1 and maxShownNameLength; cutting
        // at the limit would split it, so the cut falls before it, leaving maxShownNameLength - 1
        // units and the ellipsis.
        QTest::newRow("a cut never splits a surrogate pair")
            << QString(text::maxShownNameLength - 1, QLatin1Char('x')) + "\U0001F680\U0001F680"
            << QString(text::maxShownNameLength - 1, QLatin1Char('x')) + "\U0001F680\U0001F680"
            << fsi + QString(text::maxShownNameLength - 1, QLatin1Char('x')) + "\u2026" + pdi;
    }
    void shownText() {
        QFETCH(QString, input);
        QTEST(text::visible(input), "visible");
        QTEST(text::isolated(input), "isolated");
    }

    // withFewMarks() keeps at most maxStackedMarks combining marks on each base character and
    // drops the rest.
    void markTowersAreCut_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown");
        QTest::newRow("accents stay") << "Re\u0301sume\u0301"
                                      << "Re\u0301sume\u0301";
        QTest::newRow("four marks on one letter stay") << "a\u0301\u0302\u0303\u0304"
                                                       << "a\u0301\u0302\u0303\u0304";
        QTest::newRow("a tower is cut to four") << "a" + QString(1600, QChar(0x0301)) + "b"
                                                << "a" + QString(text::maxStackedMarks, QChar(0x0301)) + "b";
        // Five acute accents on "a" become four, and the count starts again at "b", whose one
        // accent stays.
        QTest::newRow("each letter has its own four") << "a\u0301\u0301\u0301\u0301\u0301b\u0301"
                                                      << "a\u0301\u0301\u0301\u0301b\u0301";
        QTest::newRow("Devanagari vowel signs stay") << "\u0915\u093F\u0928\u094D\u0926\u0940"
                                                     << "\u0915\u093F\u0928\u094D\u0926\u0940";
    }
    void markTowersAreCut() {
        QFETCH(QString, input);
        QTEST(text::withFewMarks(input), "shown");
    }

    // visibleLines() escapes like visible() but keeps the line break as a real one; the tab
    // becomes \x09.
    void visibleLinesKeepTheirBreaks() {
        QCOMPARE(text::visibleLines(QStringLiteral("one\ttab\ntwo\x1B")),
                 QStringLiteral("one\\x09tab\ntwo\\x1B"));
    }

    // Quoting wraps the word in single quotes; a single quote inside ends the quoted part, adds an
    // escaped quote and reopens, as in 'it'\''s'.
    void shellQuoting_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "abc"
                               << "'abc'";
        QTest::newRow("empty") << ""
                               << "''";
        QTest::newRow("single quote") << "it's"
                                      << "'it'\\''s'";
        QTest::newRow("dollar and space") << "$HOME a"
                                          << "'$HOME a'";
    }
    void shellQuoting() {
        QFETCH(QString, input);
        QFETCH(QString, quoted);
        QCOMPARE(text::shellQuoted(input), quoted);
        // The shell reads it back as the same word.
        QProcess sh;
        // printf %s prints the word with no newline added, so the output must equal the input
        // exactly, "$HOME" unexpanded included.
        sh.start("/bin/sh", {"-c", "printf %s " + quoted});
        QVERIFY(sh.waitForFinished());
        QCOMPARE(QString::fromUtf8(sh.readAllStandardOutput()), input);
    }
};

QTEST_GUILESS_MAIN(TestCommonHelpers)
#include "tst_commonhelpers.moc"
