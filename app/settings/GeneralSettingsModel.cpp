/*
 * Adapts the application model to the General settings form. Most getters read through to the
 * model's view state, store, file sync or failure, and the setters write back to them, so the form
 * keeps no copy of those values. The constructor routes four model signals into the single changed
 * signal, and the form then rereads every property that notifies on it. Only the login flag is
 * held here, with its own signal. Revealing the store goes through requestFromDesktop, which
 * receives a lambda holding copies of the callback and the path.
 */
#include "app/settings/GeneralSettingsModel.h"

#include "app/model/AppModel.h"
#include "app/model/DesktopRequest.h"

namespace tovik {

QString GeneralSettingsModel::importReportText(const std::optional<ImportReport>& report) {
    if (!report)
        return QString();
    // With nothing added and nothing already here, the missing folders are not reported: {0, 0,
    // [a]} gives the not-found sentence.
    if (report->added == 0 && report->alreadyHere == 0)
        return QStringLiteral("No Tovik 1 projects found on this computer.");
    // Example: added 2, alreadyHere 1 and missing [x, y] give "Added 2, 1 already here. Missing
    // folders: x, y."
    QString text = QStringLiteral("Added %1, %2 already here.").arg(report->added).arg(report->alreadyHere);
    if (!report->missing.isEmpty())
        text += QStringLiteral(" Missing folders: ") + report->missing.join(QStringLiteral(", ")) +
                QLatin1Char('.');
    return text;
}

QString GeneralSettingsModel::layoutFooter(const QString& layout) {
    // Every value other than "full", unknown strings included, gets the slim text.
    if (layout == QLatin1String("full"))
        return QStringLiteral("Full: every project listed on the left, with the selected one's details and "
                              "Launch on the right as you move through them.");
    return QStringLiteral("Slim: a search field, and the open project's details once something's open. Other "
                          "projects are a search or ↓ away.");
}

GeneralSettingsModel::GeneralSettingsModel(AppModel& model,
                                           std::function<platform::Outcome(const QString&)> reveal,
                                           QObject* parent)
    : QObject(parent), m_model(model), m_reveal(std::move(reveal)) {
    // Both view-state signals share one connection to changed, just as the file sync and failure
    // signals below do.
    for (auto signal :
         {&LauncherViewState::centersOnShortcutChanged, &LauncherViewState::launcherLayoutChanged})
        connect(m_model.viewState(), signal, this, &GeneralSettingsModel::changed);
    connect(m_model.fileSync(), &WorkspaceFileSync::importReportChanged, this,
            &GeneralSettingsModel::changed);
    connect(&m_model, &AppModel::lastFailureChanged, this, &GeneralSettingsModel::changed);
}

bool GeneralSettingsModel::centersOnShortcut() const {
    return m_model.viewState()->centersOnShortcut();
}

void GeneralSettingsModel::setCentersOnShortcut(bool centers) {
    m_model.viewState()->setCentersOnShortcut(centers);
}

QString GeneralSettingsModel::layout() const {
    return LauncherViewState::rawValue(m_model.viewState()->launcherLayout());
}

void GeneralSettingsModel::setLayout(const QString& layout) {
    // A string that names no layout is ignored and the current layout stays.
    if (const auto chosen = LauncherViewState::launcherLayoutFromRaw(layout))
        m_model.viewState()->setLauncherLayout(*chosen);
}

QString GeneralSettingsModel::storeFileName() const {
    return m_model.store().fileURL().lastPathComponent();
}

QString GeneralSettingsModel::importReportText() const {
    return importReportText(m_model.fileSync()->importReport());
}

QString GeneralSettingsModel::lastFailure() const {
    // Gives an empty string whenever the model reports no failure, whatever lastFailure holds.
    return m_model.hasLastFailure() ? m_model.lastFailure() : QString();
}

void GeneralSettingsModel::readLoginItem() {
    setLaunchesAtLogin(m_model.isLaunchAtLoginEnabled());
}

void GeneralSettingsModel::chooseLaunchAtLogin(bool enabled) {
    // The switch has moved already; showing the choice until the read below keeps it from
    // jumping twice when the change works.
    setLaunchesAtLogin(enabled);
    m_model.setLaunchAtLogin(enabled);
    // Reading back after the write makes a failed change flip the toggle back to the system's real
    // state.
    setLaunchesAtLogin(m_model.isLaunchAtLoginEnabled());
}

void GeneralSettingsModel::revealStore() {
    // Without a reveal callback the request is dropped silently.
    if (!m_reveal)
        return;
    // The callback and the path are captured by value, so the work does not reach into this object
    // or the store when it runs off the GUI thread.
    requestFromDesktop(this, &m_model, [reveal = m_reveal, path = m_model.store().fileURL().localPath()] {
        return reveal(path);
    });
}

void GeneralSettingsModel::reloadFromDisk() {
    m_model.fileSync()->loadWorkspaces();
}

void GeneralSettingsModel::importFromTovik1() {
    m_model.fileSync()->importLegacyProjects();
}

void GeneralSettingsModel::showWelcome() {
    m_model.setShowsWelcome(true);
    m_model.setOpenedFromHotKey(false);
    m_model.viewState()->setIsMenuPresented(true);
}

void GeneralSettingsModel::setLaunchesAtLogin(bool enabled) {
    // An unchanged value emits nothing, so the read-back in chooseLaunchAtLogin only signals when
    // it differs from the choice shown.
    if (m_launchesAtLogin == enabled)
        return;
    m_launchesAtLogin = enabled;
    Q_EMIT launchesAtLoginChanged();
}

} // namespace tovik
