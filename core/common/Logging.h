#pragma once

#include <QLoggingCategory>

// The engine's log categories that have no home of their own (closing and window status log
// under WindowCloser's closeLog and statusLog).
namespace tovik {

// "com.dorvane.dozadazazevav.environment": the person's shell environment (the login PATH).
Q_DECLARE_LOGGING_CATEGORY(environmentLog)
// "com.dorvane.dozadazazevav.tracking": the time log and its session file.
Q_DECLARE_LOGGING_CATEGORY(trackingLog)
// "com.dorvane.dozadazazevav.sound": switching sound devices and their rate.
Q_DECLARE_LOGGING_CATEGORY(soundLog)
// "com.dorvane.dozadazazevav.store": the workspace file and its folder.
Q_DECLARE_LOGGING_CATEGORY(storeLog)

} // namespace tovik
