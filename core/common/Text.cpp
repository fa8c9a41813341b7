/*
 * Carries out the shared text rules: trimming, NFC-based equality and ordering, splitting into
 * grapheme clusters, home-folder abbreviation, shell quoting and the chain that makes a name fit
 * to show. Equality and ordering both go through canonical(), so names that differ only in normal
 * form match and sort together. isolated() runs clipped, then visible, then withFewMarks, then
 * wraps the result in an isolate. Because clipping comes first, the length limit counts the name's
 * own code units, and the escapes added afterwards can make the shown text longer than the limit.
 */
#include "core/common/Text.h"

#include <QTextBoundaryFinder>

namespace tovik::text {

namespace {

// Separator_Space holds U+0020, U+00A0 and the other space separators but no line breaks, so
// trimmed() keeps breaks at both ends.
bool isSpaceOrTab(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

QString trimmed(const QString& s) {
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isSpaceOrTab(s.at(begin)))
        ++begin;
    while (end > begin && isSpaceOrTab(s.at(end - 1)))
        --end;
    return s.mid(begin, end - begin);
}

QString trimmedWhitespaceAndNewlines(const QString& s) {
    qsizetype begin = 0;
    qsizetype end = s.size();
    // The union of QChar::isSpace and isLineBreak, so every break isLineBreak names is removed
    // whether or not isSpace counts it.
    auto blank = [](QChar c) { return c.isSpace() || isLineBreak(c); };
    while (begin < end && blank(s.at(begin)))
        ++begin;
    while (end > begin && blank(s.at(end - 1)))
        --end;
    return s.mid(begin, end - begin);
}

QString lowercased(const QString& s) {
    return s.toLower();
}

QString canonical(const QString& s) {
    return s.normalized(QString::NormalizationForm_C);
}

bool canonicallyEqual(const QString& a, const QString& b) {
    return a == b || canonical(a) == canonical(b);
}

// Orders by UCS-4 code points, not UTF-16 units: U+1F600 sorts after U+FFFD here, though its first
// unit 0xD83D is lower. With an equal prefix the shorter text comes first: "ab" against "abc"
// gives -1.
int compare(const QString& a, const QString& b) {
    const QList<uint> ua = canonical(a).toUcs4();
    const QList<uint> ub = canonical(b).toUcs4();
    const qsizetype n = std::min(ua.size(), ub.size());
    for (qsizetype i = 0; i < n; ++i)
        if (ua.at(i) != ub.at(i))
            return ua.at(i) < ub.at(i) ? -1 : 1;
    if (ua.size() == ub.size())
        return 0;
    return ua.size() < ub.size() ? -1 : 1;
}

QStringList characters(const QString& s) {
    QStringList out;
    // Each toNextBoundary() gives the end of one cluster, so the text between two boundaries is
    // one character; an empty text yields an empty list.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype pos = finder.position();
        if (pos > start)
            out.append(s.mid(start, pos - start));
        start = pos;
    }
    return out;
}

QString withTilde(const QString& path, const QString& home) {
    QString root = home;
    // Trailing slashes are dropped first: a home of "/home/u/" becomes "/home/u", and
    // "/home/u/src" gives "~/src".
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    if (root.isEmpty() || root == QLatin1String("/"))
        return path;
    if (path == root)
        return QStringLiteral("~");
    // The slash is part of the test, so "/home/uv" is not taken as lying inside "/home/u".
    if (path.startsWith(root + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(root.size());
    return path;
}

QString shellQuoted(const QString& s) {
    QString out = s;
    // Inside single quotes nothing else is special, so only the quote itself needs care: it's
    // becomes 'it'\''s'.
    out.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

bool isLineBreak(QChar c) {
    const ushort u = c.unicode();
    return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool reordersText(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

QString visible(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (isControl(c))
            out += QStringLiteral("\\x") + QString::number(uint(c), 16).toUpper().rightJustified(2, u'0');
        else if (reordersText(c))
            out += QStringLiteral("\\u") + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

QString visibleLines(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = visible(line);
    return lines.join(QLatin1Char('\n'));
}

QString clipped(const QString& text, qsizetype limit) {
    if (text.size() <= limit)
        return text;
    // The result can be limit + 1 units long, counting the ellipsis; with a high surrogate at
    // index limit - 1 the cut moves one unit back.
    qsizetype end = limit;
    // A surrogate pair stays whole: half of one is no character at all.
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end) + QStringLiteral("\u2026");
}

QString withFewMarks(const QString& text) {
    QString out;
    out.reserve(text.size());
    // Counts consecutive marks; any other character resets it. "e" followed by six marks keeps "e"
    // and the first four.
    int stacked = 0;
    for (const char32_t c : text.toUcs4()) {
        switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            if (++stacked > maxStackedMarks)
                continue;
            break;
        default:
            stacked = 0;
            break;
        }
        out += QString::fromUcs4(&c, 1);
    }
    return out;
}

QString isolated(const QString& name) {
    return QStringLiteral("\u2068") + withFewMarks(visible(clipped(name, maxShownNameLength))) +
           QStringLiteral("\u2069");
}

} // namespace tovik::text
