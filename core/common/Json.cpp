/*
 * Decodes JSON into read-only views over a shared parsed Tree, and writes QJsonValue back as
 * indented text. parse tries the fast Tree reader first and falls back to QJsonDocument. Value,
 * Object and Array each hold the shared tree, a node index and a PathLink chain. A failed
 * conversion throws a DecodingError that names its kind and the dotted path of keys and indices.
 * For writing, writeValue walks a QJsonValue and drives TextWriter. TextWriter records for each
 * open level whether a member was written, which decides the commas, newlines and two-space
 * indentation.
 */
#include "core/common/Json.h"

#include "core/common/JsonTree.h"
#include "core/common/Uuid.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tovik::json {

namespace {

// Type names as the error messages spell them; the final return covers a type outside the listed
// cases.
QString foundName(Node::Type type) {
    switch (type) {
    case Node::Type::Null:
        return QStringLiteral("null");
    case Node::Type::False:
    case Node::Type::True:
        return QStringLiteral("bool");
    case Node::Type::Number:
        return QStringLiteral("number");
    case Node::Type::String:
        return QStringLiteral("a string");
    case Node::Type::Array:
        return QStringLiteral("an array");
    case Node::Type::Object:
        return QStringLiteral("a dictionary");
    }
    return QStringLiteral("a value");
}

// Joins the path as dotted keys and indices: key "items", index 2, key "name" gives "type mismatch
// at items.2.name: …", stored as UTF-8 for what().
QByteArray describeForWhat(DecodingError::Kind kind, const CodingPath& path, const QString& description) {
    QStringList parts;
    for (const auto& c : path)
        parts.append(c.isIndex() ? QString::number(c.indexValue()) : c.keyName());
    const char* kindName = kind == DecodingError::Kind::KeyNotFound     ? "key not found"
                           : kind == DecodingError::Kind::ValueNotFound ? "value not found"
                           : kind == DecodingError::Kind::TypeMismatch  ? "type mismatch"
                                                                        : "data corrupted";
    return (QString::fromLatin1(kindName) + QStringLiteral(" at ") + parts.join(QLatin1Char('.')) +
            QStringLiteral(": ") + description)
        .toUtf8();
}

} // namespace

DecodingError::DecodingError(Kind kind, CodingPath path, QString debugDescription,
                             std::optional<QString> underlyingDescription, QString missingKey)
    : m_kind(kind), m_path(std::move(path)), m_debugDescription(std::move(debugDescription)),
      m_underlying(std::move(underlyingDescription)), m_missingKey(std::move(missingKey)),
      m_what(describeForWhat(m_kind, m_path, m_debugDescription)) {}

// Two passes, because the chain runs from leaf to root: the first counts the links, the second
// fills the list from its end. A negative index marks a key link.
CodingPath PathLink::path() const {
    qsizetype depth = 0;
    for (const PathLink* link = this; link && !link->isRoot(); link = link->parent)
        ++depth;
    CodingPath result(depth);
    for (const PathLink* link = this; link && !link->isRoot(); link = link->parent)
        result[--depth] = link->index >= 0 ? PathComponent::index(static_cast<int>(link->index))
                                           : PathComponent::key(QString(link->key));
    return result;
}

// A null found where another type was expected is reported as ValueNotFound, not TypeMismatch.
void Value::throwMismatch(const char* expected) const {
    if (isNull())
        throw DecodingError(
            DecodingError::Kind::ValueNotFound, path(),
            QStringLiteral("Expected %1 value but found null instead.").arg(QString::fromLatin1(expected)));
    throw DecodingError(DecodingError::Kind::TypeMismatch, path(),
                        QStringLiteral("Expected to decode %1 but found %2 instead.")
                            .arg(QString::fromLatin1(expected), foundName(m_tree->node(m_node).type)));
}

void Value::throwCorrupted(const QString& description) const {
    throw DecodingError(DecodingError::Kind::DataCorrupted, path(), description);
}

bool Value::isNull() const {
    return m_tree->node(m_node).type == Node::Type::Null;
}
bool Value::isObject() const {
    return m_tree->node(m_node).type == Node::Type::Object;
}
bool Value::isArray() const {
    return m_tree->node(m_node).type == Node::Type::Array;
}

