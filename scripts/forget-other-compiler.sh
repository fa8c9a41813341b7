#!/usr/bin/env bash
# Usage: forget-other-compiler.sh <build folder> <compiler>
# Removes the CMake configuration of a build folder that was configured with another C++ compiler,
# so that the next configure starts afresh with every option it is given. (On a change of
# compiler, CMake empties the cache and configures again without the other options on its command
# line.) The built files stay; the next build replaces what it needs.
set -euo pipefail
folder=$1
compiler=$2
cache="$folder/CMakeCache.txt"
[ -f "$cache" ] || exit 0
configured=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache")
if [ "$(basename "$configured")" != "$compiler" ]; then
  echo "forget-other-compiler: $folder was configured with ${configured:-another compiler}; configuring it afresh for $compiler"
  rm -rf "$cache" "$folder/CMakeFiles"
fi
