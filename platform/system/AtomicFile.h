#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace tovik {

// A failure of the file system while reading or writing one of our files, with the sentence
// shown to people (it names the file and the system's reason).
class FileError final : public std::exception {
public:
    explicit FileError(QString message);
    // `reason` is the system's part alone, for a caller whose own sentence names the file.
    FileError(QString message, QString reason);

    const QString& message() const { return m_message; }
    // Why the file system refused, without the file's name: the whole message where the error
    // carries no separate reason.
    const QString& reason() const { return m_reason.isEmpty() ? m_message : m_reason; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QString m_reason;
    QByteArray m_what;
};

// Writes the whole file beside the old one and renames it over it, creating missing folders
// first, so a reader in another process sees the old file or the new one whole and a failed
// write leaves the old file as it was. Throws FileError.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace tovik
