#pragma once

#include <QLoggingCategory>

// The command-line tool's log. Its standard error is the person's terminal, so only warnings
// show unless QT_LOGGING_RULES asks for more; a fallback the tool takes quietly logs as info.
Q_DECLARE_LOGGING_CATEGORY(toolLog)
