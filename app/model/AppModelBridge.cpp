// The running application's side of the command-line tool: its launch notices and the status
// file it asks for.

#include "app/model/AppModel.h"

#include "core/common/Json.h"
#include "core/common/Text.h"
#include "core/common/Uuid.h"
#include "core/engine/WindowCloser.h"
#include "platform/bus/ApplicationBus.h"
#include "platform/system/AtomicFile.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tovik {

const QString AppModel::didLaunchName = QLatin1String(platform::bus::didLaunch);
const QString AppModel::statusRequestName = QLatin1String(platform::bus::statusRequest);

QString AppModel::statusFilePath() {
    return WorkspaceStore::dataDirectory()
        .appendingPathComponent(QStringLiteral("status.json"), false)
        .localPath();
}

void AppModel::handleDidLaunch(const QVariant& object) {
    if (object.typeId() != QMetaType::QString)
        return;
    if (const std::optional<QUuid> id = parseUuid(object.toString()))
        noteExternalLaunch(*id);
}

void AppModel::noteExternalLaunch(const QUuid& id) {
    // Recorded even for an id no workspace has (any more): the tool knew it when it launched.
    recordLaunch(id);
    const qsizetype index = indexOfWorkspace(id);
    if (index >= 0)
        restoreWindowLayout(m_workspaces.at(index));
}

void AppModel::handleStatusRequest() {
    writeStatusFile();
}

QJsonObject AppModel::statusEntry(const Workspace& workspace) const {
    return {{QStringLiteral("id"), uuidText(workspace.id)},
            {QStringLiteral("name"), text::trimmed(workspace.name)},
            {QStringLiteral("items"), QJsonArray::fromStringList(m_openStatus.value(workspace.id))}};
}

void AppModel::writeStatusFile(std::function<void()> done) {
    refreshStatus([this, done = std::move(done)] {
        QJsonArray open;
        for (const Workspace& workspace : openWorkspaces())
            open.append(statusEntry(workspace));
        // The wall clock, whatever clock the model's rules read: the tool tells a fresh file by
        // comparing this with its own request time.
        const QJsonObject report{
            {QStringLiteral("generated"), double(QDateTime::currentMSecsSinceEpoch()) / 1000.0},
            {QStringLiteral("canSeeWindows"), m_canSeeWindows},
            {QStringLiteral("open"), open}};
        try {
            writeFileAtomically(statusFilePath(), json::write(report));
        } catch (const FileError& error) {
            // The tool finds no fresh file and falls back to its own scan.
            qCWarning(WindowCloser::statusLog, "Couldn't write the status for the tool: %s",
                      qPrintable(error.message()));
        }
        if (done)
            done();
    });
}

} // namespace tovik
