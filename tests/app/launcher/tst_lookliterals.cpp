/*
 * Checks that the QML views write no colour or text size of their own. A line first loses its
 * trailing `//` comment in withoutComment, then holdsColorLiteral and holdsPixelSizeLiteral look
 * for a quoted hex colour, a Qt colour constructor, a quoted lowercase colour name or a whole
 * number bound to pixelSize. The data-driven slot pins that recogniser on sample lines. The scan
 * slot then runs it over every .qml file under the app folder and reports each hit as path:line:
 * code.
 */
#include <QColor>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

class LookLiteralsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recognisesLiterals_data();
    void recognisesLiterals();
    void viewsTakeColorsAndSizesFromLook();
};

// The views take every colour and text size from Look, so that a colour or the size of a style
// changes in one place and a rule's numbers and a view's cannot part. This finds the QML that
// writes one of its own.
namespace {

// The line without its `//` comment; a `//` inside a string ("https://") is kept.
QString withoutComment(const QString& line) {
    // Holds the quote character that opened the string being walked, or stays null outside any
    // string.
    QChar quote;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (!quote.isNull()) {
            // A backslash skips the next character, so an escaped quote such as \" does not end
            // the string early.
            if (c == u'\\')
                ++i;
            else if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'/' && i + 1 < line.size() && line.at(i + 1) == u'/') {
            // The first `//` outside a string cuts the line there, so `x: 4 // was "#FF9F0A"`
            // becomes `x: 4 `.
            return line.left(i);
        }
    }
    return line;
}

bool holdsColorLiteral(const QString& code) {
    static const QRegularExpression hex(QStringLiteral(R"(["']#[0-9A-Fa-f]{3,8}["'])"));
    // Any call counts, even one built from Look's own channels, as the test rows require.
    static const QRegularExpression made(QStringLiteral(R"(\bQt\.(rgba|rgb|hsla|hsva|hsl)\s*\()"));
    // The greedy `.*` may run to the last `?` or `:`, so a quoted word in either branch of a
    // conditional is found as well as one right after the binding's colon.
    static const QRegularExpression word(QStringLiteral(R"(:\s*(?:.*[?:]\s*)?["']([A-Za-z]+)["'])"));
    if (hex.match(code).hasMatch() || made.match(code).hasMatch())
        return true;
    // A colour by name, as the value of a binding or one of its branches ("white", not "Open").
    QRegularExpressionMatchIterator names = word.globalMatch(code);
    while (names.hasNext()) {
        const QString name = names.next().captured(1);
        // The lowercase first letter keeps capitalised text such as "Red" from counting as a
        // colour, and "transparent" is let through on purpose.
        if (name != QLatin1String("transparent") && name.front().isLower() && QColor::isValidColorName(name))
            return true;
    }
    return false;
}

bool holdsPixelSizeLiteral(const QString& code) {
    // Captures everything after `pixelSize:` so that the number search sees only the bound value.
    static const QRegularExpression binding(QStringLiteral(R"(\bpixelSize\s*:(.*))"));
    // A whole number: a fraction of a size (`size * 0.5`) scales a named one.
    static const QRegularExpression number(QStringLiteral(R"((?<![\w.])\d+(?![\w.]))"));
    const QRegularExpressionMatch match = binding.match(code);
    // In `Look.symbolPixelSize(12)` the 12 follows `(` and counts. In `tile.size * 0.5` the 0 is
    // followed by `.` and the 5 follows `.`, so neither counts.
    return match.hasMatch() && number.match(match.captured(1)).hasMatch();
}

bool holdsLookLiteral(const QString& line) {
    // The comment is stripped before both checks, so `// font.pixelSize: 13` becomes empty and
    // `13.5, rounded` after a binding is never read.
    const QString code = withoutComment(line);
    return holdsColorLiteral(code) || holdsPixelSizeLiteral(code);
}

} // namespace

