#pragma once

#include "app/shell/ShellModel.h"

#include <QDBusConnection>
#include <QUrl>

#include <memory>

class QQmlEngine;

namespace tovik {

class SettingsWindow;

// The model the application runs with, its notifications posted on the bus; and the launcher view
// its panel hosts.
std::unique_ptr<ShellModel> createApplicationModel(const QDBusConnection& bus);
QUrl applicationLauncherView();
// The Settings window over the model createApplicationModel() made, with the desktop's services.
std::unique_ptr<SettingsWindow> createSettingsWindow(ShellModel& model, QQmlEngine& engine);

} // namespace tovik
