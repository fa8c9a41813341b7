#include "core/common/Logging.h"

namespace tovik {

Q_LOGGING_CATEGORY(environmentLog, "com.dorvane.dozadazazevav.environment")
Q_LOGGING_CATEGORY(trackingLog, "com.dorvane.dozadazazevav.tracking")
// The tool shares these and its standard error is the person's terminal: their info lines show
// only when QT_LOGGING_RULES asks for them.
Q_LOGGING_CATEGORY(soundLog, "com.dorvane.dozadazazevav.sound", QtWarningMsg)
Q_LOGGING_CATEGORY(storeLog, "com.dorvane.dozadazazevav.store", QtWarningMsg)

} // namespace tovik
