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
    return text::visible(text);
}

QString visibleLines(const QString& text) {
    return text::visibleLines(text);
}

QString exportFileName(const QString& workspaceName, const QString& extension) {
    QString base;
    for (const char32_t c : workspaceName.toUcs4())
        base += c == U'/' || text::isControl(c) || text::reordersText(c) ? QStringLiteral("-")
                                                                         : QString::fromUcs4(&c, 1);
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
