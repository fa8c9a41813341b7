#include "app/shell/ApplicationMain.h"

#include <cstdio>

namespace tovik {

int runApplication(int, char**) {
    std::fprintf(stderr, "Tovik Launcher: the application has nothing to show yet; use the tovik command.\n");
    return 0;
}

} // namespace tovik
