/*
 * Implements the Linux answer as a constant result, touching nothing.
 */
#include "app/shell/ApplicationsFolder.h"

namespace tovik::ApplicationsFolder {

bool moveToApplicationsIfNeeded() {
    return false;
}

} // namespace tovik::ApplicationsFolder
