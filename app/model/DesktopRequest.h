#pragma once

#include "platform/system/Outcome.h"

#include <QObject>

#include <functional>

namespace tovik {

class AppModel;

// Runs something the person asked of the desktop (open an item, show one in the file manager)
// off the GUI thread, since the handler or file manager may be started for it and take a while
// to answer. A refusal is told through the model's failure line, which the launcher's banner and
// the Settings window show; it arrives only while `context` exists.
void requestFromDesktop(QObject* context, AppModel* model, std::function<platform::Outcome()> request);

} // namespace tovik
