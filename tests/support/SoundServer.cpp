#include "support/SoundServer.h"

#include <QDir>
#include <QProcess>

namespace tovik::test {

QString pactl(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QStringLiteral("(pactl failed)");
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool soundServerRuns() {
    return pactl({QStringLiteral("info")}) != QStringLiteral("(pactl failed)");
}

SoundDefaultsGuard::SoundDefaultsGuard()
    : m_lock(QDir(qEnvironmentVariable("XDG_RUNTIME_DIR", QDir::tempPath()))
                 .filePath(QStringLiteral("tovik-sound-defaults.lock"))) {
    m_lock.setStaleLockTime(0);
    m_lock.lock();
    m_sink = pactl({QStringLiteral("get-default-sink")});
    m_source = pactl({QStringLiteral("get-default-source")});
}

SoundDefaultsGuard::~SoundDefaultsGuard() {
    pactl({QStringLiteral("set-default-sink"), m_sink});
    pactl({QStringLiteral("set-default-source"), m_source});
}

} // namespace tovik::test
