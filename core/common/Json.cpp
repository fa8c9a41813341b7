#include "core/common/Json.h"

#include "core/common/Uuid.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace tovik::json {

namespace {

QString foundName(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("a dictionary");
    }
    return QStringLiteral("a value");
}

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

void Value::throwMismatch(const char* expected) const {
    if (isNull())
        throw DecodingError(
            DecodingError::Kind::ValueNotFound, path(),
            QStringLiteral("Expected %1 value but found null instead.").arg(QString::fromLatin1(expected)));
    throw DecodingError(DecodingError::Kind::TypeMismatch, path(),
                        QStringLiteral("Expected to decode %1 but found %2 instead.")
                            .arg(QString::fromLatin1(expected), foundName(m_value)));
}

void Value::throwCorrupted(const QString& description) const {
    throw DecodingError(DecodingError::Kind::DataCorrupted, path(), description);
}

QString Value::toString() const {
    if (!m_value.isString())
        throwMismatch("String");
    return m_value.toString();
}

bool Value::toBool() const {
    if (!m_value.isBool())
        throwMismatch("Bool");
    return m_value.toBool();
}

double Value::toDouble() const {
    if (!m_value.isDouble())
        throwMismatch("Double");
    return m_value.toDouble();
}

qint64 Value::toInt64() const {
    if (!m_value.isDouble())
        throwMismatch("Int");
    const double d = m_value.toDouble();
    // 2^63 itself does not fit; everything below it does.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        throw DecodingError(DecodingError::Kind::TypeMismatch, path(),
                            QStringLiteral("Expected to decode Int but found a number that is not an integer "
                                           "(%1) instead.")
                                .arg(QString::number(d, 'g', 17)));
    return static_cast<qint64>(d);
}

quint32 Value::toUInt32() const {
    if (!m_value.isDouble())
        throwMismatch("UInt32");
    const double d = m_value.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d || d < 0 || d > 4294967295.0)
        throwCorrupted(QStringLiteral("Parsed JSON number <%1> does not fit in UInt32.")
                           .arg(QString::number(d, 'g', 17)));
    return static_cast<quint32>(d);
}

Object Value::toObject() const {
    if (!m_value.isObject())
        throwMismatch("Dictionary");
    return Object(m_value.toObject(), m_link);
}

Array Value::toArray() const {
    if (!m_value.isArray())
        throwMismatch("Array");
    return Array(m_value.toArray(), m_link);
}

QUuid Value::toUuid() const {
    const QString text = toString();
    auto uuid = parseUuid(text);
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

Value Object::required(QLatin1StringView key) const {
    auto it = m_object.constFind(key);
    if (it == m_object.constEnd()) {
        const QString name(key);
        throw DecodingError(DecodingError::Kind::KeyNotFound, path(),
                            QStringLiteral("No value associated with key \"%1\".").arg(name), std::nullopt, name);
    }
    return Value(*it, PathLink{&m_link, key, -1});
}

std::optional<Value> Object::optional(QLatin1StringView key) const {
    auto it = m_object.constFind(key);
    if (it == m_object.constEnd() || it->isNull() || it->isUndefined())
        return std::nullopt;
    return Value(*it, PathLink{&m_link, key, -1});
}

Value parse(const QByteArray& bytes) {
    QJsonParseError error{};
    QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(
            DecodingError::Kind::DataCorrupted, {}, QStringLiteral("The given data was not valid JSON."),
            QStringLiteral("%1 around character %2.").arg(error.errorString()).arg(error.offset));
    if (doc.isArray())
        return Value(doc.array());
    return Value(doc.object());
}

QJsonValue number(double value) {
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9007199254740992.0)
        return QJsonValue(static_cast<qint64>(value));
    return QJsonValue(value);
}

namespace {

void writeString(QByteArray& out, const QString& s) {
    out.append('"');
    const QByteArray utf8 = s.toUtf8();
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '/':
            out.append("\\/");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out.append(buf);
            } else {
                out.append(ch);
            }
        }
    }
    out.append('"');
}

void writeNumber(QByteArray& out, double d) {
    if (!std::isfinite(d)) {
        out.append("null");
        return;
    }
    if (std::trunc(d) == d && std::fabs(d) < 9007199254740992.0) {
        out.append(QByteArray::number(static_cast<qint64>(d)));
        return;
    }
    // Shortest text that reads back as the same double, independent of the locale.
    out.append(QByteArray::number(d, 'g', QLocale::FloatingPointShortest));
}

QStringList orderedKeys(const QJsonObject& object, const WriteOptions& options) {
    QStringList keys = object.keys();
    if (options.sortedKeys) {
        // Code-point order: the UTF-8 bytes compare that way, UTF-16 units do not.
        std::vector<std::pair<QByteArray, QString>> byBytes;
        byBytes.reserve(keys.size());
        for (const QString& key : keys)
            byBytes.emplace_back(key.toUtf8(), key);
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

void writeValue(QByteArray& out, const QJsonValue& v, int depth, const WriteOptions& options) {
    const QByteArray indent(depth * 2, ' ');
    const QByteArray inner((depth + 1) * 2, ' ');
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out.append("null");
        break;
    case QJsonValue::Bool:
        out.append(v.toBool() ? "true" : "false");
        break;
    case QJsonValue::Double:
        writeNumber(out, v.toDouble());
        break;
    case QJsonValue::String:
        writeString(out, v.toString());
        break;
    case QJsonValue::Array: {
        const QJsonArray a = v.toArray();
        if (a.isEmpty()) {
            out.append("[]");
            break;
        }
        out.append("[\n");
        for (qsizetype i = 0; i < a.size(); ++i) {
            out.append(inner);
            writeValue(out, a.at(i), depth + 1, options);
            out.append(i + 1 < a.size() ? ",\n" : "\n");
        }
        out.append(indent).append(']');
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject o = v.toObject();
        if (o.isEmpty()) {
            out.append("{}");
            break;
        }
        out.append("{\n");
        const QStringList keys = orderedKeys(o, options);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            out.append(inner);
            writeString(out, keys.at(i));
            out.append(" : ");
            writeValue(out, o.value(keys.at(i)), depth + 1, options);
            out.append(i + 1 < keys.size() ? ",\n" : "\n");
        }
        out.append(indent).append('}');
        break;
    }
    }
}

} // namespace

QByteArray write(const QJsonValue& value, const WriteOptions& options) {
    QByteArray out;
    writeValue(out, value, 0, options);
    return out;
}

} // namespace tovik::json
