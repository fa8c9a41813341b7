#include "platform/system/OwnExecutable.h"

#include <QFileInfo>

namespace tovik::platform {

QString ownExecutable() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace tovik::platform
