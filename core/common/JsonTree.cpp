/*
 * Builds and reads a flat index of a JSON text. Parser walks the bytes once, checking them
 * strictly, and records each value as a Node in preorder: its byte range in the text, its member
 * or element count, the index just past its subtree, and flags for escapes, non-ASCII bytes and
 * fractions. An object's nodes alternate key string and value, so lookups step from member to
 * member through each value's next index without visiting nested nodes. Tree::fromJsonValue writes
 * its own text to build the same layout from a QJsonValue, and string(), number() and
 * toJsonValue() decode a node's bytes only when asked.
 */
#include "core/common/JsonTree.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace tovik::json {

namespace {

// Deeper documents are left to Qt's reader, which has its own limit.
constexpr int maxDepth = 512;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Compares as unsigned char because plain char may be signed, which would put bytes 0x80 and above
// below any low bound.
bool inRange(const char* p, unsigned char low, unsigned char high) {
    const auto c = static_cast<unsigned char>(*p);
    return c >= low && c <= high;
}

// The length of the well-formed UTF-8 sequence at p (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0.
int utf8Length(const char* p, const char* end) {
    const auto lead = static_cast<unsigned char>(*p);
    const qsizetype left = end - p;
    auto continuation = [&](int i) { return i < left && inRange(p + i, 0x80, 0xBF); };
    // C0 and C1 could only start overlong two-byte forms, so two-byte leads start at C2; e.g. C3
    // A9 gives 2.
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // Checked before p[1] is read, so the second-byte test below never reads past end.
        if (left < 3)
            return 0;
        // E0 needs A0 or more to avoid an overlong form, and ED at most 9F to keep out the
        // surrogate range.
        const bool second = lead == 0xE0   ? inRange(p + 1, 0xA0, 0xBF)
                            : lead == 0xED ? inRange(p + 1, 0x80, 0x9F)
                                           : inRange(p + 1, 0x80, 0xBF);
        return second && continuation(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4)
            return 0;
        // F0 needs 90 or more to avoid an overlong form, F4 at most 8F caps the value at U+10FFFF,
        // and leads F5 and above fall through to 0.
        const bool second = lead == 0xF0   ? inRange(p + 1, 0x90, 0xBF)
                            : lead == 0xF4 ? inRange(p + 1, 0x80, 0x8F)
                                           : inRange(p + 1, 0x80, 0xBF);
        return second && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
}

// Bytes a string holds as they are: printable ASCII other than the quote and the backslash.
constexpr std::array<bool, 256> plainStringBytes = [] {
    std::array<bool, 256> plain{};
    // Bytes 0x80 and above stay false so every non-ASCII sequence is checked by utf8Length, and
    // control bytes below 0x20 stay false so they are rejected.
    for (int c = 0x20; c < 0x80; ++c)
        plain[c] = c != '"' && c != '\\';
    return plain;
}();

// Appends nodes to the given vector as it reads; every method returns false at the first flaw, and
// Tree::parse then drops the partly filled tree.
class Parser {
public:
    Parser(const QByteArray& text, std::vector<Node>& nodes)
        : m_base(text.constData()), m_p(m_base), m_end(m_base + text.size()), m_nodes(nodes) {}

