#pragma once

#include "app/shell/ShellModel.h"

#include <QUrl>

#include <memory>

namespace tovik {

// The model the application runs with, and the launcher view its panel hosts.
std::unique_ptr<ShellModel> createApplicationModel();
QUrl applicationLauncherView();

} // namespace tovik
