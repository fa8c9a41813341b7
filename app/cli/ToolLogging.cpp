/*
 * Defines the tool's log category, which passes warnings and above unless logging rules enable
 * more.
 */
#include "app/cli/ToolLogging.h"

Q_LOGGING_CATEGORY(toolLog, "com.dorvane.dozadazazevav.tool", QtWarningMsg)
