#!/usr/bin/env bash
# Installs what is needed, builds, registers the application for the current user (its
# desktop entry, the dozadazazevav: links and the .tovik files, its icon and its session bus
# service) and starts the tray application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"
bash scripts/register-desktop-entry.sh "$PWD/build/app/dozadazazevav"
exec "$PWD/build/app/dozadazazevav" "$@"
