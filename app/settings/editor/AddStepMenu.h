#pragma once

#include "core/model/Workspace.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

namespace tovik {

class EditorDialogs;
class WorkspaceEditor;

// The "Add Step" menu under the workspace form: each item makes one ready step and puts it into
// the workspace being edited, asking for a folder, an application, a file or a drive first where
// the step needs one. A cancelled chooser adds nothing and writes nothing.
class AddStepMenu final : public QObject {
    Q_OBJECT
    // Each entry as {index, section ("Quick" or "Other"), title, help, dividerBefore}.
    Q_PROPERTY(QVariantList items READ itemList CONSTANT)

public:
    // In menu order; the value is the item's index in items().
    enum Item {
        OpenInEditor,
        RevealFolder,
        GitPull,
        CloneRepo,
        GitPullIfClean,
        OpenApp,
        OpenLatestFile,
        QuitApps,
        SetSoundDevices,
        WaitForDrive,
        OpenFileOrFolder,
        OpenUrl,
        RunShortcut,
        RunCommand,
        RunInTerminal,
        WaitForPort,
        Delay,
    };
    Q_ENUM(Item)

    struct Entry {
        Item item;
        QString section;
        QString title;
        QString help;
    };
    static const QList<Entry>& items();

    // The folder the folder-based items use: the workspace's first named place, or its parent
    // folder when that place is a file (a pull, a clone or a search needs a folder); none when no
    // step names a place.
    static std::optional<FileUrl> stepFolder(const Workspace& workspace);
    // Where the drive chooser opens: the removable-media folder of this user, the first of
    // /media/<user>, /run/media/<user>, /media and /mnt that is a folder.
    static QString removableMediaFolder(const QString& userName,
                                        const std::function<bool(const QString&)>& isFolder);
    // A new enabled step with a fresh id, no close action and no window frame.
    static Step makeStep(const StepKind& kind, const std::optional<Condition>& onlyIf = std::nullopt);
    // The clone item's step for the project folder.
    static Step cloneStep(const FileUrl& folder);

    // workspace: read and written once per choice, after any chooser closed.
    AddStepMenu(EditorDialogs& dialogs, std::function<Workspace()> read,
                std::function<void(const Workspace&)> write, QObject* parent = nullptr);

    QVariantList itemList() const;

    // Runs the item; false when nothing was added.
    Q_INVOKABLE bool choose(int item);

private:
    // The step folder, or one the person chooses when there is none.
    std::optional<FileUrl> withFolder();
    void append(const StepKind& kind, const std::optional<Condition>& onlyIf = std::nullopt);
    void insertFirst(const Step& step);

    EditorDialogs& m_dialogs;
    std::function<Workspace()> m_read;
    std::function<void(const Workspace&)> m_write;
};

} // namespace tovik
