#include "app/shell/ApplicationsFolder.h"

#include <QFileInfo>

namespace tovik::ApplicationsFolder {

bool moveToApplicationsIfNeeded() {
    return false;
}

bool isInApplicationsFolder(const QString& path, const QString& homeFolder) {
    const QString resolved = QFileInfo(path).canonicalFilePath();
    const QString checked = resolved.isEmpty() ? path : resolved;
    if (checked.startsWith(QLatin1String("/Applications/")))
        return true;
    return !homeFolder.isEmpty() && checked.startsWith(homeFolder + QLatin1String("/Applications/"));
}

} // namespace tovik::ApplicationsFolder
