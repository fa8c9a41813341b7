#include "app/settings/steps/LatestFilePreview.h"

#include "core/model/LatestFile.h"

#include <QMutex>
#include <QThreadPool>

namespace tovik {

namespace {
// The depth the step itself searches when it runs.
constexpr int previewDepth = 2;
} // namespace

// What a worker holds of the preview: the preview's address while it lives. The destructor takes
// the lock to clear it, so a worker never posts to a preview that is being destroyed.
struct LatestFilePreview::Owner {
    QMutex mutex;
    LatestFilePreview* preview = nullptr;
};

LatestFilePreview::LatestFilePreview(QObject* parent)
    : LatestFilePreview(
          [](const FileUrl& folder, const QString& pattern) {
              return LatestFile::find(folder, pattern, previewDepth);
          },
          parent) {}

LatestFilePreview::LatestFilePreview(Finder finder, QObject* parent)
    : QObject(parent), m_finder(std::move(finder)), m_text(noMatchText()),
      m_owner(std::make_shared<Owner>()) {
    m_owner->preview = this;
}

LatestFilePreview::~LatestFilePreview() {
    const QMutexLocker lock(&m_owner->mutex);
    m_owner->preview = nullptr;
}

QString LatestFilePreview::noMatchText() {
    return QStringLiteral("No matching file");
}

void LatestFilePreview::setFolder(const QString& folder) {
    if (m_folder == folder)
        return;
    m_folder = folder;
    Q_EMIT folderChanged();
    refresh();
}

void LatestFilePreview::setPattern(const QString& pattern) {
    if (m_pattern == pattern)
        return;
    m_pattern = pattern;
    Q_EMIT patternChanged();
    refresh();
}

void LatestFilePreview::refresh() {
    const quint64 generation = ++m_generation;
    const std::optional<FileUrl> folder = FileUrl::fromText(m_folder);
    if (!folder) {
        if (m_text != noMatchText()) {
            m_text = noMatchText();
            Q_EMIT textChanged();
        }
        return;
    }
    QThreadPool::globalInstance()->start(
        [owner = m_owner, finder = m_finder, folder = *folder, pattern = m_pattern, generation] {
            const std::optional<FileUrl> found = finder(folder, pattern);
            const QString text = found ? found->lastPathComponent() : noMatchText();
            const QMutexLocker lock(&owner->mutex);
            LatestFilePreview* preview = owner->preview;
            if (!preview)
                return;
            // Posted to the preview itself: Qt drops the call when the preview is destroyed first.
            QMetaObject::invokeMethod(
                preview,
                [preview, generation, text] {
                    if (preview->m_generation != generation || preview->m_text == text)
                        return;
                    preview->m_text = text;
                    Q_EMIT preview->textChanged();
                },
                Qt::QueuedConnection);
        });
}

} // namespace tovik
