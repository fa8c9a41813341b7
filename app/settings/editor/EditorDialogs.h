#pragma once

#include "app/launcher/FolderChooser.h"
#include "core/model/ApplicationRef.h"

#include <QString>

#include <optional>

namespace tovik {

// The modal choosers of the workspace editor. Each waits until the person closes it and gives
// none when they cancel. The application gives the desktop's; tests give a fake.
class EditorDialogs : public FolderDialog {
public:
    // One existing file or folder, opened at startFolder (empty: where the desktop chooses).
    virtual std::optional<QString> chooseFileOrFolder(const QString& startFolder) = 0;
    // A shared workspace file to import.
    virtual std::optional<QString> chooseWorkspaceFile() = 0;
    // An installed application or an executable file.
    virtual std::optional<ApplicationRef> pickApplication() = 0;
};

// The desktop's dialogs: Qt's file dialogs and the list of installed applications.
class DesktopEditorDialogs final : public EditorDialogs {
public:
    std::optional<QString> chooseExistingFolder(const QString& startFolder) override;
    std::optional<QString> chooseFileOrFolder(const QString& startFolder) override;
    std::optional<QString> chooseWorkspaceFile() override;
    std::optional<ApplicationRef> pickApplication() override;
};

} // namespace tovik
