#include "app/cli/ToolFormatting.h"

#include "core/common/Text.h"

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
    QString home = QDir::homePath();
    while (home.size() > 1 && home.endsWith(QLatin1Char('/')))
        home.chop(1);
    // A home of "/" would turn every path into "~...": it is left as it is.
    if (home.isEmpty() || home == QLatin1String("/"))
        return path;
    if (path == home)
        return QStringLiteral("~");
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

} // namespace tovik::TovikCLI
