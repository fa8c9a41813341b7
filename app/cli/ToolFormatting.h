#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The small text rules the tool's tables and paths share.
namespace tovik::TovikCLI {

// The length a person sees: user-perceived characters, so accented and emoji names line up.
qsizetype characterCount(const QString& text);
// The widest entry, in characters.
qsizetype widestOf(const QStringList& texts);
// A table cell: the text followed by spaces up to the column's width plus 2.
QString paddedCell(const QString& text, qsizetype width);
// Ports as the tool writes them: ":3000 :5173", in the order given.
QString portsText(const QList<qint64>& ports);
// The path with the home folder written as "~" ("~/Projects/Site", "~" for the home itself);
// other paths as they are.
QString abbreviatingWithTilde(const QString& path);

// The text as it may safely reach a terminal: control characters (C0, DEL, C1) and the marks
// that reorder text on screen (bidirectional embeddings, overrides and isolates) written as
// visible escapes, "\x1B" or "\u202E". Everything else is kept.
QString visible(const QString& text);
// The same for a text of several lines: each line made visible on its own, the line feeds kept.
QString visibleLines(const QString& text);

} // namespace tovik::TovikCLI
