#pragma once

#include <QString>
#include <QStringList>

// Text rules shared by matching, summaries and commands, so that every part of the system
// agrees on what "the same name" means.
namespace tovik::text {

// Removes spaces and tabs (every Unicode space separator and U+0009) at both ends; line
// breaks stay.
QString trimmed(const QString& s);
// Removes every kind of white space and line break at both ends.
QString trimmedWhitespaceAndNewlines(const QString& s);
// Full Unicode lower-casing, independent of the locale.
QString lowercased(const QString& s);
// The canonical composition (NFC), so that é precomposed and é decomposed compare equal.
QString canonical(const QString& s);
bool canonicallyEqual(const QString& a, const QString& b);
// Orders by Unicode code points of the canonical forms: negative, zero or positive.
int compare(const QString& a, const QString& b);
inline bool lessThan(const QString& a, const QString& b) {
    return compare(a, b) < 0;
}
// The user-perceived characters (extended grapheme clusters) of a text.
QStringList characters(const QString& s);
// The text in single quotes for a POSIX shell, each single quote inside written as '\''.
QString shellQuoted(const QString& s);
// The path with the home folder written as "~" ("~" alone for home itself). A home of "/" or ""
// is left alone: it would turn every path into "~...".
QString withTilde(const QString& path, const QString& home);
// True for the Unicode line breaks: LF, VT, FF, CR, NEL, LS, PS (CR LF counts as one).
bool isLineBreak(QChar c);
// True for the control characters: C0, DEL and C1.
bool isControl(char32_t c);
// True for the marks that reorder text on screen: bidirectional embeddings, overrides, isolates
// and the direction marks.
bool reordersText(char32_t c);

// The text as it may safely reach a terminal or a view: control characters (C0, DEL, C1) and
// the marks that reorder text on screen (bidirectional embeddings, overrides and isolates)
// written as visible escapes, "\x1B" or "\u202E". Everything else is kept.
QString visible(const QString& text);
// The same for a text of several lines: each line made visible on its own, the line feeds kept.
QString visibleLines(const QString& text);

// The most combining marks the views stack on one character: more draw a bar across whatever
// lies above and below, and no writing system needs them.
inline constexpr int maxStackedMarks = 4;
// The text with each run of combining marks cut to maxStackedMarks.
QString withFewMarks(const QString& text);

// The longest name the views show and the launcher matches, in UTF-16 code units; the rest of a
// longer name is left out, so a pasted book costs no more than a long name.
inline constexpr qsizetype maxShownNameLength = 1024;
// The text cut to at most `limit` code units, never inside a character, with "…" after a cut.
QString clipped(const QString& text, qsizetype limit);
// A name as the views show it inside their own sentences and rows: clipped, made visible, its
// mark towers cut, and inside a first-strong isolate (U+2068 … U+2069), so a right-to-left name shows as
// itself without reordering the words around it.
QString isolated(const QString& name);

} // namespace tovik::text
