#include "core/common/Logging.h"

namespace tovik {

Q_LOGGING_CATEGORY(environmentLog, "com.dorvane.dozadazazevav.environment")
Q_LOGGING_CATEGORY(trackingLog, "com.dorvane.dozadazazevav.tracking")

} // namespace tovik
