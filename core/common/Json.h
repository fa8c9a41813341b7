#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <variant>

#include "core/common/FileUrl.h"

// Strict reading of JSON documents with a coding path, and the one writer of the files the
// system keeps. Hand-edited files must fail loudly and precisely, so the reader never uses
// Qt's lenient converters (toString() of a number is "", toInt() of a string is 0).
namespace tovik::json {

// One step of a coding path: an object key or a zero-based array position.
struct PathComponent {
    std::variant<QString, int> value;

    static PathComponent key(const QString& k) { return {k}; }
    static PathComponent index(int i) { return {i}; }
    bool isIndex() const { return std::holds_alternative<int>(value); }
    QString keyName() const { return isIndex() ? QString() : std::get<QString>(value); }
    int indexValue() const { return isIndex() ? std::get<int>(value) : -1; }
    bool operator==(const PathComponent&) const = default;
};
using CodingPath = QList<PathComponent>;

// A decoding failure: its kind, where it happened and what went wrong.
class DecodingError final : public std::exception {
public:
    enum class Kind { KeyNotFound, ValueNotFound, TypeMismatch, DataCorrupted };

    DecodingError(Kind kind, CodingPath path, QString debugDescription,
                  std::optional<QString> underlyingDescription = std::nullopt, QString missingKey = {});

    Kind kind() const { return m_kind; }
    // For KeyNotFound the path ends at the object that lacks the key (see missingKey()).
    const CodingPath& codingPath() const { return m_path; }
    const QString& missingKey() const { return m_missingKey; }
    const QString& debugDescription() const { return m_debugDescription; }
    // The account of a lower-level failure, such as the JSON parser's, when there was one.
    const std::optional<QString>& underlyingDescription() const { return m_underlying; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    CodingPath m_path;
    QString m_debugDescription;
    std::optional<QString> m_underlying;
    QString m_missingKey;
    QByteArray m_what;
};

class Object;
class Array;

// Where a value sits, as a chain of links to its parents' places: reading the file costs no
// list of components per value, and the coding path is put together only for an error.
struct PathLink {
    const PathLink* parent = nullptr;
    // A key when index is negative; the root, where the chain starts, has neither.
    QLatin1StringView key;
    qsizetype index = -1;

    bool isRoot() const { return parent == nullptr && index < 0 && key.isNull(); }
    CodingPath path() const;
};

class Tree;

// A JSON value together with the path that led to it. Every accessor checks the type and
// throws a DecodingError at this value's path. A value refers to the Object or Array it was
// taken from for that path, so it is used while they live (as decoding functions do); the
// parsed document itself is shared, and lives as long as any value taken from it.
class Value {
public:
    Value(std::shared_ptr<const Tree> tree, quint32 node, PathLink link = {})
        : m_tree(std::move(tree)), m_node(node), m_link(link) {}

    CodingPath path() const { return m_link.path(); }
    bool isNull() const;
    bool isObject() const;
    bool isArray() const;

    QString toString() const;
    bool toBool() const;
    double toDouble() const;
    // An integral number (3000 and 3000.0 alike); a fraction or a number out of range is an error.
    qint64 toInt64() const;
    quint32 toUInt32() const;
    Object toObject() const;
    Array toArray() const;
    // A UUID in canonical form, either case.
    QUuid toUuid() const;
    // URL text as the model stores it; the text is kept as written.
    FileUrl toUrl() const;
    // A list of strings.
    QStringList toStringList() const;
    // The whole value as Qt's type.
    QJsonValue toJsonValue() const;

    [[noreturn]] void throwCorrupted(const QString& description) const;

private:
    [[noreturn]] void throwMismatch(const char* expected) const;

    std::shared_ptr<const Tree> m_tree;
    quint32 m_node;
    PathLink m_link;
};

class Object {
public:
    Object(std::shared_ptr<const Tree> tree, quint32 node, PathLink link)
        : m_tree(std::move(tree)), m_node(node), m_link(link) {}
    // The links of the members point here.
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    CodingPath path() const { return m_link.path(); }
    bool contains(QLatin1StringView key) const;

    // The member, which must be present (a null member is reported by the accessor used on it).
    Value required(QLatin1StringView key) const;
    // The member when present and not null.
    std::optional<Value> optional(QLatin1StringView key) const;
    // The members whose keys are none of the given ones, as they stand (nulls included).
    QJsonObject membersExcept(std::initializer_list<QLatin1StringView> keys) const;

private:
    std::shared_ptr<const Tree> m_tree;
    quint32 m_node;
    PathLink m_link;
};

class Array {
public:
    Array(std::shared_ptr<const Tree> tree, quint32 node, PathLink link);
    // The links of the elements point here.
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;

    qsizetype size() const { return m_size; }
    // Elements are found by walking the document from the last one asked for: reading them
    // in order costs one step each.
    Value at(qsizetype i) const;
    CodingPath path() const { return m_link.path(); }

    template <typename F>
    auto map(F&& decodeOne) const {
        QList<decltype(decodeOne(at(0)))> result;
        result.reserve(size());
        for (qsizetype i = 0; i < size(); ++i)
            result.append(decodeOne(at(i)));
        return result;
    }

private:
    std::shared_ptr<const Tree> m_tree;
    quint32 m_node;
    qsizetype m_size;
    PathLink m_link;
    mutable qsizetype m_cursorIndex = 0;
    mutable quint32 m_cursorNode;
};

// Parses a whole document. Bytes that are not JSON are a DataCorrupted error with an empty
// path whose underlying description is the parser's account of where it stopped.
Value parse(const QByteArray& bytes);

struct WriteOptions {
    bool sortedKeys = true;
    // Keys in this order first (then the rest sorted); only used when sortedKeys is false.
    QStringList keyOrder;
};

// Pretty-printed JSON with two-space indentation, keys sorted, and every "/" inside strings
// written as "\/". Integral numbers are written without a fraction.
QByteArray write(const QJsonValue& value, const WriteOptions& options = {});

// A number for a JSON value: integral doubles stay integral in the text.
QJsonValue number(double value);

// The text write() makes, written as the caller walks its own data, with no QJsonValue tree in
// between. Keys are written in the order given: sorted, to match write().
class TextWriter {
public:
    void beginObject() { begin('{'); }
    void endObject() { end('}'); }
    void beginArray() { begin('['); }
    void endArray() { end(']'); }
    void key(QStringView name);
    // Named apart: a string literal would convert to bool before it would to a view.
    void string(QStringView text);
    void number(double value);
    void integer(qint64 value);
    void boolean(bool flag);
    void null();

    const QByteArray& text() const { return m_out; }

private:
    // Starts the next member or element: a line of its own, at its depth.
    void item();
    void begin(char bracket);
    void end(char bracket);

    QByteArray m_out;
    // Per open bracket: whether it holds anything yet.
    QList<bool> m_filled;
    bool m_afterKey = false;
};

} // namespace tovik::json
