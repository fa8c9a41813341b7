#!/usr/bin/env bash
# Installs what is missing, builds the program alone (the executable and its modules, no tests)
# in build-release/, registers it for the current user (its desktop entry, the dozadazazevav:
# links and the .tovik files, its icon and its session bus service) and starts the tray
# application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The compiler the tests are built with (scripts/test.sh); a folder configured with another one
# starts afresh, with the options given here.
bash scripts/forget-other-compiler.sh build-release clang++
cmake -S . -B build-release -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Release -DTOVIK_BUILD_TESTS=OFF
cmake --build build-release --target dozadazazevav -j "$(nproc)"
bash scripts/register-desktop-entry.sh "$PWD/build-release/app/dozadazazevav"
exec "$PWD/build-release/app/dozadazazevav" "$@"
