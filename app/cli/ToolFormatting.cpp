#include "app/cli/ToolFormatting.h"

#include "core/common/Text.h"
#include "platform/paths/UserFolders.h"

#include <QDir>

#include <algorithm>

namespace tovik::TovikCLI {

qsizetype characterCount(const QString& text) {
    return text::characters(text).size();
}

qsizetype widestOf(const QStringList& texts) {
    qsizetype widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, characterCount(text));
    return widest;
}

QString paddedCell(const QString& text, qsizetype width) {
    const qsizetype length = characterCount(text);
    return text + QString(std::max<qsizetype>(width + 2 - length, 0), QLatin1Char(' '));
}

QString portsText(const QList<qint64>& ports) {
    QStringList texts;
    for (qint64 port : ports)
        texts.append(QLatin1Char(':') + QString::number(port));
    return texts.join(QLatin1Char(' '));
}

QString abbreviatingWithTilde(const QString& path) {
    return text::withTilde(path, platform::UserFolders::home());
}

namespace {

bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool reordersText(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

} // namespace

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

QString exportFileName(const QString& workspaceName, const QString& extension) {
    QString base;
    for (const char32_t c : workspaceName.toUcs4())
        base += c == U'/' || isControl(c) || reordersText(c) ? QStringLiteral("-") : QString::fromUcs4(&c, 1);
    base = text::trimmed(base);
    while (base.startsWith(QLatin1Char('.')) || base.startsWith(QLatin1Char(' ')))
        base.remove(0, 1);
    if (base.isEmpty())
        base = QStringLiteral("Workspace");
    // 255 bytes is the usual limit of one file name; whole characters are dropped from the end.
    const qsizetype room = 255 - 1 - extension.toUtf8().size();
    QStringList characters = text::characters(base);
    while (!characters.isEmpty() && characters.join(QString()).toUtf8().size() > room)
        characters.removeLast();
    base = characters.join(QString());
    return base + QLatin1Char('.') + extension;
}

} // namespace tovik::TovikCLI