    bool document() {
        // A UTF-8 byte order mark at the very start is skipped.
        if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
            m_p += 3;
        skipSpace();
        // Only an object or an array is accepted at the top; a bare scalar is an error.
        if (m_p == m_end || (*m_p != '{' && *m_p != '['))
            return false;
        if (!value(0))
            return false;
        skipSpace();
        // Only whitespace may follow the root, so "{} x" fails.
        return m_p == m_end;
    }

private:
    void skipSpace() {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    // Offsets are stored as quint32; Tree::parse turns away texts too long for that.
    quint32 offset(const char* p) const { return static_cast<quint32>(p - m_base); }

    // A node's next starts as the slot right after it, which is final for every scalar;
    // container() rewrites it once its children are in.
    quint32 add(Node::Type type, const char* begin = nullptr, quint32 size = 0, quint8 flags = 0) {
        const auto index = static_cast<quint32>(m_nodes.size());
        m_nodes.push_back(Node{begin ? offset(begin) : 0, size, index + 1, type, flags});
        return index;
    }

    bool value(int depth) {
        if (m_p == m_end)
            return false;
        // The first byte picks the kind; anything unmatched goes to number(), which fails unless
        // it sees a minus or a digit.
        switch (*m_p) {
        case '{':
        case '[':
            return container(depth);
        case '"':
            return string();
        case 't':
            return literal("true", Node::Type::True);
        case 'f':
            return literal("false", Node::Type::False);
        case 'n':
            return literal("null", Node::Type::Null);
        default:
            return number();
        }
    }

    bool container(int depth) {
        // The root is at depth 0, so at most 512 levels of nesting are read.
        if (depth >= maxDepth)
            return false;
        const bool object = *m_p == '{';
        const char close = object ? '}' : ']';
        ++m_p;
        // The container's node goes in before its children so it precedes them in preorder; it is
        // reached later by index, not by reference, since the vector may grow.
        const quint32 index = add(object ? Node::Type::Object : Node::Type::Array);
        quint32 count = 0;
        skipSpace();
        // An empty container is taken here, so after any comma the loop needs another member:
        // "[1,]" fails when value() hands ']' to number(), and {"a":1,} fails at the key check.
        if (m_p < m_end && *m_p == close) {
            ++m_p;
        } else {
            for (;;) {
                if (object) {
                    // Keys must be strings; each becomes its own String node, directly followed by
                    // its value's nodes.
                    if (m_p == m_end || *m_p != '"' || !string())
                        return false;
                    skipSpace();
                    if (m_p == m_end || *m_p != ':')
                        return false;
                    ++m_p;
                    skipSpace();
                }
                if (!value(depth + 1))
                    return false;
                ++count;
                skipSpace();
                if (m_p == m_end)
                    return false;
                if (*m_p == ',') {
                    ++m_p;
                    skipSpace();
                    continue;
                }
                if (*m_p != close)
                    return false;
                ++m_p;
                break;
            }
        }
        // size counts members or elements, not nodes: {"a":[1,2]} gets size 1 and next 5, one past
        // the key, the array and its two numbers.
        m_nodes[index].size = count;
        m_nodes[index].next = static_cast<quint32>(m_nodes.size());
        return true;
    }

    bool string() {
        // The node's range starts after the opening quote and keeps escapes as written.
        const char* begin = ++m_p;
        quint8 flags = 0;
        for (;;) {
            // Plain bytes are skipped in a tight loop; only a quote, backslash, control byte or
            // non-ASCII byte stops it.
            while (m_p < m_end && plainStringBytes[static_cast<unsigned char>(*m_p)])
                ++m_p;
            if (m_p == m_end)
                return false;
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"')
                break;
            if (c == '\\') {
                // Escaped tells string() it must decode; without it the stored bytes are the text.
                flags |= Node::Escaped;
                if (++m_p == m_end)
                    return false;
                switch (*m_p) {
                case '"':
                case '\\':
                case '/':
                case 'b':
                case 'f':
                case 'n':
                case 'r':
                case 't':
                    ++m_p;
                    break;
                case 'u':
                    // Needs the 'u' and four hex digits: five bytes from the cursor.
                    if (m_end - m_p < 5)
                        return false;
                    for (int i = 1; i <= 4; ++i)
                        if (hexValue(m_p[i]) < 0)
                            return false;
                    m_p += 5;
                    break;
                default:
                    return false;
                }
                continue;
            }
            // Any byte below 0x80 still here is a control byte, which JSON allows only escaped.
            if (c < 0x80)
                return false;
            const int length = utf8Length(m_p, m_end);
            if (length == 0)
                return false;
            flags |= Node::NonAscii;
            m_p += length;
        }
        // The size leaves out the closing quote, which is stepped over only after the node is
        // added.
        add(Node::Type::String, begin, static_cast<quint32>(m_p - begin), flags);
        ++m_p;
        return true;
    }

    bool literal(const char* word, Node::Type type) {
        const auto length = static_cast<qsizetype>(std::strlen(word));
        // Only the word itself is matched; what follows is judged by the caller, so "truex" fails
        // at the container's separator check.
        if (m_end - m_p < length || std::memcmp(m_p, word, length) != 0)
            return false;
        m_p += length;
        add(type);
        return true;
    }

    bool number() {
        const char* begin = m_p;
        quint8 flags = 0;
        if (*m_p == '-')
            ++m_p;
        if (m_p == m_end || !isDigit(*m_p))
            return false;
        // Whether the digits before any exponent hold a non-zero digit, so an exponent that rounds
        // to zero can be told from a written zero such as "0e5".
        bool nonZeroDigit = false;
        // A leading zero stands alone: in "01" the number ends after the 0 and the container then
        // fails on the 1.
        if (*m_p == '0') {
            ++m_p;
        } else {
            while (m_p < m_end && isDigit(*m_p))
                ++m_p;
            nonZeroDigit = true;
        }
        if (m_p < m_end && *m_p == '.') {
            flags |= Node::Fraction;
            if (++m_p == m_end || !isDigit(*m_p))
                return false;
            for (; m_p < m_end && isDigit(*m_p); ++m_p)
                nonZeroDigit = nonZeroDigit || *m_p != '0';
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            // An exponent also marks the number Fraction, so "1e2" is later read with from_chars
            // rather than as an integer.
            flags |= Node::Fraction;
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (m_p == m_end || !isDigit(*m_p))
                return false;
            while (m_p < m_end && isDigit(*m_p))
                ++m_p;
        }
        if (flags & Node::Fraction) {
            // Numbers beyond a double's normal range are left to Qt's reader to judge.
            double d = 0;
            const auto result = std::from_chars(begin, m_p, d);
            // Together these reject overflow such as "1e400", an exponent that underflows to zero
            // such as "1e-400", and subnormal results such as "1e-310".
            if (result.ec != std::errc() || result.ptr != m_p || !std::isfinite(d) ||
                (d == 0 && nonZeroDigit) || (d != 0 && std::fabs(d) < DBL_MIN))
                return false;
        }
        // Integers are kept as text with no range check here; number() and toJsonValue() convert
        // them when read.
        add(Node::Type::Number, begin, static_cast<quint32>(m_p - begin), flags);
        return true;
    }

    const char* const m_base;
    const char* m_p;
    const char* const m_end;
    std::vector<Node>& m_nodes;
};

} // namespace

std::shared_ptr<const Tree> Tree::parse(const QByteArray& text) {
    // Node offsets and sizes are quint32, so the text must fit below that type's maximum.
    if (text.size() >= std::numeric_limits<quint32>::max())
        return nullptr;
    auto tree = std::make_shared<Tree>();
    // The tree keeps the bytes itself, since every node refers to them by offset.
    tree->m_text = text;
    // A value takes at least two bytes of text with its separator; most take far more.
    tree->m_nodes.reserve(static_cast<size_t>(text.size() / 8 + 8));
    if (!Parser(tree->m_text, tree->m_nodes).document())
        return nullptr;
    return tree;
}

std::shared_ptr<const Tree> Tree::fromJsonValue(const QJsonValue& value) {
    auto tree = std::make_shared<Tree>();
    tree->append(value);
    return tree;
}

// Strings go into the text as UTF-8 with only the backslash and unpaired surrogates escaped,
// numbers as the reader would find them; string() and number() read them back.
void Tree::appendString(const QString& text) {
    quint8 flags = 0;
    // The bytes go in without quotes; string() reads only the node's range, so a quote needs no
    // escape here.
    const auto begin = static_cast<quint32>(m_text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            if (c == QLatin1Char('\\')) {
                flags |= Node::Escaped;
                // The backslash is the one ASCII byte escaped, and string()'s default case turns
                // the pair back into it.
                m_text.append('\\');
            }
            m_text.append(static_cast<char>(c.unicode()));
            continue;
        }
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (c.isSurrogate() && !pair) {
            flags |= Node::Escaped;
            m_text.append("\\u" + QByteArray::number(c.unicode(), 16));
            continue;
        }
        flags |= Node::NonAscii;
        // A valid pair is encoded together as one four-byte UTF-8 sequence, and i steps over its
        // low half.
        m_text.append(QStringView(text).mid(i, pair ? 2 : 1).toUtf8());
        i += pair ? 1 : 0;
    }
    m_nodes.push_back(Node{begin, static_cast<quint32>(m_text.size()) - begin,
                           static_cast<quint32>(m_nodes.size()) + 1, Node::Type::String, flags});
}