QString Value::toString() const {
    if (m_tree->node(m_node).type != Node::Type::String)
        throwMismatch("String");
    return m_tree->string(m_node);
}

bool Value::toBool() const {
    const Node::Type type = m_tree->node(m_node).type;
    if (type != Node::Type::True && type != Node::Type::False)
        throwMismatch("Bool");
    return type == Node::Type::True;
}

double Value::toDouble() const {
    if (m_tree->node(m_node).type != Node::Type::Number)
        throwMismatch("Double");
    return m_tree->number(m_node);
}

qint64 Value::toInt64() const {
    if (m_tree->node(m_node).type != Node::Type::Number)
        throwMismatch("Int");
    const double d = m_tree->number(m_node);
    // 2^63 itself does not fit; everything below it does.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        throw DecodingError(DecodingError::Kind::TypeMismatch, path(),
                            QStringLiteral("Expected to decode Int but found a number that is not an integer "
                                           "(%1) instead.")
                                .arg(QString::number(d, 'g', 17)));
    // The checks above keep this cast defined: d is whole and lies in [-2^63, 2^63).
    return static_cast<qint64>(d);
}

quint32 Value::toUInt32() const {
    if (m_tree->node(m_node).type != Node::Type::Number)
        throwMismatch("UInt32");
    const double d = m_tree->number(m_node);
    // Out-of-range values throw DataCorrupted, where toInt64 throws TypeMismatch: -1 and
    // 4294967296 throw, 4294967295 passes.
    if (!std::isfinite(d) || std::trunc(d) != d || d < 0 || d > 4294967295.0)
        throwCorrupted(QStringLiteral("Parsed JSON number <%1> does not fit in UInt32.")
                           .arg(QString::number(d, 'g', 17)));
    return static_cast<quint32>(d);
}

Object Value::toObject() const {
    if (!isObject())
        throwMismatch("Dictionary");
    return Object(m_tree, m_node, m_link);
}

Array Value::toArray() const {
    if (!isArray())
        throwMismatch("Array");
    return Array(m_tree, m_node, m_link);
}

QJsonValue Value::toJsonValue() const {
    return m_tree->toJsonValue(m_node);
}

QUuid Value::toUuid() const {
    const QString text = toString();
    auto uuid = parseUuid(text);
    // toString has already thrown for a non-string, so only malformed text reaches this message.
    if (!uuid)
        throwCorrupted(QStringLiteral("Attempted to decode UUID from invalid UUID string."));
    return *uuid;
}

FileUrl Value::toUrl() const {
    const QString text = toString();
    auto url = FileUrl::fromText(text);
    if (!url)
        throwCorrupted(QStringLiteral("Invalid URL string."));
    return *url;
}

QStringList Value::toStringList() const {
    const Array array = toArray();
    QStringList result;
    result.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i)
        result.append(array.at(i).toString());
    return result;
}

bool Object::contains(QLatin1StringView key) const {
    return m_tree->member(m_node, key).has_value();
}

Value Object::required(QLatin1StringView key) const {
    const std::optional<quint32> member = m_tree->member(m_node, key);
    if (!member) {
        const QString name(key);
        throw DecodingError(DecodingError::Kind::KeyNotFound, path(),
                            QStringLiteral("No value associated with key \"%1\".").arg(name), std::nullopt,
                            name);
    }
    // The PathLink points at this Object's own link, so the returned Value's path stays valid only
    // while this Object lives.
    return Value(m_tree, *member, PathLink{&m_link, key, -1});
}

std::optional<Value> Object::optional(QLatin1StringView key) const {
    const std::optional<quint32> member = m_tree->member(m_node, key);
    // A key present with a null value counts as absent here, while required returns the null Value
    // and leaves the type check to the conversion.
    if (!member || m_tree->node(*member).type == Node::Type::Null)
        return std::nullopt;
    return Value(m_tree, *member, PathLink{&m_link, key, -1});
}

QJsonObject Object::membersExcept(std::initializer_list<QLatin1StringView> keys) const {
    return m_tree->membersExcept(m_node, keys);
}

Array::Array(std::shared_ptr<const Tree> tree, quint32 node, PathLink link)
    : m_tree(std::move(tree)), m_node(node), m_size(m_tree->node(node).size), m_link(link),
      m_cursorNode(node + 1) {}

