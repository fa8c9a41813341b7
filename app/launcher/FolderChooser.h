#pragma once

#include "core/common/FileUrl.h"

#include <QString>

#include <optional>

namespace tovik {

// The desktop's modal folder dialog. The application gives the real one; tests give a fake.
class FolderDialog {
public:
    virtual ~FolderDialog() = default;
    // Brings the application forward and runs a modal chooser of one existing folder (no files),
    // opened at startFolder, or where the desktop chooses when it is empty. The chosen folder's
    // local path; none when the person cancels.
    virtual std::optional<QString> chooseExistingFolder(const QString& startFolder) = 0;
};

// The one folder chooser of the launcher and the editor. A start naming a file opens the dialog
// in that file's folder.
std::optional<FileUrl> chooseFolder(FolderDialog& dialog, const std::optional<FileUrl>& startingAt);

} // namespace tovik