void Tree::append(const QJsonValue& value) {
    const auto index = static_cast<quint32>(m_nodes.size());
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        m_nodes.push_back(Node{0, 0, index + 1, Node::Type::Null, 0});
        return;
    case QJsonValue::Bool:
        m_nodes.push_back(Node{0, 0, index + 1, value.toBool() ? Node::Type::True : Node::Type::False, 0});
        return;
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // toInteger returns the fallback for a non-integral or out-of-range double, and since the
        // fallback is qint64's minimum that one value is checked apart. E.g. 3000.0 is written
        // "3000", while 1e20, beyond qint64, becomes "1e+20" flagged Fraction, which number()
        // reads with from_chars.
        const bool whole =
            value.toInteger(std::numeric_limits<qint64>::min()) != std::numeric_limits<qint64>::min() ||
            d == -9223372036854775808.0;
        const QByteArray text = whole ? QByteArray::number(value.toInteger())
                                      : QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        const auto begin = static_cast<quint32>(m_text.size());
        m_text.append(text);
        m_nodes.push_back(Node{begin, static_cast<quint32>(text.size()), index + 1, Node::Type::Number,
                               static_cast<quint8>(whole ? 0 : Node::Fraction)});
        return;
    }
    case QJsonValue::String:
        appendString(value.toString());
        return;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        // next is set at the end, after all the children are appended.
        m_nodes.push_back(Node{0, static_cast<quint32>(array.size()), 0, Node::Type::Array, 0});
        for (const QJsonValue& element : array)
            append(element);
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        m_nodes.push_back(Node{0, static_cast<quint32>(object.size()), 0, Node::Type::Object, 0});
        for (auto it = object.begin(); it != object.end(); ++it) {
            // Each member becomes a key String node followed by its value's nodes, as the parser
            // lays them out.
            appendString(it.key());
            append(it.value());
        }
        break;
    }
    }
    // Only containers reach here; scalars returned early with next already one past themselves.
    m_nodes[index].next = static_cast<quint32>(m_nodes.size());
}

