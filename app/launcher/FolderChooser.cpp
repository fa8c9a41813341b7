/*
 * Opens the folder dialog at the start's folder, or at the folder holding a start that names a
 * file, and returns the choice as a directory file URL.
 */
#include "app/launcher/FolderChooser.h"

namespace tovik {

std::optional<FileUrl> chooseFolder(FolderDialog& dialog, const std::optional<FileUrl>& startingAt) {
    QString startFolder;
    if (startingAt && startingAt->isFileUrl())
        startFolder = startingAt->hasDirectoryPath() ? startingAt->localPath()
                                                     : startingAt->deletingLastPathComponent().localPath();
    const std::optional<QString> chosen = dialog.chooseExistingFolder(startFolder);
    // Both a cancel and an empty path give no result.
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    return FileUrl::fromLocalPath(*chosen, true);
}

} // namespace tovik