// Each row pairs one QML line with whether holdsLookLiteral must flag it; the rows cover both
// kinds of literal and their near misses.
void LookLiteralsTest::recognisesLiterals_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("isLiteral");

    QTest::newRow("hex colour") << R"(color: "#FF9F0A")" << true;
    QTest::newRow("short hex colour in single quotes") << R"(border.color: '#fff')" << true;
    QTest::newRow("hex colour with alpha") << R"(property color outline: "#80FF9F0A")" << true;
    QTest::newRow("colour made from numbers") << R"(color: Qt.rgba(1, 1, 1, 0.07))" << true;
    QTest::newRow("colour made from another's channels")
        << R"(color: Qt.rgba(Look.accent.r, Look.accent.g, Look.accent.b, 0.5))" << true;
    QTest::newRow("colour by hue") << R"(color: Qt.hsla(0.5, 1, 0.5, 1))" << true;
    QTest::newRow("named colour") << R"(color: "white")" << true;
    QTest::newRow("named colour in a branch")
        << R"(color: row.isSelected ? "white" : Look.primaryText)" << true;
    QTest::newRow("named colour of a palette role") << R"(palette.shadow: "black")" << true;
    QTest::newRow("transparent") << R"(color: hovered ? Look.hoverFill : "transparent")" << false;
    QTest::newRow("colour of the look") << R"(color: Look.faded(Look.orange, 0.6))" << false;
    QTest::newRow("text that names a colour") << R"(text: "Red")" << false;
    QTest::newRow("text starting with a hash") << R"(text: "#1 of 3")" << false;
    QTest::newRow("colour in a comment") << R"(x: 4 // was "#FF9F0A")" << false;
    QTest::newRow("link in a text") << R"(text: "https://example.org/#fff")" << false;

    QTest::newRow("text size") << R"(font.pixelSize: 13)" << true;
    QTest::newRow("text size behind a comment") << R"(font.pixelSize: 14 // 13.5, rounded)" << true;
    QTest::newRow("text size in a branch") << R"(font.pixelSize: compact ? Look.bodySize : 14)" << true;
    QTest::newRow("symbol size") << R"(font.pixelSize: Look.symbolPixelSize(12))" << true;
    QTest::newRow("size of the scale") << R"(font.pixelSize: Look.prominentSize // 13.5, rounded)" << false;
    QTest::newRow("symbol size of the scale")
        << R"(font.pixelSize: Look.symbolPixelSize(Look.bodySize))" << false;
    QTest::newRow("fraction of a size")
        << R"(font.pixelSize: Look.symbolPixelSize(tile.size * 0.5))" << false;
    QTest::newRow("size from a rule") << R"(font.pixelSize: metrics.fontPixelSize)" << false;
    QTest::newRow("size in a comment") << R"(// font.pixelSize: 13)" << false;
}

void LookLiteralsTest::recognisesLiterals() {
    QFETCH(QString, line);
    QFETCH(bool, isLiteral);
    QCOMPARE(holdsLookLiteral(line), isLiteral);
}

void LookLiteralsTest::viewsTakeColorsAndSizesFromLook() {
    const QString appFolder = QStringLiteral(TOVIK_SOURCE_DIR "/app");
    QStringList found;
    int files = 0;
    QDirIterator each(appFolder, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (each.hasNext()) {
        const QString path = each.next();
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        ++files;
        // Splitting on '\n' makes i + 1 the line number an editor shows.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (holdsLookLiteral(lines.at(i)))
                found.append(QStringLiteral("%1:%2: %3")
                                 .arg(path.mid(appFolder.size() + 1))
                                 .arg(i + 1)
                                 .arg(lines.at(i).trimmed()));
    }
    // A wrong folder would find nothing to complain about.
    QVERIFY2(files > 0, qPrintable(appFolder));
    // Every offending line is listed in one failure, so a single run shows them all.
    QVERIFY2(found.isEmpty(),
             qPrintable(QStringLiteral("Colours and text sizes belong in Look:\n") + found.join(u'\n')));
}

// QTEST_GUILESS_MAIN builds a QCoreApplication only, which is all this test uses.
QTEST_GUILESS_MAIN(LookLiteralsTest)
#include "tst_lookliterals.moc"