Value Array::at(qsizetype i) const {
    Q_ASSERT(i >= 0 && i < m_size);
    // Members are reached by following next links from the first child at node + 1. The cursor
    // keeps the last index reached, so ascending access costs one step each, and a smaller index
    // restarts from the first member.
    if (i < m_cursorIndex) {
        m_cursorIndex = 0;
        m_cursorNode = m_node + 1;
    }
    for (; m_cursorIndex < i; ++m_cursorIndex)
        m_cursorNode = m_tree->node(m_cursorNode).next;
    return Value(m_tree, m_cursorNode, PathLink{&m_link, {}, i});
}

Value parse(const QByteArray& bytes) {
    if (auto tree = Tree::parse(bytes))
        return Value(std::move(tree), Tree::root);
    // Qt's reader accepts a few things the fast reader leaves to it, and words the errors.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // The error has an empty path and keeps Qt's message and offset as the underlying description.
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(
            DecodingError::Kind::DataCorrupted, {}, QStringLiteral("The given data was not valid JSON."),
            QStringLiteral("%1 around character %2.").arg(error.errorString()).arg(error.offset));
    // Qt's top-level array or object is copied into a Tree, so callers get the same view types on
    // either path.
    return Value(Tree::fromJsonValue(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object())),
                 Tree::root);
}

// Whole values below 2^53 in magnitude become integer QJsonValues, so 3.0 is stored as 3;
// fractional or larger values such as 1e16 stay doubles.
QJsonValue number(double value) {
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9007199254740992.0)
        return QJsonValue(static_cast<qint64>(value));
    return QJsonValue(value);
}

namespace {

void writeString(QByteArray& out, QStringView s) {
    // Most texts are ASCII and are escaped straight from their UTF-16 units; the others go
    // through a UTF-8 copy.
    const bool ascii = std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
    const QByteArray utf8 = ascii ? QByteArray() : s.toUtf8();
    const qsizetype units = ascii ? s.size() : utf8.size();
    const qsizetype start = out.size();
    // At most six bytes ("\u001f") for each unit, and the quotes.
    out.resize(start + units * 6 + 2);
    char* p = out.data() + start;
    *p++ = '"';
    for (qsizetype i = 0; i < units; ++i) {
        const unsigned c = ascii ? s[i].unicode() : static_cast<unsigned char>(utf8[i]);
        char escaped = 0;
        switch (c) {
        case '"':
        case '\\':
        case '/':
            escaped = static_cast<char>(c);
            break;
        case '\b':
            escaped = 'b';
            break;
        case '\f':
            escaped = 'f';
            break;
        case '\n':
            escaped = 'n';
            break;
        case '\r':
            escaped = 'r';
            break;
        case '\t':
            escaped = 't';
            break;
        default:
            if (c >= 0x20) {
                *p++ = static_cast<char>(c);
                continue;
            }
            static constexpr char hex[] = "0123456789abcdef";
            *p++ = '\\';
            *p++ = 'u';
            *p++ = '0';
            *p++ = '0';
            *p++ = hex[c >> 4];
            *p++ = hex[c & 0xf];
            continue;
        }
        *p++ = '\\';
        *p++ = escaped;
    }
    *p++ = '"';
    // Shrinks to the bytes actually written, since the resize reserved the worst case.
    out.truncate(p - out.constData());
}

void writeNumber(QByteArray& out, double d) {
    if (!std::isfinite(d)) {
        // NaN and infinities have no JSON form and are written as null.
        out.append("null");
        return;
    }
    // Same 2^53 bound as number(): below it, a whole double prints as an integer with no exponent
    // and no ".0".
    if (std::trunc(d) == d && std::fabs(d) < 9007199254740992.0) {
        out.append(QByteArray::number(static_cast<qint64>(d)));
        return;
    }
    // Shortest text that reads back as the same double, independent of the locale.
    out.append(QByteArray::number(d, 'g', QLocale::FloatingPointShortest));
}

// With sortedKeys set, keyOrder is ignored. Otherwise the keys listed in keyOrder that the object
// has come first, each once, followed by the rest in the order object.keys() gives.
QStringList orderedKeys(const QJsonObject& object, const WriteOptions& options) {
    QStringList keys = object.keys();
    if (options.sortedKeys) {
        // Code-point order: the UTF-8 bytes compare that way, UTF-16 units do not.
        std::vector<std::pair<QByteArray, QString>> byBytes;
        byBytes.reserve(keys.size());
        for (const QString& key : keys)
            byBytes.emplace_back(key.toUtf8(), key);
        // Pairs compare by their UTF-8 bytes first, and unique keys never tie, so the QString half
        // never decides the order.
        std::sort(byBytes.begin(), byBytes.end());
        for (qsizetype i = 0; i < keys.size(); ++i)
            keys[i] = byBytes[i].second;
        return keys;
    }
    QStringList ordered;
    for (const QString& k : options.keyOrder)
        if (object.contains(k) && !ordered.contains(k))
            ordered.append(k);
    for (const QString& k : keys)
        if (!ordered.contains(k))
            ordered.append(k);
    return ordered;
}

void writeValue(TextWriter& out, const QJsonValue& v, const WriteOptions& options) {
    switch (v.type()) {
    // Undefined is written as null, so the output stays valid JSON.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out.null();
        break;
    case QJsonValue::Bool:
        out.boolean(v.toBool());
        break;
    case QJsonValue::Double: {
        // A whole number beyond a double's exact range is written from the integer Qt kept,
        // so a hand-written id number survives the trip.
        constexpr qint64 notWhole = std::numeric_limits<qint64>::min();
        // toInteger returns the fallback unless the value is a whole number that fits qint64. The
        // qint64 minimum serves as the marker, so that exact value takes the double path.
        const qint64 whole = v.toInteger(notWhole);
        if (whole != notWhole && std::fabs(double(whole)) >= 9007199254740992.0)
            out.integer(whole);
        else
            out.number(v.toDouble());
        break;
    }
    case QJsonValue::String:
        out.string(v.toString());
        break;
    case QJsonValue::Array: {
        const QJsonArray a = v.toArray();
        out.beginArray();
        for (qsizetype i = 0; i < a.size(); ++i)
            writeValue(out, a.at(i), options);
        out.endArray();
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject o = v.toObject();
        out.beginObject();
        for (const QString& key : orderedKeys(o, options)) {
            out.key(key);
            writeValue(out, o.value(key), options);
        }
        out.endObject();
        break;
    }
    }
}

} // namespace

