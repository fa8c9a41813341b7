#pragma once

#include "app/shell/AppModelShell.h"

#include <QDBusConnection>
#include <QUrl>

#include <memory>

class QQmlEngine;

namespace tovik {

class SettingsWindow;

// The model the application runs with, its notifications posted on the bus; and the launcher view
// its panel hosts.
std::unique_ptr<AppModelShell> createApplicationModel(const QDBusConnection& bus);
QUrl applicationLauncherView();
// The Settings window over the model createApplicationModel() made, with the desktop's services.
std::unique_ptr<SettingsWindow> createSettingsWindow(AppModelShell& model, QQmlEngine& engine);

} // namespace tovik
