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

    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// Writes the whole file beside the old one and renames it over it, creating missing folders
// first, so a reader in another process sees the old file or the new one whole and a failed
// write leaves the old file as it was. Throws FileError.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace tovik
