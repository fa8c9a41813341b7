/*
 * Prints the version and build number, then exits successfully.
 */
#include <cstdio>

int main() {
    std::printf("Tovik Launcher %s (%s)\n", TOVIK_VERSION, TOVIK_BUILD_NUMBER);
    return 0;
}
