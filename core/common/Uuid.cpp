/*
 * Reads and writes UUIDs in the canonical 36-character form only. Parsing checks the exact layout
 * itself before handing the text to QUuid, so braced or otherwise loose forms that
 * QUuid::fromString would take are refused. Writing fills a preallocated string digit by digit in
 * upper case.
 */
#include "core/common/Uuid.h"

namespace tovik {

std::optional<QUuid> parseUuid(const QString& text) {
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // A non-Latin-1 character is mapped to 'x', which isxdigit rejects, so only ASCII reaches
        // isxdigit.
        if (dash ? c != QLatin1Char('-') : !isxdigit(c.unicode() < 128 ? c.toLatin1() : 'x'))
            return std::nullopt;
    }
    QUuid uuid = QUuid::fromString(text);
    if (uuid.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return uuid;
}

QString uuidText(const QUuid& uuid) {
    // Written digit by digit: the listing writes one for every workspace and step.
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    QString text(36, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    // Writes count hex digits from the most significant down: put(0xAB, 4) shifts by 12, 8, 4, 0
    // and writes "00AB".
    auto put = [&out](quint64 value, int count) {
        for (int shift = (count - 1) * 4; shift >= 0; shift -= 4)
            *out++ = digits[(value >> shift) & 0xF];
    };
    put(uuid.data1, 8);
    *out++ = u'-';
    put(uuid.data2, 4);
    *out++ = u'-';
    put(uuid.data3, 4);
    *out++ = u'-';
    // data4's first two bytes make the fourth group; its last six bytes, gathered into node, make
    // the twelve-digit fifth.
    put(quint64(uuid.data4[0]) << 8 | uuid.data4[1], 4);
    *out++ = u'-';
    quint64 node = 0;
    for (int i = 2; i < 8; ++i)
        node = node << 8 | uuid.data4[i];
    put(node, 12);
    return text;
}

} // namespace tovik
