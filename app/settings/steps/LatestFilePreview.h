#pragma once

#include "core/common/FileUrl.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tovik {

// The "Right now" text of an openLatest row. The search walks a folder tree that may sit on a
// slow or network disk, so it runs on a worker thread when the folder or pattern changes, never
// while the row is drawn; the last result stays shown until the new one arrives, and a result
// for an older folder or pattern is dropped.
class LatestFilePreview final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY folderChanged)
    Q_PROPERTY(QString pattern READ pattern WRITE setPattern NOTIFY patternChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    using Finder = std::function<std::optional<FileUrl>(const FileUrl& folder, const QString& pattern)>;

    explicit LatestFilePreview(QObject* parent = nullptr);
    // Tests hand in a finder of their own to hold the search or see where it runs.
    LatestFilePreview(Finder finder, QObject* parent = nullptr);

    QString folder() const { return m_folder; }
    void setFolder(const QString& folder);
    QString pattern() const { return m_pattern; }
    void setPattern(const QString& pattern);
    QString text() const { return m_text; }

    static QString noMatchText();

Q_SIGNALS:
    void folderChanged();
    void patternChanged();
    void textChanged();

private:
    void refresh();

    Finder m_finder;
    QString m_folder;
    QString m_pattern;
    QString m_text;
    quint64 m_generation = 0;
};

} // namespace tovik
