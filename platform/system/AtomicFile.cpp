#include "platform/system/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace tovik {

FileError::FileError(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) {}

FileError::FileError(QString message, QString reason)
    : m_message(std::move(message)), m_reason(std::move(reason)), m_what(m_message.toUtf8()) {}

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw FileError(QStringLiteral("Couldn't create the folder %1.").arg(folder));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("Couldn't write %1: %2").arg(path, file.errorString()),
                        file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw FileError(QStringLiteral("Couldn't write %1: %2").arg(path, reason), reason);
    }
    if (!file.commit())
        throw FileError(QStringLiteral("Couldn't write %1: %2").arg(path, file.errorString()),
                        file.errorString());
}

} // namespace tovik
