// The first launch's welcome and the login item.

#include "app/model/AppModel.h"

#include "app/model/UserDefaults.h"

namespace tovik {

// With an override data folder, the welcome depends only on whether the file existed, and the
// stored flag is neither read nor written. Otherwise, an existing file marks the welcome as seen
// without showing it.
void AppModel::checkFirstRun(bool fileExisted) {
    if (WorkspaceStore::overrideDirectory()) {
        // A data folder of its own (tests, agents): the welcome follows the file alone.
        setShowsWelcome(!fileExisted);
        return;
    }
    if (UserDefaults::readBool(UserDefaults::value(UserDefaults::hasSeenWelcomeKey)))
        return;
    if (fileExisted)
        UserDefaults::setValue(UserDefaults::hasSeenWelcomeKey, true);
    else
        setShowsWelcome(true);
}

void AppModel::dismissWelcome(std::optional<bool> launchAtLogin) {
    setShowsWelcome(false);
    if (!WorkspaceStore::overrideDirectory())
        UserDefaults::setValue(UserDefaults::hasSeenWelcomeKey, true);
    // The service is called only for an explicit choice that differs from the current state;
    // nullopt or the same value changes nothing.
    if (launchAtLogin && *launchAtLogin != isLaunchAtLoginEnabled())
        setLaunchAtLogin(*launchAtLogin);
}

bool AppModel::isLaunchAtLoginEnabled() const {
    // A missing query service reads as disabled.
    return m_services.isLaunchAtLoginEnabled && m_services.isLaunchAtLoginEnabled();
}

void AppModel::setLaunchAtLogin(bool enabled) {
    if (!m_services.setLaunchAtLoginEnabled)
        return;
    // On failure, the prefixed message is shown and loginItemChanged is not emitted.
    if (const std::optional<QString> failure = m_services.setLaunchAtLoginEnabled(enabled)) {
        setLastFailure(loginItemFailurePrefix + *failure);
        return;
    }
    Q_EMIT loginItemChanged();
}

} // namespace tovik
