/*
 * Holds json::parse to Qt's QJsonDocument reader as the reference: for any text it must give the
 * same value, or throw a DecodingError of kind DataCorrupted whose underlying description is Qt's
 * error text with its offset. The cases are hand-picked rows, then every one-byte deletion and
 * replacement in a sample document. Further slots check which texts json::Tree::parse reads
 * itself, returning null for the rest, and how Object and Array hand out members, elements and
 * coding paths, and that a taken value outlives the parsed document.
 */
#include "core/common/Json.h"
#include "core/common/JsonTree.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QTest>

using namespace tovik;
using namespace Qt::StringLiterals;

namespace {

// What Qt's reader makes of the text: the value, or the error text json::parse must report.
struct QtReading {
    bool ok = false;
    QJsonValue value;
    QString error;
};

// A successful Qt reading is an array or an object, so the value is taken as one of the two; on
// error the message is Qt's errorString followed by " around character" and the offset.
QtReading readWithQt(const QByteArray& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return {false, {}, u"%1 around character %2."_s.arg(error.errorString()).arg(error.offset)};
    return {true, doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()), {}};
}

// json::parse must read every text as Qt's reader does: the same value, or the same error.
void expectSameAsQt(const QByteArray& text) {
    const QtReading qt = readWithQt(text);
    // Either branch must hold: a value means Qt accepted the same value, a DecodingError means Qt
    // refused with the same words.
    try {
        const QJsonValue ours = json::parse(text).toJsonValue();
        QVERIFY2(qt.ok,
                 qPrintable(u"accepted what Qt refuses (%1): %2"_s.arg(qt.error, QString::fromUtf8(text))));
        QVERIFY2(ours == qt.value, qPrintable(u"read differently: "_s + QString::fromUtf8(text)));
    } catch (const json::DecodingError& error) {
        QVERIFY2(!qt.ok, qPrintable(u"refused what Qt accepts: "_s + QString::fromUtf8(text)));
        QCOMPARE(error.kind(), json::DecodingError::Kind::DataCorrupted);
        // value_or gives an empty text when there is no description, so a missing one fails
        // against Qt's non-empty error.
        QCOMPARE(error.underlyingDescription().value_or(QString()), qt.error);
    }
}

// Mixes escapes, a raw non-ASCII character, null, booleans, -0, exponents and an integer above
// 2^53, the forms the readers could take differently.
const QByteArray sample =
    "[\n"
    "  {\"id\": \"0F9C3E2A-1B2C-4D5E-8F90-A1B2C3D4E5F6\", \"name\": \"Caf\\u00e9 \\\"Site\\\" \\/ ☕\",\n"
    "   \"steps\": [{\"kind\": {\"type\": \"delay\", \"seconds\": 1.5e0}, \"enabled\": true},\n"
    "             {\"kind\": {\"type\": \"openURL\", \"url\": \"http://localhost:3000/\"}, \"enabled\": "
    "false, \"note\": null}],\n"
    "   \"n\": [-0, 0.25, 12345678901234567, -3E2, 1e-5]}\n"
    "]";

} // namespace

class TestJsonReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsAsQtDoes_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("written by the system") << sample;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[1, 2]");
        QTest::newRow("duplicate key, last wins") << QByteArray("{\"a\": 1, \"a\": [2]}");
        QTest::newRow("escaped key") << QByteArray("{\"na\\u006de\": \"x\", \"\\\"\": \"\\\\\"}");
        QTest::newRow("surrogate pair") << QByteArray("[\"\\ud83d\\ude00\", \"\\uD83D\\uDE00x\"]");
        QTest::newRow("lone surrogate") << QByteArray("[\"\\ud800\", \"\\udfff\"]");
        QTest::newRow("four-byte UTF-8") << QByteArray("[\"\xF0\x9F\x98\x80\"]");
        QTest::newRow("noncharacters")
            << QByteArray("[\"\xEF\xBF\xBF\xEF\xBF\xBE\xEF\xB7\x90\xF4\x8F\xBF\xBF\"]");
        // 2^53 + 1, the lowest and one past the highest 64-bit integer, 2^64 and the largest
        // double: each must come out as the same double Qt makes.
        QTest::newRow("numbers") << QByteArray(
            "[0, -0, -0.0, 1E+2, 1e-2, 9007199254740993, -9223372036854775808, "
            "9223372036854775808, 18446744073709551616, 1.7976931348623157e308]");
        QTest::newRow("subnormal") << QByteArray("[4.9e-324, 2.2e-308]");
        // 600 levels are read, while the "too deep" row with 5000 must be refused with Qt's error.
        QTest::newRow("deep nesting") << QByteArray(600, '[') + QByteArray(600, ']');
        QTest::newRow("empty containers") << QByteArray(" { \"a\" : { } , \"b\" : [ ] } \r\n\t");
        // Qt's reader is lenient here; the fast reader hands these to it.
        QTest::newRow("raw tab in a string") << QByteArray("[\"a\tb\"]");
        QTest::newRow("unknown escape") << QByteArray("[\"\\x\"]");
        QTest::newRow("bare fraction") << QByteArray("[.5, 1.]");
        QTest::newRow("DEL and NUL escape") << QByteArray("[\"\x7f\", \"\\u0000\"]");
        // Errors, worded by Qt's reader.
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("blank") << QByteArray("   \n");
        QTest::newRow("scalar document") << QByteArray("1");
        QTest::newRow("unterminated object") << QByteArray("{");
        QTest::newRow("trailing comma") << QByteArray("[1,]");
        QTest::newRow("leading zero") << QByteArray("[01]");
        QTest::newRow("overflow") << QByteArray("[1e400]");
        QTest::newRow("underflow") << QByteArray("[1e-400]");
        QTest::newRow("garbage after") << QByteArray("[1] x");
        QTest::newRow("bad UTF-8") << QByteArray("[\"\xff\"]");
        QTest::newRow("overlong UTF-8") << QByteArray("[\"\xc0\x80\"]");
        QTest::newRow("encoded surrogate") << QByteArray("[\"\xed\xa0\x80\"]");
        QTest::newRow("beyond U+10FFFF") << QByteArray("[\"\xf4\x90\x80\x80\"]");
        QTest::newRow("cut UTF-8") << QByteArray("[\"\xe2\x98\"]");
        QTest::newRow("short unicode escape") << QByteArray("[\"\\u12\"]");
        QTest::newRow("Infinity") << QByteArray("[Infinity]");
        QTest::newRow("missing value") << QByteArray("{\"a\":}");
        QTest::newRow("unquoted key") << QByteArray("{a:1}");
        QTest::newRow("too deep") << QByteArray(5000, '[') + QByteArray(5000, ']');
    }
    void readsAsQtDoes() {
        QFETCH(QByteArray, text);
        expectSameAsQt(text);
    }

    // Every one-byte change to a document: whatever the fast reader accepts, Qt's reader accepts
    // too, as the same value; whatever it refuses is worded by Qt.
    void damagedDocumentsReadAsQtReadsThem() {
        // Structural characters, characters that start numbers and literals, two control bytes and
        // non-ASCII bytes; each replaces a single byte, so a multi-byte character in the sample
        // can also be cut in half.
        const QByteArray replacements = QByteArray("\"\\/{}[],:0-.eE+ tnu\x01\x7f") + "\xc3\xa9\xff";
        // For each position one deletion and one change per replacement byte are tried, and the
        // loop stops at the first failure so one fault does not repeat its message for every later
        // position.
        for (qsizetype i = 0; i < sample.size(); ++i) {
            QByteArray removed = sample;
            removed.remove(i, 1);
            expectSameAsQt(removed);
            if (QTest::currentTestFailed())
                return;
            for (char c : replacements) {
                QByteArray changed = sample;
                changed[i] = c;
                expectSameAsQt(changed);
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }

    // Plain JSON, such as the files the system writes, is read without Qt's reader.
    void plainJsonTakesTheFastPath_data() {
        // Columns: the text and whether json::Tree::parse reads it itself, which it shows by
        // returning a tree rather than null.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("fast");
        QTest::newRow("sample") << sample << true;
        // What json::write produces, escaped slashes included, is itself plain JSON for the fast
        // reader.
        QTest::newRow("written back") << json::write(json::parse(sample).toJsonValue()) << true;
        QTest::newRow("raw tab") << QByteArray("[\"\t\"]") << false;
        QTest::newRow("not JSON") << QByteArray("[") << false;
    }
    void plainJsonTakesTheFastPath() {
        QFETCH(QByteArray, text);
        QFETCH(bool, fast);
        QCOMPARE(json::Tree::parse(text) != nullptr, fast);
    }

    void membersAndElements() {
        const json::Object top =
            json::parse("{\"list\": [10, 20, 30], \"dup\": 1, \"dup\": \"two\", \"gone\": null,\n"
                        "                                                 \"k\\u00e9y\": true}")
                .toObject();
        QVERIFY(top.contains("list"_L1));
        QVERIFY(top.contains("gone"_L1));
        QVERIFY(!top.optional("gone"_L1));
        QVERIFY(!top.contains("missing"_L1));
        QCOMPARE(top.required("dup"_L1).toString(), u"two"_s);
        QCOMPARE(top.required(QLatin1StringView("k\xe9y")).toBool(), true);
        // Elements may be asked for in any order.
        const json::Array list = top.required("list"_L1).toArray();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(2).toInt64(), 30);
        QCOMPARE(list.at(0).toInt64(), 10);
        QCOMPARE(list.at(1).toInt64(), 20);
        // An element's path records the member key and then its index.
        QCOMPARE(list.at(2).path(),
                 (json::CodingPath{json::PathComponent::key(u"list"_s), json::PathComponent::index(2)}));
    }

    // A value taken from the document keeps it alive after the first value is gone.
    void valuesOutliveTheDocumentValue() {
        // The Object and the document parsed for it end at the closing brace; only the Value is
        // left.
        std::optional<json::Value> name;
        {
            const json::Object top = json::parse(QByteArray("{\"name\": \"kept\"}")).toObject();
            name = top.required("name"_L1);
        }
        QCOMPARE(name->toString(), u"kept"_s);
    }
};

QTEST_GUILESS_MAIN(TestJsonReader)
#include "tst_jsonreader.moc"
