#pragma once

#include "app/settings/HotKeySwitch.h"
#include "app/settings/editor/EditorDialogs.h"
#include "core/model/Workspace.h"

#include <QList>
#include <QStringList>
#include <QTest>
#include <QWindow>

#include <functional>
#include <optional>

// What the workspace editor's tests share: choosers that answer with what the test queued
// (cancelled once a queue is empty) and record each request, and a switch for the global
// shortcuts that records when it was flipped.
namespace tovik::test {

// QTest types text only into widgets; a Quick window gets it one key at a time.
inline void typeText(QWindow* window, const QString& text) {
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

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
