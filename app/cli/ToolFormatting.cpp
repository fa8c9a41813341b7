/*
 * Table and path helpers shared by the tool's commands. Widths count user-perceived characters
 * through text::characters rather than code units, and cells pad to the column width plus a
 * two-space gap. The visible, visibleLines and abbreviatingWithTilde functions pass straight
 * through to their text and user-folder counterparts.
 */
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
    // The padding is width + 2 - length and never negative: "web" in a column of 5 gets 4 spaces,
    // while text two or more characters wider than the column gets none.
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
    return text::visible(text);
}

QString visibleLines(const QString& text) {
    return text::visibleLines(text);
}

} // namespace tovik::TovikCLI
