// Workspaces in and out of files, their window layouts, and copies.

#include "app/model/AppModel.h"

#include "app/model/BackgroundJob.h"
#include "core/common/Text.h"
#include "core/engine/WindowCloser.h"
#include "core/model/WorkspaceExport.h"
#include "core/model/WorkspaceQueries.h"
#include "platform/desktop/seams/FileDialogs.h"
#include "platform/paths/UserFolders.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/DataFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace tovik {

const QString AppModel::saveLayoutNeedsAccess =
    QStringLiteral("Saving a layout needs window access for Tovik Launcher 2.");

QString AppModel::frameslessLayoutFailure(const QString& name) {
    return QStringLiteral("Couldn't save the layout: this desktop doesn't tell other programs where ") +
           name + QStringLiteral("'s Wayland windows are.");
}

void AppModel::setFileDialogs(std::shared_ptr<platform::FileDialogs> dialogs) {
    m_fileDialogs = std::move(dialogs);
}

void AppModel::importWorkspace(const QString& filePath) {
    // The file may be anything a link or a file manager hands over (a FIFO, a device, a huge
    // file), so it is read and decoded beside the GUI thread under the data-file rule. The name
    // is made unique here, against the list as it is when the workspace arrives.
    struct Outcome {
        std::optional<Workspace> imported;
        QString reason;
    };
    BackgroundJob::compute<Outcome>(
        this,
        [filePath, home = platform::UserFolders::home()] {
            Outcome outcome;
            try {
                const std::optional<QByteArray> bytes = dataFile::read(filePath);
                if (!bytes)
                    return Outcome{std::nullopt, QString::fromLocal8Bit(std::strerror(ENOENT))};
                outcome.imported = WorkspaceExport::importWorkspace(*bytes, {}, home);
            } catch (const FileError& error) {
                outcome.reason = error.reason();
            } catch (const WorkspaceExport::ImportError& error) {
                outcome.reason = error.message();
            }
            return outcome;
        },
        [this, filePath](const Outcome& outcome) {
            if (!outcome.imported) {
                setLastFailure(QStringLiteral("Couldn't import ") + QFileInfo(filePath).fileName() +
                               QStringLiteral(": ") + outcome.reason);
                // The banner lives in the panel; an import from a file manager would otherwise
                // fail unseen.
                setIsMenuPresented(true);
                return;
            }
            QStringList names;
            for (const Workspace& workspace : std::as_const(m_workspaces))
                names.append(workspace.name);
            Workspace imported = *outcome.imported;
            imported.name = WorkspaceExport::uniqueName(imported.name, names);
            // Its steps are someone else's until the person runs them here.
            markUnconfirmed(imported.id);
            setWorkspaces(m_workspaces + QList<Workspace>{imported});
            setEditingWorkspaceID(imported.id);
            m_runCoordinator->notifier().notifyAdded(imported);
        });
}

void AppModel::exportWorkspace(const QUuid& id) {
    const qsizetype index = indexOfWorkspace(id);
    if (index < 0)
        return;
    const Workspace workspace = m_workspaces.at(index);
    if (!m_fileDialogs)
        m_fileDialogs = std::make_shared<platform::QtFileDialogs>();
    const QString extension = QString::fromLatin1(WorkspaceExport::fileExtension);
    // The name proposed is a file name, whatever the workspace's name holds: a "/" in it would
    // propose a folder that is not there.
    const QString fileName = WorkspaceExport::suggestedFileName(workspace.name);
    const std::optional<QString> chosen =
        m_fileDialogs->chooseSaveLocation(QStringLiteral("Export ") + text::trimmed(workspace.name),
                                          QDir(platform::UserFolders::home()).filePath(fileName),
                                          QStringLiteral("Workspace files (*.%1)").arg(extension));
    if (!chosen)
        return;
    try {
        writeFileAtomically(*chosen, WorkspaceExport(workspace, platform::UserFolders::home()).encoded());
    } catch (const FileError& error) {
        setLastFailure(QStringLiteral("Couldn't export: ") + error.message());
    }
}

void AppModel::saveLayout(const QUuid& id, std::function<void()> done) {
    const qsizetype index = indexOfWorkspace(id);
    if (index < 0) {
        if (done)
            done();
        return;
    }
    // Window access and the windows' frames are asked of the X server and the process table,
    // which may keep whoever asks waiting: the capture runs beside the GUI thread.
    struct Capture {
        bool trusted = false;
        QHash<QUuid, WindowFrame> frames;
        int withoutFrame = 0;
    };
    const auto finished = [done] {
        if (done)
            done();
    };
    BackgroundJob::compute<Capture>(
        this,
        [layout = m_layout, workspace = m_workspaces.at(index), workspaces = m_workspaces,
         launched = launchedSet()] {
            if (!WindowCloser::isTrusted())
                return Capture{};
            Capture capture;
            capture.trusted = true;
            capture.frames = layout.capture(workspace, workspaces, launched, &capture.withoutFrame);
            return capture;
        },
        [this, id, finished](const Capture& capture) {
            // The windows are open, but none says where it is: "open it first" would be wrong.
            if (capture.frames.isEmpty() && capture.withoutFrame > 0) {
                const qsizetype index = indexOfWorkspace(id);
                if (index >= 0)
                    setLastFailure(frameslessLayoutFailure(m_workspaces.at(index).name));
                finished();
                return;
            }
            applyLayout(id, capture.trusted, capture.frames);
            finished();
        },
        [this, finished](const QString& reason) {
            setLastFailure(QStringLiteral("Couldn't save the layout: ") + reason);
            finished();
        });
}

void AppModel::applyLayout(const QUuid& id, bool trusted, const QHash<QUuid, WindowFrame>& frames) {
    if (!trusted) {
        WindowCloser::requestAccess();
        setLastFailure(saveLayoutNeedsAccess);
        return;
    }
    // The list may have changed while the windows were asked; the workspace is looked up anew.
    const qsizetype index = indexOfWorkspace(id);
    if (index < 0)
        return;
    Workspace workspace = m_workspaces.at(index);
    if (frames.isEmpty()) {
        setLastFailure(QStringLiteral("Open ") + workspace.name +
                       QStringLiteral(" first, then arrange its windows and save."));
        return;
    }
    // Steps whose windows are closed now keep the frames saved before.
    for (Step& step : workspace.steps) {
        if (const auto frame = frames.constFind(step.id); frame != frames.cend())
            step.windowFrame = *frame;
    }
    QList<Workspace> workspaces = m_workspaces;
    workspaces[index] = workspace;
    setWorkspaces(workspaces);
    m_runCoordinator->notifier().notifyLayoutSaved(workspace, frames.size());
}

void AppModel::clearLayout(const QUuid& id) {
    const qsizetype index = indexOfWorkspace(id);
    if (index < 0)
        return;
    QList<Workspace> workspaces = m_workspaces;
    for (Step& step : workspaces[index].steps)
        step.windowFrame.reset();
    setWorkspaces(workspaces);
}

void AppModel::duplicate(const QUuid& id) {
    const qsizetype index = indexOfWorkspace(id);
    if (index < 0)
        return;
    const Workspace copy = tovik::duplicate(
        m_workspaces.at(index), text::trimmed(m_workspaces.at(index).name) + QStringLiteral(" copy"));
    QList<Workspace> workspaces = m_workspaces;
    workspaces.insert(index + 1, copy);
    setWorkspaces(workspaces);
    setEditingWorkspaceID(copy.id);
}

} // namespace tovik
