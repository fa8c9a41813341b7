#pragma once

#include "app/settings/HotKeySwitch.h"
#include "app/settings/editor/EditorDialogs.h"
#include "core/model/Workspace.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

// What the workspace editor's tests share: choosers that answer with what the test queued
// (cancelled once a queue is empty) and record each request, and a switch for the global
// shortcuts that records when it was flipped.
namespace tovik::test {

class FakeEditorDialogs final : public EditorDialogs {
public:
    std::optional<QString> chooseExistingFolder(const QString& startFolder) override {
        folderStarts.append(startFolder);
        return folders.isEmpty() ? std::nullopt : folders.takeFirst();
    }
    std::optional<QString> chooseFileOrFolder(const QString& startFolder) override {
        fileStarts.append(startFolder);
        return files.isEmpty() ? std::nullopt : files.takeFirst();
    }
    std::optional<QString> chooseWorkspaceFile() override {
        ++workspaceFileRequests;
        return workspaceFiles.isEmpty() ? std::nullopt : workspaceFiles.takeFirst();
    }
    std::optional<ApplicationRef> pickApplication() override {
        ++applicationRequests;
        return applications.isEmpty() ? std::nullopt : applications.takeFirst();
    }

    int requests() const {
        return int(folderStarts.size() + fileStarts.size()) + workspaceFileRequests + applicationRequests;
    }

    QList<std::optional<QString>> folders;
    QList<std::optional<QString>> files;
    QList<std::optional<QString>> workspaceFiles;
    QList<std::optional<ApplicationRef>> applications;
    QStringList folderStarts;
    QStringList fileStarts;
    int workspaceFileRequests = 0;
    int applicationRequests = 0;
};

class RecordingHotKeySwitch final : public HotKeySwitch {
public:
    void suspendHotKeys() override {
        ++suspended;
        if (onSuspend)
            onSuspend();
    }
    void resumeHotKeys() override {
        ++resumed;
        if (onResume)
            onResume();
    }

    int suspended = 0;
    int resumed = 0;
    std::function<void()> onSuspend;
    std::function<void()> onResume;
};

} // namespace tovik::test