// Writes what goes before a value. Right after a key it writes nothing, and at top level it writes
// nothing either. Otherwise it writes a comma if the level already has a member, then a newline
// and two spaces per open level. The second member of a top-level object therefore gets ",\n  ".
void TextWriter::item() {
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_filled.isEmpty())
        return;
    m_out.append(m_filled.last() ? ",\n" : "\n");
    m_filled.last() = true;
    m_out.append(m_filled.size() * 2, ' ');
}

void TextWriter::begin(char bracket) {
    item();
    m_out.append(bracket);
    m_filled.append(false);
}

void TextWriter::end(char bracket) {
    // An empty container closes on its own line's end ("[]"); a filled one closes on a new line,
    // indented to the enclosing level.
    const bool filled = m_filled.takeLast();
    if (filled) {
        m_out.append('\n');
        m_out.append(m_filled.size() * 2, ' ');
    }
    m_out.append(bracket);
}

void TextWriter::key(QStringView name) {
    item();
    writeString(m_out, name);
    // m_afterKey makes the next value's item() skip its separator, so the value follows " : "
    // directly.
    m_out.append(" : ");
    m_afterKey = true;
}

void TextWriter::string(QStringView text) {
    item();
    writeString(m_out, text);
}

void TextWriter::number(double value) {
    item();
    writeNumber(m_out, value);
}

void TextWriter::integer(qint64 value) {
    item();
    m_out.append(QByteArray::number(value));
}

void TextWriter::boolean(bool flag) {
    item();
    m_out.append(flag ? "true" : "false");
}

void TextWriter::null() {
    item();
    m_out.append("null");
}

// Each call uses a fresh TextWriter, so no state carries over between documents; a top-level
// scalar is written bare.
QByteArray write(const QJsonValue& value, const WriteOptions& options) {
    TextWriter out;
    writeValue(out, value, options);
    return out.text();
}

} // namespace tovik::json
