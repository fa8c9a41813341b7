#include "support/AppWindows.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

namespace tovik::test {

ProgramResult runProgram(const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& environment, int timeoutMs) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {-1, QString::fromLocal8Bit(process.readAll())};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

QList<QRect> visibleAppWindows() {
    QList<QRect> frames;
    const ProgramResult ids = runProgram(QStringLiteral("xdotool"),
                                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--classname"), QStringLiteral("dozadazazevav")});
    for (const QString& id : ids.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const ProgramResult info =
            runProgram(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id.trimmed()});
        const auto number = [&](const char* label) {
            const QRegularExpression pattern(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"));
            return pattern.match(info.output).captured(1).toInt();
        };
        if (info.output.contains(QLatin1String("IsViewable")))
            frames.append(QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"),
                                number("Width"), number("Height")));
    }
    return frames;
}

QProcessEnvironment privateHomeEnvironment(const QString& home) {
    const QDir folder(home);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("TOVIK_DATA_DIR"), folder.filePath(QStringLiteral("data")));
    return environment;
}

} // namespace tovik::test
