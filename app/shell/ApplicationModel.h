#pragma once

#include "app/shell/ShellModel.h"

#include <QDBusConnection>
#include <QUrl>

#include <memory>

namespace tovik {

// The model the application runs with, its notifications posted on the bus; and the launcher view
// its panel hosts.
std::unique_ptr<ShellModel> createApplicationModel(const QDBusConnection& bus);
QUrl applicationLauncherView();

} // namespace tovik
