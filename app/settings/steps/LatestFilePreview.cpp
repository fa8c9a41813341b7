/*
 * Keeps the one-line preview of the newest file matching a pattern in a folder. Each setter that
 * changes a value calls refresh, which bumps a generation counter and hands the search to
 * BackgroundJob. The result callback compares its captured generation with the current one and
 * drops results of older searches. A folder text that does not parse shows the no-match text at
 * once, without a search.
 */
#include "app/settings/steps/LatestFilePreview.h"

#include "app/model/BackgroundJob.h"
#include "core/model/LatestFile.h"

namespace tovik {

namespace {
// The depth the step itself searches when it runs.
constexpr int previewDepth = 2;
} // namespace

// The default finder searches two levels deep, as the step does.
LatestFilePreview::LatestFilePreview(QObject* parent)
    : LatestFilePreview(
          [](const FileUrl& folder, const QString& pattern) {
              return LatestFile::find(folder, pattern, previewDepth);
          },
          parent) {}

// The text starts as the no-match text, so the row shows something before the first search
// returns.
LatestFilePreview::LatestFilePreview(Finder finder, QObject* parent)
    : QObject(parent), m_finder(std::move(finder)), m_text(noMatchText()) {}

QString LatestFilePreview::noMatchText() {
    return QStringLiteral("No matching file");
}

// An unchanged value returns early, so setting the same folder again starts no second search.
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

// The generation is bumped even when the folder does not parse, so a search still running for an
// earlier folder cannot overwrite the no-match text later.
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
    // A preview that is gone gets nothing: the job hands its result to the preview itself.
    BackgroundJob::compute<QString>(
        this,
        [finder = m_finder, folder = *folder, pattern = m_pattern] {
            // The finder, folder and pattern used here are the lambda's own copies, captured by
            // value when the job starts.
            const std::optional<FileUrl> found = finder(folder, pattern);
            return found ? found->lastPathComponent() : noMatchText();
        },
        [this, generation](const QString& text) {
            // Example: setting folder A and then B starts searches 1 and 2; if A's result arrives
            // last, its generation 1 no longer matches 2 and it is dropped. An unchanged text
            // emits nothing.
            if (m_generation != generation || m_text == text)
                return;
            m_text = text;
            Q_EMIT textChanged();
        });
}

} // namespace tovik
