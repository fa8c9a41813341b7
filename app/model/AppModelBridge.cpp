// The running application's side of the command-line tool: its launch notices and the status
// file it asks for.

#include "app/model/AppModel.h"

#include "app/model/BackgroundJob.h"
#include "app/model/UserDefaults.h"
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
    // Only workspaces of the list are remembered: the ids of others would pile up in the user
    // defaults for good, each notice rewriting a larger file.
    const qsizetype index = indexOfWorkspace(id);
    if (index < 0)
        return;
    recordLaunch(id);
    restoreWindowLayout(m_workspaces.at(index));
}

void AppModel::handleStatusRequest() {
    // Requests that arrive while a file is being written are served by one more write after it,
    // whose report is taken after every one of them.
    if (m_statusWriting) {
        m_statusRequestedAgain = true;
        return;
    }
    m_statusWriting = true;
    writeStatusFile([this] {
        m_statusWriting = false;
        if (std::exchange(m_statusRequestedAgain, false))
            handleStatusRequest();
    });
}

void AppModel::saveLastLaunched() {
    // The first change is written at once, the ones after it together at the end of the
    // interval: a burst of launches rewrites the settings file once, not once each.
    if (m_lastLaunchedWrite->isActive()) {
        m_lastLaunchedUnsaved = true;
        return;
    }
    m_lastLaunchedUnsaved = false;
    UserDefaults::setValue(UserDefaults::lastLaunchedKey, UserDefaults::lastLaunchedValue(m_lastLaunched));
    m_lastLaunchedWrite->start();
}

void AppModel::forgetLaunchesOfMissingWorkspaces() {
    QHash<QString, double> kept;
    for (const Workspace& workspace : std::as_const(m_workspaces)) {
        const QString id = uuidText(workspace.id);
        if (const auto launched = m_lastLaunched.constFind(id); launched != m_lastLaunched.cend())
            kept.insert(id, *launched);
    }
    if (kept.size() == m_lastLaunched.size())
        return;
    setLastLaunched(kept);
    saveLastLaunched();
}

QJsonObject AppModel::statusEntry(const Workspace& workspace) const {
    return {{QStringLiteral("id"), uuidText(workspace.id)},
            {QStringLiteral("name"), text::trimmed(workspace.name)},
            {QStringLiteral("items"), QJsonArray::fromStringList(openStatus().value(workspace.id))}};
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
            {QStringLiteral("canSeeWindows"), canSeeWindows()},
            {QStringLiteral("open"), open}};
        // Written beside the GUI thread (the write waits for the disk). A link placed where the
        // report goes is replaced, never written through: its target may be any file of the
        // person's.
        BackgroundJob::spawn(this, [bytes = json::write(report), done](const BackgroundJob::Post& post) {
            AtomicWrite how = privateData;
            how.followLinks = false;
            try {
                writeFileAtomically(statusFilePath(), bytes, how);
            } catch (const FileError& error) {
                // The tool finds no fresh file and says the application did not answer.
                qCWarning(WindowCloser::statusLog, "Couldn't write the status for the tool: %s",
                          qPrintable(error.message()));
            }
            if (done)
                post(done);
        });
    });
}

} // namespace tovik