QString Tree::string(quint32 index) const {
    const Node& n = m_nodes[index];
    const char* p = m_text.constData() + n.begin;
    const char* end = p + n.size;
    const bool ascii = !(n.flags & Node::NonAscii);
    // Without escapes the bytes are the text, and all-ASCII ranges take the cheaper Latin-1
    // conversion.
    if (!(n.flags & Node::Escaped))
        return ascii ? QString::fromLatin1(p, n.size) : QString::fromUtf8(p, n.size);
    QString out;
    out.reserve(n.size);
    const char* run = p;
    // Copies the bytes since the last escape; a backslash is ASCII and never inside a UTF-8
    // sequence, so runs cut there hold whole sequences.
    auto flush = [&](const char* upTo) {
        if (upTo > run)
            out.append(ascii ? QString::fromLatin1(run, upTo - run) : QString::fromUtf8(run, upTo - run));
    };
    while (p < end) {
        if (*p != '\\') {
            ++p;
            continue;
        }
        flush(p);
        const char escaped = p[1];
        p += 2;
        switch (escaped) {
        case 'b':
            out.append(QLatin1Char('\b'));
            break;
        case 'f':
            out.append(QLatin1Char('\f'));
            break;
        case 'n':
            out.append(QLatin1Char('\n'));
            break;
        case 'r':
            out.append(QLatin1Char('\r'));
            break;
        case 't':
            out.append(QLatin1Char('\t'));
            break;
        case 'u':
            out.append(QChar(static_cast<char16_t>(hexValue(p[0]) << 12 | hexValue(p[1]) << 8 |
                                                   hexValue(p[2]) << 4 | hexValue(p[3]))));
            p += 4;
            break;
        default:
            // Covers the quote, the backslash and the slash, each standing for itself.
            out.append(QLatin1Char(escaped));
            break;
        }
        run = p;
    }
    flush(end);
    return out;
}

