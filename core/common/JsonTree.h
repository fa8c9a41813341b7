#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

// A parsed JSON document kept as one flat list of nodes over its text. Strings and numbers stay
// in the text until they are asked for, so reading a file is one pass and about one allocation,
// with no tree of Qt values in between.
namespace tovik::json {

struct Node {
    enum class Type : quint8 { Null, False, True, Number, String, Array, Object };
    enum Flag : quint8 { Escaped = 1, NonAscii = 2, Fraction = 4 };

    // Strings: the first byte after the opening quote; numbers: the first byte.
    quint32 begin = 0;
    // Strings and numbers: bytes of text; arrays: elements; objects: members.
    quint32 size = 0;
    // The node after this one's subtree. An object's members are its key (a string node)
    // followed by the value's subtree.
    quint32 next = 0;
    Type type = Type::Null;
    quint8 flags = 0;
};

class Tree {
public:
    // The document in text, an object or an array at the top; none when the text is not
    // plain RFC 8259 JSON (a leading byte-order mark allowed). Some texts Qt's reader accepts
    // are refused here (a raw tab in a string, "\x", ".5"): the caller asks Qt for those.
    static std::shared_ptr<const Tree> parse(const QByteArray& text);

    // The same for a value Qt's reader has made, an object or an array.
    static std::shared_ptr<const Tree> fromJsonValue(const QJsonValue& value);

    static constexpr quint32 root = 0;

    const Node& node(quint32 index) const { return m_nodes[index]; }
    QString string(quint32 index) const;
    double number(quint32 index) const;
    // The value of an object's member, the last one when the key is given more than once
    // (as Qt's reader keeps it).
    std::optional<quint32> member(quint32 object, QLatin1StringView key) const;
    // The members of an object whose keys are none of the given ones, as Qt's type (the last
    // one when a key is given more than once).
    QJsonObject membersExcept(quint32 object, std::initializer_list<QLatin1StringView> keys) const;
    // The value as Qt's type, for callers that work on whole values.
    QJsonValue toJsonValue(quint32 index) const;

private:
    void append(const QJsonValue& value);
    void appendString(const QString& text);
    bool keyEquals(quint32 keyNode, QLatin1StringView key) const;

    QByteArray m_text;
    std::vector<Node> m_nodes;
};

} // namespace tovik::json
