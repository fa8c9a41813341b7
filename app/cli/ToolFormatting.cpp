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

QString visible(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (text::isControl(c))
            out += QStringLiteral("\\x") + QString::number(uint(c), 16).toUpper().rightJustified(2, u'0');
        else if (text::reordersText(c))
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

} // namespace tovik::TovikCLI