double Tree::number(quint32 index) const {
    const Node& n = m_nodes[index];
    const char* p = m_text.constData() + n.begin;
    const char* end = p + n.size;
    // Whole numbers of up to 18 digits are exact in an integer; that also reads "-0" as 0,
    // as Qt's reader does.
    const bool negative = *p == '-';
    // Integers of up to 18 digits fit qint64 exactly: "-42" accumulates 42 and is negated. Longer
    // integers and every Fraction number go to from_chars.
    if (!(n.flags & Node::Fraction) && end - p - negative <= 18) {
        qint64 whole = 0;
        for (const char* d = p + negative; d < end; ++d)
            whole = whole * 10 + (*d - '0');
        return static_cast<double>(negative ? -whole : whole);
    }
    double d = 0;
    std::from_chars(p, end, d);
    return d;
}

bool Tree::keyEquals(quint32 keyNode, QLatin1StringView key) const {
    const Node& n = m_nodes[keyNode];
    // Zero flags mean ASCII with no escapes, so the stored bytes compare directly with the key;
    // otherwise the key text is decoded first.
    if (n.flags == 0)
        return n.size == static_cast<quint32>(key.size()) &&
               std::memcmp(m_text.constData() + n.begin, key.data(), n.size) == 0;
    return string(keyNode) == key;
}

std::optional<quint32> Tree::member(quint32 object, QLatin1StringView key) const {
    std::optional<quint32> found;
    // Steps whole members: from key k the value is k+1, and that value's next is the following
    // key, however deep the value.
    for (quint32 k = object + 1; k < m_nodes[object].next; k = m_nodes[k + 1].next)
        if (keyEquals(k, key))
            found = k + 1;
    return found;
}

QJsonObject Tree::membersExcept(quint32 object, std::initializer_list<QLatin1StringView> keys) const {
    QJsonObject others;
    for (quint32 k = object + 1; k < m_nodes[object].next; k = m_nodes[k + 1].next) {
        const bool known =
            std::any_of(keys.begin(), keys.end(), [&](QLatin1StringView key) { return keyEquals(k, key); });
        if (!known)
            others.insert(string(k), toJsonValue(k + 1));
    }
    return others;
}

QJsonValue Tree::toJsonValue(quint32 index) const {
    const Node& n = m_nodes[index];
    switch (n.type) {
    case Node::Type::Null:
        return QJsonValue::Null;
    case Node::Type::False:
        return false;
    case Node::Type::True:
        return true;
    case Node::Type::Number: {
        // Integers within qint64 stay integers, "-0" becoming 0; one too long for qint64 fails
        // from_chars and falls back to a double.
        if (!(n.flags & Node::Fraction)) {
            qint64 whole = 0;
            const char* p = m_text.constData() + n.begin;
            if (std::from_chars(p, p + n.size, whole).ec == std::errc())
                return QJsonValue(whole);
        }
        return number(index);
    }
    case Node::Type::String:
        return string(index);
    case Node::Type::Array: {
        QJsonArray array;
        // Elements are stepped by next, so nested containers are skipped whole.
        for (quint32 e = index + 1; e < n.next; e = m_nodes[e].next)
            array.append(toJsonValue(e));
        return array;
    }
    case Node::Type::Object: {
        QJsonObject object;
        for (quint32 k = index + 1; k < n.next; k = m_nodes[k + 1].next)
            object.insert(string(k), toJsonValue(k + 1));
        return object;
    }
    }
    return QJsonValue::Null;
}

} // namespace tovik::json
